#pragma once

#include "services/update_installer.h"

#include <QPointer>
#include <QString>

class SingleInstance;

// The hand-over of an update to the new copy through the single-instance socket: this instance stops
// answering on it, starts the new executable and waits until the new copy listens there.
class SingleInstanceRelauncher final : public UpdateRelauncher {
public:
    SingleInstanceRelauncher() = default;

    // The socket of this instance; without one (tests of the application) nothing is handed over.
    void setInstance(SingleInstance* instance, const QString& socketPath);

    void stopListening() override;
    bool startDetached(const QString& executable) override;
    QCoro::Task<bool> waitForAnswer(std::chrono::milliseconds limit) override;
    void listenAgain() override;
    void quit() override;

private:
    QPointer<SingleInstance> m_instance;
    QString m_socketPath;
    qint64 m_startedPid = 0;
};
