#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Reads a PDF from the outside with poppler-utils, the way another program would.
namespace Poppler {

// The tool's standard output; empty when it could not run or failed.
inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The value of one "Name: value" line of pdfinfo, such as "Pages" or "Page size".
inline QString info(const QString& pdf, const QString& name)
{
    for (const QString& line : run("pdfinfo", {pdf}).split(u'\n')) {
        if (line.startsWith(name + u':'))
            return line.mid(name.size() + 1).trimmed();
    }
    return {};
}

inline int pageCount(const QString& pdf)
{
    return info(pdf, "Pages").toInt();
}

// The text of pages `first` to `last` (all when 0), laid out as on the page. Ligatures ("ﬁ") are read as their
// letters and page breaks as line breaks.
inline QString text(const QString& pdf, int first = 0, int last = 0, const QStringList& options = {"-layout"})
{
    QStringList arguments = options;
    arguments << "-enc"
              << "UTF-8";
    if (first > 0)
        arguments << "-f" << QString::number(first) << "-l" << QString::number(last > 0 ? last : first);
    return run("pdftotext", arguments << pdf << "-").normalized(QString::NormalizationForm_KC).replace(u'\f', u'\n');
}

// The top of every word on page `page` (from 1), in points from the top of the page. Words count even where a clip
// hides them.
inline QList<double> wordTops(const QString& pdf, int page)
{
    const QString boxes
        = run("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    QList<double> tops;
    static const QRegularExpression word(QStringLiteral("<word [^>]*yMin=\"([0-9.]+)\""));
    for (auto match = word.globalMatch(boxes); match.hasNext();)
        tops.append(match.next().captured(1).toDouble());
    return tops;
}

// Page `page` (from 1) in grey at 72 dots per inch, so a pixel is a point.
inline QImage raster(const QString& pdf, int page)
{
    QTemporaryDir directory;
    const QString prefix = directory.filePath("page");
    run("pdftoppm",
        {"-gray", "-png", "-r", "72", "-singlefile", "-f", QString::number(page), "-l", QString::number(page), pdf,
            prefix});
    return QImage(prefix + ".png").convertToFormat(QImage::Format_Grayscale8);
}

// The smallest rectangle within `area` holding every pixel darker than the paper.
inline QRect ink(const QImage& image, QRect area = {})
{
    area = area.isNull() ? image.rect() : area.intersected(image.rect());
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            if (row[x] < 200)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The darkest grey within `area`: 0 is black, 255 the paper.
inline int darkest(const QImage& image, const QRect& area)
{
    int darkest = 255;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            darkest = std::min(darkest, int(image.constScanLine(y)[x]));
    }
    return darkest;
}

} // namespace Poppler
