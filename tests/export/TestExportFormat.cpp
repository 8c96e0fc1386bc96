/*
 * Checks what each export format makes of one notebook. The three text formats are compared byte
 * for byte with the engine's own rendering of the same lines, output and formatter, while the PDF
 * goes through a temporary file and is read back as text by Poppler. The sheet behind each
 * notebook supplies its text as well as the output given to the formats, so both have to come from
 * the same sheet for lines and answers to match.
 */
#include "export/ExportFormat.h"

#include "store/Notebook.h"

#include "tests/export/NotebookSheet.h"
#include "tests/export/Poppler.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Locale, time zone and grouping are fixed, so an expected text such as 1,200 does not depend on
// the machine running the tests.
const ResultFormatter formatter("en_US", "UTC", ResultFormatter::Grouping::Thousands, std::nullopt);

// Mixes line kinds with awkward characters: a pipe, a leading equals sign, double quotes and a
// letter that takes two bytes in UTF-8.
NotebookSheet sample()
{
    NotebookSheet sheet;
    sheet.add("rent = 1200", ParsedLine::Assignment {"rent", "1200"}, EngineValue(EngineValue::Number {"1200"}))
        .blank()
        .heading("# Food", "Food")
        .comment("// weekly | shop")
        .error("=x + 1", "Undefined symbol x")
        .add("5 km", ParsedLine::Expression {"5 km"}, EngineValue(EngineValue::Quantity {"5", "km", std::nullopt}))
        .prose("naïve \"quoted\" words");
    return sheet;
}

} // namespace

class TestExportFormat : public QObject {
    Q_OBJECT

private slots:
    void contentTypes_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("markdown") << int(ExportFormat::Markdown) << "text/markdown"
                                  << "md";
        QTest::newRow("plainText") << int(ExportFormat::PlainText) << "text/plain"
                                   << "txt";
        QTest::newRow("csv") << int(ExportFormat::Csv) << "text/csv"
                             << "csv";
        QTest::newRow("pdf") << int(ExportFormat::Pdf) << "application/pdf"
                             << "pdf";
    }

    void contentTypes()
    {
        QFETCH(int, format);
        QFETCH(QString, type);
        QFETCH(QString, suffix);
        const QMimeType contentType = ExportFormat(ExportFormat::Kind(format)).contentType();
        QCOMPARE(contentType.name(), type);
        QCOMPARE(contentType.preferredSuffix(), suffix);
    }

    void textFormatsAreTheEnginesTextInUtf8()
    {
        const NotebookSheet sheet = sample();
        // The blanks around the title must be trimmed by the format, because the expected text
        // below is rendered with plain "Budget".
        Notebook notebook("  Budget\t", QString::fromStdString(sheet.text()), QDateTime::currentDateTimeUtc());
        QCOMPARE(ExportFormat::lines(notebook), sheet.lines);
        for (ExportFormat format : {ExportFormat::Markdown, ExportFormat::PlainText, ExportFormat::Csv}) {
            // engineFormat() is dereferenced unchecked, so a kind added to this loop must have
            // one.
            const std::string expected
                = NotebookExport::render("Budget", sheet.lines, sheet.output, *format.engineFormat(), formatter);
            const QByteArray data = format.data(notebook, sheet.output, formatter);
            QCOMPARE(data, QByteArray::fromStdString(expected));
            QVERIFY(!data.startsWith("\xEF\xBB\xBF"));
        }
    }

    void plainTextOfASmallNotebook()
    {
        NotebookSheet sheet;
        sheet.add("rent = 1200", ParsedLine::Assignment {"rent", "1200"}, EngineValue(EngineValue::Number {"1200"}))
            .heading("# Food", "Food");
        Notebook notebook("", QString::fromStdString(sheet.text()), QDateTime::currentDateTimeUtc());
        // An empty title becomes "Untitled", underlined with one equals sign for each of its eight
        // letters.
        QCOMPARE(ExportFormat(ExportFormat::PlainText).data(notebook, sheet.output, formatter),
            QByteArray("Untitled\n========\n\nrent = 1200  = 1,200\n# Food\n"));
    }

    void pdfShowsTheTitleAndEveryLineWithItsAnswer()
    {
        const NotebookSheet sheet = sample();
        Notebook notebook("Budget", QString::fromStdString(sheet.text()), QDateTime::currentDateTimeUtc());
        QTemporaryDir directory;
        const QString pdf = directory.filePath("budget.pdf");
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ExportFormat(ExportFormat::Pdf).data(notebook, sheet.output, formatter));
        // Poppler reads the file by its path, so the buffered bytes have to be flushed first.
        file.close();
        const QString shown = Poppler::text(pdf);
        for (const char* text : {"Budget", "rent = 1200", "1,200", "Food", "5 km", "naïve \"quoted\" words"})
            QVERIFY2(shown.contains(QString::fromUtf8(text)), text);
    }
};

QTEST_MAIN(TestExportFormat)
#include "TestExportFormat.moc"
