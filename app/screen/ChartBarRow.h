#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "screen/SectionChart.h"

// One amount of a section chart: its label and shown value on the first line; below, a bar in the accent colour as
// long as the amount is large next to the largest one, and, when the chart has them, the amount's share.
class ChartBarRow : public QWidget {
    Q_OBJECT

public:
    // A bar never shrinks below this, so that a zero still shows.
    static constexpr qreal minimumBarWidth = 2;
    static constexpr qreal barHeight = 10;
    static constexpr qreal shareWidth = 36;
    static constexpr qreal shareGap = 8;
    static constexpr qreal lineGap = 4;
    static constexpr qreal negativeOpacity = 0.45;

    // `maxAbs` is the largest size among the chart's amounts; `share` the amount's percentage text, if shown.
    ChartBarRow(SectionChart::Bar bar, double maxAbs, std::optional<QString> share, QWidget* parent = nullptr);

    const SectionChart::Bar& bar() const { return m_bar; }
    const std::optional<QString>& share() const { return m_share; }
    // The shown value and the share, as assistive technology reads them.
    QString accessibleValue() const;

    // The bar's length for `value` in `available` room.
    static qreal barWidth(double value, double maxAbs, qreal available);
    // The bar as drawn now, in the row's coordinates.
    QRectF barRect() const;
    // The room the bar's length is measured against.
    qreal availableWidth() const;
    // The bar's length relative to the available room, 0 to 1: where it belongs, and where it stands while it
    // moves there.
    qreal extent() const;
    qreal currentExtent() const;

    // Grows or shrinks the bar from the extent an earlier row of the same line had, or fades the row in when there
    // was none; `setProgress` then moves it from 0 (where it was) to 1 (where it belongs).
    void startFrom(std::optional<qreal> extent);
    void setProgress(qreal progress);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SectionChart::Bar m_bar;
    double m_maxAbs;
    std::optional<QString> m_share;
    std::optional<qreal> m_startExtent;
    bool m_fadesIn = false;
    qreal m_progress = 1;
};
