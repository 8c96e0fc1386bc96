#pragma once

#include <QObject>

// The tray's quick calculator and its hot key, made once by the first notebook window's start-up.
class TrayController : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the tray icon or the hot key can bring the application back once every window is closed.
    virtual bool canBringBack() const = 0;
    // Shows the quick calculator, or hides it when it shows.
    virtual void toggleQuickCalculator() = 0;
};
