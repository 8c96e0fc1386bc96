/*
 * Writes a notebook as a PDF held in memory. One overload lays the pages out for the locale's
 * paper and passes them to the other, which paints them at one device unit per point.
 */
#include "export/NotebookPDF.h"

#include "export/NotebookPages.h"

#include <QBuffer>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

QByteArray NotebookPDF::render(const QString& title, const std::vector<std::string>& lines, const OutputLines& outputs,
    const ResultFormatter& formatter)
{
    return render(NotebookPages(title, lines, outputs, formatter, NotebookPages::pageSize(QLocale())));
}

QByteArray NotebookPDF::render(const NotebookPages& pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QPdfWriter writer(&buffer);
    writer.setResolution(NotebookPages::pointsPerInch);
    // The page margins are already part of the block positions, so the writer adds none.
    if (!writer.setPageLayout(QPageLayout(pages.pageSize(), QPageLayout::Portrait, QMarginsF())))
        return {};
    QPainter painter;
    if (!painter.begin(&writer))
        return {};
    const bool painted = pages.paint(painter, writer, 1);
    // end() stands first so that it runs even after failed painting; the bytes are complete only
    // once it has finished the file.
    if (!painter.end() || !painted)
        return {};
    return bytes;
}
