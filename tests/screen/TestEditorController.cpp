/*
 * Checks the controller through which other code acts on the current editor: inserting a line,
 * finding where a line is drawn, reading the width and noticing layout changes. Most tests use a
 * fresh window that ties one editor to one controller, set the text and then call the controller.
 * The controller follows the editor attached last and must cope with having none. Some of its news
 * comes a turn of the event loop late, so those checks wait.
 */
#include "screen/EditorController.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "EditorWindow.h"
#include "tests/QueuedCalls.h"

class TestEditorController : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EditorWindow> m_window;

    EditorController* controller() const { return m_window->controller.get(); }
    CalcEditor* editor() const { return m_window->editor.get(); }

private slots:
    void init()
    {
        m_window = std::make_unique<EditorWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(m_window->editor.get()));
    }

    void cleanup() { m_window.reset(); }

    void insertLineFillsABlankLineOrAddsOneBelow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        // The caret ends behind the inserted text, which has 11 characters; in an empty notebook
        // that is position 11.
        QTest::addRow("empty notebook") << "" << 0 << "20% of 5000" << 11;
        // Position 6 is the start of the second line, which holds only a space and a tab. They are
        // replaced, and the caret ends at 6 + 11 = 17.
        QTest::addRow("blank line") << "a = 1\n \t\nb" << 6 << "a = 1\n20% of 5000\nb" << 17;
        // The caret stands inside "rent", yet the line is not split: the text goes on a new line
        // below, which starts at 13, so the caret ends at 13 + 11 = 24.
        QTest::addRow("line with text") << "rent = 25000\nx" << 3 << "rent = 25000\n20% of 5000\nx" << 24;
    }

    void insertLineFillsABlankLineOrAddsOneBelow()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        editor()->setText(text);
        m_window->placeCaret(position);
        // Created after the text and caret are set, so the count covers the insertion alone.
        QSignalSpy edited(editor(), &CalcEditor::textEdited);
        controller()->insertLine(QStringLiteral("20% of 5000"));
        QCOMPARE(editor()->text(), expected);
        QCOMPARE(edited.count(), 1); // reported like typing
        QCOMPARE(m_window->view()->textCursor().position(), caret);
        // One undo must bring back the whole text, including the blanks that were replaced, so the
        // insertion has to be a single undo step.
        m_window->view()->undo();
        QCOMPARE(m_window->view()->rawText(), text);
    }

    void insertLineLeavesAReadOnlyEditorAlone()
    {
        editor()->setText(QStringLiteral("a"));
        editor()->setEditable(false);
        controller()->insertLine(QStringLiteral("b"));
        QCOMPARE(editor()->text(), QStringLiteral("a"));
    }

    void anchorRectsPointsAtTheFirstMatchingLineInView()
    {
        QStringList lines {"rent = 25000", "  total"};
        for (int i = 0; i < 200; ++i)
            lines.append(QStringLiteral("x = %1").arg(i));
        // A second line starting with "rent", 202 lines below the first, so that the two can't be
        // in view together.
        lines.append(QStringLiteral("rent * 2"));
        editor()->setText(lines.join(u'\n'));
        // Nothing to point at while the line's answer has not come.
        QVERIFY(!controller()->anchorRects(QStringLiteral("rent")));
        // Gives a value to each of the 203 lines, because a line without its answer is not pointed
        // at.
        editor()->setResults(QList<LineDisplay>(lines.size(), {LineDisplay::Kind::Value, "1", "1"}));

        const auto rent = controller()->anchorRects(QStringLiteral("rent"));
        QVERIFY(rent);
        const QRectF row = m_window->view()->firstRowRect(m_window->view()->document()->firstBlock());
        // The row is measured in the viewport's coordinates while the anchor is given in the
        // editor's, hence the mapping.
        QCOMPARE(rent->topLeft(), QPointF(m_window->view()->viewport()->mapTo(editor(), row.topLeft())));
        QCOMPARE(rent->y(), CalcTextView::insetY);
        QVERIFY(controller()->anchorRects(QStringLiteral("total"))); // spaces before the prefix don't count
        QVERIFY(!controller()->anchorRects(QStringLiteral("nothing")));

        // Scrolled out of view, the first "rent" line gives none, though a later one is in view.
        m_window->view()->verticalScrollBar()->setValue(m_window->view()->verticalScrollBar()->maximum());
        QVERIFY(!controller()->anchorRects(QStringLiteral("rent")));
    }

    void layoutTickGrowsAfterLayoutsAndScrolls()
    {
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines.append(QStringLiteral("x = %1").arg(i));
        editor()->setText(lines.join(u'\n'));
        // Lets the layout work caused by setText() finish, so that a later rise of the tick comes
        // from the scroll.
        QCoreApplication::processEvents();
        const int before = controller()->layoutTick();
        m_window->view()->verticalScrollBar()->setValue(100);
        // The tick must not move inside the scroll call itself; those who watch it are told once
        // the event loop has run.
        QCOMPARE(controller()->layoutTick(), before); // one turn later
        AWAIT_VERIFY(controller()->layoutTick() > before);
    }

    void aControllerFollowsTheNewestEditor()
    {
        QCOMPARE(controller()->textView(), m_window->view());
        QVERIFY(controller()->contentWidth());
        {
            CalcEditor other;
            // Takes the controller over from the window's editor, which still exists.
            other.setController(controller());
            QCOMPARE(controller()->textView(), other.textView());
            QCOMPARE(controller()->contentWidth(), std::optional<int>(other.width()));
        }
        // The editor went away: nothing to act on, and nothing fails.
        QCOMPARE(controller()->textView(), nullptr);
        QVERIFY(!controller()->contentWidth());
        QVERIFY(!controller()->anchorRects(QStringLiteral("a")));
        controller()->insertLine(QStringLiteral("a"));
    }

    void contentWidthNeedsAWindow()
    {
        EditorController alone;
        QWidget window;
        window.resize(640, 400);
        auto* view = new CalcTextView;
        alone.setTextView(view);
        QVERIFY(!alone.contentWidth());
        // The window now owns the view and deletes it. Being declared after the controller, it is
        // destroyed first, so the controller outlives the view it was given.
        view->setParent(&window);
        QCOMPARE(alone.contentWidth(), std::optional<int>(640));
    }
};

QTEST_MAIN(TestEditorController)
#include "TestEditorController.moc"
