#include "screen/SymbolIcon.h"

#include <QPainter>

#include "screen/Symbols.h"

SymbolIcon::SymbolIcon(const QString& symbol, int size, Color color, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_color(std::move(color))
{
    setFixedSize(size, size);
}

void SymbolIcon::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolIcon::setColor(Color color)
{
    m_color = std::move(color);
    update();
}

void SymbolIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Symbols::paint(painter, m_symbol, QRectF(rect()), m_color(palette()));
}
