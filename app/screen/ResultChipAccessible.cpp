/*
 * Gives Qt an accessible interface for result chips: the installed factory answers for ResultChip
 * widgets and returns null for other objects, which leaves them to other factories. Role, value
 * and actions are read from the chip's current display at each request, so they stay right when a
 * chip is reused for another line.
 */
#include "screen/ResultChipAccessible.h"

#include "screen/ResultChip.h"

namespace {

QAccessibleInterface* chipInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String(ResultChip::staticMetaObject.className()) && object && object->isWidgetType())
        return new ResultChipAccessible(static_cast<ResultChip*>(object));
    return nullptr;
}

} // namespace

ResultChipAccessible::ResultChipAccessible(ResultChip* chip)
    : QAccessibleWidget(chip, QAccessible::StaticText)
{
}

void ResultChipAccessible::install()
{
    // The static's initialiser runs once, so the factory is registered a single time however many
    // chips are made.
    static const bool installed = [] {
        QAccessible::installFactory(chipInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

ResultChip* ResultChipAccessible::chip() const
{
    return static_cast<ResultChip*>(widget());
}

QAccessible::Role ResultChipAccessible::role() const
{
    return chip()->display().kind == LineDisplay::Kind::Value ? QAccessible::Button : QAccessible::StaticText;
}

QString ResultChipAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return chip()->display().text;
    return QAccessibleWidget::text(kind);
}

QStringList ResultChipAccessible::actionNames() const
{
    return role() == QAccessible::Button ? QStringList {pressAction()} : QStringList();
}

void ResultChipAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction())
        chip()->press();
}
