/*
 * Turns the tour's current step into a position for the card and its arrow. Tip changes, host and
 * button events, editor layout ticks, caret moves and focus changes all lead to relayout(), which
 * measures afresh, asks TourPlacement::place() and applies the answer, so it can run again at any
 * time. A new tip goes through tipChanged(), which wraps that pass in the motion's leave() and
 * arrive() and settles what happens to the keyboard focus when the tour ends.
 */
#include "screen/TourOverlay.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "screen/CalcTextView.h"
#include "screen/EditorController.h"
#include "screen/ReducedMotion.h"
#include "screen/Tour.h"
#include "screen/TourArrow.h"
#include "screen/TourCard.h"
#include "screen/TourMotion.h"

namespace {

// Room beside the caret that the card leaves free, so the letters just typed show too.
constexpr int caretRoom = 24;

} // namespace

TourOverlay::TourOverlay(
    QWidget* host, EditorController* editor, Tour& tour, qreal margin, qreal cardRoom, qreal footer)
    : QObject(host)
    , m_host(host)
    , m_editor(editor)
    , m_tour(tour)
    , m_margin(margin)
    , m_cardRoom(cardRoom)
    , m_footer(footer)
    , m_card(new TourCard(tour, host))
    , m_arrow(new TourArrow(host))
    , m_motion(new TourMotion(m_card, m_arrow, host))
    , m_reduceMotion(ReducedMotion::isOn())
{
    // Hidden explicitly, because Qt shows children along with their parent unless they were hidden
    // on purpose.
    m_card->hide();
    m_arrow->hide();
    host->installEventFilter(this);
    connect(&m_tour, &Tour::currentChanged, this, &TourOverlay::tipChanged);
    if (m_editor)
        connect(m_editor, &EditorController::layoutTickChanged, this, &TourOverlay::relayout);
    // coversCaret() depends on focus, so a focus change can move the card aside or bring it back
    // without any caret move.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (m_tour.step())
            relayout();
    });
    watchCaret();
    tipChanged();
}

void TourOverlay::setExamplesButton(QWidget* button)
{
    // The old button gives up its filter first, so its events no longer reach this object.
    if (m_examplesButton)
        m_examplesButton->removeEventFilter(this);
    m_examplesButton = button;
    if (button)
        button->installEventFilter(this);
    relayout();
}

void TourOverlay::watchCaret()
{
    CalcTextView* view = m_editor ? m_editor->textView() : nullptr;
    // Returning early for the same view keeps repeated calls from connecting its signal twice.
    if (view == m_watchedView)
        return;
    if (m_watchedView)
        disconnect(m_watchedView, nullptr, this, nullptr);
    m_watchedView = view;
    if (view)
        connect(view, &QTextEdit::cursorPositionChanged, this, &TourOverlay::relayout);
}

bool TourOverlay::coversCaret(const QRect& card) const
{
    const CalcTextView* view = m_editor ? m_editor->textView() : nullptr;
    if (!view || !view->hasFocus())
        return false;
    // cursorRect() is in viewport coordinates, while the card's geometry is in the host's. A caret
    // at host x 100 that is 1 wide counts as x 76 to 124 once widened by caretRoom.
    const QRect caret = view->cursorRect();
    const QRect inHost(view->viewport()->mapTo(m_host, caret.topLeft()), caret.size());
    return card.intersects(inHost.adjusted(-caretRoom, 0, caretRoom, 0));
}

bool TourOverlay::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool moved = type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show;
    // Hiding the button matters as much as moving it: without a visible button its tip falls back
    // to the centred card. The base class's answer is returned, so events still reach their
    // widget.
    if ((watched == m_host && (moved || type == QEvent::LayoutRequest))
        || (watched == m_examplesButton && (moved || type == QEvent::Hide)))
        relayout();
    return QObject::eventFilter(watched, event);
}

void TourOverlay::tipChanged()
{
    // A hidden button holding the keys would hand them down the focus chain, to the sidebar's search field.
    const bool hadKeys = m_card->isAncestorOf(QApplication::focusWidget());
    // The focus change this sets off does no layout, since the tour has no step by then.
    if (hadKeys && !m_tour.step())
        QApplication::focusWidget()->clearFocus();
    // leave() comes before the card's content and geometry change, arrive() after both are final.
    if (!m_reduceMotion)
        m_motion->leave();
    m_card->showStep();
    relayout();
    if (!m_reduceMotion)
        m_motion->arrive();
    if (hadKeys && !m_tour.step())
        emit keysReleased();
}

