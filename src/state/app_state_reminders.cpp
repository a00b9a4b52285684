// The reminders in the state: access, ticking off, adding, and the two lists the views show.
#include "foundation/blank_trimming.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "logic/reminder_order.h"
#include "services/event_text_parser.h"
#include "services/reminders_service.h"
#include "state/app_state.h"
#include "state/pending_google_writes.h"

#include <QPointer>

#include <algorithm>

namespace {

// Carries the user's task changes to the reminder store and picks the shown lists out of the
// published `reminders`. Typed text is parsed, saved by createReminder and followed by a refresh,
// so a new task enters the list from the store and not from the text. The state may be destroyed
// while a call is awaited, so methods that touch it afterwards check a QPointer first.
constexpr int kDefaultParsedDurationMinutes = 60;

QString taskNotSavedText() {
    return L(QStringLiteral("タスクを保存できませんでした。"),
             QStringLiteral("The task could not be saved."));
}

// Sorts its own copy, so the published list keeps its order; tasks that compare equal stay in the
// order they had there.
QList<ReminderItem> ordered(QList<ReminderItem> reminders) {
    std::stable_sort(reminders.begin(), reminders.end(), reminderPrecedes);
    return reminders;
}

}  // namespace

QCoro::Task<> AppState::refreshRemindersAuthorization() {
    const StoreAccessStatus status = RemindersService::shared().reminderAuthorizationStatus();
    remindersAuthorized = status == StoreAccessStatus::fullAccess;
    remindersNotDetermined = status == StoreAccessStatus::notDetermined;
    if (remindersAuthorized.value()) {
        co_await refreshReminders();
    }
}

// Flips the mark: an open task is completed, a completed one is opened again.
QCoro::Task<> AppState::setReminderCompleted(ReminderItem reminder) {
    QPointer<AppState> self(this);
    PendingGoogleWrites::Write pending =
        PendingGoogleWrites::of(*this).begin(reminder.title, PendingGoogleWrites::Kind::local);
    if (!reminder.completed) {
        // The row goes before the store answers.
        reminders.modify([&reminder](QList<ReminderItem>& list) {
            list.removeIf([&reminder](const ReminderItem& item) { return item.id == reminder.id; });
        });
    }
    const ReminderSave save =
        co_await RemindersService::shared().setCompleted(reminder.id, !reminder.completed);
    if (!self) {
        co_return;
    }
    if (save.saved) {
        pending.done();
    } else {
        errorMessage = save.refusal ? save.refusal->description() : taskNotSavedText();
        pending.failed();
        // The row may already have been removed above; reading the list again lets it return.
        co_await refreshReminders();
    }
}

QCoro::Task<bool> AppState::createReminder(QString title, std::optional<QDateTime> due, bool hasTime) {
    QPointer<AppState> self(this);
    PendingGoogleWrites::Write pending =
        PendingGoogleWrites::of(*this).begin(title, PendingGoogleWrites::Kind::local);
    const bool saved = co_await RemindersService::shared().create(title, due, hasTime);
    if (!self) {
        // The result is a local value, so the caller still learns whether the task was saved.
        co_return saved;
    }
    if (!saved) {
        errorMessage = taskNotSavedText();
        co_return false;
    }
    pending.done();
    co_await refreshReminders();
    co_return true;
}

QCoro::Task<bool> AppState::addReminderFromText(QString text) {
    const QString trimmed = trimmedOfSpacesAndTabs(text);
    if (trimmed.isEmpty()) {
        // Blank text adds nothing and counts as success, not as a failed save.
        co_return true;
    }
    // A task has no guests: an address stays in its title.
    const ParsedEvent parsed = EventTextParser::shared().parseWithoutGuests(
        trimmed, Clock::shared().now(), AppCalendar::current(), kDefaultParsedDurationMinutes);
    // When parsing leaves no title, the whole trimmed text serves as one, so the task is not
    // nameless.
    const QString title = parsed.title.isEmpty() ? trimmed : parsed.title;
    std::optional<QDateTime> due;
    // The parsed start counts only if the text named a date or a time; otherwise the task has no
    // due date. A date alone gives a due date with hasTime false.
    if (parsed.detectedDate || parsed.detectedTime) {
        due = parsed.start;
    }
    co_return co_await createReminder(title, due, parsed.detectedTime);
}

QCoro::Task<bool> AppState::requestRemindersAccess() {
    QPointer<AppState> self(this);
    RemindersService& service = RemindersService::shared();
    const bool granted = co_await service.requestAccess();
    if (!self) {
        co_return false;
    }
    remindersAuthorized = granted;
    remindersNotDetermined = service.reminderAuthorizationStatus() == StoreAccessStatus::notDetermined;
    if (granted) {
        showReminders = true;
        co_await refreshReminders();
    }
    co_return granted;
}

QCoro::Task<bool> AppState::addTaskFromText(QString text) {
    QPointer<AppState> self(this);
    if (!remindersAuthorized.value()) {
        // The answer is not examined here: the task is tried either way, and createReminder
        // reports a save that fails.
        co_await requestRemindersAccess();
        if (!self) {
            co_return false;
        }
    }
    co_return co_await self->addReminderFromText(text);
}

QList<ReminderItem> AppState::remindersDueOnDay(const QDateTime& day) const {
    const AppCalendar calendar = AppCalendar::current();
    const QDate date = calendar.dateOf(day);
    const QDateTime now = Clock::shared().now();
    // Today's list leaves the overdue tasks to their own list.
    const bool today = date == calendar.dateOf(now);
    QList<ReminderItem> due;
    for (const ReminderItem& reminder : reminders.value()) {
        // A task without a due date is on no day's list. On days other than today an overdue task
        // is kept, so a past day still shows it.
        if (reminder.due && calendar.dateOf(*reminder.due) == date &&
            !(today && isReminderOverdue(reminder, now))) {
            due.append(reminder);
        }
    }
    return ordered(due);
}

QList<ReminderItem> AppState::overdueReminders() const {
    const QDateTime now = Clock::shared().now();
    QList<ReminderItem> overdue;
    for (const ReminderItem& reminder : reminders.value()) {
        if (isReminderOverdue(reminder, now)) {
            overdue.append(reminder);
        }
    }
    return ordered(overdue);
}
