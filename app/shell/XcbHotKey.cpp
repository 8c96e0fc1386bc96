/*
 * Takes a global key combination from the X server and reports its presses. The constructor
 * connects, works out from the server's keyboard map which key and modifiers to use, and sets a
 * socket notifier on the connection. grab() then asks for the combination once per lock state, all
 * or nothing, and release() gives it back. Events flow from the notifier through readEvents() to
 * handleKey(), where HeldKey separates pressed() from repeated(). A null m_connection means that
 * no key could be set up, and grab() then answers Unavailable.
 */
#include "shell/XcbHotKey.h"

#include <QByteArray>

#include <cstdlib>

#include <xcb/xcb.h>

namespace {

constexpr uint32_t altLeftKeysym = 0xffe9;
constexpr uint32_t altRightKeysym = 0xffea;
constexpr uint32_t numLockKeysym = 0xff7f;
// The X protocol's BadAccess error, which a grab gets when another client already holds the same
// combination.
constexpr uint8_t badAccess = 10;
constexpr int modifierCount = 8;

// xcb hands out replies, errors and events from malloc, so they must go back through free, not
// delete.
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

void closeConnection(xcb_connection_t* connection)
{
    if (connection)
        xcb_disconnect(connection);
}

// The keysyms of every keycode from the server's keyboard map.
struct KeyboardMap {
    uint8_t firstKeycode = 0;
    int perKeycode = 0;
    std::vector<uint32_t> keysyms;

    // Looks at the first `columns` symbols of the key's row: column 0 is the plain symbol, column
    // 1 the one with Shift. With firstKeycode 8 and perKeycode 7, keycode 21 starts at (21 - 8) *
    // 7 = 91, so two columns check entries 91 and 92.
    bool produces(uint8_t keycode, uint32_t keysym, int columns) const
    {
        if (keycode < firstKeycode || perKeycode == 0)
            return false;
        const size_t row = size_t(keycode - firstKeycode) * size_t(perKeycode);
        for (int column = 0; column < columns && column < perKeycode && row + column < keysyms.size(); ++column) {
            if (keysyms[row + column] == keysym)
                return true;
        }
        return false;
    }
};

KeyboardMap readKeyboardMap(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    KeyboardMap map;
    map.firstKeycode = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    auto reply = owned(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
    // Without a reply perKeycode stays 0, and produces() then answers false for every key.
    if (!reply)
        return map;
    map.perKeycode = reply->keysyms_per_keycode;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    // Copied, because the reply's memory is freed on return.
    map.keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
    return map;
}

// The modifier bit whose keys produce one of `keysyms`, or 0.
uint16_t modifierOf(xcb_connection_t* connection, const KeyboardMap& map, std::initializer_list<uint32_t> keysyms)
{
    auto reply = owned(xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!reply)
        return 0;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < modifierCount; ++modifier) {
        for (int index = 0; index < perModifier; ++index) {
            // The reply is one flat list with perModifier slots for each modifier in turn. With 4
            // slots each, slot 1 of modifier 3 is entry 13, and a match there returns 1 << 3 = 8,
            // which is Mod1.
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + index];
            for (uint32_t keysym : keysyms) {
                // Keycode 0 marks an unused slot.
                if (keycode && map.produces(keycode, keysym, map.perKeycode))
                    return uint16_t(1 << modifier);
            }
        }
    }
    return 0;
}

} // namespace

XcbHotKey::XcbHotKey(QObject* parent)
    : HotKeyGrab(parent)
    , m_connection(nullptr, &closeConnection)
{
    // A Wayland session's X server sees keys only while one of its own windows has the focus: a grab there would
    // seem to work and then not.
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        return;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() returns an object even when it fails, and that object still has to be
    // disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection.reset(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen named in DISPLAY: ":0.1" gives screenNumber 1, so one screen is skipped.
    for (int skip = screenNumber; skip > 0 && screens.rem > 0; --skip)
        xcb_screen_next(&screens);
    if (screens.rem == 0 || !findKey()) {
        m_connection.reset();
        return;
    }
    m_root = screens.data->root;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &XcbHotKey::readEvents);
}

// The notifier is declared after the connection and so destroyed before it, while the descriptor
// it watches is still open.
XcbHotKey::~XcbHotKey()
{
    release();
}

