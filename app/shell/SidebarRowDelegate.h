#pragma once

#include <QStyledItemDelegate>

// Paints the sidebar's items: a section header in small bold grey letters (with a chevron when it folds), or a
// notebook as its title over a grey preview line. Everything is drawn as plain text. The chosen row is filled
// strongly only while the list has the keys, and the row the keys are on otherwise wears a ring.
class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole,
        PreviewRole,
        HeaderRole,
        CollapsibleRole,
        // What tools that drive the window find a row by, as widgets carry theirs in their object name.
        AccessibleIdRole,
    };

    inline static const QString notebookRowId = QStringLiteral("sidebar-notebook");

    static constexpr int lineSpacing = 2;
    static constexpr int verticalInset = 5;
    static constexpr int horizontalInset = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr qreal focusRingWidth = 2;
    // How much of the selection colour a chosen row keeps while the list does not have the keys.
    static constexpr qreal unfocusedSelectionShare = 0.25;

    static QFont headerFont(const QFont& base);
    static QFont captionFont(const QFont& base);
    static QColor secondaryColor(const QPalette& palette);
    // The chosen row's fill: the selection colour while the list has the keys, a wash of it otherwise.
    static QColor selectionColor(const QPalette& palette, bool listHasKeys);
    static bool listHasKeys(const QStyleOptionViewItem& option);

private:
    static void paintFocusRing(QPainter* painter, const QStyleOptionViewItem& option);
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};
