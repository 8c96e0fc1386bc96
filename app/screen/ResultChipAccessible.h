#pragma once

#include <QAccessibleWidget>

class ResultChip;

// How assistive technology sees a result chip: a button that copies a value, or the static text of an error.
class ResultChipAccessible : public QAccessibleWidget {
public:
    explicit ResultChipAccessible(ResultChip* chip);

    // Makes every result chip answer through this class.
    static void install();

    QAccessible::Role role() const override;
    // The row's text is the chip's value as well as its name.
    QString text(QAccessible::Text kind) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    ResultChip* chip() const;
};
