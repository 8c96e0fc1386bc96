#pragma once

#include <QWidget>

class AppSettings;
class QTabWidget;

// The application's one settings window: a "General" tab over the shared settings.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWindow(AppSettings& settings, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }

private:
    QTabWidget* m_tabs;
};
