#pragma once

#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "CalcCore/notebook/NotebookOutput.h"
#include "screen/ChartAxis.h"

// The period-by-period curve of a finance line: an area under a line in the accent colour over the period index,
// with amount labels in the locale's compact notation. Hovering selects the period under the pointer, marked with a
// rule and a point.
class TimeChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int chartHeight = 220;

    explicit TimeChart(QWidget* parent = nullptr);

    const LineSeries& series() const { return m_series; }
    // Keeps the hovered index, even one the new values do not reach.
    void setSeries(const LineSeries& series);

    // The index the pointer selects; none while it is elsewhere.
    std::optional<int> hovered() const { return m_hovered; }
    void setHovered(std::optional<int> hovered);

    // "Years" for a yearly series, "Months" for any other.
    QString xTitle() const;
    // The area the values are plotted in.
    QRectF plotRect() const;
    // The period under a pointer at `x`, kept within the values.
    int indexAt(qreal x) const;
    QPointF pointAt(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void hoveredChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int lastIndex() const { return int(m_series.values.size()) - 1; }
    qreal xAt(double index) const;
    qreal yAt(double value) const;
    // Works out the axes and their labels; the layout depends on the labels' widths.
    void layOut();
    // Grid, labels, area and line: everything but the hover marks, kept until the series, size or palette change.
    void paintBase();

    LineSeries m_series;
    std::optional<int> m_hovered;

    ChartAxis m_amounts;
    ChartAxis m_periods;
    QStringList m_amountLabels;
    QRectF m_plot;
    QPixmap m_base;
};
