/*
 * Draws a text straight onto a widget that ignores the mouse, with the widget's size following
 * from the font.
 */
#include "screen/EditorHint.h"

#include <QPainter>

#include "screen/AppColors.h"
#include "screen/EditorFonts.h"

EditorHint::EditorHint(QString text, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EditorHint::setFontSize(int size)
{
    m_font = EditorFonts::monospaced(size);
    // Without the single-line flag, line breaks in the text count towards the measured height.
    resize(QFontMetrics(m_font).size(0, m_text) + QSize(2, 2));
    update();
}

void EditorHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(AppColors::commentGrey().resolved(palette()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, m_text);
}
