#pragma once

#include <QAccessibleWidget>
#include <QPointer>

class CalcTextView;
class ResultChip;

// How assistive technology sees the editor's viewport: the result chips of the lines in view, in line order, and
// nothing else. The chips are reused as the text scrolls, so their order among the viewport's widgets says
// nothing, and the drag handle that shares the viewport with them is a pointer aid with a keyboard twin (the step
// command), not an element of its own.
class ResultColumnAccessible : public QAccessibleWidget {
public:
    ResultColumnAccessible(QWidget* viewport, CalcTextView* view);

    // Makes the viewport of every editor, `viewport` among them, answer through this class.
    static void install(QWidget* viewport);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QList<ResultChip*> chips() const;

    QPointer<CalcTextView> m_view;
};
