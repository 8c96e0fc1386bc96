#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPainter;

// What a view shows in place of content it cannot show: a grey symbol over a title and a line of explanation,
// centred.
class UnavailableView : public QWidget {
    Q_OBJECT

public:
    // Draws the symbol in the given colour inside the given square.
    using Symbol = std::function<void(QPainter&, const QRectF&, const QColor&)>;

    static constexpr int symbolSize = 40;

    UnavailableView(const QString& title, const QString& description, Symbol symbol, QWidget* parent = nullptr);

    QString title() const;
    QString description() const;

private:
    QLabel* m_title;
    QLabel* m_description;
};
