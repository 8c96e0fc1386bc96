#pragma once

#include "CalcCore/exchange/NotebookExport.h"
#include "CalcCore/format/ResultFormatter.h"
#include "CalcCore/notebook/NotebookOutput.h"

#include <QByteArray>
#include <QMimeType>

#include <array>
#include <optional>
#include <string>
#include <vector>

class Notebook;

// The forms a notebook is exported in, in the order menus offer them. The engine writes the text forms in an
// order of its own, so the two are matched by name.
class ExportFormat {
public:
    enum Kind { Markdown, PlainText, Csv, Pdf };
    static constexpr std::array all {Markdown, PlainText, Csv, Pdf};

    constexpr ExportFormat(Kind kind)
        : m_kind(kind)
    {
    }
    constexpr operator Kind() const { return m_kind; }

    // The engine's text form; none for PDF.
    std::optional<NotebookExport::Format> engineFormat() const;
    // The file type; Markdown is plain text where this computer does not know its type.
    QMimeType contentType() const;

    // The file's bytes: the text forms in UTF-8 without a byte-order mark, exactly as the engine writes them; the
    // PDF for Pdf. Empty only when the PDF could not be written.
    QByteArray data(const Notebook& notebook, const NotebookOutput& output, const ResultFormatter& formatter) const;

    // The notebook's text split at every "\n", empty lines kept, as the renderers take it.
    static std::vector<std::string> lines(const Notebook& notebook);

private:
    Kind m_kind;
};
