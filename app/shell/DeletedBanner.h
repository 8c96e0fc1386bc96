#pragma once

#include <QWidget>

class QPushButton;

// The strip over a notebook of Recently Deleted: what will happen to it, and "Put Back".
class DeletedBanner : public QWidget {
    Q_OBJECT

public:
    static constexpr int horizontalInset = 24;
    static constexpr int verticalInset = 8;
    static constexpr qreal backgroundOpacity = 0.08;

    inline static const QString message = QStringLiteral(
        QT_TRANSLATE_NOOP("DeletedBanner", "In Recently Deleted. It's removed for good 30 days after deleting."));

    explicit DeletedBanner(QWidget* parent = nullptr);

    QPushButton* putBackButton() const { return m_putBack; }

signals:
    void putBackClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_putBack;
};
