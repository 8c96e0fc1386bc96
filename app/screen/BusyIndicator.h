#pragma once

#include <QTimer>
#include <QWidget>

// A small spinning arc that says something is under way; it turns only while shown.
class BusyIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr int frameMs = 50;

    explicit BusyIndicator(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};
