#include "screen/TitleField.h"

#include <QFocusEvent>
#include <QPainter>
#include <QStyleOptionFrame>

#include "screen/WordElide.h"

namespace {

// Qt's own inset of a line edit's text inside its contents.
constexpr int textInsetX = 2;

} // namespace

QRect TitleField::textArea() const
{
    const QMargins margins = textMargins();
    return contentsRect().marginsRemoved(margins).adjusted(textInsetX, 0, -textInsetX, 0);
}

QString TitleField::shownText() const
{
    if (hasFocus())
        return text();
    return WordElide::elided(text(), QFontMetricsF(font()), textArea().width());
}

void TitleField::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(textArea(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void TitleField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Back at the start, so the field shows the title's beginning once it fits again; a menu or another window
    // over it leaves the caret and selection where they were.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        setCursorPosition(0);
}
