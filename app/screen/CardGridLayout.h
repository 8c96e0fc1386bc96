#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in rows of equal columns, as many columns as fit at least `minimumWidth` wide, each widened
// up to `maximumWidth` to share the room, the rows starting at the left. Every item is as high as its size hint.
class CardGridLayout : public QLayout {
public:
    struct Columns {
        int count = 1;
        int width = 0;
        bool operator==(const Columns&) const = default;
    };

    static constexpr int minimumWidth = 172;
    static constexpr int maximumWidth = 260;
    static constexpr int columnSpacing = 16;
    static constexpr int rowSpacing = 16;

    // The columns for `width` of room: never fewer than one, and one column narrower than the minimum when the
    // room is.
    static Columns columnsFor(int width);

    explicit CardGridLayout(QWidget* parent = nullptr);
    ~CardGridLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

    // Items may reach this far past their cell on every side (for a shadow or a hover lift) without taking room.
    void setOverhang(int overhang) { m_overhang = overhang; }

private:
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_overhang = 0;
};
