/*
 * Checks a single Notebook without a store: its starting values, the title and preview shown for
 * it, its line breaks and its change signals. Text goes in through the constructor or a setter and
 * is read back through the getters. The table tests feed one input per row, while the signal test
 * runs each setter twice on a new notebook to tell a change from a repeat.
 */
#include "store/Notebook.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

class TestNotebook : public QObject {
    Q_OBJECT

private slots:
    void newRecordHasTheDefaults()
    {
        // The 123 milliseconds would be lost if the dates were cut to whole seconds.
        QDateTime date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
        Notebook notebook("Budget", "rent = 25000", date);
        QCOMPARE(notebook.title(), "Budget");
        QCOMPARE(notebook.text(), "rent = 25000");
        QCOMPARE(notebook.createdAt(), date);
        // The one date given sets both times, so a new notebook counts as last updated when it was
        // created.
        QCOMPARE(notebook.updatedAt(), date);
        QVERIFY(!notebook.isPinned());
        QCOMPARE(notebook.folder(), "");
        QVERIFY(!notebook.isTemplate());
        QVERIFY(!notebook.deletedAt());
        QCOMPARE(notebook.id(), 0);
    }

    // Only spaces and tabs are trimmed, and "Untitled" appears when nothing is left.
    // QString::trimmed would also remove line breaks and turn the last row into "Untitled".
    void displayTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("spaces and tabs around") << " \t Trip \t"
                                                << "Trip";
        QTest::newRow("inner spaces kept") << "  Trip  to Goa "
                                           << "Trip  to Goa";
        QTest::newRow("empty") << ""
                               << "Untitled";
        QTest::newRow("spaces only") << "   \t"
                                     << "Untitled";
        QTest::newRow("line breaks are not trimmed") << "\nTrip"
                                                     << "\nTrip";
        QTest::newRow("a line break alone is a title") << "\n"
                                                       << "\n";
    }

    void displayTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QCOMPARE(Notebook(title, "", {}).displayTitle(), shown);
    }

    // The preview is the first line holding more than spaces and tabs, with its indent kept.
    // "Empty" stands in when there is no such line.
    void preview_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview");
        QTest::newRow("first line") << "rent = 25000\nfood = 3000"
                                    << "rent = 25000";
        QTest::newRow("blank lines skipped, indent kept") << "\n  \n\t\n  total\nmore"
                                                          << "  total";
        QTest::newRow("empty") << ""
                               << "Empty";
        QTest::newRow("blank lines only") << "\n \n\t\t\n"
                                          << "Empty";
    }

    void preview()
    {
        QFETCH(QString, text);
        QFETCH(QString, preview);
        QCOMPARE(Notebook("", text, {}).preview(), preview);
    }

    // Text from outside (an old store, a template, the quick calculator) gets the one line break that the
    // notebook's lines are counted by, the same the editor shows.
    void textHasPlainLineBreaks()
    {
        // Five different breaks separate six letters. The pair "\r\n" counts as one break, since
        // turning each character into its own would add an empty line between b and c.
        const QString mixed = QStringLiteral("a\rb\r\nc\u2028d\u2029e\u0085f");
        const QString plain = QStringLiteral("a\nb\nc\nd\ne\nf");
        QCOMPARE(Notebook("", mixed, {}).text(), plain);
        // The setter is checked apart from the constructor, as text can come in either way.
        Notebook notebook("", "", {});
        notebook.setText(mixed);
        QCOMPARE(notebook.text(), plain);
    }

    void settersNotifyOnlyOnChange()
    {
        QDateTime later = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);
        struct Case {
            const char* property;
            void (Notebook::*signal)();
            std::function<void(Notebook&)> change;
        };
        // Each case moves away from the starting notebook, which has empty texts, dates at time
        // zero and its switches off. Otherwise the first call would be no change. The name only
        // labels a failure.
        const Case cases[] = {
            {"title", &Notebook::titleChanged, [](Notebook& n) { n.setTitle("Trip"); }},
            {"text", &Notebook::textChanged, [](Notebook& n) { n.setText("5 km to mi"); }},
            {"createdAt", &Notebook::createdAtChanged, [&](Notebook& n) { n.setCreatedAt(later); }},
            {"updatedAt", &Notebook::updatedAtChanged, [&](Notebook& n) { n.setUpdatedAt(later); }},
            {"isPinned", &Notebook::pinnedChanged, [](Notebook& n) { n.setPinned(true); }},
            {"folder", &Notebook::folderChanged, [](Notebook& n) { n.setFolder("Home"); }},
            {"isTemplate", &Notebook::templateChanged, [](Notebook& n) { n.setTemplate(true); }},
            {"deletedAt", &Notebook::deletedAtChanged, [&](Notebook& n) { n.setDeletedAt(later); }},
        };
        for (const Case& test : cases) {
            Notebook notebook("", "", QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
            QSignalSpy own(&notebook, test.signal);
            // The general signal must come along with the field's own one, so a listener can
            // follow all these fields through one connection.
            QSignalSpy any(&notebook, &Notebook::changed);
            test.change(notebook);
            // The second call sets the same value again and must stay silent, so both counts
            // remain at 1.
            test.change(notebook);
            QVERIFY2(own.count() == 1 && any.count() == 1, test.property);
        }
    }
};

QTEST_GUILESS_MAIN(TestNotebook)
#include "TestNotebook.moc"
