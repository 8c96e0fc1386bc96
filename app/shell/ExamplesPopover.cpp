/*
 * Wraps the examples panel in a popup window and places it under the widget that opened it. popUp
 * remembers that anchor, and mousePressEvent later uses it to recognise a press on the same
 * widget. However the popup gets hidden, hideEvent reports it through closed.
 */
#include "shell/ExamplesPopover.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>

#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int anchorGap = 4;

} // namespace

ExamplesPopover::ExamplesPopover(ExamplesPanel::Insert onInsert, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_panel(new ExamplesPanel(std::move(onInsert), this))
{
    setObjectName(QStringLiteral("examples-popover"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_panel);
}

void ExamplesPopover::popUp(QWidget* anchor)
{
    m_anchor = anchor;
    // The size must be settled before placing, since both the centring and the limits below use
    // width().
    adjustSize();
    QPoint place;
    if (anchor) {
        const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height() + anchorGap));
        place = QPoint(below.x() - width() / 2, below.y());
        // Within the window where it fits, else within the screen.
        QRect room = anchor->window()->frameGeometry();
        if (const QScreen* screen = anchor->screen(); screen && room.width() < width())
            room = screen->availableGeometry();
        // For a room from 0 to 999 and a popup 362 wide, the left edge may go up to 638. The inner
        // max keeps the upper limit from falling below the lower one, which std::clamp requires.
        place.setX(std::clamp(place.x(), room.left(), std::max(room.left(), room.right() + 1 - width())));
    }
    move(place);
    show();
    m_panel->searchField()->setFocus(Qt::PopupFocusReason);
}

// The attribute has to be set before the base class handles the press, as that is where the popup
// closes.
void ExamplesPopover::mousePressEvent(QMouseEvent* event)
{
    // The press that closes the popup is replayed to what lies under it, unless it is the button that toggles it.
    if (m_anchor && !rect().contains(event->position().toPoint())
        && QRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size()).contains(event->globalPosition().toPoint()))
        setAttribute(Qt::WA_NoMouseReplay);
    QFrame::mousePressEvent(event);
}

void ExamplesPopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ExamplesPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}
