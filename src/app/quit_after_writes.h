#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppState;
class SavingChangesWindow;
class QWidget;

// Quitting that lets the Google writes the user asked for end first. With none on its way the
// application leaves at once; otherwise the "Saving changes…" window stays up until the last one has
// been answered, or until the user chooses to quit anyway. A write that fails meanwhile calls the quit
// off: its message is shown instead of being lost with the window.
class QuitAfterWrites final : public QObject {
    Q_OBJECT

public:
    // `leave` ends the application.
    QuitAfterWrites(AppState& state, std::function<void()> leave, QObject* parent = nullptr);

    // Quitting was asked for; `over` is the window to show the saving window over (none: on its own).
    // Asked again while waiting, the saving window comes to the front.
    void request(QWidget* over);

    // The saving window while quitting waits.
    [[nodiscard]] SavingChangesWindow* window() const;

Q_SIGNALS:
    // The wait ended with a failure message to show; the application goes on.
    void calledOff();

private:
    void writesChanged();
    void finish();
    void leave();
    void closeWindow();

    AppState& m_state;
    std::function<void()> m_leave;
    QPointer<SavingChangesWindow> m_window;
    std::optional<QString> m_errorBefore;
    bool m_hasLeft = false;
};
