/*
 * Turns a notebook and its output into the bytes of an export file, and names the MIME type that
 * goes with them. The kind picks the path: one that has an engine form is rendered as text, and
 * Pdf, which has none, falls through to the PDF renderer. Both paths start from the same title and
 * the same split lines.
 */
#include "export/ExportFormat.h"

#include "CalcCore/text/TextUtil.h"
#include "export/NotebookPDF.h"
#include "store/Notebook.h"

#include <QMimeDatabase>

std::optional<NotebookExport::Format> ExportFormat::engineFormat() const
{
    switch (m_kind) {
    case Markdown:
        return NotebookExport::Format::Markdown;
    case PlainText:
        return NotebookExport::Format::PlainText;
    case Csv:
        return NotebookExport::Format::Csv;
    case Pdf:
        return std::nullopt;
    }
    return std::nullopt;
}

QMimeType ExportFormat::contentType() const
{
    QMimeDatabase types;
    switch (m_kind) {
    case Markdown:
        if (QMimeType markdown = types.mimeTypeForName(QStringLiteral("text/markdown")); markdown.isValid())
            return markdown;
        return types.mimeTypeForName(QStringLiteral("text/plain"));
    case PlainText:
        return types.mimeTypeForName(QStringLiteral("text/plain"));
    case Csv:
        return types.mimeTypeForName(QStringLiteral("text/csv"));
    case Pdf:
        return types.mimeTypeForName(QStringLiteral("application/pdf"));
    }
    return {};
}

QByteArray ExportFormat::data(
    const Notebook& notebook, const NotebookOutput& output, const ResultFormatter& formatter) const
{
    // The local vector hides the static function of the same name, hence the qualified call.
    const std::vector<std::string> lines = ExportFormat::lines(notebook);
    const QString title = notebook.displayTitle();
    if (auto format = engineFormat()) {
        std::string text = NotebookExport::render(title.toStdString(), lines, output, *format, formatter);
        return QByteArray(text.data(), qsizetype(text.size()));
    }
    return NotebookPDF::render(title, lines, output.lines, formatter);
}

std::vector<std::string> ExportFormat::lines(const Notebook& notebook)
{
    const std::string text = notebook.text().toStdString();
    std::vector<std::string> lines;
    // A view does not own its characters, so each one is copied into a string that outlives
    // `text`.
    for (std::string_view line : TextUtil::lines(text))
        lines.emplace_back(line);
    return lines;
}
