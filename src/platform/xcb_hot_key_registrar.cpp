/*
 * Holds one key combination as passive grabs over a private xcb connection and turns the server's
 * key events into the pressed signal. grab() drops the previous grabs, connects if needed,
 * translates the key into keycodes and the modifiers into lock variants, and asks for each pairing
 * on every root window. The grabs the server accepted are listed in m_held, which release() walks
 * to undo them. readEvents() drains the connection when the socket notifier fires and once after a
 * round of grab requests. A lost connection empties m_held and is closed, so the next grab()
 * connects afresh.
 */
#include "platform/xcb_hot_key_registrar.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

constexpr quint32 kNumLockKeysym = 0xff7f;
// The core protocol's Access error: another client already grabbed the same key and modifiers on
// that window.
constexpr quint8 kBadAccess = 10;

// xcb allocates replies and errors with malloc, so they must go back through free(), not delete.
template <typename T>
struct FreeDeleter {
    void operator()(T* pointer) const { std::free(pointer); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter<T>>;

// One root per screen. A passive grab covers a single root's window tree, so a display with
// several screens needs the grab repeated on each.
QList<xcb_window_t> rootWindows(xcb_connection_t* connection) {
    QList<xcb_window_t> roots;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it)) {
        roots.append(it.data->root);
    }
    return roots;
}

}  // namespace

XcbHotKeyRegistrar::XcbHotKeyRegistrar(QByteArray displayName, QObject* parent)
    : HotKeyRegistrar(parent), m_displayName(std::move(displayName)) {}

// The order matters: ungrabbing needs the connection that disconnectFromDisplay() closes.
XcbHotKeyRegistrar::~XcbHotKeyRegistrar() {
    release();
    disconnectFromDisplay();
}

// Does nothing when already connected. `whyNot` is written on failure only.
bool XcbHotKeyRegistrar::connectToDisplay(QString* whyNot) {
    if (m_connection) {
        return true;
    }
    xcb_connection_t* connection =
        xcb_connect(m_displayName.isEmpty() ? nullptr : m_displayName.constData(), nullptr);
    // xcb_connect reports failure through the error state, not with null, and even a failed
    // connection has to be given to xcb_disconnect.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        const QByteArray name = m_displayName.isEmpty() ? qgetenv("DISPLAY") : m_displayName;
        *whyNot = QStringLiteral("X ディスプレイ「%1」に接続できません").arg(QString::fromLocal8Bit(name));
        return false;
    }
    m_connection = connection;
    // Qt's own event handling knows nothing of this connection, so its socket needs a notifier to
    // wake readEvents().
    m_notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &XcbHotKeyRegistrar::readEvents);
    return true;
}

// The notifier is switched off before xcb_disconnect closes the descriptor it watches. Calling
// this while disconnected does nothing.
void XcbHotKeyRegistrar::disconnectFromDisplay() {
    if (m_notifier) {
        // This may run inside the notifier's own signal.
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
}

// The mapping is one flat table with `perKeycode` keysyms for each keycode, starting at
// min_keycode. With min_keycode 8 and 7 columns, a match at element 211 is index 30, column 1, so
// keycode 38. A failed request gives an empty list, just like a key missing from the layout.
QList<quint8> XcbHotKeyRegistrar::keycodesFor(quint32 keysym) const {
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    // Both ends are inclusive: 8 to 255 makes 248 keycodes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, quint8(count)), nullptr));
    QList<quint8> keycodes;
    if (!mapping) {
        return keycodes;
    }
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    for (int index = 0; index < count; ++index) {
        for (int column = 0; column < perKeycode; ++column) {
            if (keysyms[index * perKeycode + column] == keysym) {
                keycodes.append(quint8(setup->min_keycode + index));
                // The keysym may stand in several columns of one keycode, which must still be
                // listed once.
                break;
            }
        }
    }
    return keycodes;
}

// The modifier table has eight rows in the order of the X modifier bits. Num Lock found in row 4
// (Mod2) gives 1 << 4, or 0x10.
quint16 XcbHotKeyRegistrar::numLockMask() const {
    const QList<quint8> numLockKeys = keycodesFor(kNumLockKeysym);
    const XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!mapping || numLockKeys.isEmpty()) {
        return 0;
    }
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int slot = 0; slot < perModifier; ++slot) {
            // Unused slots hold keycode 0, which is below any min_keycode and so is never in the
            // list.
            if (numLockKeys.contains(keycodes[modifier * perModifier + slot])) {
                return quint16(1 << modifier);
            }
        }
    }
    return 0;
}

