/*
 * Drives a real editor window and checks the chips that show each line's result in a column beside
 * the text. A typical test sets the text, then hands over one LineDisplay per line by index, and
 * reads back chip geometry, tooltips, clipboard contents, the accessibility tree or grabbed
 * pixels. Each run gets a fresh window from init(), and tests that need another size replace it
 * through open(). The clipboard outlives the window, so tests that could be misled by old contents
 * put a known text there first. The placement arithmetic is also checked directly, with plain
 * rectangles.
 */
#include "screen/ResultColumn.h"

#include <QAccessible>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include "EditorWindow.h"
#include "screen/Contrast.h"
#include "screen/DynamicColor.h"
#include "screen/ResultChip.h"
#include "screen/ScrubHandle.h"
#include "tests/QueuedCalls.h"

namespace {

// The shown text and the copied text are separate on purpose: "1,200" on screen against "1200" on
// the clipboard lets a test tell which of the two was used.
LineDisplay value(const QString& text, const QString& copy)
{
    return {LineDisplay::Kind::Value, text, copy};
}

// An error carries no copy text at all, which is what copyResult() and the click tests rely on to
// see that nothing reaches the clipboard.
LineDisplay error(const QString& message)
{
    return {LineDisplay::Kind::Error, message, std::nullopt};
}

// Every element below `item` in the order assistive technology walks them, depth first.
void collectDescendants(QAccessibleInterface* item, QList<QAccessibleInterface*>& found)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QAccessibleInterface* child = item->child(i);
        // An interface may report a child it can't supply; such an index is skipped together with
        // whatever would lie below it.
        if (!child)
            continue;
        // Appending before descending puts a parent ahead of its children, so the list order is
        // the reading order.
        found.append(child);
        collectDescendants(child, found);
    }
}

// Renders the tooltip as rich text and returns what a reader would see. A raw newline collapses to
// a space in HTML, so an expected text with "\n" also demands a line break that survives the
// markup.
QString plainToolTip(const QWidget* widget)
{
    QTextDocument tip;
    tip.setHtml(widget->toolTip());
    return tip.toPlainText();
}

} // namespace

// Lets a LineDisplay travel through the QVariant storage behind QTest::addColumn and QFETCH, as
// the tooltip test's table does.
Q_DECLARE_METATYPE(LineDisplay)

class TestResultColumn : public QObject {
    Q_OBJECT

private:
    // Sole owner of the window under test. The pointers from view() and editor(), and any chip
    // found through them, are good only until the next open() or cleanup().
    std::unique_ptr<EditorWindow> m_window;

    CalcTextView* view() const { return m_window->view(); }
    CalcEditor* editor() const { return m_window->editor.get(); }

    // Replaces the current window. The new one is built before the assignment destroys the old
    // one, so two exist for a moment when a test calls this after init().
    void open(QSize size)
    {
        m_window = std::make_unique<EditorWindow>(size);
        // Geometry, mouse events and visibility checks need a window that is really on screen, so
        // nothing goes on until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window->editor.get()));
    }

private slots:
    // QtTest calls this before every test function and again for every data row, so rows don't
    // inherit text, results or scroll position from each other.
    void init() { open(QSize(1000, 400)); }
    void cleanup() { m_window.reset(); }

