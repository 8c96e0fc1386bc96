#include "screen/CalcTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QThreadPool>
#include <QTimer>

#include "EditorWindow.h"
#include "screen/AppColors.h"
#include "screen/CalcHighlighter.h"
#include "screen/NotebookTextLayout.h"
#include "screen/ScrubHandle.h"
#include "tests/QueuedCalls.h"

namespace {

// A long text is coloured and laid out in the background; a busy machine may take far longer than Qt's default wait.
constexpr int settleTimeoutMs = 60000;

enum class Colour { Plain, Label, Name, AssignedName, Comment, Heading };

// How the character at `position` was drawn by the last paint: in the highlighter's formats, with the names that
// the view draws over them.
Colour drawnColour(CalcTextView* view, int position)
{
    const QTextBlock block = view->document()->findBlock(position);
    const int at = position - block.position();
    QTextCharFormat format;
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (range.start <= at && at < range.start + range.length)
            format = range.format;
    }
    for (const QTextEdit::ExtraSelection& drawn : view->extraSelections()) {
        const QTextCursor& span = drawn.cursor;
        if (drawn.format.hasProperty(QTextFormat::ForegroundBrush) && span.selectionStart() <= position
            && position < span.selectionEnd())
            format.merge(drawn.format);
    }
    const QPalette& palette = view->palette();
    const QColor foreground = format.foreground().color();
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return Colour::Plain;
    if (format.intProperty(QTextFormat::FontPixelSize) > view->fontSize())
        return Colour::Heading;
    if (foreground == AppColors::appAccent().resolved(palette))
        return format.fontWeight() == QFont::DemiBold ? Colour::AssignedName : Colour::Name;
    if (foreground == AppColors::labelGrey().resolved(palette))
        return Colour::Label;
    if (foreground == AppColors::commentGrey().resolved(palette))
        return Colour::Comment;
    return Colour::Plain;
}

Colour colourAt(CalcTextView* view, int position)
{
    view->viewport()->repaint(); // the names in view are found as they are painted
    return drawnColour(view, position);
}

// Every line in view as drawn, character by character.
QList<QList<Colour>> linesInView(CalcTextView* view)
{
    view->viewport()->repaint();
    QList<QList<Colour>> lines;
    const int top = view->verticalScrollBar()->value();
    const QTextBlock last = view->firstBlockBelow(top + view->viewport()->height());
    for (QTextBlock block = view->firstBlockBelow(top); block.isValid(); block = block.next()) {
        QList<Colour>& line = lines.emplaceBack();
        for (int i = 0; i < block.length() - 1; ++i)
            line.append(drawnColour(view, block.position() + i));
        if (block == last)
            break;
    }
    return lines;
}

// Every heading's formats whether shown or not, and every line's as drawn, page by page: `view` against `other`.
void compareAsDrawn(CalcTextView* view, CalcTextView* other)
{
    for (QTextBlock block = view->document()->firstBlock(), twin = other->document()->firstBlock(); block.isValid();
         block = block.next(), twin = twin.next()) {
        QCOMPARE(block.blockFormat().lineHeight(), CalcTextView::lineSpacing);
        if (block.text().startsWith(u'#'))
            QCOMPARE(block.layout()->formats(), twin.layout()->formats());
    }
    QScrollBar* bar = view->verticalScrollBar();
    AWAIT_COMPARE_WITH_TIMEOUT(other->verticalScrollBar()->maximum(), bar->maximum(), settleTimeoutMs);
    for (int top = 0;; top = std::min(top + bar->pageStep(), bar->maximum())) {
        bar->setValue(top);
        other->verticalScrollBar()->setValue(top);
        view->viewport()->repaint();
        other->viewport()->repaint();
        const QTextBlock last = view->firstBlockBelow(top + view->viewport()->height());
        for (QTextBlock block = view->firstBlockBelow(top); block.isValid(); block = block.next()) {
            QCOMPARE(block.layout()->formats(),
                other->document()->findBlockByNumber(block.blockNumber()).layout()->formats());
            if (block == last)
                break;
        }
        if (top == bar->maximum())
            break;
    }
}

// Longer than a screen: sections with names used throughout, and "far name" used only in its last lines.
QString longNotebook()
{
    QStringList lines;
    for (int section = 0; section < 30; ++section) {
        lines << QStringLiteral("# Month %1").arg(section) << "rent = 25000"
              << "monthly rent = 1200"
              << "Groceries: 4500 // monthly rent"
              << "Monthly  Rent * 12 + tax"
              << "tax = rent * 0.2"
              << "total"
              << "";
    }
    lines << "far name = 5"
          << "far name * 2 // far name"
          << "FAR NAME + tax";
    return lines.join(u'\n');
}

// The long notebook forty times over: some 10,000 lines, which the layout places a slice at a time.
QString manySections()
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += longNotebook() + u'\n';
    return text;
}

// Every line of `doc` has been placed once its layout is done: its height is that of the text laid out afresh.
void expectEveryLineLaidOut(QTextDocument* doc)
{
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const qreal height = layout->documentSize().height();
    int unplaced = 0;
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next())
        unplaced += block.layout()->lineCount() == 0 ? 1 : 0;
    QCOMPARE(unplaced, 0);
    doc->markContentsDirty(0, doc->characterCount());
    qobject_cast<NotebookTextLayout*>(layout)->finishLayout();
    QCOMPARE(layout->documentSize().height(), height);
}

} // namespace

Q_DECLARE_METATYPE(Colour)

