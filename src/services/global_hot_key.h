#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class HotKeyRegistrar;

// What became of the quick-entry key: not asked for, held, taken by another application, or not
// possible on this desktop at all.
enum class HotKeyStatus { off, registered, refused, unavailable };

// One system-wide key combination of the application. Each press of it, while it is registered, calls
// `onPressed` once, on a later turn of the event loop (never inside the delivery of the press).
class GlobalHotKey final : public QObject {
    Q_OBJECT

public:
    // Control-Option-Space in the neutral pair of key code and modifier mask.
    static constexpr int kQuickEntryKeyCode = 49;
    static constexpr int kQuickEntryModifiers = 0x1800;

    explicit GlobalHotKey(std::unique_ptr<HotKeyRegistrar> registrar, QObject* parent = nullptr);
    ~GlobalHotKey() override;

    // Replaces any registration by one for this combination. `status()` tells how it went.
    void registerHotKey(int keyCode, int modifiers);
    // Removes the registration, if any; the status becomes `off`.
    void unregister();

    // Set before registerHotKey and unregister return.
    [[nodiscard]] HotKeyStatus status() const { return m_status; }
    // Why the last registration failed (Japanese, for the log); empty unless refused or unavailable.
    [[nodiscard]] const QString& failureReason() const { return m_failureReason; }
    // The display server's time of the latest press (0: none yet, or none known).
    [[nodiscard]] quint32 lastPressTime() const { return m_lastPressTime; }

    // What a press does; kept across registrations.
    std::function<void()> onPressed;

private:
    void onRegistrarPressed(quint32 time);

    std::unique_ptr<HotKeyRegistrar> m_registrar;
    HotKeyStatus m_status = HotKeyStatus::off;
    QString m_failureReason;
    quint32 m_lastPressTime = 0;
    // Counts registrations, so that a press queued under one never acts after it was removed.
    quint64 m_registration = 0;
};
