/*
 * Checks that WordElide shortens a text to a given width at the end of a word, and cuts inside a
 * word only when the first one does not fit. Widths are measured from sample texts and not written
 * as pixels, so the expectations do not depend on the installed font.
 */
#include "screen/WordElide.h"

#include <QFontMetricsF>
#include <QTest>

#include "screen/EditorFonts.h"

class TestWordElide : public QObject {
    Q_OBJECT

private slots:
    void shortensAtAWord_data()
    {
        QTest::addColumn<QString>("text");
        // The room given is exactly as wide as this text.
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "Household budget"
                              << "Household budget"
                              << "Household budget";
        // The room ends inside "budget", so the whole word is dropped although part of it would
        // fit.
        QTest::newRow("cut inside the second word") << "Household budget"
                                                    << "Household bud…"
                                                    << "Household…";
        // Dropping "2026" leaves "Dec 1," at the end, and the comma has to go as well.
        QTest::newRow("no comma hangs before the dots") << "Rates as of Dec 1, 2026"
                                                        << "Rates as of Dec 1, 20…"
                                                        << "Rates as of Dec 1…";
        // The result is exactly as wide as the room, so equal width must count as fitting.
        QTest::newRow("a room of exactly words and dots") << "Click a result to copy it"
                                                          << "Click a result…"
                                                          << "Click a result…";
    }

    void shortensAtAWord()
    {
        QFETCH(QString, text);
        QFETCH(QString, room);
        QFETCH(QString, shown);
        const QFontMetricsF metrics(EditorFonts::proportional(13));
        // The room is measured with the same metrics that elided() receives; another font or size
        // would shift the exact fits.
        const QString elided = WordElide::elided(text, metrics, metrics.horizontalAdvance(room));
        QCOMPARE(elided, shown);
        // Also holds for the row where nothing was cut.
        QVERIFY(WordElide::isCutAtWord(text, elided));
    }

    void aFirstWordTooWideIsCutWhereItMust()
    {
        const QFontMetricsF metrics(EditorFonts::proportional(13));
        const QString word = QStringLiteral("Supercalifragilistic");
        // Room for eight letters without dots. The dots need part of it, so fewer than eight
        // letters can stay.
        const qreal room = metrics.horizontalAdvance(QStringLiteral("Supercal"));
        const QString elided = WordElide::elided(word, metrics, room);
        QVERIFY(elided.endsWith(WordElide::ellipsis));
        QVERIFY(metrics.horizontalAdvance(elided) <= room);
        QVERIFY(!WordElide::isCutAtWord(word, elided));
    }
};

QTEST_MAIN(TestWordElide)
#include "TestWordElide.moc"
