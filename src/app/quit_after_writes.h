#pragma once

#include "services/update_installer.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class SavingChangesWindow;
class QWidget;

// The one way out of the application: it lets the writes the user asked for end first, those on their
// way to Google and those to this computer's calendar files. A quit the user asked for first asks the
// open windows, as their own close would (an editor with typed changes asks whether to discard them);
// keeping them calls the quit off. With no write on its way the application then leaves at once;
// otherwise the "Saving changes…" window stays up until the last one has ended, or until the user
// chooses to quit anyway. A write that fails meanwhile calls the quit off: its message is shown instead
// of being lost with the window. Once the application leaves, no window can hold it back.
class QuitAfterWrites final : public QObject {
    Q_OBJECT

public:
    // How long a quit that nobody can be asked about waits for the writes.
    static constexpr std::chrono::milliseconds kUnattendedLimit{5000};
    // How long, from the same start, it lets a change of several requests that has sent its first one
    // end: a series cut without its later half would lose the later occurrences.
    static constexpr std::chrono::milliseconds kHalfMadeChangeLimit{20000};

    // Asks the open windows whether the application may go: `answer(true)` once they have closed or
    // their saves are on their way (writes that are waited for), `answer(false)` when the user keeps
    // them open. Called once per question; answered once, at once or later.
    using AskOpenWindows = std::function<void(std::function<void(bool goOn)> answer)>;

    // `leave` ends the application, and cannot be refused.
    QuitAfterWrites(AppState& state, std::function<void()> leave, QObject* parent = nullptr);
    // Whatever waits for the open windows' answer or for a hand-over ends, without leaving.
    ~QuitAfterWrites() override;
    QuitAfterWrites(const QuitAfterWrites&) = delete;
    QuitAfterWrites& operator=(const QuitAfterWrites&) = delete;

    // Without it, nothing is asked before the writes are waited for.
    void setAskOpenWindows(AskOpenWindows ask);

    // Quitting was asked for; `over` is the window to show the saving window over (none: on its own).
    // Asked again while waiting, the saving window comes to the front; while the open windows are
    // asked, nothing more happens.
    void request(QWidget* over);
    // Quitting that nobody can answer a question about (the session ends the process): asks and shows
    // nothing, waits for the writes at most `limit`, or up to `halfMadeLimit` from now for a change of
    // several requests that has sent its first, and then leaves whatever became of them.
    void requestUnattended(std::chrono::milliseconds limit = kUnattendedLimit,
                           std::chrono::milliseconds halfMadeLimit = kHalfMadeChangeLimit);
    // The session is about to end: lets the writes on their way end, within the unattended limits,
    // before this returns (the event loop runs meanwhile). Asks and shows nothing, and does not leave.
    void letWritesEndBeforeTheSessionEnds(std::chrono::milliseconds limit = kUnattendedLimit,
                                          std::chrono::milliseconds halfMadeLimit = kHalfMadeChangeLimit);
    // Before another copy of the application takes over the calendars: asks the open windows and waits
    // for the writes as quitting does, without leaving. `ended` once the writes have ended or the user
    // chose to quit anyway; `failed` when one of them failed (the quit is called off); `calledOff` when
    // the user kept a window open or the application is leaving without the other copy.
    QCoro::Task<UpdateRelauncher::Writes> letWritesEnd(QWidget* over);
    // The other copy has taken over: leaves at once when the user chose to quit anyway during
    // letWritesEnd(), else once the writes begun since have ended. Asks no window.
    void leaveAfterHandOver(QWidget* over);

    // The saving window while quitting waits.
    [[nodiscard]] SavingChangesWindow* window() const;

Q_SIGNALS:
    // The wait ended with a failure message to show; the application goes on.
    void calledOff();
    // The wait that letWritesEnd() is in ended: whether the other copy may take over.
    void handOverSettled(bool goOn);

private:
    // The open windows' answer, which resumes the one waiting for it.
    struct OpenWindowsAnswer {
        std::optional<bool> goOn;
        std::coroutine_handle<> waiting;
        void give(bool value);
    };
    // Waits for the answer (copies wait for the same one).
    struct OpenWindowsAnswerWait {
        std::shared_ptr<OpenWindowsAnswer> answer;
        [[nodiscard]] bool await_ready() const { return answer->goOn.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) const { answer->waiting = handle; }
        [[nodiscard]] bool await_resume() const { return answer->goOn.value_or(false); }
    };

    QCoro::Task<> requestAfterAsking(QPointer<QWidget> over);
    QCoro::Task<bool> askOpenWindows();
    void waitForWrites(QWidget* over);
    void startWaiting(QWidget* over);
    void writesChanged();
    void finish();
    void quitAnyway();
    void unattendedLimitReached(std::chrono::milliseconds halfMadeLimit);
    void settleHandOver(bool goOn);
    void leave();
    void closeWindow();

    AppState& m_state;
    std::function<void()> m_leave;
    AskOpenWindows m_askOpenWindows;
    std::shared_ptr<OpenWindowsAnswer> m_openWindowsAnswer;
    QPointer<SavingChangesWindow> m_window;
    QElapsedTimer m_unattendedSince;
    bool m_asking = false;
    bool m_quitAsked = false;
    bool m_handOverAsked = false;
    bool m_failedWhileWaiting = false;
    bool m_quitAnywayChosen = false;
    bool m_unattended = false;
    bool m_unattendedPastLimit = false;
    bool m_hasLeft = false;
};
