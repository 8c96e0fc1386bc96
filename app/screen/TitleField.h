#pragma once

#include <QLineEdit>

// The notebook's title field. While it does not have the keys and the title is wider than the field, it shows the
// title's first whole words and "…" instead of a piece scrolled to wherever the caret last was.
class TitleField : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // The text as drawn now.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QRect textArea() const;
};
