#include "screen/NotebookTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include "EditorWindow.h"
#include "tests/QueuedCalls.h"

namespace {

constexpr int settleTimeoutMs = 60000;

// A copy of `doc` laid out by Qt's own layout: the same text, block formats, root frame, font, options, page, the
// highlighter's layout formats and the text being composed.
std::unique_ptr<QTextDocument> qtTwin(const QTextDocument* doc)
{
    auto twin = std::make_unique<QTextDocument>();
    twin->setDefaultFont(doc->defaultFont());
    twin->setDefaultTextOption(doc->defaultTextOption());
    twin->setDocumentMargin(doc->documentMargin());
    twin->rootFrame()->setFrameFormat(doc->rootFrame()->frameFormat());
    QTextCursor cursor(twin.get());
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        if (block == doc->firstBlock())
            cursor.setBlockFormat(block.blockFormat());
        else
            cursor.insertBlock(block.blockFormat());
        cursor.insertText(block.text());
    }
    for (QTextBlock block = doc->firstBlock(), copy = twin->firstBlock(); block.isValid();
         block = block.next(), copy = copy.next()) {
        copy.layout()->setFormats(block.layout()->formats());
        copy.layout()->setPreeditArea(block.layout()->preeditAreaPosition(), block.layout()->preeditAreaText());
    }
    twin->setPageSize(doc->pageSize());
    twin->documentLayout()->documentSize(); // lays out the whole text
    return twin;
}

// Every block of `doc` stands where Qt's own layout puts it, and the document has Qt's size.
void expectAsQtLaysOut(QTextDocument* doc)
{
    QVERIFY(qobject_cast<NotebookTextLayout*>(doc->documentLayout()));
    const auto twin = qtTwin(doc);
    QCOMPARE(doc->blockCount(), twin->blockCount());
    for (QTextBlock block = doc->firstBlock(), copy = twin->firstBlock(); block.isValid();
         block = block.next(), copy = copy.next()) {
        const QRectF ours = doc->documentLayout()->blockBoundingRect(block);
        const QRectF qts = twin->documentLayout()->blockBoundingRect(copy);
        if (ours != qts || block.layout()->lineCount() != copy.layout()->lineCount())
            QFAIL(qPrintable(QStringLiteral("line %1 (%2 rows) at %3,%4 %5x%6; Qt: %7 rows at %8,%9 %10x%11")
                                 .arg(block.blockNumber())
                                 .arg(block.layout()->lineCount())
                                 .arg(ours.x())
                                 .arg(ours.y())
                                 .arg(ours.width())
                                 .arg(ours.height())
                                 .arg(copy.layout()->lineCount())
                                 .arg(qts.x())
                                 .arg(qts.y())
                                 .arg(qts.width())
                                 .arg(qts.height())));
    }
    QCOMPARE(doc->documentLayout()->documentSize(), twin->documentLayout()->documentSize());
}

// Points over the whole document hit the positions Qt's layout hits, roughly and exactly.
void expectHitsAsQt(QTextDocument* doc)
{
    const auto twin = qtTwin(doc);
    const QSizeF size = twin->documentLayout()->documentSize();
    for (qreal y = -3; y < size.height() + 6; y += 3) {
        for (qreal x = -2; x < size.width() + 4; x += 11) {
            for (const Qt::HitTestAccuracy accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
                const int ours = doc->documentLayout()->hitTest(QPointF(x, y), accuracy);
                const int qts = twin->documentLayout()->hitTest(QPointF(x, y), accuracy);
                if (ours != qts)
                    QFAIL(qPrintable(
                        QStringLiteral("at %1,%2 (%3): %4, Qt: %5")
                            .arg(x)
                            .arg(y)
                            .arg(accuracy == Qt::ExactHit ? QStringLiteral("exact") : QStringLiteral("fuzzy"))
                            .arg(ours)
                            .arg(qts)));
            }
        }
    }
}

