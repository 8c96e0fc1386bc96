/*
 * Renders small notebooks to PDF and examines the result from outside, through the text and page
 * images that Poppler returns. Text shows what was drawn and in which order, while ink rectangles
 * show where it fell, measured against column edges worked out from the page width and the
 * constants in NotebookPages. Each document gets its own file, whose path is passed on to the
 * Poppler helpers. The page size follows the default locale, so that is reset before every test.
 */
#include "export/NotebookPDF.h"

#include "export/NotebookPages.h"
#include "export/NotebookPrint.h"

#include "tests/export/NotebookSheet.h"
#include "tests/export/Poppler.h"

#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Has a locale of its own, so numbers keep their en_US form even when a test changes the default
// locale.
const ResultFormatter formatter("en_US", "UTC", ResultFormatter::Grouping::Thousands, std::nullopt);

// Where the columns of a page of this width lie, in points.
struct Columns {
    qreal contentRight;
    qreal textRight;
    qreal resultLeft;

    explicit Columns(qreal pageWidth)
    {
        // The column share applies to what is left between the margins, not to the whole page. On
        // a page 612 wide with a margin of 54, that would be 504, with contentRight at 558.
        const qreal width = pageWidth - 2 * NotebookPages::margin;
        contentRight = NotebookPages::margin + width;
        textRight = NotebookPages::margin + NotebookPages::textColumnShare * width;
        resultLeft = textRight + NotebookPages::columnGap;
    }
};

// Pixels of the text column and of the result column, below the title.
QRect textArea(const QImage& page, int top)
{
    const Columns columns(page.width());
    // The areas meet halfway across the gap between the columns. Ink that strays a little past its
    // column still counts towards it and fails the edge check there. A QRect made from two points
    // includes both corners, hence the - 1.
    return QRect(QPoint(0, top), QPoint(int(columns.textRight + columns.resultLeft) / 2, page.height() - 1));
}

QRect resultArea(const QImage& page, int top)
{
    const Columns columns(page.width());
    return QRect(
        QPoint(int(columns.textRight + columns.resultLeft) / 2, top), QPoint(page.width() - 1, page.height() - 1));
}

// The title "T" sits in the first 54 + 30 points; everything under it belongs to the lines.
constexpr int linesTop = 84;

} // namespace

// Lets a sheet be a column of a data table, whose cells are stored as QVariant.
Q_DECLARE_METATYPE(NotebookSheet)

class TestNotebookPDF : public QObject {
    Q_OBJECT

    QTemporaryDir m_directory;
    // Numbers the files, so that a test rendering several documents does not overwrite one it
    // still reads.
    int m_written = 0;

    // Returns the path of the new file, or an empty string if it can't be opened or takes fewer
    // bytes than given. The local QFile is closed on return, so the contents are flushed before a
    // caller hands the path to Poppler.
    QString write(const QByteArray& pdf)
    {
        const QString path = m_directory.filePath(QStringLiteral("%1.pdf").arg(++m_written));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            return {};
        return path;
    }