class TestCalcTextView : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EditorWindow> m_window;

    CalcTextView* view() const { return m_window->view(); }
    CalcEditor* editor() const { return m_window->editor.get(); }

    // Moves the mouse over the middle of the number at `start` and answers where the handle appeared.
    QPoint hoverNumber(int start, int length)
    {
        QTextCursor cursor(view()->document());
        cursor.setPosition(start);
        const QRect left = view()->cursorRect(cursor);
        cursor.setPosition(start + length);
        const QRect right = view()->cursorRect(cursor);
        QTest::mouseMove(m_window->viewport(), QPoint((left.x() + right.x()) / 2, left.center().y()));
        return view()->scrubHandle()->geometry().center();
    }

private slots:
    void init()
    {
        m_window = std::make_unique<EditorWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(m_window->editor.get()));
    }

    void cleanup() { m_window.reset(); }

    void coloursEachKindOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("at"); // the character looked at is the first of this text
        QTest::addColumn<Colour>("colour");
        const QStringList household {"rent", "monthly rent"};
        QTest::addRow("label") << "Groceries: 4500" << QStringList() << "Groceries:" << Colour::Label;
        QTest::addRow("label at the end of a line") << "Total:\nx" << QStringList() << "Total" << Colour::Label;
        QTest::addRow("no label without space after") << "a:b" << QStringList() << "a" << Colour::Plain;
        QTest::addRow("assigned name") << "rent = 25000" << QStringList() << "rent" << Colour::AssignedName;
        QTest::addRow("comparison is no assignment") << "a == b" << QStringList() << "a" << Colour::Plain;
        // Coloured as the parser reads the line: a one-word name is plain ASCII, a longer name any words.
        QTest::addRow("assigned name of several words")
            << "Monthly  Rent = 1200" << QStringList() << "Rent" << Colour::AssignedName;
        QTest::addRow("no one-word name beyond ASCII") << "größe = 5" << QStringList() << "größe" << Colour::Plain;
        QTest::addRow("comment") << "5 + 5 // note" << QStringList() << "// note" << Colour::Comment;
        QTest::addRow("name in a comment") << "1 // rent" << household << "rent" << Colour::Comment;
        QTest::addRow("heading") << "# Budget rent // x" << household << "rent" << Colour::Heading;
        QTest::addRow("name") << "x = rent * 12" << household << "rent" << Colour::Name;
        QTest::addRow("name in a label") << "My rent: 5" << household << "rent" << Colour::Name;
        QTest::addRow("words of a name in any case and spacing")
            << "x = Monthly  Rent" << household << "Monthly" << Colour::Name;
        QTest::addRow("one-word name is case-sensitive") << "x = Rent" << household << "Rent" << Colour::Plain;
        QTest::addRow("name inside a word") << "x = rental" << household << "rental" << Colour::Plain;
        QTest::addRow("name after a point") << "x = x.rent" << household << "rent" << Colour::Plain;
        QTest::addRow("no names") << "x = rent" << QStringList() << "rent" << Colour::Plain;
    }

    void coloursEachKindOfText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QString, at);
        QFETCH(Colour, colour);
        editor()->setNames(names);
        editor()->setText(text);
        QCOMPARE(colourAt(view(), int(text.indexOf(at))), colour);
        // Colouring lives in the layout only: nothing to undo, and the text is unchanged.
        QVERIFY(!view()->document()->isUndoAvailable());
        QCOMPARE(view()->rawText(), text);
    }

    void everyLineKeepsItsHeightWhileALongTextIsColoured()
    {
        // Headings are coloured in the background while the layout still places the text in steps; each coloured
        // stretch laid out again must not leave the lines past it without their height.
        editor()->setText(manySections());
        editor()->setNames({"rent", "monthly rent", "tax"});
        AWAIT_VERIFY_WITH_TIMEOUT(view()->isSettled(), settleTimeoutMs);
        expectEveryLineLaidOut(view()->document());
    }

    void anEditWhileALongTextIsLaidOutInStepsKeepsEveryLine_data()
    {
        // From the start of line 10: characters typed or removed, lines broken, joined or taken out.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("removed");
        QTest::addRow("typed") << "1" << 0;
        QTest::addRow("line broken") << "\n" << 0;
        QTest::addRow("character removed") << "" << 1;
        QTest::addRow("lines taken out") << "" << 2000;
        QTest::addRow("lines replaced") << "a\nb" << 300;
    }

    void anEditWhileALongTextIsLaidOutInStepsKeepsEveryLine()
    {
        // After a new width the layout places a long text again in steps; an edit above the step reached must not
        // leave the lines below it without their height.
        QFETCH(QString, typed);
        QFETCH(int, removed);
        editor()->setText(manySections());
        AWAIT_VERIFY_WITH_TIMEOUT(view()->isSettled(), settleTimeoutMs);
        QTextDocument* doc = view()->document();
        doc->documentLayout()->documentSize();
        editor()->resize(editor()->width() - 100, editor()->height());
        QApplication::sendPostedEvents();
        // The steps partly taken, past the edit.
        doc->documentLayout()->blockBoundingRect(doc->findBlockByNumber(3000));
        QVERIFY(!view()->isSettled()); // still in steps
        QTextCursor edit(doc->findBlockByNumber(10));
        edit.setPosition(edit.position() + removed, QTextCursor::KeepAnchor);
        edit.insertText(typed);
        AWAIT_VERIFY_WITH_TIMEOUT(view()->isSettled(), settleTimeoutMs);
        expectEveryLineLaidOut(doc);
    }

    void aNewFontKeepsTheLineAtTheTopInPlace()
    {
        // The lines above the view grow a slice at a time as the layout places them again; the line at the top of
        // the view stays there meanwhile, and once the layout is done.
        editor()->setText(manySections());
        AWAIT_VERIFY_WITH_TIMEOUT(view()->isSettled(), settleTimeoutMs);
        QScrollBar* bar = view()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int top = view()->firstBlockBelow(bar->value()).blockNumber();
        // Ctrl on its way to Ctrl++ reaches the view first; the caret, at the start, is not where the person is.
        QTest::keyClick(view(), Qt::Key_Control, Qt::ControlModifier);
        editor()->setFontSize(20);
        AWAIT_VERIFY_WITH_TIMEOUT(view()->isSettled(), settleTimeoutMs);
        QTest::qWait(0); // the last placement comes queued after the layout is done
        QCOMPARE(view()->firstBlockBelow(bar->value()).blockNumber(), top);
    }

    void nameChangesColourAsAFreshEditorDoes()
    {
        const QString text = longNotebook();
        editor()->setText(text);
        editor()->setNames({"rent", "monthly rent"});
        AWAIT_VERIFY_WITH_TIMEOUT(view()->isSettled(), settleTimeoutMs);
        view()->viewport()->repaint();
        const QStringList names {"far name", "rent", "tax"}; // one gone, two new
        editor()->setNames(names);

        EditorWindow fresh;
        fresh.editor->setText(text);
        fresh.editor->setNames(names);
        AWAIT_VERIFY_WITH_TIMEOUT(fresh.view()->isSettled(), settleTimeoutMs);
        // Page by page down to the last lines, where alone "far name" is used. A window just shown lays a long text
        // out over a few turns of the event loop (the scroll range moves as the scroll bar appears and the layout
        // finishes), so its range is compared once it has come to rest.
        QScrollBar* bar = view()->verticalScrollBar();
        AWAIT_COMPARE_WITH_TIMEOUT(fresh.view()->verticalScrollBar()->maximum(), bar->maximum(), settleTimeoutMs);
        for (int top = 0;; top = std::min(top + bar->pageStep(), bar->maximum())) {
            bar->setValue(top);
            fresh.view()->verticalScrollBar()->setValue(top);
            QCOMPARE(linesInView(view()), linesInView(fresh.view()));
            if (top == bar->maximum())
                break;
        }
        QCOMPARE(drawnColour(view(), int(text.lastIndexOf(u"FAR NAME"))), Colour::Name);
        QCOMPARE(drawnColour(view(), int(text.lastIndexOf(u"far name"))), Colour::Comment);
    }

    void longTextIsColouredAsWhenTyped()
    {
        // Opened at once, the text's headings are coloured in the background and its other lines as they are shown;
        // typed (pasted a few lines at a time), as it goes in. Either way every line is drawn with the same formats
        // and spacing.
        const QString text = longNotebook();
        editor()->setText(text);
        EditorWindow typed;
        QTextCursor end(typed.view()->document());
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); i += 10)
            end.insertText((i ? QStringLiteral("\n") : QString()) + lines.mid(i, 10).join(u'\n'));
        AWAIT_VERIFY(view()->isSettled());
        AWAIT_VERIFY(typed.view()->isSettled());
        QCOMPARE(view()->document()->blockCount(), typed.view()->document()->blockCount());
        compareAsDrawn(view(), typed.view());
        if (QTest::currentTestFailed())
            return;

        // A new font size colours every line again.
        editor()->setFontSize(20);
        typed.editor->setFontSize(20);
        AWAIT_VERIFY(view()->isSettled());
        AWAIT_VERIFY(typed.view()->isSettled());
        compareAsDrawn(view(), typed.view());
    }

    void onlyHeadingsAreColouredBeforeTheyAreShown()
    {
        // A heading's colours set its height, so every heading has them at once; a long notebook's other lines
        // hold none until they are shown.
        const QString text = longNotebook();
        editor()->setText(text);
        AWAIT_VERIFY_WITH_TIMEOUT(view()->isSettled(), settleTimeoutMs);
        const int farComment = int(text.lastIndexOf(u"// far name"));
        QVERIFY(view()->document()->findBlock(farComment).layout()->formats().isEmpty());
        QCOMPARE(drawnColour(view(), int(text.lastIndexOf(u"# Month"))), Colour::Heading);
        QScrollBar* bar = view()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCOMPARE(colourAt(view(), farComment), Colour::Comment);
    }

    void aLineColouredOnceShownKeepsItsRows()
    {
        // Coloured as it scrolls into view, a far line that wraps is laid out again where it stands, row for row as
        // when it is coloured at once.
        const QString wrapped = QStringLiteral("far total = ") + QString(QStringLiteral("amount1 + ")).repeated(40)
            + QStringLiteral("1 // note");
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("amount%1 = %1").arg(i);
        lines << wrapped;
        editor()->setText(lines.join(u'\n'));
        EditorWindow alone;
        alone.editor->setText(wrapped);
        AWAIT_VERIFY_WITH_TIMEOUT(view()->isSettled(), settleTimeoutMs);
        QScrollBar* bar = view()->verticalScrollBar();
        bar->setValue(bar->maximum());
        view()->viewport()->repaint();
        alone.view()->viewport()->repaint();
        const QTextLayout* far = view()->document()->lastBlock().layout();
        const QTextLayout* first = alone.view()->document()->firstBlock().layout();
        QVERIFY(!far->formats().isEmpty());
        QCOMPARE(far->formats(), first->formats());
        QVERIFY(far->lineCount() > 1);
        QCOMPARE(far->lineCount(), first->lineCount());
        for (int i = 0; i < far->lineCount(); ++i) {
            QCOMPARE(far->lineAt(i).position(), first->lineAt(i).position());
            QCOMPARE(far->lineAt(i).textStart(), first->lineAt(i).textStart());
        }
    }

    void coloursFarFromWhatIsShownAreDropped()
    {
        // Scrolled through to its end, a long notebook keeps the colours of the lines near its end (and of its
        // headings) only; its first lines are drawn in their colours again once shown.
        QStringList lines;
        for (int i = 0; i < 2 * CalcHighlighter::colouredBeforeDrop; ++i)
            lines << (i % 50 ? QStringLiteral("amount%1 = %1 // note").arg(i) : QStringLiteral("# Part %1").arg(i));
        const QString text = lines.join(u'\n');
        editor()->setText(text);
        AWAIT_VERIFY_WITH_TIMEOUT(view()->isSettled(), settleTimeoutMs);
        QScrollBar* bar = view()->verticalScrollBar();
        for (int top = 0; top < bar->maximum(); top += bar->pageStep()) {
            bar->setValue(top);
            view()->viewport()->repaint();
        }
        bar->setValue(bar->maximum());
        view()->viewport()->repaint();
        const QTextBlock second = view()->document()->firstBlock().next();
        AWAIT_VERIFY(second.layout()->formats().isEmpty());
        QCOMPARE(drawnColour(view(), 0), Colour::Heading);
        QCOMPARE(drawnColour(view(), int(text.lastIndexOf(u"// note"))), Colour::Comment);
        bar->setValue(0);
        QCOMPARE(colourAt(view(), int(text.indexOf(u"// note"))), Colour::Comment);
    }

    // A long text opens on its first screen and comes in after it in slices, the event loop turning between them:
    // all the while the editor holds the whole text, and an edit made meanwhile reports the whole text with it.
    void aLongTextComesInSlices()
    {
        QStringList lines;
        for (int i = 0; i < 10000; ++i)
            lines.append(QStringLiteral("amount%1 = %1 * 3").arg(i));
        const QString text = lines.join(u'\n');
        QSignalSpy edited(editor(), &CalcEditor::textEdited);
        QSignalSpy loaded(view(), &CalcTextView::loaded);
        editor()->setText(text);
        QVERIFY(view()->isLoading());
        QVERIFY(view()->document()->blockCount() < lines.size());
        QCOMPARE(view()->fullText(), text);
        QCOMPARE(editor()->text(), text);
        QVERIFY(loaded.wait());
        QCOMPARE(view()->rawText(), text);
        QCOMPARE(edited.count(), 0);
        QVERIFY(!view()->document()->isUndoAvailable());

        editor()->setText(QString());
        editor()->setText(text);
        QVERIFY(view()->isLoading());
        QTest::keyClicks(view(), QStringLiteral("x"));
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.last().at(0).toString(), QStringLiteral("x") + text);
        QVERIFY(loaded.wait());
        QCOMPARE(view()->rawText(), QStringLiteral("x") + text);
        QCOMPARE(edited.count(), 1);
        // Opening another text stops the one coming in.
        editor()->setText(text);
        editor()->setText(QStringLiteral("a = 1"));
        QVERIFY(!view()->isLoading());
        AWAIT_VERIFY(view()->isSettled());
        QCOMPARE(view()->rawText(), QStringLiteral("a = 1"));
    }

    // Keys that reach the end of a long text still coming in reach the end of the whole text, never the end of the part
    // in place: what is typed there goes where the person pressed for.
    void theEndOfALongTextIsItsEndWhileItComesIn()
    {
        // Headings are taller once coloured, which the layout learns in steps.
        QStringList lines;
        for (int i = 0; i < 10000; ++i)
            lines.append(i % 10 == 0 ? QStringLiteral("# Part %1").arg(i) : QStringLiteral("amount%1 = %1 * 3").arg(i));
        const QString text = lines.join(u'\n');
        QSignalSpy edited(editor(), &CalcEditor::textEdited);
        editor()->setText(text);
        QVERIFY(view()->isLoading());
        QTest::keyClick(view(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view(), QStringLiteral("qq1"));
        QCOMPARE(edited.last().at(0).toString(), text + QStringLiteral("qq1"));
        AWAIT_VERIFY(!view()->isLoading());
        // The view shows the caret however long the layout takes to size the lines above it.
        AWAIT_VERIFY(view()->viewport()->rect().contains(view()->cursorRect()));
        QCOMPARE(view()->rawText(), text + QStringLiteral("qq1"));
        QCOMPARE(view()->textCursor().position(), view()->document()->characterCount() - 1);

        // Everything selected while the text comes in is everything once it is in.
        editor()->setText(text);
        QVERIFY(view()->isLoading());
        view()->selectAll();
        QTest::keyClick(view(), Qt::Key_Delete);
        QCOMPARE(edited.last().at(0).toString(), QString());
        AWAIT_VERIFY(!view()->isLoading());
        QCOMPARE(view()->rawText(), QString());
    }

    void typingReportsTheTextAsTyped()
    {
        QSignalSpy edited(editor(), &CalcEditor::textEdited);
        // A no-break space and a line separator inside the line must survive; Return starts a new line.
        for (QChar c : QStringLiteral("5\u00A0km\u2028x")) // typed as keys carrying text, as an input method does
            QTest::sendKeyEvent(QTest::Click, view(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(view(), Qt::Key_Return);
        QTest::keyClicks(view(), QStringLiteral("y"));
        QVERIFY(!edited.isEmpty());
        QCOMPARE(edited.last().at(0).toString(), QStringLiteral("5\u00A0km\u2028x\ny"));
        QCOMPARE(editor()->text(), QStringLiteral("5\u00A0km\u2028x\ny"));
        QCOMPARE(view()->caretLineIndex(), 1);
    }

    void returnAlwaysStartsAPlainLine()
    {
        QTest::keyClicks(view(), QStringLiteral("a"));
        QTest::keyClick(view(), Qt::Key_Return);
        QTest::keyClick(view(), Qt::Key_Return); // on the empty line
        QTest::keyClick(view(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(view(), Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClicks(view(), QStringLiteral("b"));
        QCOMPARE(editor()->text(), QStringLiteral("a\n\n\n\nb"));
        for (QTextBlock block = view()->document()->firstBlock(); block.isValid(); block = block.next())
            QCOMPARE(block.blockFormat().lineHeight(), CalcTextView::lineSpacing);
    }

    void loadingIsNotTyping()
    {
        QSignalSpy edited(editor(), &CalcEditor::textEdited);
        QTest::keyClicks(view(), QStringLiteral("first"));
        QCOMPARE(edited.count(), 5);
        QVERIFY(view()->document()->isUndoAvailable());

        // The editor's own text coming back changes nothing: undo history and caret stay.
        editor()->setText(QStringLiteral("first"));
        QVERIFY(view()->document()->isUndoAvailable());
        QCOMPARE(view()->textCursor().position(), 5);

        // Another text replaces it without counting as an edit, even where the view reads it back differently.
        editor()->setText(QStringLiteral("a\r\nb\nc"));
        QCOMPARE(edited.count(), 5);
        QVERIFY(!view()->document()->isUndoAvailable());
        QCOMPARE(view()->textCursor().position(), 0);
        QCOMPARE(view()->verticalScrollBar()->value(), 0);
        // The names and the caret's line do not make an edit either.
        editor()->setNames({"b"});
        m_window->placeCaret(5);
        QCOMPARE(edited.count(), 5);
        QTest::keyClicks(view(), QStringLiteral("!"));
        QCOMPARE(edited.count(), 6);
        QCOMPARE(edited.last().at(0).toString(), QStringLiteral("a\nb\nc!"));
    }

    void readsBackWhatTheDocumentHolds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("plain") << "a = 1\n\u00A0b\u2028c";
        QTest::addRow("carriage return") << "a\rb\r\nc";
        QTest::addRow("paragraph separator") << "a\u2029b";
        QTest::addRow("frame marks") << "a\uFDD0b\uFDD1c";
    }

    void readsBackWhatTheDocumentHolds()
    {
        // The text given is read back as it is only where the document holds it unchanged.
        QFETCH(QString, text);
        editor()->setText(text);
        const QString held = view()->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
        QCOMPARE(view()->rawText(), held);
        QCOMPARE(view()->fullText(), held);
    }

    void caretLineCountsLineFeeds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("line");
        QTest::addRow("empty text") << "" << 0 << 0;
        QTest::addRow("start") << "a\nb" << 0 << 0;
        QTest::addRow("end of the first line") << "a\nb" << 1 << 0;
        QTest::addRow("start of the second line") << "a\nb" << 2 << 1;
        QTest::addRow("empty last line") << "a\n" << 2 << 1;
        QTest::addRow("carriage return and line feed") << "a\r\nb\nc" << 4 << 2;
        QTest::addRow("line separator inside a line") << "a\u2028b\nc" << 4 << 1;
        QTest::addRow("blank lines") << "\n\n\n" << 3 << 3;
    }

    void caretLineCountsLineFeeds()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, line);
        editor()->setText(text);
        m_window->placeCaret(position);
        QCOMPARE(view()->caretLineIndex(), line);
        // Published one turn of the event loop later.
        AWAIT_COMPARE(m_window->controller->caretLine(), line);
    }

    void caretLineIsPublishedOnlyAfterTheUpdate()
    {
        editor()->setText(QStringLiteral("a\nb\nc"));
        QCoreApplication::processEvents();
        QCOMPARE(m_window->controller->caretLine(), 0);
        QSignalSpy changed(m_window->controller.get(), &EditorController::caretLineChanged);
        m_window->placeCaret(4);
        QCOMPARE(m_window->controller->caretLine(), 0);
        QCOMPARE(changed.count(), 0);
        AWAIT_COMPARE(m_window->controller->caretLine(), 2);
        QCOMPARE(changed.count(), 1);
    }

    void tabAcceptsTheSuggestion()
    {
        editor()->setNames({"rent", "utilities"});
        QTest::keyClicks(view(), QStringLiteral("  ut"));
        QCOMPARE(view()->suggestion(), std::optional<QString>(QStringLiteral("ilities")));
        AWAIT_VERIFY(m_window->controller->hasSuggestion());

        QTest::keyClick(view(), Qt::Key_Tab);
        QCOMPARE(editor()->text(), QStringLiteral("  utilities"));
        QCOMPARE(view()->suggestion(), std::nullopt);
        AWAIT_VERIFY(!m_window->controller->hasSuggestion());

        // Without a suggestion Tab is an ordinary tab.
        QTest::keyClick(view(), Qt::Key_Tab);
        QCOMPARE(editor()->text(), QStringLiteral("  utilities\t"));
    }

    // A notebook's worth of names too many to index at once: indexed on a worker, and only the last list set is used.
    void aLongListOfNamesIsIndexedAside()
    {
        QStringList many {"rent", "utilities"};
        for (int i = 0; i < CalcTextView::namesIndexedAside; ++i)
            many.append(QStringLiteral("amount%1").arg(i));
        const QStringList few {"rent", "food"};

        editor()->setNames(many);
        QCOMPARE(view()->names(), many);
        QVERIFY(!view()->namesIndexed());
        // A shorter list set meanwhile is used at once, and the longer one's index, coming later, is not.
        editor()->setNames(few);
        QVERIFY(view()->namesIndexed());
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(view()->names(), few);
        QTest::keyClicks(view(), QStringLiteral("  ut"));
        QCOMPARE(view()->suggestion(), std::nullopt);

        editor()->setNames(many);
        AWAIT_VERIFY(view()->namesIndexed());
        QCOMPARE(view()->suggestion(), std::optional<QString>(QStringLiteral("ilities")));
        AWAIT_VERIFY(m_window->controller->hasSuggestion());
    }

    void suggestsOnlyAtTheEndOfALine_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("suggests");
        QTest::addRow("end of line") << 3 << 0 << true << true;
        QTest::addRow("middle of a line") << 2 << 0 << true << false;
        QTest::addRow("with a selection") << 3 << -1 << true << false;
        QTest::addRow("read-only") << 3 << 0 << false << false;
    }

    void suggestsOnlyAtTheEndOfALine()
    {
        QFETCH(int, position);
        QFETCH(int, selected);
        QFETCH(bool, editable);
        QFETCH(bool, suggests);
        editor()->setText(QStringLiteral("loa\nx"));
        editor()->setEditable(editable);
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(position);
        cursor.setPosition(position + selected, QTextCursor::KeepAnchor);
        view()->setTextCursor(cursor);
        QCOMPARE(view()->suggestion().has_value(), suggests);
        AWAIT_COMPARE(m_window->controller->hasSuggestion(), suggests);
    }

    void draggingANumberIsOneUndoStep()
    {
        editor()->setText(QStringLiteral("rent = 1200\nx = rent"));
        QSignalSpy edited(editor(), &CalcEditor::textEdited);
        ScrubHandle* handle = view()->scrubHandle();
        const QPoint grip = hoverNumber(7, 4);
        QVERIFY(handle->isVisible());
        QCOMPARE(view()->scrubRange(), std::optional<NumberScrub::Range>({7, 4}));

        QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromParent(grip));
        QTest::mouseMove(handle, handle->mapFromParent(grip + QPoint(12, 0)));
        // Each change is an edit at once, so the results follow while the drag goes on.
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.last().at(0).toString(), QStringLiteral("rent = 1400\nx = rent"));
        QTest::mouseMove(handle, handle->mapFromParent(grip + QPoint(-3, 0)));
        QCOMPARE(editor()->text(), QStringLiteral("rent = 1100\nx = rent"));
        QTest::mouseMove(handle, handle->mapFromParent(grip + QPoint(53, 0)));
        QCOMPARE(editor()->text(), QStringLiteral("rent = 2300\nx = rent"));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromParent(grip + QPoint(53, 0)));
        QVERIFY(!handle->isVisible());
        QCOMPARE(edited.count(), 3);

        view()->undo();
        QCOMPARE(editor()->text(), QStringLiteral("rent = 1200\nx = rent"));
        QVERIFY(!view()->document()->isUndoAvailable());
    }

    void draggingBackRestoresTheNumber()
    {
        editor()->setText(QStringLiteral("0.25 + 1,00,000"));
        ScrubHandle* handle = view()->scrubHandle();
        const QPoint grip = hoverNumber(7, 8);
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromParent(grip));
        QTest::mouseMove(handle, handle->mapFromParent(grip + QPoint(5, 0)));
        QCOMPARE(editor()->text(), QStringLiteral("0.25 + 1,10,000"));
        QTest::mouseMove(handle, handle->mapFromParent(grip));
        QCOMPARE(editor()->text(), QStringLiteral("0.25 + 1,00,000"));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromParent(grip));
    }

    void replacingTheTextEndsADrag()
    {
        editor()->setText(QStringLiteral("a = 50"));
        ScrubHandle* handle = view()->scrubHandle();
        const QPoint grip = hoverNumber(4, 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromParent(grip));
        QTest::mouseMove(handle, handle->mapFromParent(grip + QPoint(10, 0)));
        QCOMPARE(editor()->text(), QStringLiteral("a = 52"));

        editor()->setText(QStringLiteral("b = 7"));
        QVERIFY(!handle->isDragging());
        QVERIFY(!handle->isVisible());
        QCOMPARE(view()->scrubRange(), std::nullopt);
        QTest::mouseMove(handle, handle->mapFromParent(grip + QPoint(40, 0)));
        QCOMPARE(editor()->text(), QStringLiteral("b = 7"));
        QVERIFY(!view()->document()->isUndoAvailable());
        QTest::mouseRelease(m_window->viewport(), Qt::LeftButton, {}, grip);
    }

    void handleAppearsOnlyOverNumbers()
    {
        editor()->setText(QStringLiteral("days until 25 Dec + 3:45 + 12"));
        hoverNumber(11, 2);
        QVERIFY(!view()->scrubHandle()->isVisible());
        hoverNumber(20, 4);
        QVERIFY(!view()->scrubHandle()->isVisible());
        hoverNumber(27, 2);
        QVERIFY(view()->scrubHandle()->isVisible());
        // The handle hangs below the number; reaching for it keeps it in place.
        const QRect handle = view()->scrubHandle()->geometry();
        QTest::mouseMove(m_window->viewport(), QPoint(handle.center().x(), handle.top() - 2));
        QVERIFY(view()->scrubHandle()->isVisible());
        QCOMPARE(view()->scrubHandle()->geometry(), handle);
    }

    void stepChangesTheNumberAtTheCaret_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("expected");
        QTest::addRow("after the last number") << "a 5 b 7 c" << 9 << 1 << "a 5 b 8 c";
        QTest::addRow("before the first number") << "a 5 b 7 c" << 0 << 1 << "a 6 b 7 c";
        QTest::addRow("inside a number") << "x = 1200" << 6 << -1 << "x = 1100";
        QTest::addRow("no number on the line") << "5\nabc" << 5 << 1 << "5\nabc";
    }

    void stepChangesTheNumberAtTheCaret()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, steps);
        QFETCH(QString, expected);
        editor()->setText(text);
        m_window->placeCaret(position);
        QCOMPARE(view()->stepNumber(steps), expected != text);
        QCOMPARE(editor()->text(), expected);
        if (expected != text) {
            view()->undo();
            QCOMPARE(view()->rawText(), text);
        }
    }

    void stepReportsTheNewNumber()
    {
        editor()->setText(QStringLiteral("rent = 1200"));
        m_window->placeCaret(9);
        QSignalSpy stepped(view(), &CalcTextView::numberStepped);
        view()->stepNumber(1);
        QCOMPARE(stepped.count(), 1);
        QCOMPARE(stepped.first().first().toString(), QStringLiteral("1300"));
        // Nothing to step, nothing to say.
        m_window->placeCaret(0);
        editor()->setText(QStringLiteral("rent"));
        view()->stepNumber(1);
        QCOMPARE(stepped.count(), 1);
    }

    void theHandleCoversNoText_data()
    {
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<QString>("text");
        QTest::addRow("smallest") << 11 << "12 + 5\nHlbd 7\nxyz";
        QTest::addRow("usual") << 14 << "12 + 5\nHlbd 7\nxyz";
        QTest::addRow("largest") << 24 << "12 + 5\nHlbd 7\nxyz";
        QTest::addRow("heading below") << 14 << "12 + 5\n# Hlbd\nxyz";
        QTest::addRow("wrapped line") << 14 << "12 + 5 // a note long enough to wrap in a narrow column\nz";
    }

    void theHandleCoversNoText()
    {
        QFETCH(int, fontSize);
        QFETCH(QString, text);
        m_window = std::make_unique<EditorWindow>(QSize(400, 300));
        QVERIFY(QTest::qWaitForWindowExposed(m_window->editor.get()));
        editor()->setFontSize(fontSize);
        editor()->setText(text);
        m_window->placeCaret(int(text.size()));
        QTest::mouseMove(m_window->viewport(), QPoint(1, 1)); // a move to where the last one ended is dropped
        hoverNumber(0, 2);
        const QRect handle = view()->scrubHandle()->geometry();
        QVERIFY(view()->scrubHandle()->isVisible());
        QVERIFY(handle.height() >= 8);
        QCOMPARE(handle.width(), ScrubHandle::widthPx);

        // Drawn without the handle, the editor shows nothing but its background where the handle stands.
        QImage image(m_window->viewport()->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        m_window->viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const QColor base = view()->palette().color(QPalette::Base);
        for (int y = handle.top(); y <= handle.bottom(); ++y) {
            for (int x = handle.left(); x <= handle.right(); ++x)
                QVERIFY2(image.pixelColor(x, y) == base, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        }
        // It still hangs right below the number.
        const QRect number = view()->cursorRect(QTextCursor(view()->document()));
        QVERIFY(handle.top() < number.bottom() + 4);
    }

    void startOfTheNotebookShowsTheTopMargin()
    {
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines.append(QStringLiteral("line %1").arg(i));
        editor()->setText(lines.join(u'\n'));
        QTest::keyClick(view(), Qt::Key_End, Qt::ControlModifier);
        QVERIFY(view()->verticalScrollBar()->value() > 0);
        QTest::keyClick(view(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view()->textCursor().position(), 0);
        QCOMPARE(view()->verticalScrollBar()->value(), 0);

        // Reaching the first line with the arrow keys shows it too.
        QTest::keyClick(view(), Qt::Key_PageDown);
        QVERIFY(view()->verticalScrollBar()->value() > 0);
        while (view()->textCursor().blockNumber() > 0)
            QTest::keyClick(view(), Qt::Key_Up);
        QCOMPARE(view()->verticalScrollBar()->value(), 0);
    }

    void highlightsANameUsedMoreThanOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("highlighted");
        const QString notebook = QStringLiteral("rent = 5\nrent2 = 6\nx = rent * 12");
        QTest::addRow("every use, not a longer name") << notebook << 24 << QStringList {"rent", "rent"};
        QTest::addRow("caret right after the name") << notebook << 4 << QStringList {"rent", "rent"};
        QTest::addRow("name used once") << notebook << 10 << QStringList();
        QTest::addRow("not on a name") << notebook << 7 << QStringList();
        QTest::addRow("several words in any case")
            << "monthly rent = 1\nMonthly  Rent * 2" << 20 << QStringList {"monthly rent", "Monthly  Rent"};
    }

    void highlightsANameUsedMoreThanOnce()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QStringList, highlighted);
        editor()->setText(text);
        editor()->setNames({"rent", "rent2", "monthly rent"});
        m_window->placeCaret(position);
        QStringList found;
        for (const QTextEdit::ExtraSelection& selection : view()->extraSelections()) {
            if (selection.format.hasProperty(QTextFormat::BackgroundBrush))
                found.append(selection.cursor.selectedText());
        }
        QCOMPARE(found, highlighted);
        // Drawn over the text, never part of it.
        QVERIFY(!view()->document()->isUndoAvailable());
    }

    // Pasted or dropped, a break the editor would show inside one line, or one the evaluator would not count,
    // comes in as a plain line break.
    void pastedLineBreaksArePlain()
    {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("1\r2\u20283\u00854\r\n5"));
        QGuiApplication::clipboard()->setMimeData(data);
        view()->paste();
        QCOMPARE(editor()->text(), QStringLiteral("1\n2\n3\n4\n5"));
        QCOMPARE(view()->document()->blockCount(), 5);
    }

    void pastedTextStaysPlain()
    {
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<b>5</b> + 5<br>x"));
        data->setText(QStringLiteral("5\u00A0+ 5\nx"));
        QGuiApplication::clipboard()->setMimeData(data);
        view()->paste();
        QCOMPARE(editor()->text(), QStringLiteral("5\u00A0+ 5\nx"));
        // Every line keeps the editor's spacing.
        const QTextBlockFormat first = view()->document()->firstBlock().blockFormat();
        const QTextBlockFormat last = view()->document()->lastBlock().blockFormat();
        QCOMPARE(last.lineHeight(), first.lineHeight());
        QCOMPARE(last.lineHeight(), CalcTextView::lineSpacing);
    }

    // A line too long to wrap quickly is laid out on one row; it wraps again once it is short, and one undo takes back
    // the edit that made it long, its layout with it.
    void aLongLineIsLaidOutOnOneRow()
    {
        const QString longLine = QString(CalcTextView::longLineCharacters + 1, u'7');
        editor()->setText(QStringLiteral("a = 1"));
        auto rows = [this](int line) {
            const QTextBlock block = view()->document()->findBlockByNumber(line);
            view()->document()->documentLayout()->blockBoundingRect(block);
            return block.layout()->lineCount();
        };
        QGuiApplication::clipboard()->setText(QStringLiteral("\n") + longLine);
        view()->moveCursor(QTextCursor::End);
        view()->paste();
        QCOMPARE(rows(1), 1);

        // Split in two short lines, each wraps again; the undo of the split restores the long line on one row.
        QTextCursor middle = view()->textCursor();
        middle.setPosition(6 + CalcTextView::longLineCharacters / 2);
        view()->setTextCursor(middle);
        QTest::keyClick(view(), Qt::Key_Return);
        QVERIFY(rows(1) > 1);
        QVERIFY(rows(2) > 1);
        view()->undo();
        QCOMPARE(editor()->text(), QStringLiteral("a = 1\n") + longLine);
        QCOMPARE(rows(1), 1);
        view()->undo();
        QCOMPARE(editor()->text(), QStringLiteral("a = 1"));

        // Typed past the length, a line goes on one row; a loaded one is on one row at once.
        editor()->setText(QStringLiteral("a = 1\n") + longLine.chopped(1));
        QVERIFY(rows(1) > 1);
        view()->moveCursor(QTextCursor::End);
        QTest::keyClick(view(), Qt::Key_7);
        QCOMPARE(rows(1), 1);
        QTest::keyClick(view(), Qt::Key_Backspace);
        QVERIFY(rows(1) > 1);
        editor()->setText(longLine + QStringLiteral("\nb = 2"));
        QCOMPARE(rows(0), 1);
        QVERIFY(!view()->document()->isUndoAvailable());
    }

    // Pasting a line of 400,000 characters without a space costs the event loop a moment, not the seconds that
    // grow with the square of the line's length: a timer keeps ticking, and the line answers a keystroke.
    void aVeryLongPasteKeepsTheWindowAnswering()
    {
        QString line;
        while (line.size() < 400000)
            line += QStringLiteral("1+");
        editor()->setText(QStringLiteral("rent = 1200\nren"));
        view()->setFocus();
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        int tickCount = 0;
        QTimer ticks;
        ticks.setInterval(10);
        connect(&ticks, &QTimer::timeout, this, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
            ++tickCount;
        });
        sinceTick.start();
        ticks.start();

        QGuiApplication::clipboard()->setText(line);
        view()->moveCursor(QTextCursor::End);
        view()->paste();
        AWAIT_VERIFY(view()->isSettled());
        QTest::keyClick(view(), Qt::Key_2);
        const int ticksBefore = tickCount;
        AWAIT_VERIFY(tickCount > ticksBefore);
        // Typed where the paste left the caret: after the pasted text.
        QCOMPARE(editor()->text(), QStringLiteral("rent = 1200\nren") + line + QStringLiteral("2"));
        // Far below the tens of seconds a wrapped layout of the line took; far above what it takes now.
        QVERIFY2(longestGap < 5000, qPrintable(QString::number(longestGap)));
    }
};

QTEST_MAIN(TestCalcTextView)
#include "TestCalcTextView.moc"
