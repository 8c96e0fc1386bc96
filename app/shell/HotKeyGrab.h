#pragma once

#include <QObject>

// Where the quick calculator's desktop-wide key stands.
enum class HotKeyStatus {
    // Not asked for.
    Off,
    // Taken: a press reaches pressed().
    Grabbed,
    // Another program holds the same key.
    HeldElsewhere,
    // This session lets no program take a desktop-wide key (no X display, as under Wayland).
    Unavailable,
};

// One desktop-wide key combination, taken from every other program while grabbed.
class HotKeyGrab : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Takes the key; anything but Grabbed leaves nothing taken.
    virtual HotKeyStatus grab() = 0;
    // Gives the key back; nothing happens when it is not taken.
    virtual void release() = 0;

signals:
    // Once per press of the key; held down, it does not repeat.
    void pressed();
};
