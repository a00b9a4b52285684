#include "state/reminders_loader.h"

#include "services/reminders_service.h"
#include "state/app_state.h"

#include <QPointer>

QCoro::Task<> RemindersLoader::refreshReminders(AppState& stateObject) {
    QPointer<AppState> state(&stateObject);
    if (!state->remindersAuthorized.value() || !state->showReminders.value()) {
        state->reminders = QList<ReminderItem>();
        co_return;
    }
    QList<ReminderItem> fetched = co_await RemindersService::shared().fetch();
    if (state) {
        state->reminders = std::move(fetched);
    }
}