    // The default title is a single letter, which keeps it in one row above linesTop; a test that
    // measures ink below that limit must not pass a title that wraps.
    QString render(const NotebookSheet& sheet, const QString& title = QStringLiteral("T"))
    {
        return write(NotebookPDF::render(title, sheet.lines, sheet.output.lines, formatter));
    }

private slots:
    // The default locale belongs to the whole process. Without this, a test that follows
    // pageSizeFollowsTheLocale() would inherit its last locale and get A4 pages instead of Letter.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void pageSizeFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("size");
        QTest::newRow("en_US") << QLocale("en_US") << "612 x 792 pts (letter)";
        QTest::newRow("de_DE") << QLocale("de_DE") << "595 x 842 pts (A4)";
        // Same language as the first row but another paper, so the territory has to decide and not
        // the language.
        QTest::newRow("en_GB") << QLocale("en_GB") << "595 x 842 pts (A4)";
    }

    void pageSizeFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, size);
        // Must come before render(), which takes no page size and has just the default locale to
        // go by.
        QLocale::setDefault(locale);
        const QString pdf = render(NotebookSheet().number("1 + 1", "2"));
        QCOMPARE(Poppler::info(pdf, "Page size"), size);
        QCOMPARE(Poppler::pageCount(pdf), 1);
    }

    void linesComeInOrderWithTheirResults()
    {
        NotebookSheet sheet;
        sheet.add("rent = 25000", ParsedLine::Assignment {"rent", "25000"}, EngineValue(EngineValue::Number {"25000"}))
            .blank()
            .heading("# Loans and savings", "Loans and savings")
            .comment("  // weekly shop")
            .error("\tx + 1", "Undefined symbol x")
            .prose("just words")
            .add("5 km to mi", ParsedLine::Expression {"5 km to mi"},
                EngineValue(EngineValue::Quantity {"3.10685596", "mi", std::nullopt}));
        // Empty rows are dropped, so the title and the seven sheet lines, less the blank one,
        // leave seven rows.
        const QStringList shown = Poppler::text(render(sheet, "Budget")).split(u'\n', Qt::SkipEmptyParts);
        // The gap of two or more spaces shows that text and result stand in separate columns. The
        // heading appears without its mark, and 3.10685596 is rounded to 3.106856. Rows are
        // trimmed before matching, so indentation is not compared.
        const QStringList expected {
            "^Budget$",
            "^rent = 25000 {2,}25,000$",
            "^Loans and savings$",
            "^// weekly shop$",
            "^x \\+ 1 {2,}Undefined symbol x$",
            "^just words$",
            "^5 km to mi {2,}3\\.106856 mi$",
        };
        // Returns on a mismatch, which keeps the index into shown within bounds below.
        QCOMPARE(shown.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(QRegularExpression(expected[i]).match(shown[i].trimmed()).hasMatch(), qPrintable(shown[i]));
    }

    // One line under a short title, then where its ink falls.
    void inkFallsInItsColumn_data()
    {
        QTest::addColumn<NotebookSheet>("sheet");
        QTest::addColumn<bool>("hasResult");
        QTest::newRow("value") << NotebookSheet().number("rent = 25000", "25000") << true;
        QTest::newRow("error") << NotebookSheet().error("x + 1", "Undefined symbol x") << true;
        // A run of 120 letters has no space to break at, so this row tests wrapping next to a
        // result.
        QTest::newRow("long text with a value") << NotebookSheet().number(std::string(120, 'w'), "1") << true;
        QTest::newRow("long text without a result")
            << NotebookSheet().prose("a calculation line whose words reach well past the text column width") << false;
    }

    void inkFallsInItsColumn()
    {
        QFETCH(NotebookSheet, sheet);
        QFETCH(bool, hasResult);
        const QImage page = Poppler::raster(render(sheet), 1);
        const Columns columns(page.width());
        const QRect text = Poppler::ink(page, textArea(page, linesTop));
        const QRect result = Poppler::ink(page, resultArea(page, linesTop));

        // Letters rarely fill their box to the very edge, so the ink may lie up to 2 pixels off
        // the margin.
        QVERIFY(std::abs(text.left() - NotebookPages::margin) <= 2);
        if (!hasResult) {
            // A line without a result uses the whole width.
            QVERIFY(
                Poppler::ink(page, QRect(QPoint(0, linesTop), page.rect().bottomRight())).right() > columns.resultLeft);
            return;
        }
        QVERIFY2(text.right() <= columns.textRight, qPrintable(QString::number(text.right())));
        QVERIFY(result.left() >= columns.resultLeft - 1);
        // Right-aligned, in black like a value even for an error.
        QVERIFY2(std::abs(result.right() - columns.contentRight) <= 2, qPrintable(QString::number(result.right())));
        // Below 60 of 255 is black text; the comment grey never gets darker than 85, as
        // commentsAreGrey() checks.
        QVERIFY(Poppler::darkest(page, result) < 60);
        // Both start on the same line.
        QVERIFY(std::abs(text.top() - result.top()) <= 3);
    }

    void aLongWordWrapsInsideItsColumn()
    {
        const std::string word(150, 'x');
        const QString pdf = render(NotebookSheet().number(word, "42"));
        const QImage page = Poppler::raster(pdf, 1);
        const QRect text = Poppler::ink(page, textArea(page, linesTop));
        QVERIFY(text.right() <= Columns(page.width()).textRight);
        // Three or more rows of the word, all of it there.
        QVERIFY(text.height() > 30);
        // Neither the title "T" nor the result "42" contains an x, so the count covers the word
        // alone and shows that no letter was lost at a row break.
        QCOMPARE(Poppler::text(pdf).count(u'x'), qsizetype(word.size()));
    }

    void commentsAreGrey()
    {
        const QImage page = Poppler::raster(render(NotebookSheet().comment("// MMMM WWWW")), 1);
        // 0.35 of 255 is about 89, so the lower limit of 85 leaves some room for rounding. Thin
        // strokes blend with the white page and may not reach the full grey, hence the wide upper
        // limit and the broad letters.
        const int grey = Poppler::darkest(page, textArea(page, linesTop));
        // Never darker than the grey at 0.35 white; dark enough to be it.
        QVERIFY2(grey >= 85 && grey < 150, qPrintable(QString::number(grey)));
    }

    void aLongNotebookTurnsPagesWithoutLosingALine()
    {
        NotebookSheet sheet;
        for (int i = 0; i < 200; ++i)
            sheet.number("line" + std::to_string(i) + " = " + std::to_string(i), std::to_string(i));
        const QString pdf = render(sheet);
        const int pages = Poppler::pageCount(pdf);
        QVERIFY(pages >= 3);
        const QStringList shown = Poppler::text(pdf).split(u'\n', Qt::SkipEmptyParts);
        QStringList numbered;
        for (const QString& line : shown) {
            // Skips rows such as the title and keeps the part before the first space, for example
            // "line7" from "line7 = 7".
            if (line.trimmed().startsWith("line"))
                numbered.append(line.trimmed().section(u' ', 0, 0));
        }
        // The count finds lost or repeated lines, and the loop after it finds lines out of order
        // across a page turn.
        QCOMPARE(numbered.size(), 200);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(numbered[i], QStringLiteral("line%1").arg(i));

        for (int page = 1; page <= pages; ++page) {
            const QImage image = Poppler::raster(pdf, page);
            const QRect ink = Poppler::ink(image);
            // Checked on each page, since the pages after the first have no title and start
            // directly at the margin. One pixel is allowed for blurred letter edges.
            QVERIFY(ink.top() >= NotebookPages::margin - 1);
            QVERIFY(ink.bottom() <= image.height() - NotebookPages::margin);
        }
    }

    void aBlockTallerThanAPageStartsOneAndIsCut()
    {
        std::string tall = "//";
        for (int i = 0; i < 3000; ++i)
            tall += " word" + std::to_string(i);
        const QString pdf = render(NotebookSheet().comment(tall).number("after = 1", "1"));
        // The title stays alone on page 1, the comment fills page 2 from its top, and the line
        // after it moves to page 3.
        QCOMPARE(Poppler::pageCount(pdf), 3);
        QCOMPARE(Poppler::text(pdf, 1).trimmed(), QStringLiteral("T"));

        const QImage cut = Poppler::raster(pdf, 2);
        const QRect ink = Poppler::ink(cut);
        QVERIFY(std::abs(ink.top() - NotebookPages::margin) <= 4);
        QVERIFY(ink.bottom() <= cut.height() - NotebookPages::margin);
        // Filled to the bottom limit, so it was cut there rather than ending early.
        QVERIFY(ink.bottom() >= cut.height() - NotebookPages::margin - 12);
        QVERIFY(Poppler::text(pdf, 3).contains("after = 1"));
        // What was cut off is not in the file either: no word starts below the cut.
        const QList<double> tops = Poppler::wordTops(pdf, 2);
        QVERIFY(!tops.isEmpty());
        QVERIFY(*std::max_element(tops.begin(), tops.end()) < cut.height() - NotebookPages::margin);
    }

    void aHeadingNeverEndsAPage()
    {
        auto lines = [](int count) {
            NotebookSheet sheet;
            for (int i = 0; i < count; ++i)
                sheet.number("line" + std::to_string(i) + " = 1", "1");
            return sheet;
        };
        // Learns how many lines fit on the first page from a notebook meant to overflow it, so the
        // test does not depend on font metrics.
        const int perPage = int(Poppler::text(render(lines(100)), 1).count(QStringLiteral("line")));
        // Some count of lines above puts the heading last on the first page; every count near it is tried.
        bool turnedEarly = false;
        for (int above = perPage - 3; above < perPage; ++above) {
            NotebookSheet sheet = lines(above);
            sheet.heading("# Section", "Section").blank().number("after = 2", "2");
            const QString pdf = render(sheet);
            const bool headingFirst = Poppler::text(pdf, 1).contains("Section");
            // Wherever the page turns, the heading and the first line with content after it must
            // be on the same side, even with a blank line between them.
            QCOMPARE(Poppler::text(pdf, 1).contains("after = 2"), headingFirst);
            const QString lastOnFirst = Poppler::text(pdf, 1).trimmed().section(u'\n', -1).trimmed();
            // Lines are numbered from 0, so the last one is above - 1. The space after the number
            // keeps "line4" from matching "line41".
            if (!headingFirst && lastOnFirst.startsWith(QStringLiteral("line%1 ").arg(above - 1))) {
                // The first page had room for the heading alone.
                const QImage page = Poppler::raster(pdf, 1);
                // More than 30 points left free above the bottom margin show that the page ended
                // early for the heading's sake and not because it was full.
                turnedEarly = turnedEarly || Poppler::ink(page).bottom() + 30 < page.height() - NotebookPages::margin;
            }
        }
        // Without at least one such case, the loop could pass without having tried a heading at
        // the end of a page.
        QVERIFY(turnedEarly);
    }

    void blankLinesMoveDownWithoutTurningAPage()
    {
        auto blanksThenALine = [this](int blanks) {
            NotebookSheet sheet;
            for (int i = 0; i < blanks; ++i)
                sheet.blank();
            return render(sheet.number("x = 1", "1"));
        };
        const QString short_ = blanksThenALine(5);
        QCOMPARE(Poppler::pageCount(short_), 1);

        // Five blanks make fifty points, so ninety make 900, more than the 792 of a whole Letter
        // page. Still there are two pages and not three: only the line with content turns the
        // page, and it starts at the top margin.
        const QString pdf = blanksThenALine(90);
        QCOMPARE(Poppler::pageCount(pdf), 2);
        const QRect ink = Poppler::ink(Poppler::raster(pdf, 2));
        QVERIFY(std::abs(ink.top() - NotebookPages::margin) <= 4);

        // Fifty points of blanks lie between the title and the line on the first page.
        const QImage page = Poppler::raster(short_, 1);
        const QRect title = Poppler::ink(page, QRect(0, 0, page.width(), linesTop));
        const QRect line = Poppler::ink(page, QRect(0, linesTop, page.width(), page.height() - linesTop));
        QVERIFY(line.top() - title.bottom() > 50 + NotebookPages::titleSpacing);
    }

    void onlyLinesWithAnOutputAreDrawn()
    {
        NotebookSheet sheet = NotebookSheet().number("first = 1", "1").number("second = 2", "2");
        // Three lines now meet two outputs, and after the resize below one line meets two outputs.
        // Drawing has to stop at the end of the shorter list in both cases.
        sheet.lines.push_back("third = 3");
        QString shown = Poppler::text(render(sheet));
        QVERIFY(shown.contains("second = 2"));
        QVERIFY(!shown.contains("third"));

        sheet.lines.resize(1);
        shown = Poppler::text(render(sheet));
        QVERIFY(shown.contains("first = 1"));
        QVERIFY(!shown.contains("second"));
    }

    void aLongTitleWrapsWithinTheWidth()
    {
        const QString title = QStringLiteral("A title long enough to need a second line on any page of the notebook");
        const QString pdf = render(NotebookSheet().number("x = 1", "1"), title);
        const QImage page = Poppler::raster(pdf, 1);
        QVERIFY(Poppler::ink(page).right() <= Columns(page.width()).contentRight);
        const QStringList shown = Poppler::text(pdf).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(shown.size() >= 3);
        // The last row is "x = 1". Joining the others with spaces must give the title back, so it
        // was broken between words and nothing was dropped.
        QCOMPARE(QStringList(shown.mid(0, shown.size() - 1)).join(u' ').simplified(), title);
    }

    void printingDrawsTheSamePagesScaledDownOnly_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<qreal>("scale");
        // A5 is 420 points wide and Letter 612, a factor of about 0.69. The heights, 595 to 792,
        // would allow 0.75, so the width decides. On A3 the factor would exceed 1 and is held at
        // 1.
        QTest::newRow("smaller paper") << int(QPageSize::A5) << 420.0 / 612;
        QTest::newRow("larger paper") << int(QPageSize::A3) << 1.0;
    }

    void printingDrawsTheSamePagesScaledDownOnly()
    {
        QFETCH(int, paper);
        QFETCH(qreal, scale);
        NotebookSheet sheet;
        for (int i = 0; i < 120; ++i)
            sheet.number("line" + std::to_string(i) + " = " + std::to_string(i), std::to_string(i * 1000));
        // Laid out once for Letter and passed to both outputs, so a difference can come only from
        // the drawing and not from other line or page breaks.
        const NotebookPages pages("T", sheet.lines, sheet.output.lines, formatter, QPageSize(QPageSize::Letter));
        const QString exported = write(NotebookPDF::render(pages));

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_directory.filePath("printed.pdf"));
        printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
        QVERIFY(NotebookPrint::print(printer, pages));
        const QString printed = printer.outputFileName();

        QCOMPARE(Poppler::pageCount(printed), Poppler::pageCount(exported));
        // Equal text on an equal number of pages shows that smaller paper shrinks the pages
        // instead of breaking them anew.
        QCOMPARE(Poppler::text(printed, 0, 0, {}), Poppler::text(exported, 0, 0, {}));
        const QRect original = Poppler::ink(Poppler::raster(exported, 1));
        const QRect onPaper = Poppler::ink(Poppler::raster(printed, 1));
        QVERIFY2(
            std::abs(onPaper.right() - original.right() * scale) <= 3, qPrintable(QString::number(onPaper.right())));
        // With the left edge scaled by the same factor as the right, the page is anchored at the
        // left of the paper; centring it on A3 would fail here.
        QVERIFY(std::abs(onPaper.left() - original.left() * scale) <= 3);
    }
};

QTEST_MAIN(TestNotebookPDF)
#include "TestNotebookPDF.moc"
