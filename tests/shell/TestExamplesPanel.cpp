#include <QtTest>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "screen/DesktopKeys.h"
#include "screen/TextStyle.h"
#include "shell/ExamplesPanel.h"

namespace {

// The shown lines of each section, as "Section: line | line".
QStringList shown(const QList<ExamplesPanel::Section>& sections)
{
    QStringList list;
    for (const auto& section : sections) {
        QStringList lines;
        for (const auto& example : section.examples)
            lines.append(example.line);
        list.append(section.title + QStringLiteral(": ") + lines.join(QStringLiteral(" | ")));
    }
    return list;
}

} // namespace

class TestExamplesPanel : public QObject {
    Q_OBJECT

private slots:
    void theTableHasSevenSectionsOfTwentyFiveExamples()
    {
        const auto& sections = ExamplesPanel::sections();
        QStringList titles;
        qsizetype examples = 0;
        for (const auto& section : sections) {
            titles.append(section.title);
            examples += section.examples.size();
        }
        QCOMPARE(titles,
            (QStringList {
                "Percentages", "Names and totals", "Loans and savings", "Money", "Dates and times", "Units", "Notes"}));
        QCOMPARE(examples, 25);
        QCOMPARE(ExamplesPanel::filteredSections(QString()), sections);
    }

    void filterKeepsWhatMatchesLineSaysOrSection_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("section title") << "LOAN"
                                       << QStringList {"Loans and savings: loan 500000 at 8% for 5 years | loan "
                                                       "interest on 500000 at 8% for 5 years | save 5000 monthly at "
                                                       "7% for 10 years | save 100000 in 3 years | 10000 at 7% for 5 "
                                                       "years"};
        QTest::newRow("what it says") << "crypto" << QStringList {"Money: 100 USD to INR"};
        QTest::newRow("line") << "degC" << QStringList {"Units: 25 degC to degF"};
        QTest::newRow("across sections") << "min"
                                         << QStringList {"Names and totals: average", "Units: 2 hours + 45 min"};
        QTest::newRow("nothing") << "zebra" << QStringList {};
    }

    void filterKeepsWhatMatchesLineSaysOrSection()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(shown(ExamplesPanel::filteredSections(query)), expected);
    }

    void aSpaceIsNotTrimmed()
    {
        // Every example has a space somewhere in its line, description or section; none has two in a row.
        const auto sections = ExamplesPanel::filteredSections(QStringLiteral(" "));
        qsizetype count = 0;
        for (const auto& section : sections)
            count += section.examples.size();
        QCOMPARE(count, 25);
        QVERIFY(ExamplesPanel::filteredSections(QStringLiteral("  ")).isEmpty());
    }

    void linesAreInTheFixedPitchFaceAtTheBodySize()
    {
        ExamplesPanel panel([](const QString&) {});
        const QFont font = panel.visibleRows().first()->font();
        QCOMPARE(font.pixelSize(), TextStyle::body().pixelSize());
        QVERIFY(font.pixelSize() > TextStyle::callout().pixelSize());
        QVERIFY(QFontInfo(font).fixedPitch());
    }

    void clickingARowInsertsItsLineAndKeepsTheQuery()
    {
        QStringList inserted;
        ExamplesPanel panel([&inserted](const QString& line) { inserted.append(line); });
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.visibleRows().size(), 25);

        QTest::keyClicks(panel.searchField(), QStringLiteral("note"));
        const auto rows = panel.visibleRows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1]->accessibleName(), QStringLiteral("// a note to yourself. Comments aren't calculated"));
        QTest::mouseClick(rows[1], Qt::LeftButton);
        QCOMPARE(inserted, QStringList {"// a note to yourself"});
        QCOMPARE(panel.searchField()->text(), QStringLiteral("note"));
        QCOMPARE(panel.visibleRows().size(), 3);

        QVERIFY(panel.noMatchLabel()->isHidden());
        panel.searchField()->setText(QStringLiteral("zebra"));
        QVERIFY(panel.visibleRows().isEmpty());
        QVERIFY(!panel.noMatchLabel()->isHidden());
        QCOMPARE(panel.noMatchLabel()->text(), QStringLiteral("No examples match"));
    }

    void theKeysReachARowAndReturnInsertsIt()
    {
        DesktopKeys::install();
        QStringList inserted;
        ExamplesPanel panel([&inserted](const QString& line) { inserted.append(line); });
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QTest::keyClicks(panel.searchField(), QStringLiteral("deg"));
        QTest::keyClick(panel.searchField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), panel.visibleRows().first());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(inserted, QStringList {"25 degC to degF"});
        // Up from the only example goes back to the search, Down from the search to the example.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), panel.searchField());
        QTest::keyClick(panel.searchField(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), panel.visibleRows().first());
    }
};

QTEST_MAIN(TestExamplesPanel)
#include "TestExamplesPanel.moc"
