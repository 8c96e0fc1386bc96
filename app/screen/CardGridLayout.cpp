/*
 * Arranges cards in rows of equal columns whose number and width follow from the room given.
 * Measuring and placing run through the same pass, so the height reported for a width is the one
 * the placed cards take. The layout owns its items until they are taken out.
 */
#include "screen/CardGridLayout.h"

#include <QWidget>

CardGridLayout::Columns CardGridLayout::columnsFor(int width)
{
    // n columns need n - 1 gaps, so one gap is added to the width before dividing: 400 gives 416 /
    // 188 = 2 columns of (400 - 16) / 2 = 192.
    const int count = std::max(1, (width + columnSpacing) / (minimumWidth + columnSpacing));
    const int shared = (width - columnSpacing * (count - 1)) / count;
    return {count, std::max(0, std::min(maximumWidth, shared))};
}

CardGridLayout::CardGridLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

CardGridLayout::~CardGridLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void CardGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* CardGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize CardGridLayout::sizeHint() const
{
    const int width = 2 * minimumWidth + columnSpacing;
    return QSize(width, heightForWidth(width));
}

QSize CardGridLayout::minimumSize() const
{
    return QSize(0, 0);
}

int CardGridLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), false);
}

void CardGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int CardGridLayout::place(const QRect& rect, bool apply) const
{
    const Columns columns = columnsFor(rect.width());
    int y = rect.top();
    int rowHeight = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        const int column = i % columns.count;
        if (column == 0 && i > 0) {
            y += rowHeight + rowSpacing;
            rowHeight = 0;
        }
        QLayoutItem* item = m_items[i];
        const int height = item->hasHeightForWidth() ? item->heightForWidth(columns.width) : item->sizeHint().height();
        rowHeight = std::max(rowHeight, height);
        if (apply) {
            const QRect cell(rect.left() + column * (columns.width + columnSpacing), y, columns.width, height);
            // The overhang grows the item but not its cell, so neither row heights nor the total
            // height change.
            item->setGeometry(cell.adjusted(-m_overhang, -m_overhang, m_overhang, m_overhang));
        }
    }
    return m_items.isEmpty() ? 0 : y + rowHeight - rect.top();
}
