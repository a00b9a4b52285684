#pragma once

#include <QObject>
#include <QString>

#include <memory>

// A system-wide key combination for this application: while it is grabbed, every press of it reaches
// `pressed`, whichever application has the keyboard. One combination at a time.
class HotKeyRegistrar : public QObject {
    Q_OBJECT

public:
    // What a grab came to. `detail` says why a grab failed, for the log (Japanese, like every log line).
    struct Grab {
        enum class Outcome { grabbed, refused, unavailable };
        Outcome outcome = Outcome::unavailable;
        QString detail;
    };

    using QObject::QObject;

    // Takes the combination of a neutral key code and modifier mask (49 with 0x1800: Control-Option-Space),
    // releasing any held before. `refused`: another application holds it; `unavailable`: this desktop
    // offers no such keys to applications. Nothing stays grabbed after a failure.
    virtual Grab grab(quint32 keyCode, quint32 modifiers) = 0;
    // Gives the combination back; nothing when none is held.
    virtual void release() = 0;

    // The registrar for this session: an X key grab where keys typed in other applications reach X
    // clients, else one that always answers `unavailable` (a Wayland session, or no display at all).
    [[nodiscard]] static std::unique_ptr<HotKeyRegistrar> forThisSession();

Q_SIGNALS:
    // One press of the held combination; `time` is the display server's time of the press (0 when it
    // has none), which a window raised in answer presents to the window manager.
    void pressed(quint32 time);
};

// A registrar that never grabs: every grab is `unavailable` with the reason given.
class UnavailableHotKeyRegistrar final : public HotKeyRegistrar {
    Q_OBJECT

public:
    explicit UnavailableHotKeyRegistrar(QString reason, QObject* parent = nullptr)
        : HotKeyRegistrar(parent), m_reason(std::move(reason)) {}

    Grab grab(quint32, quint32) override { return {Grab::Outcome::unavailable, m_reason}; }
    void release() override {}

private:
    QString m_reason;
};