void TourOverlay::relayout()
{
    // Run on each pass, so a text view the editor has swapped in is picked up here.
    watchCaret();
    const Tour::Step* step = m_tour.step();
    // Cleared up front, so that only the caret check at the end can set it.
    m_standingAside = false;
    if (!step) {
        m_card->hide();
        m_arrow->hide();
        m_motion->follow();
        return;
    }
    const QSizeF size = m_host->size();
    TourPlacement::Measures measures;
    measures.anchor = step->anchor;
    measures.size = size;
    // Line and button positions are measured in window coordinates; place() subtracts this origin
    // to get the host's.
    measures.origin = m_host->mapTo(m_host->window(), QPoint(0, 0));
    // With a margin of 16, a host 300 wide gives a card of 268, and one 400 wide stops at 330.
    measures.cardWidth = std::min(size.width() - 2 * m_margin, maximumCardWidth);
    measures.margin = m_margin;
    measures.cardRoom = m_cardRoom;
    measures.footer = m_footer;
    if (m_editor && step->anchor && step->anchor->kind == Tour::Anchor::Kind::Line)
        measures.line = m_editor->anchorRects(step->anchor->word);
    if (m_editor) {
        if (std::optional<int> width = m_editor->contentWidth())
            measures.contentWidth = *width;
    }
    // mapTo() needs an ancestor to map to, hence the test that both share a window. Otherwise the
    // measure stays unset and place() centres the tip.
    if (m_examplesButton && m_examplesButton->isVisible() && m_examplesButton->window() == m_host->window())
        measures.examplesButtonX
            = m_examplesButton->mapTo(m_host->window(), QPointF(m_examplesButton->width() / 2.0, 0)).x();
    m_placement = TourPlacement::place(measures);

    if (m_placement.centred) {
        // A host 600 wide gives 440 with 80 free on each side, one 400 wide gives 368. The floor
        // of 0 keeps a host narrower than both insets from yielding a negative width.
        const int width = int(std::max(0.0, std::min(size.width() - 2 * centredInsetX, maximumCentredWidth)));
        const int height = m_card->heightForWidth(width);
        m_card->setGeometry(int((size.width() - width) / 2),
            int(size.height() - m_footer - centredGapAboveFooter) - height, width, height);
        m_arrow->hide();
    } else {
        const int width = int(measures.cardWidth);
        const int height = m_card->heightForWidth(width);
        const QPointF& at = m_placement.position;
        // With Align::Bottom the position is the card's lower edge, so its real height extends
        // upwards from there.
        const int top = int(m_placement.align == TourPlacement::Align::Top ? at.y() : at.y() - height);
        m_card->setGeometry(int(at.x()), top, width, height);
        // Dereferencing holds because place() sets a pointer in each result that isn't centred.
        const TourPlacement::Pointer& pointer = *m_placement.pointer;
        m_arrow->setEdge(pointer.edge);
        const int offset = int(pointer.offset);
        // The arrow widget starts 12 before the offset along the edge: a card at y 100 with a
        // leading offset of 30 puts it at y 118. Across the edge it starts 11 outside, or 1 inside
        // at the bottom.
        switch (pointer.edge) {
        case TourPlacement::Edge::Leading:
            m_arrow->move(int(at.x()) - 11, top + offset - 12);
            break;
        case TourPlacement::Edge::Top:
            m_arrow->move(int(at.x()) + offset - 12, top - 11);
            break;
        case TourPlacement::Edge::Bottom:
            m_arrow->move(int(at.x()) + offset - 12, top + height - 1);
            break;
        }
        m_arrow->show();
    }
    // The card never hides what is being typed: over the caret it waits out of sight until the caret moves on.
    if (coversCaret(m_card->geometry())) {
        // The geometry is already set, so a later pass that finds the caret clear can show the
        // card in place.
        m_standingAside = true;
        m_card->hide();
        m_arrow->hide();
        m_motion->follow();
        return;
    }
    m_card->show();
    // The arrow is raised last, so it lies over the card's edge.
    m_card->raise();
    m_arrow->raise();
    m_motion->follow();
}
