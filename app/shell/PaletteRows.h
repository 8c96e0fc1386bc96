#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "shell/PaletteCommand.h"

// The palette's shown rows: the commands at the filtered positions, one of them highlighted.
class PaletteListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { SubtitleRole = Qt::UserRole, SymbolRole, ShortcutRole, HighlightedRole };

    explicit PaletteListModel(const QList<PaletteCommand>& commands, QObject* parent = nullptr);

    void setRows(const QList<qsizetype>& positions);
    void setHighlighted(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const QList<PaletteCommand>& m_commands;
    QList<qsizetype> m_positions;
    int m_highlighted = 0;
};

// One palette row: the symbol, the title with its subtitle under it, and the shortcut at the right; the
// highlighted row in white on the accent.
class PaletteRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int insetX = 10;
    static constexpr int insetY = 7;
    static constexpr int spacing = 10;
    static constexpr int symbolWidth = 18;
    static constexpr qreal cornerRadius = 7;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The height of a row with or without a subtitle.
    static int rowHeight(bool hasSubtitle);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
