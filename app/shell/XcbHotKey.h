#pragma once

#include <QSocketNotifier>

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/HotKeyGrab.h"

struct xcb_connection_t;

// Ctrl+Alt+= taken on the X display's root window through a connection of its own, so it works whatever Qt draws
// with. The grab covers the key with Caps Lock, Num Lock and both on, since X compares the lock modifiers too.
class XcbHotKey : public HotKeyGrab {
    Q_OBJECT

public:
    // The X keysym of "=".
    static constexpr uint32_t equalKeysym = 0x3d;

    // Connects to the display in DISPLAY; without one, and in a Wayland session, every grab answers Unavailable.
    explicit XcbHotKey(QObject* parent = nullptr);
    ~XcbHotKey() override;

    HotKeyStatus grab() override;
    void release() override;

signals:
    // The held key's auto-repeat came, and made no press.
    void repeated();

private:
    struct Key {
        uint8_t keycode = 0;
        uint16_t modifiers = 0;
    };

    bool findKey();
    // The modifier masks to grab with: plain, then with each lock.
    std::vector<uint16_t> lockVariants() const;
    void ungrab(const std::vector<uint16_t>& variants);
    void readEvents();
    // A press or release of the key, with the event after it (or null) to tell a repeat from a real release.
    // True when that next event belongs to a repeat and must be skipped.
    bool handleKey(bool press, uint8_t keycode, uint32_t time, const void* nextEvent);

    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> m_connection;
    uint32_t m_root = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Key m_key;
    uint16_t m_numLockMask = 0;
    bool m_grabbed = false;
    // Between a press and its release; auto-repeat presses in between are not new presses.
    bool m_held = false;
};
