/*
 * Supplies and draws the rows of the command palette. The model maps each shown row through a list
 * of positions to a command, so filtering replaces only the positions and leaves the commands
 * alone. The delegate reads everything it draws through the model's roles, including which row is
 * highlighted, and measures a row with the same insets and gap it paints with. An absent subtitle
 * or shortcut travels as an invalid QVariant, which the delegate takes as "leave it out".
 */
#include "shell/PaletteRows.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "screen/ChartStyle.h"
#include "screen/EditorFonts.h"
#include "screen/Symbols.h"
#include "screen/TextStyle.h"
#include "screen/WordElide.h"

namespace {

constexpr int subtitleGap = 1;
constexpr qreal subtitleAlpha = 0.8;
constexpr qreal shortcutAlpha = 0.85;

// The callout size in the fixed-pitch face.
QFont shortcutFont()
{
    return EditorFonts::monospaced(TextStyle::callout().pixelSize());
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

// Keeps a reference to the list, not a copy, so the list must outlive the model. No row is shown
// until setRows() is called.
PaletteListModel::PaletteListModel(const QList<PaletteCommand>& commands, QObject* parent)
    : QAbstractListModel(parent)
    , m_commands(commands)
{
}

// Each position must be a valid index into the current command list, because data() uses it
// unchecked. The highlight returns to the first row, as the old row number may now mean another
// command or none.
void PaletteListModel::setRows(const QList<qsizetype>& positions)
{
    beginResetModel();
    m_positions = positions;
    m_highlighted = 0;
    endResetModel();
}

void PaletteListModel::setHighlighted(int row)
{
    const int previous = m_highlighted;
    m_highlighted = row;
    // The old row must be repainted to lose the highlight and the new one to gain it. Rows outside
    // the list are not announced: with 3 rows, going from 0 to 2 announces both, going from 2 to
    // -1 only row 2.
    for (int changed : {previous, row}) {
        if (changed >= 0 && changed < rowCount())
            emit dataChanged(index(changed), index(changed), {HighlightedRole});
    }
}

int PaletteListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_positions.size());
}

QVariant PaletteListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_positions.size())
        return {};
    // Two steps: the row selects a position, the position selects the command. With positions {4,
    // 0}, row 0 shows command 4.
    const PaletteCommand& command = m_commands[m_positions[index.row()]];
    switch (role) {
    case Qt::DisplayRole:
        return command.title;
    // One spoken text for the whole row, since the subtitle and shortcut are only painted: a
    // notebook titled "Budget" gives "Budget, Open notebook".
    case Qt::AccessibleTextRole: {
        QStringList parts {command.title};
        if (command.subtitle)
            parts.append(*command.subtitle);
        if (command.shortcut)
            parts.append(*command.shortcut);
        return parts.join(QStringLiteral(", "));
    }
    case SubtitleRole:
        return command.subtitle ? QVariant(*command.subtitle) : QVariant();
    case SymbolRole:
        return command.symbol;
    case ShortcutRole:
        return command.shortcut ? QVariant(*command.shortcut) : QVariant();
    case HighlightedRole:
        return index.row() == m_highlighted;
    default:
        return {};
    }
}

// The taller of the text block and the symbol, plus the inset above and below. With a 16-pixel
// font and a 13-pixel caption, a plain row is max(16, 18) + 14 = 32 high and one with a subtitle
// 16 + 1 + 13 + 14 = 44.
int PaletteRowDelegate::rowHeight(bool hasSubtitle)
{
    int text = QFontMetrics(QApplication::font()).height();
    if (hasSubtitle)
        text += subtitleGap + QFontMetrics(TextStyle::caption()).height();
    return std::max(text, symbolWidth) + 2 * insetY;
}

QSize PaletteRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {option.rect.width(), rowHeight(index.data(PaletteListModel::SubtitleRole).isValid())};
}

void PaletteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool highlighted = index.data(PaletteListModel::HighlightedRole).toBool();
    const QPalette& palette = option.palette;
    const QColor primary = highlighted ? QColor(Qt::white) : palette.color(QPalette::Text);
    const QColor secondary = ChartStyle::secondary(palette);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(option.rect);
    if (highlighted) {
        QPainterPath shape;
        shape.addRoundedRect(row, cornerRadius, cornerRadius);
        painter->fillPath(shape, ChartStyle::accent(palette));
    }

    const QRectF content = row.adjusted(insetX, insetY, -insetX, -insetY);
    const QRectF symbol(content.left(), content.center().y() - symbolWidth / 2.0, symbolWidth, symbolWidth);
    Symbols::paint(*painter, index.data(PaletteListModel::SymbolRole).toString(), symbol.adjusted(1, 1, -1, -1),
        highlighted ? QColor(Qt::white) : secondary);

    // The right edge left for the text. In a row 400 wide the content runs from 10 to 390; a
    // shortcut 40 wide moves this edge to 390 - 40 - 10 = 340, and with the text starting at 10 +
    // 18 + 10 = 38 the title gets 302.
    qreal right = content.right();
    const QVariant shortcut = index.data(PaletteListModel::ShortcutRole);
    if (shortcut.isValid()) {
        const QFont font = shortcutFont();
        const QString text = shortcut.toString();
        const qreal width = QFontMetricsF(font).horizontalAdvance(text);
        painter->setFont(font);
        painter->setPen(highlighted ? withAlpha(Qt::white, shortcutAlpha) : secondary);
        painter->drawText(
            QRectF(right - width, content.top(), width, content.height()), Qt::AlignVCenter | Qt::AlignRight, text);
        right -= width + spacing;
    }

    const qreal left = symbol.right() + spacing;
    // A long shortcut in a narrow row could make the width negative, so it stops at zero.
    const QRectF textArea(left, content.top(), std::max(0.0, right - left), content.height());
    const QFont titleFont = option.font;
    const QFontMetricsF titleMetrics(titleFont);
    const QVariant subtitle = index.data(PaletteListModel::SubtitleRole);
    qreal top = textArea.top();
    if (subtitle.isValid()) {
        // The title and subtitle are centred as one block, so `top` is where the title starts and
        // the subtitle follows from it.
        const qreal height = titleMetrics.height() + subtitleGap + QFontMetricsF(TextStyle::caption()).height();
        top = textArea.center().y() - height / 2;
    } else {
        top = textArea.center().y() - titleMetrics.height() / 2;
    }
    painter->setFont(titleFont);
    painter->setPen(primary);
    painter->drawText(QRectF(textArea.left(), top, textArea.width(), titleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        WordElide::elided(index.data(Qt::DisplayRole).toString(), titleMetrics, textArea.width()));
    if (subtitle.isValid()) {
        const QFont captionFont = TextStyle::caption();
        const QFontMetricsF captionMetrics(captionFont);
        painter->setFont(captionFont);
        painter->setPen(highlighted ? withAlpha(Qt::white, subtitleAlpha) : secondary);
        painter->drawText(QRectF(textArea.left(), top + titleMetrics.height() + subtitleGap, textArea.width(),
                              captionMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, WordElide::elided(subtitle.toString(), captionMetrics, textArea.width()));
    }
    // The view paints its other rows with the same painter, so the font, pen and render hint must
    // not carry over.
    painter->restore();
}
