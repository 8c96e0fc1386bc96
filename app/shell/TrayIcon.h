#pragma once

#include <QObject>
#include <QRect>

class QMenu;

// The quick calculator's icon in the desktop's tray. Tests stand in for the desktop with a fake.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the desktop has a tray to show it in.
    virtual bool isAvailable() const = 0;
    virtual bool isShown() const = 0;
    virtual void setShown(bool shown) = 0;
    // Where the icon sits on screen; empty when the desktop does not tell.
    virtual QRect geometry() const = 0;
    // The menu the desktop opens on the icon; it stays the caller's.
    virtual void setMenu(QMenu* menu) = 0;

signals:
    // A plain click on the icon.
    void clicked();
};
