#pragma once

#include "services/reminders_service.h"
#include "support/gate.h"

#include <QStringList>

#include <memory>

// Reminders in front of the real local service that count the access requests, or, when told, refuse
// access and every save; a save can be made to wait for a gate.
class ScriptedReminders final : public RemindersService {
public:
    explicit ScriptedReminders(RemindersService& real) : m_real(real) {}

    bool refuse = false;
    std::shared_ptr<Gate> saveGate;
    int accessRequests = 0;
    QStringList created;

    [[nodiscard]] StoreAccessStatus reminderAuthorizationStatus() const override {
        return refuse ? StoreAccessStatus::denied : m_real.reminderAuthorizationStatus();
    }
    QCoro::Task<bool> requestAccess() override {
        ++accessRequests;
        // Not a conditional expression: GCC 12 evaluates a co_await in either branch of one.
        if (refuse) {
            co_return false;
        }
        co_return co_await m_real.requestAccess();
    }
    QCoro::Task<QList<ReminderItem>> fetch() override { return m_real.fetch(); }
    QCoro::Task<ReminderSave> setCompleted(const QString& id, bool completed) override {
        return m_real.setCompleted(id, completed);
    }
    QCoro::Task<bool> create(const QString& title, const std::optional<QDateTime>& due,
                             bool hasTime) override {
        created.append(title);
        if (const std::shared_ptr<Gate> gate = saveGate) {
            co_await gate->wait();
        }
        if (refuse) {
            co_return false;
        }
        co_return co_await m_real.create(title, due, hasTime);
    }

private:
    RemindersService& m_real;
};