bool XcbHotKey::findKey()
{
    xcb_connection_t* connection = m_connection.get();
    const KeyboardMap map = readKeyboardMap(connection);
    // The key whose unshifted symbol is "=", else one that gives it with Shift (as on German keyboards), which
    // then takes Shift as well: the key is what the user types "=" with.
    uint16_t shift = 0;
    // The lower bound of 1 avoids dividing by zero for an empty map, which then yields no
    // keycodes.
    const size_t keycodes = map.keysyms.size() / size_t(std::max(1, map.perKeycode));
    // The first pass accepts only the plain symbol. A match in the second pass must therefore be
    // in the Shift column, which is why it adds Shift. Within a pass the lowest keycode wins.
    for (int columns : {1, 2}) {
        for (size_t index = 0; index < keycodes && !m_key.keycode; ++index) {
            const auto keycode = uint8_t(map.firstKeycode + index);
            if (map.produces(keycode, equalKeysym, columns))
                m_key.keycode = keycode;
        }
        if (m_key.keycode) {
            shift = columns == 2 ? XCB_MOD_MASK_SHIFT : 0;
            break;
        }
    }
    if (!m_key.keycode)
        return false;
    // Alt is Mod1 on nearly every layout, but the server's own map says.
    uint16_t alt = modifierOf(connection, map, {altLeftKeysym, altRightKeysym});
    // Control is 4 and Mod1 is 8, so the usual mask is 12, or 13 when Shift (1) is needed.
    m_key.modifiers = uint16_t(XCB_MOD_MASK_CONTROL | (alt ? alt : uint16_t(XCB_MOD_MASK_1)) | shift);
    m_numLockMask = modifierOf(connection, map, {numLockKeysym});
    return true;
}

std::vector<uint16_t> XcbHotKey::lockVariants() const
{
    // With Num Lock on Mod2 (16) and Caps Lock as 2, the variants are 0, 2, 16 and 18.
    std::vector<uint16_t> variants {0, XCB_MOD_MASK_LOCK};
    if (m_numLockMask) {
        variants.push_back(m_numLockMask);
        variants.push_back(uint16_t(m_numLockMask | XCB_MOD_MASK_LOCK));
    }
    return variants;
}

HotKeyStatus XcbHotKey::grab()
{
    if (!m_connection)
        return HotKeyStatus::Unavailable;
    if (m_grabbed)
        return HotKeyStatus::Grabbed;
    xcb_connection_t* connection = m_connection.get();
    const std::vector<uint16_t> variants = lockVariants();
    std::vector<xcb_void_cookie_t> cookies;
    for (uint16_t locks : variants) {
        // All requests are sent before any answer is awaited. The async modes keep the keyboard
        // from freezing while the key is held.
        cookies.push_back(xcb_grab_key_checked(connection, 1, m_root, uint16_t(m_key.modifiers | locks), m_key.keycode,
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    // Every answer is read, so a refusal of one variant cannot be taken for the answer to a later request.
    std::vector<uint16_t> taken;
    bool heldElsewhere = false;
    bool failed = false;
    for (size_t index = 0; index < cookies.size(); ++index) {
        // A null error means the server accepted this variant.
        auto error = owned(xcb_request_check(connection, cookies[index]));
        if (!error)
            taken.push_back(variants[index]);
        else if (error->error_code == badAccess)
            heldElsewhere = true;
        else
            failed = true;
    }
    if (heldElsewhere || failed) {
        // Half a grab would work with Num Lock off and not on: give back what was taken.
        ungrab(taken);
        return heldElsewhere ? HotKeyStatus::HeldElsewhere : HotKeyStatus::Unavailable;
    }
    m_grabbed = true;
    m_held.reset();
    // The answers may have brought events along, which the socket will not announce again.
    QMetaObject::invokeMethod(this, &XcbHotKey::readEvents, Qt::QueuedConnection);
    return HotKeyStatus::Grabbed;
}

void XcbHotKey::release()
{
    if (!m_grabbed)
        return;
    m_grabbed = false;
    m_held.reset();
    ungrab(lockVariants());
}

void XcbHotKey::ungrab(const std::vector<uint16_t>& variants)
{
    xcb_connection_t* connection = m_connection.get();
    for (uint16_t locks : variants)
        xcb_ungrab_key(connection, m_key.keycode, m_root, uint16_t(m_key.modifiers | locks));
    // Ungrab requests wait in xcb's buffer until flushed, and nothing here waits for an answer
    // that would send them.
    xcb_flush(connection);
}

void XcbHotKey::readEvents()
{
    xcb_connection_t* connection = m_connection.get();
    if (!connection)
        return;
    std::vector<ReplyPointer<xcb_generic_event_t>> events;
    // A null event means either an empty queue or a broken connection, hence the error check after
    // the loop.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        events.push_back(owned(event));
    if (xcb_connection_has_error(connection)) {
        // The display went away; nothing more will come.
        m_notifier.reset();
        m_grabbed = false;
        return;
    }
    for (const auto& event : events) {
        // The top bit only flags events made with SendEvent; the type is in the lower seven.
        const uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            continue;
        // Press and release events share one layout, so one cast serves both.
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
        handleKey(type == XCB_KEY_PRESS, key->detail, key->time);
    }
}

void XcbHotKey::handleKey(bool press, uint8_t keycode, uint32_t time)
{
    if (keycode != m_key.keycode)
        return;
    if (!press) {
        m_held.release(time);
        return;
    }
    // A press still queued when the grab was given back is not reported.
    if (!m_grabbed)
        return;
    // A press at 1000 is new; a release and press both at 1500 are a repeat; a release at 1530 and
    // a press at 1900 make a new press.
    if (m_held.press(time))
        emit pressed();
    else
        emit repeated();
}
