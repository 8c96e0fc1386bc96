#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class SymbolIcon;
class Tour;

// The card of the tip the tour shows: the tip's symbol on an accent square, its title and text, "n of 4", and the
// buttons that skip the tour or go on. Its height follows its width, the text wrapping as it needs.
class TourCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 14;
    static constexpr qreal cornerRadius = 14;
    // The Next and Done button's fill, the same on light and dark.
    static constexpr QColor buttonColor {194, 78, 20};

    explicit TourCard(Tour& tour, QWidget* parent = nullptr);

    // Shows the tour's current tip; nothing to show while the tour is hidden.
    void showStep();

    QString title() const;
    QString body() const;
    QString counter() const;
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* nextButton() const { return m_next; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tour& m_tour;
    SymbolIcon* m_symbol;
    QLabel* m_title;
    QLabel* m_body;
    QLabel* m_counter;
    QPushButton* m_skip;
    QPushButton* m_next;
};
