// Travel-time events: ordinary events that block the way to another event and end when it starts.
#include "foundation/blank_trimming.h"
#include "foundation/text_chooser.h"
#include "state/app_state.h"

QCoro::Task<bool> AppState::createTravelTimeEvent(QDateTime eventStart, int minutes,
                                                  std::optional<QString> place, CalendarInfo calendar) {
    if (minutes <= 0) {
        co_return false;
    }
    EventDraft draft;
    // The place is taken as given: a place of blanks still names the travel event.
    draft.summary = place && !place->isEmpty()
                        ? Lf(QStringLiteral("移動: %@"), QStringLiteral("Travel: %@"), *place)
                        : L(QStringLiteral("移動"), QStringLiteral("Travel"));
    draft.location = place;
    draft.start = eventStart.addSecs(-qint64(minutes) * 60);
    draft.end = eventStart;
    draft.reminderMinutes = QList<qint64>();  // no alerts, not the calendar's default ones
    co_return co_await insertEvent(std::move(calendar), std::move(draft), false, false);
}

QCoro::Task<bool> AppState::addTravelTime(CalendarEvent event, int minutes) {
    std::optional<CalendarInfo> target;
    for (const CalendarInfo& calendar : calendars.value()) {
        if (calendar.accountEmail == event.accountEmail && calendar.id == event.calendarId) {
            target = calendar;
            break;
        }
    }
    if (!target) {
        target = defaultTargetCalendar();
    }
    if (!target) {
        errorMessage = L(QStringLiteral("移動時間を追加するカレンダーが見つかりません。"),
                         QStringLiteral("No calendar was found to add the travel time to."));
        co_return false;
    }
    co_return co_await createTravelTimeEvent(event.start, minutes, event.location, *target);
}

QCoro::Task<bool> AppState::addAutomaticTravelTime(QDateTime eventStart, QString place,
                                                   CalendarInfo calendar) {
    Q_UNUSED(eventStart);
    Q_UNUSED(place);
    Q_UNUSED(calendar);
    if (trimmedOfSpacesAndTabs(travelHomeBase.value()).isEmpty()) {
        errorMessage =
            L(QStringLiteral("自動の移動時間には、設定の「移動時間」で自宅/拠点の住所を登録してください。"),
              QStringLiteral("For automatic travel time, set your home or base address under Travel time "
                             "in Settings."));
        co_return false;
    }
    // No route service is wired in yet: every place is one whose travel time cannot be worked out.
    errorMessage =
        L(QStringLiteral("移動時間を取得できませんでした。場所の表記を確認してください。"),
          QStringLiteral("The travel time could not be worked out. Check how the place is written."));
    co_return false;
}
