/*
 * Checks searching within an editor, first as bare match positions and then through the bar,
 * driven by key presses in a real window. The numbers expected from the short text are offsets
 * into one shared constant, so changing that constant changes most of them. The window tests run
 * the same course: fill an editor, wait until its window is active, open the bar, type into its
 * field, then read the selection or the count label. Each of them builds its own EditorWindow, so
 * no search carries over to the next.
 */
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "EditorWindow.h"
#include "screen/FindBar.h"

namespace {

// The line breaks stand at 11, 21 and 33, so the lines begin at 0, 12, 22 and 34. With case
// ignored, "rent" is therefore at 0, 12, 22 + 7 = 29 and 34 + 2 = 36, the last one inside
// "parent".
const QString text = QStringLiteral("rent = 1200\nRent * 12\n// the rent\nparent = 5");

QString selected(const EditorWindow& window)
{
    return window.view()->textCursor().selectedText();
}

// Without a selection Qt gives the caret's position here, so the right start alone doesn't prove
// that text is selected.
int selectionStart(const EditorWindow& window)
{
    return window.view()->textCursor().selectionStart();
}

} // namespace

class TestFindBar : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the test of the same name less "_data" and runs that test once for
    // each row.
    void matchesAreFoundLeftToRightWithoutOverlap_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QList<qsizetype>>("expected");
        QTest::newRow("case ignored") << "rent" << false << QList<qsizetype> {0, 12, 29, 36};
        QTest::newRow("case kept") << "Rent" << true << QList<qsizetype> {12};
        QTest::newRow("across a line break") << "12\nRent" << false << QList<qsizetype> {};
        QTest::newRow("no overlap") << "00" << false << QList<qsizetype> {9};
        QTest::newRow("empty") << "" << false << QList<qsizetype> {};
    }

    void matchesAreFoundLeftToRightWithoutOverlap()
    {
        QFETCH(QString, needle);
        QFETCH(bool, matchCase);
        QFETCH(QList<qsizetype>, expected);
        QCOMPARE(FindBar::matchesIn(text, needle, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive), expected);
    }

    void typingSelectsTheFirstMatchFromTheCaret()
    {
        EditorWindow window;
        window.editor->setText(text);
        // A widget has focus only while its window is active, so the hasFocus() check below
        // depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(window.editor.get()));
        window.placeCaret(5);
        window.editor->openFindBar();
        FindBar* bar = window.editor->findBar();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->field()->hasFocus());

        QTest::keyClicks(bar->field(), QStringLiteral("re"));
        // The search starts from the caret at 5, which passes over the "re" at 0 and takes the
        // "Re" at 12.
        QCOMPARE(selectionStart(window), 12);
        QCOMPARE(selected(window), QStringLiteral("Re"));
        QTest::keyClicks(bar->field(), QStringLiteral("nt"));
        // Typing on must not search from beyond the current match, or "rent" would jump ahead to
        // 29.
        QCOMPARE(selectionStart(window), 12);
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("2 of 4"));
        QTest::keyClicks(bar->field(), QStringLiteral("x"));
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("Not found"));
    }

    void nextAndPreviousGoRoundTheEnds()
    {
        EditorWindow window;
        window.editor->setText(text);
        QVERIFY(QTest::qWaitForWindowActive(window.editor.get()));
        window.editor->openFindBar();
        FindBar* bar = window.editor->findBar();
        QTest::keyClicks(bar->field(), QStringLiteral("rent"));
        QCOMPARE(selectionStart(window), 0);
        QList<int> starts;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(bar->field(), Qt::Key_Return);
            starts.append(selectionStart(window));
        }
        // The first three steps go forward from 0; the fourth finds nothing after 36 and wraps to
        // the start.
        QCOMPARE(starts, (QList<int> {12, 29, 36, 0}));
        QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(selectionStart(window), 36);
        QTest::keyClick(bar->field(), Qt::Key_Up);
        QCOMPARE(selectionStart(window), 29);
        QTest::keyClick(bar->field(), Qt::Key_Down);
        QCOMPARE(selectionStart(window), 36);

        // "Rent" with a capital is passed over once case counts.
        bar->matchCaseButton()->click();
        // With case kept the matches are 0, 29 and 36. The selection still stands at 36, the third
        // of them.
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("3 of 3"));
        QTest::keyClick(bar->field(), Qt::Key_Return);
        QCOMPARE(selectionStart(window), 0);
        QTest::keyClick(bar->field(), Qt::Key_Return);
        QCOMPARE(selectionStart(window), 29);
        // Case is ignored again, so "Rent" counts once more: four matches, and a fifth with the
        // one added below.
        bar->matchCaseButton()->click();

        // The text changed under the bar: the matches follow it.
        QTextCursor end(window.view()->document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral(" rent"));
        QVERIFY(bar->findNext());
        QCOMPARE(bar->matches().size(), 5);
    }

    // A search right after a long notebook opens covers all of it, not only the part in place so far.
    void aSearchCoversALongNotebookStillComingIn()
    {
        EditorWindow window;
        QStringList lines(20000, QStringLiteral("amount = 1"));
        lines.append(QStringLiteral("last line"));
        window.editor->setText(lines.join(u'\n'));
        QVERIFY(QTest::qWaitForWindowActive(window.editor.get()));
        // If the text were already complete here, the test would no longer cover a search during
        // loading.
        QVERIFY(window.view()->isLoading());
        window.editor->openFindBar();
        FindBar* bar = window.editor->findBar();
        QTest::keyClicks(bar->field(), QStringLiteral("last"));
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("1 of 1"));
        QCOMPARE(selected(window), QStringLiteral("last"));
    }

    void escapeClosesTheBarAndLeavesTheMatchSelected()
    {
        EditorWindow window;
        window.editor->setText(text);
        QVERIFY(QTest::qWaitForWindowActive(window.editor.get()));
        window.editor->openFindBar();
        FindBar* bar = window.editor->findBar();
        QTest::keyClicks(bar->field(), QStringLiteral("parent"));
        QTest::keyClick(bar->field(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(window.view()->hasFocus());
        QCOMPARE(selected(window), QStringLiteral("parent"));
        // Opening again keeps the last search, ready to be typed over.
        window.editor->openFindBar();
        QCOMPARE(bar->field()->selectedText(), QStringLiteral("parent"));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFindBar)
#include "TestFindBar.moc"
