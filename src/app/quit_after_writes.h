#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

class AppState;
class SavingChangesWindow;
class QWidget;

// The one way out of the application: it lets the writes the user asked for end first, those on their
// way to Google and those to this computer's calendar files. With none on its way the application leaves
// at once; otherwise the "Saving changes…" window stays up until the last one has ended, or until the
// user chooses to quit anyway. A write that fails meanwhile calls the quit off: its message is shown
// instead of being lost with the window.
class QuitAfterWrites final : public QObject {
    Q_OBJECT

public:
    // How long a quit that nobody can be asked about waits for the writes.
    static constexpr std::chrono::milliseconds kUnattendedLimit{5000};

    // `leave` ends the application.
    QuitAfterWrites(AppState& state, std::function<void()> leave, QObject* parent = nullptr);

    // Quitting was asked for; `over` is the window to show the saving window over (none: on its own).
    // Asked again while waiting, the saving window comes to the front.
    void request(QWidget* over);
    // Quitting that nobody can answer a question about (the session ends the process): waits for the
    // writes at most `limit`, shows and asks nothing, and then leaves whatever became of them.
    void requestUnattended(std::chrono::milliseconds limit = kUnattendedLimit);
    // Before another copy of the application takes over the calendars: waits for the writes as quitting
    // does, without leaving. True once they have ended or the user chose to quit anyway; false when one
    // of them failed (the quit is called off) or the application is leaving without the other copy.
    QCoro::Task<bool> letWritesEnd(QWidget* over);

    // The saving window while quitting waits.
    [[nodiscard]] SavingChangesWindow* window() const;

Q_SIGNALS:
    // The wait ended with a failure message to show; the application goes on.
    void calledOff();
    // The wait that letWritesEnd() is in ended: whether the other copy may take over.
    void handOverSettled(bool goOn);

private:
    void startWaiting(QWidget* over);
    void writesChanged();
    void finish();
    void quitAnyway();
    void settleHandOver(bool goOn);
    void leave();
    void closeWindow();

    AppState& m_state;
    std::function<void()> m_leave;
    QPointer<SavingChangesWindow> m_window;
    bool m_quitAsked = false;
    bool m_handOverAsked = false;
    bool m_failedWhileWaiting = false;
    bool m_unattended = false;
    bool m_hasLeft = false;
};
