#include "screen/ResultColumnAccessible.h"

#include "screen/CalcTextView.h"
#include "screen/ResultChip.h"

namespace {

QAccessibleInterface* viewportInterface(const QString& className, QObject* object)
{
    // Asked about every plain widget; only an editor's viewport is answered here.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* view = qobject_cast<CalcTextView*>(object->parent());
    if (!view || view->viewport() != object)
        return nullptr;
    return new ResultColumnAccessible(static_cast<QWidget*>(object), view);
}

} // namespace

ResultColumnAccessible::ResultColumnAccessible(QWidget* viewport, CalcTextView* view)
    : QAccessibleWidget(viewport, QAccessible::Client)
    , m_view(view)
{
}

void ResultColumnAccessible::install(QWidget* viewport)
{
    static const bool installed = [] {
        QAccessible::installFactory(viewportInterface);
        return true;
    }();
    Q_UNUSED(installed);
    // A screen reader may have asked about the first editor's viewport while it was being built, before the
    // factory was in place; that answer is dropped, so the next question reaches this class.
    if (QAccessible::isActive()) {
        QAccessibleInterface* known = QAccessible::queryAccessibleInterface(viewport);
        if (known && !dynamic_cast<ResultColumnAccessible*>(known))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    }
}

QList<ResultChip*> ResultColumnAccessible::chips() const
{
    return m_view ? m_view->shownChips() : QList<ResultChip*>();
}

int ResultColumnAccessible::childCount() const
{
    return int(chips().size());
}

QAccessibleInterface* ResultColumnAccessible::child(int index) const
{
    const QList<ResultChip*> shown = chips();
    if (index < 0 || index >= shown.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(shown[index]);
}

int ResultColumnAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    return int(chips().indexOf(qobject_cast<ResultChip*>(child->object())));
}
