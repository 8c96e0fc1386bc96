/*
 * Filters key presses for the whole application before the focused widget sees them. One filter
 * object, owned by the application, checks each press against the conventions in turn: an owned
 * chord is swallowed, Return clicks a button, Shift+F10 sends a menu event, and Ctrl+Tab moves the
 * focus on. Returning true ends the key's handling; a press that fits none of these goes on to the
 * widget unchanged.
 */
#include "screen/DesktopKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>

#include "screen/KeyTable.h"

namespace {

bool isPressable(const QWidget* widget)
{
    // A check box or radio button takes Space; Return belongs to the dialog or window around it.
    return qobject_cast<const QAbstractButton*>(widget) && !qobject_cast<const QCheckBox*>(widget)
        && !qobject_cast<const QRadioButton*>(widget) && widget->isEnabled();
}

// Only a text view that types Tab needs the Ctrl+Tab way out; elsewhere the key is left to Qt.
bool keepsTab(const QWidget* widget)
{
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->tabChangesFocus();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->tabChangesFocus();
    return false;
}

// The next (or previous) widget of `from`'s window that Tab would reach, skipping `from`'s own children.
QWidget* tabNeighbour(QWidget* from, bool forward)
{
    QWidget* window = from->window();
    QWidget* candidate = from;
    // The focus chain is a ring, so coming back to `from` means that no other widget qualifies.
    for (;;) {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == from)
            return nullptr;
        // A widget with a focus proxy hands its focus on, so the proxy is the one to test and
        // return.
        QWidget* target = candidate->focusProxy() ? candidate->focusProxy() : candidate;
        if (target->window() == window && !from->isAncestorOf(target) && (target->focusPolicy() & Qt::TabFocus)
            && target->isVisibleTo(window) && target->isEnabled())
            return target;
    }
}

class Conventions : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const auto& key = *static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries the keypad modifier; without it that key counts as
        // unmodified too.
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;

        if (DesktopKeys::isOwnedChord(key))
            return true;
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier
            && isPressable(widget)) {
            static_cast<QAbstractButton*>(widget)->click();
            return true;
        }
        if (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
            // In a text view this is the caret, so the menu opens there rather than at the mouse
            // pointer.
            const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at), key.modifiers());
            QApplication::sendEvent(widget, &menu);
            return true;
        }
        const bool tab = key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
        if (tab && (modifiers & Qt::ControlModifier) && !(modifiers & (Qt::AltModifier | Qt::MetaModifier))
            && keepsTab(widget)) {
            // Shift+Tab usually arrives as Backtab, but Tab with Shift held is also taken as
            // backwards.
            const bool forward = key.key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
            if (QWidget* next = tabNeighbour(widget, forward))
                next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // Consumed even with no neighbour to go to, so that no tab character is typed.
            return true;
        }
        return false;
    }
};

} // namespace

namespace DesktopKeys {

void install()
{
    // The pointer clears itself when the application deletes the filter, so it cannot dangle.
    static QPointer<QObject> installed;
    if (installed || !qApp)
        return;
    installed = new Conventions(qApp);
    qApp->installEventFilter(installed);
}

bool isOwnedChord(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QKeyCombination pressed(modifiers, Qt::Key(key.key()));
    for (const QKeySequence& owned : KeyTable::sequences(KeyTable::Command::QuickCalculator)) {
        // Only sequences of a single chord can be compared with one key press.
        if (owned.count() == 1 && owned[0] == pressed)
            return true;
    }
    return false;
}

} // namespace DesktopKeys
