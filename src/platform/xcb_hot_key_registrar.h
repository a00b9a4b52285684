#pragma once

#include "platform/hot_key_keys.h"
#include "platform/hot_key_registrar.h"

#include <QByteArray>
#include <QList>

#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

// The combination as a passive key grab on every root window of an X display, through a connection of
// its own (so it works under any Qt platform). The grab is made once per lock state (Caps Lock, Num Lock)
// so that the key also fires while a lock is on; a display that already has the grab of another client
// refuses it. Presses arrive through the event loop, repeats of a held key filtered out.
class XcbHotKeyRegistrar final : public HotKeyRegistrar {
    Q_OBJECT

public:
    // `displayName`: the display to grab on; empty: $DISPLAY. Connects at the first grab.
    explicit XcbHotKeyRegistrar(QByteArray displayName = {}, QObject* parent = nullptr);
    ~XcbHotKeyRegistrar() override;

    Grab grab(quint32 keyCode, quint32 modifiers) override;
    void release() override;

private:
    struct Held {
        quint32 root;
        quint8 keycode;
        quint16 modifiers;
    };

    bool connectToDisplay(QString* whyNot);
    void disconnectFromDisplay();
    // The keycodes that carry `keysym`, and the modifier bit that carries Num Lock (0: none).
    [[nodiscard]] QList<quint8> keycodesFor(quint32 keysym) const;
    [[nodiscard]] quint16 numLockMask() const;
    void readEvents();

    QByteArray m_displayName;
    xcb_connection_t* m_connection = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<Held> m_held;
    HotKeyRepeatFilter m_repeats;
};
