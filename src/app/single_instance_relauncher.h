#pragma once

#include "services/update_installer.h"

#include <QPointer>
#include <QString>

#include <functional>

class SingleInstance;

// The hand-over of an update to the new copy through the single-instance socket: this instance stops
// answering on it, starts the new executable and waits until the new copy listens there. The application's
// way out decides when the changes have been saved and ends this instance.
class SingleInstanceRelauncher final : public UpdateRelauncher {
public:
    SingleInstanceRelauncher() = default;

    // The socket of this instance; without one (tests of the application) nothing is handed over.
    void setInstance(SingleInstance* instance, const QString& socketPath);
    // The application's way out: what waits for the user's writes, and what quits. Without it the
    // writes are not waited for and quitting ends the event loop.
    void setWayOut(std::function<QCoro::Task<UpdateRelauncher::Writes>()> letWritesEnd,
                   std::function<void()> quit);

    QCoro::Task<Writes> letWritesEnd() override;
    void stopListening() override;
    bool startDetached(const QString& executable) override;
    QCoro::Task<bool> waitForAnswer(std::chrono::milliseconds limit) override;
    void listenAgain() override;
    void quit() override;

private:
    std::function<QCoro::Task<Writes>()> m_letWritesEnd;
    std::function<void()> m_quit;
    QPointer<SingleInstance> m_instance;
    QString m_socketPath;
    qint64 m_startedPid = 0;
};
