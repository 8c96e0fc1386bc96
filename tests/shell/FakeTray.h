#pragma once

#include "shell/HotKeyGrab.h"
#include "shell/TrayIcon.h"

// A desktop's tray as a test sets it up: with or without a tray, the icon at a place the test chooses.
class FakeTrayIcon : public TrayIcon {
public:
    bool available = true;
    bool shown = false;
    QRect place;
    QMenu* menu = nullptr;

    bool isAvailable() const override { return available; }
    bool isShown() const override { return shown && available; }
    void setShown(bool on) override { shown = on; }
    QRect geometry() const override { return place; }
    void setMenu(QMenu* given) override { menu = given; }

    void click() { emit clicked(); }
};

// A desktop-wide key that answers what the test says and counts what was asked of it.
class FakeHotKeyGrab : public HotKeyGrab {
public:
    HotKeyStatus answer = HotKeyStatus::Grabbed;
    bool grabbed = false;
    int grabs = 0;
    int releases = 0;
    // Where the fake leaves its count of releases as it goes, so a test can read it after its owner has gone.
    int* releasesAtEnd = nullptr;

    ~FakeHotKeyGrab() override
    {
        if (releasesAtEnd)
            *releasesAtEnd = releases;
    }

    HotKeyStatus grab() override
    {
        ++grabs;
        grabbed = answer == HotKeyStatus::Grabbed;
        return answer;
    }

    void release() override
    {
        if (grabbed)
            ++releases;
        grabbed = false;
    }

    // The user presses the key; only a grabbed key reaches the app.
    void press()
    {
        if (grabbed)
            emit pressed();
    }
};