QString repeated(const QString& piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

class TestNotebookTextLayout : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EditorWindow> m_window;

    CalcTextView* view() const { return m_window->view(); }
    CalcEditor* editor() const { return m_window->editor.get(); }
    QTextDocument* document() const { return view()->document(); }

    void settle() { AWAIT_VERIFY_WITH_TIMEOUT(view()->isSettled(), settleTimeoutMs); }
    // A long text of lines that wrap, laid out, then a narrower window: every line is laid out again.
    void narrowAWrappedText()
    {
        editor()->setText(repeated(QStringLiteral("rent * 12 + tax + more and more words to wrap at a width\n"), 4000));
        settle();
        editor()->resize(editor()->width() - 300, editor()->height());
    }

private slots:
    void init()
    {
        m_window = std::make_unique<EditorWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(m_window->editor.get()));
    }

    void cleanup() { m_window.reset(); }

    void placesLinesAsQtDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain lines") << QStringLiteral("rent = 1200\ntax = rent * 0.2\ntotal");
        QTest::newRow("headings") << QStringLiteral("# Budget\nrent = 1200\n## Later\n# \ntotal\n#");
        QTest::newRow("blank lines") << QStringLiteral("\n\na = 1\n\n\n\nb = 2\n\n");
        QTest::newRow("wrapped lines") << repeated(QStringLiteral("rent * 12 + tax "), 30) + u'\n'
                + repeated(QStringLiteral("x"), 700) + QStringLiteral("\n# ")
                + repeated(QStringLiteral("Heading "), 40);
        QTest::newRow("a line too long to wrap") << QStringLiteral("a = 1\n")
                + repeated(QStringLiteral("1+"), CalcTextView::longLineCharacters) + QStringLiteral("\nb");
        QTest::newRow("long notebook") << repeated(QStringLiteral("# Month\nrent = 1200 // a comment\n\ntotal\n"), 300);
    }

    void placesLinesAsQtDoes()
    {
        QFETCH(QString, text);
        editor()->setText(text);
        settle();
        expectAsQtLaysOut(document());

        // A new width and a new font are laid out afresh.
        editor()->resize(editor()->width() - 230, editor()->height());
        settle();
        expectAsQtLaysOut(document());
        view()->setFontSize(view()->fontSize() + 5);
        settle();
        expectAsQtLaysOut(document());
    }

    void hitsWhatQtHits()
    {
        editor()->setText(QStringLiteral("# Budget\nrent = 1200\n\n") + repeated(QStringLiteral("rent * 12 + tax "), 30)
            + QStringLiteral("\ntotal\n\n"));
        settle();
        expectHitsAsQt(document());
    }

    void theCaretsPlaceHitsItsPosition()
    {
        editor()->setText(QStringLiteral("# Budget\nrent = 1200\n\n") + repeated(QStringLiteral("rent + tax "), 40)
            + QStringLiteral("\ntotal"));
        settle();
        for (int position = 0; position < document()->characterCount() - 1; ++position) {
            QTextCursor cursor(document());
            cursor.setPosition(position);
            const QRect caret = view()->cursorRect(cursor);
            const int hit = view()->cursorForPosition(caret.center()).position();
            // At a wrap the caret stands at the start of the next row, which is the same position.
            if (hit != position)
                QFAIL(qPrintable(QStringLiteral("%1 hits %2").arg(position).arg(hit)));
        }
    }

    // Text being composed by an input method is laid out with its line, and the caret stands within it.
    void composedTextIsLaidOutWithItsLine()
    {
        editor()->setText(QStringLiteral("rent = 1200\ntotal"));
        settle();
        m_window->placeCaret(4);
        const QString composed = repeated(QStringLiteral("compose "), 30);
        QInputMethodEvent compose(composed, {{QInputMethodEvent::Cursor, 8, 1, QVariant()}});
        QApplication::sendEvent(view(), &compose);
        const QTextLayout* layout = document()->firstBlock().layout();
        QCOMPARE(layout->preeditAreaText(), composed);
        QVERIFY(layout->lineCount() > 1);
        expectAsQtLaysOut(document());
        const QRect caret = view()->cursorRect();
        const QRectF bounds = document()->documentLayout()->blockBoundingRect(document()->firstBlock());
        QCOMPARE(caret.left(), int(bounds.left() + layout->lineAt(0).cursorToX(4 + 8)));
        view()->viewport()->repaint();
    }

    // Each edit lays out only what it changed; the lines it moves stand where Qt puts them all the same.
    void editsKeepEveryLineWhereQtPutsIt()
    {
        editor()->setText(repeated(QStringLiteral("# Month\nrent = 1200\nrent * 12 + tax + more\n\n"), 40));
        settle();
        QRandomGenerator random(7);
        const QStringList typed {QStringLiteral("x"), QStringLiteral(" + 12"), QStringLiteral("\n"),
            QStringLiteral("# "), repeated(QStringLiteral("wrap me "), 20), QStringLiteral("\n\n")};
        for (int step = 0; step < 60; ++step) {
            QTextCursor cursor(document());
            const int length = document()->characterCount() - 1;
            const int at = int(random.bounded(length + 1));
            cursor.setPosition(at);
            switch (random.bounded(4)) {
            case 0: // type, split or make a heading
                cursor.insertText(typed[random.bounded(int(typed.size()))]);
                break;
            case 1: // remove what is around, joining lines
                cursor.setPosition(std::min(length, at + int(random.bounded(1, 30))), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                break;
            case 2: // remove a whole line
                cursor.select(QTextCursor::BlockUnderCursor);
                cursor.removeSelectedText();
                break;
            default: // type in a heading
                cursor.movePosition(QTextCursor::StartOfBlock);
                cursor.insertText(QStringLiteral("# Title "));
                break;
            }
            expectAsQtLaysOut(document());
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("after step %1").arg(step)));
        }
    }

    // A long paste lays out its first lines at once and the rest in slices; the caret finds its way through lines
    // still waiting, and once the slices are done every line stands where Qt puts it.
    void aLongPasteLaysOutTheRestInSlices()
    {
        editor()->setText(repeated(QStringLiteral("# Month\nrent = 1200\nrent * 12 + tax + more\n\n"), 40));
        settle();
        QTextCursor cursor(document()->findBlockByNumber(20));
        cursor.insertText(repeated(QStringLiteral("amount = 12 * 3\n# Part\n"), 1000));
        auto* layout = qobject_cast<NotebookTextLayout*>(document()->documentLayout());
        QVERIFY(!layout->isSettled());
        QTextCursor caret(document()->findBlockByNumber(20));
        QVERIFY(caret.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, 1500));
        QCOMPARE(caret.blockNumber(), 1520);
        settle();
        expectAsQtLaysOut(document());
    }

    // A new width leaves the window answering: the lines in view are laid out at once, the rest in steps.
    void aNewWidthLaysOutWhatIsShownFirst()
    {
        narrowAWrappedText();
        QApplication::sendPostedEvents();
        view()->viewport()->repaint();
        auto* layout = qobject_cast<NotebookTextLayout*>(document()->documentLayout());
        QVERIFY(!layout->isSettled());
        const auto twin = qtTwin(document());
        for (QTextBlock block = document()->firstBlock(), copy = twin->firstBlock(); block.blockNumber() < 10;
             block = block.next(), copy = copy.next())
            QCOMPARE(layout->blockBoundingRect(block), twin->documentLayout()->blockBoundingRect(copy));
        settle();
        expectAsQtLaysOut(document());
    }

    // Lines removed above the slice reached move the lines still waiting up; each is laid out all the same.
    void linesRemovedWhileLaidOutInStepsLeaveNoneWaiting()
    {
        narrowAWrappedText();
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        QVERIFY(!view()->isSettled());
        QTextCursor cursor(document());
        cursor.setPosition(document()->findBlockByNumber(200).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        settle();
        expectAsQtLaysOut(document());
    }
};

QTEST_MAIN(TestNotebookTextLayout)
#include "TestNotebookTextLayout.moc"
