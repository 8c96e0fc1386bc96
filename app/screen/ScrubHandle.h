#pragma once

#include <QWidget>

// The small pill with a double-headed arrow that the editor shows under the number beneath the mouse. Dragging it
// sideways reports the horizontal distance from where the drag began; the editor turns that into steps.
class ScrubHandle : public QWidget {
    Q_OBJECT

public:
    static constexpr int widthPx = 26;
    static constexpr int heightPx = 14;
    static constexpr qreal pointsPerStep = 5;

    // Starts hidden; the editor shows it under a number.
    explicit ScrubHandle(QWidget* parent = nullptr);

    bool isDragging() const { return m_isDragging; }
    // Where the drag began, in window coordinates.
    qreal startX() const { return m_startX; }

    // Whole steps for a drag distance: one per 5 px, halves away from zero (12.5 gives 3, -7.5 gives -2).
    static qint64 stepsForDistance(qreal distance);

signals:
    void dragBegan();
    // Horizontal distance in window coordinates from where the drag began, positive to the right.
    void dragMoved(qreal distance);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal windowX(const QMouseEvent* event) const;
    void endDrag();

    bool m_isDragging = false;
    qreal m_startX = 0;
};
