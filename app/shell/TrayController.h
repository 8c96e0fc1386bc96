#pragma once

#include <QObject>

#include "shell/HotKeyGrab.h"

// The tray's quick calculator and its hot key, made once by the first notebook window's start-up.
class TrayController : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the tray icon or the hot key can bring the application back once every window is closed (or the
    // quick calculator still shows).
    virtual bool canBringBack() const = 0;
    // Shows the quick calculator, or hides it when it shows.
    virtual void toggleQuickCalculator() = 0;
    // Whether the hot key works, and why not.
    virtual HotKeyStatus hotKeyStatus() const = 0;

signals:
    void hotKeyStatusChanged();
};
