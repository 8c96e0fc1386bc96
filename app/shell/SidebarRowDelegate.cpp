/*
 * Draws a sidebar list with two kinds of rows: section headers, with a chevron when they fold, and
 * two-line rows with a title over a preview. The model's HeaderRole picks the kind in both paint
 * and sizeHint, and the two must agree on fonts, insets and spacing or text gets cut off. Colours
 * depend on whether the list has the keyboard focus in an active window, which listHasKeys decides
 * for the selection, the text and the focus ring alike.
 */
#include "shell/SidebarRowDelegate.h"

#include "screen/ChartStyle.h"
#include "screen/WordElide.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal chevronSize = 7;

} // namespace

QFont SidebarRowDelegate::headerFont(const QFont& base)
{
    QFont font = base;
    // A 10 point base gives 8.5 points. captionFont uses the same factor, so headers and previews
    // match in size and differ in weight.
    font.setPointSizeF(base.pointSizeF() * 0.85);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont SidebarRowDelegate::captionFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QColor SidebarRowDelegate::secondaryColor(const QPalette& palette)
{
    return ChartStyle::secondary(palette);
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(HeaderRole).toBool())
        paintHeader(painter, option, index);
    else
        paintRow(painter, option, index);
}

void SidebarRowDelegate::paintHeader(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    QFont font = headerFont(option.font);
    painter->setFont(font);
    painter->setPen(secondaryColor(option.palette));
    // The text sits at the bottom of the row, so the extra height sizeHint gives a header becomes
    // space above it.
    QRect area = option.rect.adjusted(horizontalInset, 0, -horizontalInset, -verticalInset + 1);
    const bool collapsible = index.data(CollapsibleRole).toBool();
    // Room for the chevron, 7 pixels and a gap of 6, is taken off before the title is shortened,
    // so the two never overlap.
    if (collapsible)
        area.setRight(area.right() - int(chevronSize) - 6);
    const QString title = WordElide::elided(index.data(Qt::DisplayRole).toString(), QFontMetricsF(font), area.width());
    painter->drawText(area, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, title);

    if (collapsible) {
        // A chevron pointing right while folded, down while open.
        const bool open = option.state & QStyle::State_Open;
        // Half a chevron in from the right inset, and half a text line up from the bottom, level
        // with the middle of the title.
        const QPointF centre(
            option.rect.right() - horizontalInset - chevronSize / 2, area.bottom() - QFontMetrics(font).height() / 2.0);
        QPainterPath chevron;
        // With h at 3.5 the open chevron is 7 wide and 3.5 high; the folded one swaps the two.
        const qreal h = chevronSize / 2;
        if (open) {
            chevron.moveTo(centre + QPointF(-h, -h / 2));
            chevron.lineTo(centre + QPointF(0, h / 2));
            chevron.lineTo(centre + QPointF(h, -h / 2));
        } else {
            chevron.moveTo(centre + QPointF(-h / 2, -h));
            chevron.lineTo(centre + QPointF(h / 2, 0));
            chevron.lineTo(centre + QPointF(-h / 2, h));
        }
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(secondaryColor(option.palette), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(chevron);
    }
    // The pen, font and hints are put back first, because the focus ring sets its own and the
    // painter is shared with the rows that follow.
    painter->restore();
    paintFocusRing(painter, option);
}

bool SidebarRowDelegate::listHasKeys(const QStyleOptionViewItem& option)
{
    // Focus alone is not enough: a widget keeps it while its window is in the background, and
    // State_Active rules that out.
    return option.widget && option.widget->hasFocus() && (option.state & QStyle::State_Active);
}

QColor SidebarRowDelegate::selectionColor(const QPalette& palette, bool listHasKeys)
{
    // The active colour is taken even for an inactive window, since the fading is done here and
    // not left to the palette.
    QColor fill = palette.color(QPalette::Active, QPalette::Highlight);
    if (!listHasKeys) {
        // The choice stays visible, quieter, while the keys are elsewhere.
        const QColor base = palette.color(QPalette::Base);
        // Each channel moves from the background towards the highlight by the share. At a share of
        // 0.5, a base of 1.0 and a highlight of 0.2 would give 0.6. The result is opaque.
        fill = QColor::fromRgbF(base.redF() + (fill.redF() - base.redF()) * unfocusedSelectionShare,
            base.greenF() + (fill.greenF() - base.greenF()) * unfocusedSelectionShare,
            base.blueF() + (fill.blueF() - base.blueF()) * unfocusedSelectionShare);
    }
    return fill;
}

void SidebarRowDelegate::paintFocusRing(QPainter* painter, const QStyleOptionViewItem& option)
{
    // The row the keys are on, when it is not the chosen one (a header, or a row left by a click elsewhere).
    if (!(option.state & QStyle::State_HasFocus) || (option.state & QStyle::State_Selected) || !listHasKeys(option))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(option.palette.color(QPalette::Active, QPalette::Highlight), focusRingWidth));
    painter->setBrush(Qt::NoBrush);
    // A pen is centred on its path, so half its width would fall outside the row; the extra pixel
    // keeps the ring off the edge.
    const qreal inset = focusRingWidth / 2 + 1;
    painter->drawRoundedRect(QRectF(option.rect).adjusted(inset, inset, -inset, -inset), 4, 4);
    painter->restore();
}

