#pragma once

#include <QSystemTrayIcon>

#include "shell/TrayIcon.h"

// The tray icon through Qt, which speaks whichever tray protocol the desktop has.
class SystemTrayIcon : public TrayIcon {
    Q_OBJECT

public:
    explicit SystemTrayIcon(QObject* parent = nullptr);

    bool isAvailable() const override;
    bool isShown() const override;
    void setShown(bool shown) override;
    QRect geometry() const override;
    void setMenu(QMenu* menu) override;

private:
    QSystemTrayIcon m_icon;
};