HotKeyRegistrar::Grab XcbHotKeyRegistrar::grab(quint32 keyCode, quint32 modifiers) {
    // The old combination goes first, so a failure further down leaves nothing grabbed.
    release();
    const std::optional<quint32> keysym = HotKeyKeys::keysymForKeyCode(keyCode);
    const std::optional<quint16> xModifiers = HotKeyKeys::xModifiers(modifiers);
    if (!keysym || !xModifiers) {
        return {Grab::Outcome::unavailable,
                QStringLiteral("キー %1 (修飾 0x%2) は X で表せません").arg(keyCode).arg(modifiers, 0, 16)};
    }
    QString whyNot;
    if (!connectToDisplay(&whyNot)) {
        return {Grab::Outcome::unavailable, whyNot};
    }
    const QList<quint8> keycodes = keycodesFor(*keysym);
    if (keycodes.isEmpty()) {
        return {Grab::Outcome::unavailable, QStringLiteral("キーボード配列にこのキーがありません")};
    }
    const QList<quint16> variants = HotKeyKeys::lockVariants(*xModifiers, numLockMask());

    // All requests are sent before the first answer is awaited, which saves a round trip per grab.
    // Two keycodes with four variants on one root make eight requests.
    QList<std::pair<Held, xcb_void_cookie_t>> requests;
    for (const xcb_window_t root : rootWindows(m_connection)) {
        for (const quint8 keycode : keycodes) {
            for (const quint16 variant : variants) {
                requests.append({Held{root, keycode, variant},
                                 xcb_grab_key_checked(m_connection, 0, root, variant, keycode,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
            }
        }
    }
    // The loop goes on after a failure: later grabs may have succeeded and must reach m_held to be
    // undone. The first failure is the one reported.
    std::optional<Grab> failure;
    for (const auto& [held, cookie] : requests) {
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        if (!error) {
            m_held.append(held);
        } else if (!failure) {
            failure = error->error_code == kBadAccess
                          ? Grab{Grab::Outcome::refused,
                                 QStringLiteral("X サーバー上で他のクライアントが同じキーを登録済みです")}
                          : Grab{Grab::Outcome::unavailable,
                                 QStringLiteral("X サーバーがキーの登録を拒否しました (エラー %1)")
                                     .arg(error->error_code)};
        }
    }
    // Events that arrived while waiting for the answers are already read off the socket.
    QTimer::singleShot(0, this, &XcbHotKeyRegistrar::readEvents);
    if (failure) {
        // All or nothing: a partial set would make the key work only in some lock states or on
        // some screens.
        release();
        return *failure;
    }
    return {Grab::Outcome::grabbed, {}};
}

void XcbHotKeyRegistrar::release() {
    if (m_held.isEmpty() || !m_connection) {
        m_held.clear();
        return;
    }
    for (const Held& held : std::as_const(m_held)) {
        xcb_ungrab_key(m_connection, held.keycode, held.root, held.modifiers);
    }
    m_held.clear();
    // xcb buffers requests. Without the flush the ungrabs could stay unsent and the key would
    // remain taken.
    xcb_flush(m_connection);
    m_repeats = HotKeyRepeatFilter();
}

void XcbHotKeyRegistrar::readEvents() {
    if (!m_connection) {
        return;
    }
    // Polling does not block. It returns null both when the queue is empty and when the connection
    // broke, hence the error check after the loop.
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
        const XcbReply<xcb_generic_event_t> event(raw);
        // The top bit marks events made with SendEvent; the mask leaves the event type.
        switch (event->response_type & 0x7f) {
            case XCB_KEY_PRESS: {
                const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
                // The filter is asked first so that it sees each press, even one still queued
                // after release(), which is then not signalled.
                if (m_repeats.acceptPress(press->time) && !m_held.isEmpty()) {
                    Q_EMIT pressed(press->time);
                }
                break;
            }
            case XCB_KEY_RELEASE:
                m_repeats.noteRelease(reinterpret_cast<const xcb_key_release_event_t*>(event.get())->time);
                break;
            default:
                break;
        }
    }
    if (xcb_connection_has_error(m_connection)) {
        // The display went away: its grabs went with it.
        m_held.clear();
        disconnectFromDisplay();
    }
}
