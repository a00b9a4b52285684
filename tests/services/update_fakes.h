/*
 * Stands in for the user, the hand-over to a new process and the application's version, so update
 * tests need no dialogs and start no second copy. A test sets the public fields before a check and
 * reads the recorded alerts and steps after it. Both lists keep growing until the test clears
 * them.
 */
#pragma once

#include "services/update_checker.h"
#include "services/update_installer.h"

#include "support/gate.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// Records every alert. An offer is answered with `acceptOffer`; while `hold` is closed, every alert
// stays open.
class RecordingUpdateAlerts final : public UpdateAlerts {
public:
    struct Shown {
        QString kind;  // "offer", "upToDate" or "failure"
        QString text;
    };

    // The alert is recorded before the wait, so a test can see it while it is open. The answer is
    // read after the wait, so a change made meanwhile still counts.
    QCoro::Task<bool> offerUpdate(QString text) override {
        shown.append({QStringLiteral("offer"), text});
        co_await holdOpen();
        co_return acceptOffer;
    }
    QCoro::Task<> showUpToDate(QString text) override {
        shown.append({QStringLiteral("upToDate"), text});
        co_await holdOpen();
    }
    QCoro::Task<> showFailure(QString text) override {
        shown.append({QStringLiteral("failure"), text});
        co_await holdOpen();
    }

    // Keeps order and repeats, so one comparison checks which alerts came, how many and in what
    // sequence.
    [[nodiscard]] QStringList kinds() const {
        QStringList kinds;
        for (const Shown& s : shown) {
            kinds.append(s.kind);
        }
        return kinds;
    }

    QList<Shown> shown;
    bool acceptOffer = true;
    // While false, the gate is not consulted and alerts close at once.
    bool holding = false;
    Gate hold;

private:
    QCoro::Task<> holdOpen() {
        if (holding) {
            co_await hold.wait();
        }
    }
};

// Pretends to hand over: `writes` says what became of the user's writes, `answers` whether the new copy
// answers.
class FakeRelauncher final : public UpdateRelauncher {
public:
    QCoro::Task<Writes> letWritesEnd() override {
        steps.append(QStringLiteral("writes"));
        co_return writes;
    }
    void stopListening() override { steps.append(QStringLiteral("stop")); }
    // Starts nothing; the path goes into the step so that a test can check which executable was
    // meant.
    bool startDetached(const QString& executable) override {
        steps.append(QStringLiteral("start ") + executable);
        return true;
    }
    // The time limit is ignored: a copy that does not answer is reported at once, without a real
    // wait.
    QCoro::Task<bool> waitForAnswer(std::chrono::milliseconds) override {
        steps.append(QStringLiteral("wait"));
        co_return answers;
    }
    void listenAgain() override { steps.append(QStringLiteral("listen")); }
    void quit() override { steps.append(QStringLiteral("quit")); }

    QStringList steps;
    Writes writes = Writes::ended;
    bool answers = true;
};

// Sets the application's version for one test.
class ScopedApplicationVersion {
public:
    // The old version is saved before the body overwrites it. Nested objects unwind in reverse,
    // for example 1.9, then 2.0.0, then 1.9 again.
    explicit ScopedApplicationVersion(const QString& version)
        : m_previous(QCoreApplication::applicationVersion()) {
        QCoreApplication::setApplicationVersion(version);
    }
    ~ScopedApplicationVersion() { QCoreApplication::setApplicationVersion(m_previous); }

private:
    QString m_previous;
};
