// Run on a desktop whose sans-serif draws a 1 narrower than an 8 (tests/fonts/proportional-digits.conf).
#include "text/TabularLine.h"

#include "export/NotebookPDF.h"
#include "export/NotebookPages.h"

#include "tests/export/NotebookSheet.h"
#include "tests/export/Poppler.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString digits = QStringLiteral("0123456789");

// The family comes from the desktop, but the pixel size is fixed so that the rooms in
// aCutAnswerFitsItsRoom(), given in pixels, don't depend on the desktop's font size.
QFont answerFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

// Where pdftotext finds each word on the first page, in points.
QHash<QString, QRectF> wordBoxes(const QString& pdf)
{
    const QString boxes = Poppler::run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    QHash<QString, QRectF> found;
    for (auto match = word.globalMatch(boxes); match.hasNext();) {
        const auto m = match.next();
        // Keyed by the word's text, so a word that occurs twice keeps only its last box. Look up
        // only words that appear once on the page.
        found.insert(m.captured(5),
            QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
    }
    return found;
}

} // namespace

class TestTabularLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QFontMetricsF metrics(answerFont());
        // With digits of one width, plain text would line up too and the alignment tests would
        // prove nothing. A failure in initTestCase() makes Qt Test skip all the test functions.
        QVERIFY2(metrics.horizontalAdvance(u'1') + 1 < metrics.horizontalAdvance(u'8'),
            qPrintable(QFontInfo(answerFont()).family()
                + " draws digits of one width; tools/install-deps.sh installs Cantarell, whose digits differ"));
    }

    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void everyDigitTakesTheWidestDigitsRoom()
    {
        const QFont font = answerFont();
        const QFontMetricsF metrics(font);
        qreal widest = 0;
        for (QChar digit : digits)
            widest = std::max(widest, metrics.horizontalAdvance(digit));
        for (QChar digit : digits) {
            QVERIFY2(std::abs(TabularLine(digit, font).width() - widest) < 0.05, qPrintable(QString(digit)));
        }
        // Both strings have six digits and the same separators in the same places, so only the
        // digits could make them differ. At their natural widths, with a 1 over a pixel narrower
        // than an 8, they would be more than 6 pixels apart.
        QCOMPARE(TabularLine(QStringLiteral("1,111.11"), font).width(),
            TabularLine(QStringLiteral("8,888.88"), font).width());
        // Other letters keep their own width.
        QVERIFY(
            std::abs(TabularLine(QStringLiteral("km"), font).width() - metrics.horizontalAdvance(QStringLiteral("km")))
            < 0.05);
    }

    void aCutAnswerFitsItsRoom_data()
    {
        // Both rooms must be narrower than the whole 20-character answer, or there would be no
        // ellipsis to check.
        QTest::addColumn<qreal>("room");
        QTest::addRow("most of it") << 100.0;
        QTest::addRow("a little") << 30.0;
    }

    void aCutAnswerFitsItsRoom()
    {
        QFETCH(qreal, room);
        // Made of 1s because they are narrow: a cut measured by their natural widths would keep
        // too many digits and overflow once each takes the widest digit's room.
        const QString answer = QStringLiteral("1,111,111,111,111.11");
        const QString cut = TabularLine::elided(answer, answerFont(), room);
        QVERIFY(cut.endsWith(u'…'));
        // The ellipsis is a single character, so chopped(1) removes exactly that, and what remains
        // must be an unchanged beginning of the answer.
        QVERIFY(answer.startsWith(cut.chopped(1)));
        QVERIFY(TabularLine(cut, answerFont()).width() <= room);
        QCOMPARE(TabularLine::elided(answer, answerFont(), 1000), answer);
    }

    void pdfAnswersLineUpDigitUnderDigit()
    {
        NotebookSheet sheet;
        // The input has no thousands separators and the formatter adds them, so "1,111.11" in the
        // PDF can't be confused with the typed "1111.11".
        sheet.number("ones = 1111.11", "1111.11").number("eights = 8888.88", "8888.88");
        const ResultFormatter formatter("en_US", "UTC", ResultFormatter::Grouping::Thousands, std::nullopt);
        QTemporaryDir directory;
        const QString pdf = directory.filePath("digits.pdf");
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(NotebookPDF::render(QStringLiteral("T"), sheet.lines, sheet.output.lines, formatter));
        // Closing flushes the bytes to disk before the separate pdftotext process reads the file.
        file.close();

        // Read back as written, and flush right in one column with the same width.
        const QHash<QString, QRectF> words = wordBoxes(pdf);
        // Checked first because indexing a const QHash with a missing key gives a default box, and
        // two of those would agree on every edge.
        QVERIFY2(words.contains("1,111.11") && words.contains("8,888.88"), qPrintable(words.keys().join(u' ')));
        QVERIFY(std::abs(words["1,111.11"].right() - words["8,888.88"].right()) < 0.1);
        // The left edges are the telling check: at natural widths the 1s would start further right
        // while the right edges still matched.
        QVERIFY(std::abs(words["1,111.11"].left() - words["8,888.88"].left()) < 0.1);
    }

    void fontsKnowWhetherTheirDigitsShareOneWidth()
    {
        QVERIFY(!TabularLine::hasTabularDigits(answerFont()));
        QVERIFY(TabularLine::hasTabularDigits(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
        QFont dejaVu(QStringLiteral("DejaVu Sans"));
        dejaVu.setPixelSize(14);
        // Qt silently substitutes another family when the requested one isn't installed, and the
        // next check would then judge the wrong font.
        QCOMPARE(QFontInfo(dejaVu).family(), QStringLiteral("DejaVu Sans"));
        // DejaVu Sans is proportional, yet its digits share one width, so the answer has to come
        // from the digits and not from whether the font is fixed-pitch.
        QVERIFY(TabularLine::hasTabularDigits(dejaVu));
    }
};

QTEST_MAIN(TestTabularLine)
#include "TestTabularLine.moc"