// Paints from back to front: background, focus ring, title, preview.
void SidebarRowDelegate::paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = listHasKeys(option);
    if (selected) {
        painter->fillRect(option.rect, selectionColor(option.palette, focused));
    } else {
        // The style draws what lies behind an unselected row, such as a hover effect. Text and
        // icon are removed from the copy because the two lines are drawn below.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
    }
    paintFocusRing(painter, option);

    painter->save();
    // Light text only on the strong colour of a list that has the keys.
    const bool strong = selected && focused;
    const QRect area = option.rect.adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset);

    const QFontMetrics titleMetrics(option.font);
    // The title takes the top line of the area, at exactly the height sizeHint counts for it.
    QRect titleRect(area.left(), area.top(), area.width(), titleMetrics.height());
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Active, strong ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        WordElide::elided(index.data(Qt::DisplayRole).toString(), QFontMetricsF(option.font), area.width()));

    const QFont caption = captionFont(option.font);
    const QFontMetrics captionMetrics(caption);
    // QRect::bottom is the last row inside the rectangle, hence the + 1. A title from 0 with
    // height 16 ends at 15, and the preview starts at 16 plus the line spacing.
    QRect previewRect(area.left(), titleRect.bottom() + 1 + lineSpacing, area.width(), captionMetrics.height());
    painter->setFont(caption);
    QColor previewColor
        = strong ? option.palette.color(QPalette::Active, QPalette::HighlightedText) : secondaryColor(option.palette);
    // On the strong highlight the preview uses the title's colour, so some transparency is what
    // sets it back.
    if (strong)
        previewColor.setAlphaF(0.8);
    painter->setPen(previewColor);
    // A preview is the first line with content; tabs inside it are drawn as spaces.
    QString preview = index.data(PreviewRole).toString();
    // Done before shortening, so the width measured is that of the text drawn.
    preview.replace(QLatin1Char('\t'), QLatin1Char(' '));
    painter->drawText(previewRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        WordElide::elided(preview, QFontMetricsF(caption), area.width()));
    painter->restore();
}

// Heights mirror what paintHeader and paintRow use. The width is 0 because both fit their text to
// the rectangle they are given.
QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(HeaderRole).toBool()) {
        // The very first header needs little space above; a later one gets 14 pixels to separate
        // it from the section before.
        const int top = index.row() == 0 && !index.parent().isValid() ? 4 : 14;
        return {0, top + QFontMetrics(headerFont(option.font)).height() + verticalInset};
    }
    // An inset above and below, the title line, the gap and the caption line, in the order
    // paintRow stacks them.
    return {0,
        2 * verticalInset + QFontMetrics(option.font).height() + lineSpacing
            + QFontMetrics(captionFont(option.font)).height()};
}
