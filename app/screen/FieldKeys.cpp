/*
 * Filters the field's events: accepting a ShortcutOverride for a claimed combination makes Qt
 * deliver that key as an ordinary KeyPress, which the second branch then hands to the handler.
 */
#include "screen/FieldKeys.h"

#include <QKeyEvent>
#include <QWidget>

FieldKeys::FieldKeys(QWidget* field, QList<QKeyCombination> claimed, Handler handler)
    : QObject(field)
    , m_claimed(std::move(claimed))
    , m_handler(std::move(handler))
{
    field->installEventFilter(this);
}

bool FieldKeys::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (m_claimed.contains(key->keyCombination()))
            event->accept();
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return m_handler(*static_cast<QKeyEvent*>(event));
    // The handler's true ends the event here; false lets the field process the key as usual.
    return false;
}