    void chipsStandInTheColumnBesideTheText_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("chipX");
        QTest::addColumn<int>("chipWidth");
        // In both rows the chip ends 24 short of the right edge: 656 + 320 = 976 of 1000, and 160
        // + 116 = 276 of 300.
        QTest::addRow("wide") << 1000 << 656 << 320;
        QTest::addRow("narrow") << 300 << 160 << 116;
    }

    void chipsStandInTheColumnBesideTheText()
    {
        QFETCH(int, width);
        QFETCH(int, chipX);
        QFETCH(int, chipWidth);
        open(QSize(width, 400));
        // The expected positions are worked out from the viewport's width, so they hold only if no
        // frame or scroll bar takes part of the window's width.
        QCOMPARE(m_window->viewport()->width(), width);
        editor()->setText(QStringLiteral("rent = 1200"));
        editor()->setResults({value("1,200", "1200")});
        ResultChip* chip = view()->chipForLine(0);
        QVERIFY(chip && chip->isVisible());
        QCOMPARE(chip->x(), chipX);
        QCOMPARE(chip->width(), chipWidth);
        // The text wraps before the column.
        const qreal textColumn = CalcTextView::textColumnWidth(width);
        // The wrap width is measured from the view's left edge, so the inset before the text is
        // added to the width of the text column.
        QCOMPARE(view()->lineWrapColumnOrWidth(), qRound(CalcTextView::insetX + textColumn));
    }

    void aChipIsLevelWithTheFirstRowOfItsLine()
    {
        open(QSize(300, 400));
        // The trailing newline makes a fourth, empty block. It has a result of its own, so the
        // loop also covers a chip beside a line without text.
        editor()->setText(QStringLiteral("a line long enough to wrap in a narrow column\n# Heading\nb\n"));
        editor()->setResults({value("1", "1"), {}, value("2", "2"), value("3", "3")});
        QTextBlock block = view()->document()->firstBlock();
        for (int line = 0; line < 4; ++line, block = block.next()) {
            ResultChip* chip = view()->chipForLine(line);
            QCOMPARE(bool(chip), line != 1); // nothing to show beside the heading
            if (!chip)
                continue;
            const QRectF row = view()->firstRowRect(block);
            // The chip's position is in whole pixels while the row's rectangle is fractional,
            // hence the rounding before the exact comparison.
            QCOMPARE(chip->y(), qRound(row.top()));
            QVERIFY(chip->height() >= 18);
            QCOMPARE(chip->baseline(), view()->firstRowBaseline(block));
        }
        // The wrapped line's chip stays beside its first row; the next line's chip sits below all of its rows.
        QVERIFY(view()->document()->firstBlock().layout()->lineCount() > 1);
        QVERIFY(view()->chipForLine(2)->y() > view()->chipForLine(0)->y() + 2 * view()->chipForLine(0)->height());
    }

    void chipsShowValuesAndErrors()
    {
        editor()->setText(QStringLiteral("a = 1200\nb = nope\n\nc = 3"));
        // The message holds a tag and an ampersand. If it reached the tooltip unescaped, the tag
        // would vanish from the plain text and the comparison below would fail.
        const QString message = QStringLiteral("Unknown <b>nope</b> & more");
        editor()->setResults({value("1,200", "1200"), error(message), {}});
        ResultChip* valueChip = view()->chipForLine(0);
        ResultChip* errorChip = view()->chipForLine(1);
        QVERIFY(valueChip && errorChip);
        QCOMPARE(valueChip->objectName(), QStringLiteral("result-0"));
        QCOMPARE(valueChip->toolTip(), QStringLiteral("Click to copy"));
        QCOMPARE(errorChip->objectName(), QStringLiteral("error-1"));
        // The message is shown as written, never read as markup.
        QTextDocument tip;
        tip.setHtml(errorChip->toolTip());
        QCOMPARE(tip.toPlainText(), message);
        QCOMPARE(view()->chipForLine(2), nullptr);
        QCOMPARE(view()->chipForLine(3), nullptr); // rows shorter than the text leave the rest empty
        // Both sizes are read from the chips, so the check fixes the difference of two pixels and
        // not the size of the desktop's font.
        QCOMPARE(errorChip->textFont().pixelSize(), valueChip->textFont().pixelSize() - 2);

        // To assistive technology a value is a button that copies, an error only text.
        QAccessibleInterface* valueItem = QAccessible::queryAccessibleInterface(valueChip);
        QAccessibleInterface* errorItem = QAccessible::queryAccessibleInterface(errorChip);
        QCOMPARE(valueItem->role(), QAccessible::Button);
        QCOMPARE(valueItem->text(QAccessible::Name), QStringLiteral("1,200"));
        QCOMPARE(errorItem->role(), QAccessible::StaticText);
        QVERIFY(errorItem->actionInterface()->actionNames().isEmpty());
        // Pressing through the accessibility interface has to end in the same copy as a mouse
        // click: the plain "1200", not the displayed "1,200".
        valueItem->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1200"));
    }

    void clickingAValueCopiesItsPlainText()
    {
        // The spy is attached before the text is set, so a layout signal sent during setText() or
        // setResults() is counted too.
        QSignalSpy laidOut(m_window->controller.get(), &EditorController::layoutTickChanged);
        editor()->setText(QStringLiteral("a = 1200\nb = nope"));
        editor()->setResults({value("1,200.00 €", "1200"), error("nope")});
        // Clicks are aimed at the chips' rectangles, so the test waits for a layout pass before
        // using them.
        AWAIT_VERIFY(laidOut.count() > 0);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));

        ResultChip* chip = view()->chipForLine(0);
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), QStringLiteral("1200"));
        // Only plain text may be offered. With HTML alongside, a program that prefers rich text
        // could paste something other than "1200".
        QVERIFY(!copied->hasHtml());
        QVERIFY(chip->isCopied());

        // An error copies nothing: the click places the caret in the text beneath.
        ResultChip* errorChip = view()->chipForLine(1);
        QTest::mouseClick(errorChip, Qt::LeftButton, {}, errorChip->rect().center());
        // The clipboard still holds the text from the first click, which shows that the click on
        // the error neither replaced nor cleared it.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1200"));
        QCOMPARE(view()->caretLineIndex(), 1);
    }

    void copyingALineWithoutCopyTextFails_data()
    {
        // The rows cover the ways a line can lack copy text: a display without any, an empty
        // display, an index past the three results, and an index below zero.
        QTest::addColumn<int>("line");
        QTest::addRow("error") << 1;
        QTest::addRow("blank") << 2;
        QTest::addRow("beyond the rows") << 7;
        QTest::addRow("negative") << -1;
    }

    void copyingALineWithoutCopyTextFails()
    {
        QFETCH(int, line);
        editor()->setText(QStringLiteral("a = 1\nb\n"));
        editor()->setResults({value("1", "1"), error("b?"), {}});
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // Failure has to be visible twice: the call returns false, and the clipboard keeps the
        // text placed there just before.
        QVERIFY(!view()->copyResult(line));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void aLongNotebookKeepsOnlyTheChipsInView()
    {
        QStringList lines;
        QList<LineDisplay> rows;
        for (int i = 0; i < 10000; ++i) {
            // Line i has the value i, so a chip's text alone tells which line it currently stands
            // for.
            lines.append(QStringLiteral("x%1 = %1").arg(i));
            rows.append(value(QString::number(i), QString::number(i)));
        }
        editor()->setText(lines.join(u'\n'));
        editor()->setResults(rows);
        const qsizetype inView = view()->chips().size();
        // Chips exist for the lines near the viewport, not for all 10,000. With chips at least 18
        // pixels high, a window 400 high has room for about 22, so the bounds are loose enough for
        // different fonts.
        QVERIFY(inView > 5);
        QVERIFY(inView < 40);

        view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum() / 2);
        QCOMPARE(view()->chipForLine(0), nullptr);
        // Looking 100 pixels below the top of the viewport picks a line well inside it, not one
        // cut off by the edge.
        const QTextBlock middle = view()->firstBlockBelow(view()->verticalScrollBar()->value() + 100);
        ResultChip* chip = view()->chipForLine(middle.blockNumber());
        QVERIFY(chip && chip->isVisible());
        QCOMPARE(chip->display().text, QString::number(middle.blockNumber()));
        QCOMPARE(chip->y(), qRound(view()->firstRowRect(middle).top()));
        // After scrolling, the viewport may cut a row at the top and another at the bottom, which
        // can bring one more row into view than at the start. A larger count would mean that chips
        // left behind are piling up.
        QVERIFY(view()->chips().size() <= inView + 1);
    }

    void assistiveTechnologyReadsTheChipsInLineOrder()
    {
        QStringList lines;
        QList<LineDisplay> rows;
        for (int i = 0; i < 300; ++i) {
            lines.append(QStringLiteral("x%1 = %1").arg(i));
            rows.append(
                i % 7 == 3 ? error(QStringLiteral("e%1").arg(i)) : value(QString::number(i), QString::number(i)));
        }
        editor()->setText(lines.join(u'\n'));
        editor()->setResults(rows);
        // Down and half a screen back up: chips made for lower lines are handed on to the lines above them.
        QScrollBar* bar = view()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        bar->setValue(bar->value() - m_window->viewport()->height() / 2);
        // The drag handle showing under a number.
        const QTextBlock middle = view()->firstBlockBelow(bar->value() + 100);
        QTextCursor cursor(middle);
        cursor.movePosition(QTextCursor::EndOfBlock);
        const QRect number = view()->cursorRect(cursor);
        // The cursor at the end of the block stands right after the number's last digit; four
        // pixels to the left puts the mouse over that digit.
        QTest::mouseMove(m_window->viewport(), QPoint(number.left() - 4, number.center().y()));
        QVERIFY(view()->scrubHandle()->isVisible());

        QList<QAccessibleInterface*> tree;
        collectDescendants(QAccessible::queryAccessibleInterface(view()), tree);
        QList<int> lineOrder;
        for (QAccessibleInterface* item : tree) {
            // The handle is visible at this point, so its absence from the tree is a real
            // exclusion and not a side effect of its being hidden.
            QVERIFY(item->object() != view()->scrubHandle());
            auto* chip = qobject_cast<ResultChip*>(item->object());
            if (!chip)
                continue;
            QVERIFY(chip->isVisible());
            QCOMPARE(item->text(QAccessible::Value), chip->display().text);
            QCOMPARE(item->text(QAccessible::Name), chip->display().text);
            lineOrder.append(chip->index());
        }
        QVERIFY(lineOrder.size() > 5);
        QVERIFY(std::is_sorted(lineOrder.begin(), lineOrder.end()));
        // A sorted list can still hold repeats. Comparing it with a set's size shows that no line
        // is read out twice.
        QCOMPARE(QSet<int>(lineOrder.begin(), lineOrder.end()).size(), lineOrder.size());
        // Checks both directions between the first and last line read: a line that has a chip is
        // in the tree, and a line without one is not. The size check above makes first() and
        // last() valid.
        for (int line = lineOrder.first(); line <= lineOrder.last(); ++line)
            QCOMPARE(lineOrder.contains(line), view()->chipForLine(line) != nullptr);
    }

    void aCutShortAnswerShowsItsWholeTextInTheTooltip_data()
    {
        QTest::addColumn<LineDisplay>("row");
        QTest::addColumn<QString>("toolTip");
        // Too long for the narrow column (116 pt), short enough for the widest (320 pt).
        const QString longNumber = QStringLiteral("123,456,789,012,345.6789");
        // Wider than the whole narrow view.
        const QString hugeNumber = QStringLiteral("123,456,789,012,345,678,901,234,567,890.123456789");
        QTest::addRow("short value") << value("1,200", "1200") << QStringLiteral("Click to copy");
        // A value reaches left into its line's room and shows whole.
        QTest::addRow("long value") << value(longNumber, "1") << QStringLiteral("Click to copy");
        QTest::addRow("value wider than the view")
            << value(hugeNumber, "1") << hugeNumber + QStringLiteral("\nClick to copy");
        // An error's tooltip is its message alone, without the copy hint, since a click on it
        // copies nothing.
        QTest::addRow("long error") << error(longNumber) << longNumber;
    }

    void aCutShortAnswerShowsItsWholeTextInTheTooltip()
    {
        QFETCH(LineDisplay, row);
        QFETCH(QString, toolTip);
        open(QSize(300, 400));
        editor()->setText(QStringLiteral("x"));
        editor()->setResults({row});
        ResultChip* chip = view()->chipForLine(0);
        QVERIFY(chip);
        QCOMPARE(plainToolTip(chip), toolTip);
        // Wide enough, the value fits and the tooltip only says what a click does.
        if (row.kind == LineDisplay::Kind::Value && chip->isTruncated()) {
            // At 3000 pixels the line has room to spare for the long number. The chip is laid out
            // anew after the resize, so the test waits for the truncation to end before it reads
            // the tooltip.
            m_window->editor->resize(3000, 400);
            AWAIT_VERIFY(!chip->isTruncated());
            QCOMPARE(plainToolTip(chip), QStringLiteral("Click to copy"));
        }
    }

    void answersLineUpDigitUnderDigit()
    {
        editor()->setText(QStringLiteral("ones\neights"));
        editor()->setResults({value("1,111.11", "1111.11"), value("8,888.88", "8888.88")});
        ResultChip* ones = view()->chipForLine(0);
        ResultChip* eights = view()->chipForLine(1);
        QVERIFY(ones && eights);
        // The desktop's font here draws a 1 narrower than an 8 (tests/fonts/proportional-digits.conf).
        const QFontMetricsF metrics(ones->textFont());
        // A precondition of the test: if the font's digits were equally wide, the numbers would
        // line up without any help and the comparison below would prove nothing.
        QVERIFY(metrics.horizontalAdvance(u'1') + 1 < metrics.horizontalAdvance(u'8'));

        // Flush right, each digit in the middle of a room as wide as the widest digit: both have their middles
        // level, where drawn as the font spaces them the ones would stand about 6 pixels to the right.
        auto inkMiddle = [this](ResultChip* chip) {
            const QImage image = m_window->viewport()->grab(chip->geometry()).toImage();
            // The bounds start inverted, so the first dark pixel sets both of them. Ink from
            // column 200 to 259 gives a middle of 229.5, which is why the result is divided by
            // 2.0.
            int left = image.width();
            int right = -1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixelColor(x, y).lightness() < 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            return (left + right) / 2.0;
        };
        QVERIFY2(std::abs(inkMiddle(ones) - inkMiddle(eights)) <= 1,
            qPrintable(QStringLiteral("%1 and %2").arg(inkMiddle(ones)).arg(inkMiddle(eights))));
    }

    void aWideAnswerTakesTheRoomItsLineLeaves_data()
    {
        QTest::addColumn<QList<QRectF>>("rows");
        QTest::addColumn<qreal>("needed");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<int>("row");
        QTest::addColumn<ResultColumn::OverText>("overText");
        // A column from 160 to 276 pt beside rows of text starting at 24; chips stand 16 pt clear of the text.
        const QRectF shortRow(24, 14, 60, 20);
        const QRectF fullRow(24, 14, 120, 20);
        const QRectF secondRow(24, 34, 40, 20);
        // The text ends at 144, and with 16 of clearance that leaves exactly the column from 160.
        // A chip that needs 100 still gets the full 116, so short answers share one frame.
        QTest::newRow("fits the column") << QList<QRectF> {fullRow} << 100.0 << QRectF(160, 14, 116, 20) << 0
                                         << ResultColumn::OverText::AsLastResort;
        // The text ends at 84, so 100 to 276 is free, 176 in all. The chip takes just the 150 it
        // needs and keeps its right edge: 276 - 150 = 126.
        QTest::newRow("into the room after the text") << QList<QRectF> {shortRow} << 150.0 << QRectF(126, 14, 150, 20)
                                                      << 0 << ResultColumn::OverText::AsLastResort;
        // The first row leaves 116, too little for 150. The second ends at 64 and leaves 276 - 80
        // = 196, so the chip moves down to y 34 and the place reports row 1.
        QTest::newRow("beside a later row that has the room")
            << QList<QRectF> {fullRow, secondRow} << 150.0 << QRectF(126, 34, 150, 20) << 1
            << ResultColumn::OverText::AsLastResort;
        // Keeping the right edge at 276, a width of 200 starts at 76, which covers the text from
        // there to 144.
        QTest::newRow("over the end of the first row when no row has the room")
            << QList<QRectF> {fullRow} << 200.0 << QRectF(76, 14, 200, 20) << 0 << ResultColumn::OverText::AsLastResort;
        // A width of 400 would start at -124. The left edge stops at 24, where the text starts,
        // and the chip has to make do with 252.
        QTest::newRow("never left of the text's start")
            << QList<QRectF> {fullRow} << 400.0 << QRectF(24, 14, 252, 20) << 0 << ResultColumn::OverText::AsLastResort;
        QTest::newRow("an error into the room after the text")
            << QList<QRectF> {shortRow} << 150.0 << QRectF(126, 14, 150, 20) << 0 << ResultColumn::OverText::Never;
        // The same row and need as in the last-resort case above, but an error falls back to the
        // plain column and is cut short there.
        QTest::newRow("an error never over the text")
            << QList<QRectF> {fullRow} << 200.0 << QRectF(160, 14, 116, 20) << 0 << ResultColumn::OverText::Never;
    }

    void aWideAnswerTakesTheRoomItsLineLeaves()
    {
        QFETCH(QList<QRectF>, rows);
        QFETCH(qreal, needed);
        QFETCH(QRectF, frame);
        QFETCH(int, row);
        QFETCH(ResultColumn::OverText, overText);
        const ResultColumn::Place place = ResultColumn::placeChip(rows, 160, 116, needed, 24, overText);
        QCOMPARE(place.frame, frame);
        QCOMPARE(place.row, row);
    }

    void errorTextIsReadableOnTheBand_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("base");
        QTest::addRow("light") << QColor(0xef, 0xef, 0xef) << QColor(Qt::white);
        QTest::addRow("light grey") << QColor(0xe0, 0xe0, 0xe0) << QColor(0xf0, 0xf0, 0xf0);
        QTest::addRow("dark") << QColor(0x2d, 0x2d, 0x2d) << QColor(0x1e, 0x1e, 0x1e);
        // Here the window colour is darker than the base, the reverse of the other dark row, so
        // the band and the error colour are tried with the contrast going either way.
        QTest::addRow("dark grey") << QColor(0x35, 0x35, 0x35) << QColor(0x3c, 0x3c, 0x3c);
    }

    void errorTextIsReadableOnTheBand()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, base);
        QPalette palette = view()->palette();
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Base, base);
        // The palette is set before there is any text or result, so the chip is created under the
        // colours being tested.
        view()->setPalette(palette);
        editor()->setText(QStringLiteral("x"));
        editor()->setResults({error(QStringLiteral("Unknown name 'x'"))});
        ResultChip* chip = view()->chipForLine(0);
        QVERIFY(chip);
        const QColor band = ResultColumn::bandColour(chip->palette());
        QVERIFY(band != base);
        const QColor text = chip->errorColour();
        // The colour is measured against the band, not against the base, because the band is what
        // lies behind the chip.
        QVERIFY(Contrast::ratio(text, band) >= Contrast::minimumTextRatio);
        // Still the platform's red (about 3 degrees), only darker or lighter.
        QVERIFY(std::abs(text.hslHueF() * 360 - 3.2) < 1);
        // A translucent colour would blend with the band, and the ratio computed above would no
        // longer describe what is on screen.
        QCOMPARE(text.alpha(), 255);

        // The text is drawn in that colour: its darkest (on light) or lightest (on dark) pixel.
        const QImage image = m_window->viewport()->grab(chip->geometry()).toImage();
        const bool dark = DynamicColor::appearanceOf(palette) == Appearance::Dark;
        // The search starts at the far end of the scale, so any pixel nearer to the text's colour
        // replaces it. If no text were drawn, the band itself would be found, with a contrast of
        // about 1, and the check would fail.
        QColor extreme = dark ? QColor(Qt::black) : QColor(Qt::white);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (dark ? pixel.lightness() > extreme.lightness() : pixel.lightness() < extreme.lightness())
                    extreme = pixel;
            }
        }
        QVERIFY2(Contrast::ratio(extreme, band) >= Contrast::minimumTextRatio, qPrintable(extreme.name()));
    }

    void theBandAppearsWithTheFirstCharacter()
    {
        const QPoint inBand(int(ResultColumn::bandX(m_window->viewport()->width())) + 20, 5);
        const QColor base = view()->palette().color(QPalette::Base);
        // Each call renders the viewport anew, so the colour read is the current one and no paint
        // event has to be awaited after a key press.
        auto pixel = [&] { return m_window->viewport()->grab().toImage().pixelColor(inBand); };
        QCOMPARE(pixel(), base);
        QTest::keyClicks(view(), QStringLiteral("1"));
        QVERIFY(pixel() != base);
        // Deleting the only character empties the document again, so the band has to follow the
        // content in both directions and not merely switch on once.
        QTest::keyClick(view(), Qt::Key_Backspace);
        QCOMPARE(pixel(), base);
    }
};

// Supplies main() with an application object and runs the private slots. The .moc include after it
// is needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestResultColumn)
#include "TestResultColumn.moc"
