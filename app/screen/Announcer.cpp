/*
 * Sets the text as the widget's name before sending either event, so a screen reader that responds
 * by asking for the name gets the new text.
 */
#include "screen/Announcer.h"

#include <QAccessible>
#include <QWidget>

namespace Announcer {

void announce(QWidget* source, const QString& text)
{
    if (!source)
        return;
    source->setAccessibleName(text);
    QAccessibleEvent changed(source, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent alert(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace Announcer
