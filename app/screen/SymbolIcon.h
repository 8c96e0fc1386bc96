#pragma once

#include <QWidget>

#include <functional>

// One symbol in a square of its own, in a colour picked from the palette when it is painted, so it follows a
// change between light and dark.
class SymbolIcon : public QWidget {
    Q_OBJECT

public:
    using Color = std::function<QColor(const QPalette&)>;

    SymbolIcon(const QString& symbol, int size, Color color, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    void setColor(Color color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    Color m_color;
};
