#pragma once

#include <QSocketNotifier>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "shell/HotKeyGrab.h"

struct xcb_connection_t;

// Tells a new press of a held key from its auto-repeat. With detectable repeat the server sends presses alone; without,
// each repeat is a release and a press at the same instant, which may reach us in two reads.
class HeldKey {
public:
    // True for a new press, false for a repeat.
    bool press(uint32_t time)
    {
        const bool repeat = m_held && (!m_releasedAt || *m_releasedAt == time);
        m_held = true;
        m_releasedAt.reset();
        return !repeat;
    }
    // Told apart by the press that follows.
    void release(uint32_t time) { m_releasedAt = time; }
    void reset() { *this = HeldKey(); }

private:
    bool m_held = false;
    std::optional<uint32_t> m_releasedAt;
};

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
    // A press or release of the key at the server's `time`.
    void handleKey(bool press, uint8_t keycode, uint32_t time);

    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> m_connection;
    uint32_t m_root = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Key m_key;
    uint16_t m_numLockMask = 0;
    bool m_grabbed = false;
    HeldKey m_held;
};
