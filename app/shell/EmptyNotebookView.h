#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

// What a window shows with no notebook selected: a symbol, "No notebook open", a "New Notebook" button that
// Return also presses, and a hint naming the keys of the command palette.
class EmptyNotebookView : public QWidget {
    Q_OBJECT

public:
    static constexpr int symbolSize = 40;
    static constexpr int spacing = 12;

    EmptyNotebookView(std::function<void()> onCreate, const QString& paletteKeys, QWidget* parent = nullptr);

    QPushButton* newNotebookButton() const { return m_button; }

private:
    std::function<void()> m_onCreate;
    QPushButton* m_button;
};
