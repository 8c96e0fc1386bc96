#pragma once

#include <QWidget>

#include <functional>

class AppSettings;
class GeneralSettingsView;
class QTabWidget;
class TrayController;

// The application's one settings window: a "General" tab over the shared settings. It is no notebook window, but
// the keys that work everywhere work here too: Ctrl+N makes a notebook in a notebook window, Ctrl+W and Escape
// close it, Ctrl+Q quits.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    struct Keys {
        std::function<void()> newNotebook;
        std::function<void()> quit;
    };

    // `tray`, when there is one, tells whether the hot key works.
    explicit SettingsWindow(
        AppSettings& settings, Keys keys = {}, TrayController* tray = nullptr, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    GeneralSettingsView* general() const { return m_general; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTabWidget* m_tabs;
    GeneralSettingsView* m_general;
};
