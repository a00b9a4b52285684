// Travel-time events: ordinary events that block the way to another event and end when it starts.
#include "foundation/blank_trimming.h"
#include "foundation/text_chooser.h"
#include "models/travel_mode.h"
#include "services/travel_time_service.h"
#include "state/app_state.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Applies to looked-up times only; minutes passed to `addTravelTime` are not raised to it.
constexpr qint64 kShortestAutomaticTravelMinutes = 5;

}  // namespace

// Both ways of adding travel time end here. For an event at 10:00 and 25 minutes, the travel event
// runs from 9:35 to 10:00. Zero or negative minutes give false without a message.
QCoro::Task<bool> AppState::createTravelTimeEvent(QDateTime eventStart, int minutes,
                                                  std::optional<QString> place, CalendarInfo calendar) {
    if (minutes <= 0) {
        co_return false;
    }
    EventDraft draft;
    // The place is taken as given: a place of blanks still names the travel event.
    draft.summary = place && !place->isEmpty()
                        ? LfPlain(QStringLiteral("移動: %@"), QStringLiteral("Travel: %@"), *place)
                        : L(QStringLiteral("移動"), QStringLiteral("Travel"));
    draft.location = place;
    // Widened before the multiplication, so that a large number of minutes cannot overflow an
    // `int`.
    draft.start = eventStart.addSecs(-qint64(minutes) * 60);
    draft.end = eventStart;
    draft.reminderMinutes = QList<qint64>();  // no alerts, not the calendar's default ones
    co_return co_await insertEvent(std::move(calendar), std::move(draft), false, false);
}

// Takes the start and the place from the event itself, and stops with a message when no calendar
// can take the copy.
QCoro::Task<bool> AppState::addTravelTime(CalendarEvent event, int minutes) {
    const std::optional<CalendarInfo> target = copyTargetCalendar(event);
    if (!target) {
        errorMessage = L(QStringLiteral("移動時間を追加するカレンダーが見つかりません。"),
                         QStringLiteral("No calendar was found to add the travel time to."));
        co_return false;
    }
    co_return co_await createTravelTimeEvent(event.start, minutes, event.location, *target);
}

QCoro::Task<bool> AppState::addAutomaticTravelTime(QDateTime eventStart, QString place,
                                                   CalendarInfo calendar) {
    // Checked before the lookup, so a base of blanks ends here without a request.
    const QString homeBase = trimmedOfSpacesAndTabs(travelHomeBase.value());
    if (homeBase.isEmpty()) {
        errorMessage =
            L(QStringLiteral("自動の移動時間には、設定の「移動時間」で自宅/拠点の住所を登録してください。"),
              QStringLiteral("For automatic travel time, set your home or base address under Travel time "
                             "in Settings."));
        co_return false;
    }
    QPointer<AppState> self(this);
    const std::optional<double> seconds =
        co_await travelTime().travelTime(homeBase, place, travelModeOrDefault(travelModeRaw.value()));
    // The state may have gone during the lookup, so this comes before any member is touched again.
    if (!self) {
        co_return false;
    }
    // Without a travel time no event is made, not even one of the shortest length.
    if (!seconds) {
        errorMessage =
            L(QStringLiteral("移動時間を取得できませんでした。場所の表記を確認してください。"),
              QStringLiteral("The travel time could not be worked out. Check how the place is written."));
        co_return false;
    }
    // Rounded to whole minutes, halves away from zero, and never shorter than the shortest travel event.
    const int minutes =
        static_cast<int>(std::max<qint64>(std::llround(*seconds / 60.0), kShortestAutomaticTravelMinutes));
    // A lookup of 1350 seconds is 22.5 minutes and gives 23; one of 120 seconds gives 2, raised to
    // 5.
    co_return co_await createTravelTimeEvent(std::move(eventStart), minutes, std::move(place),
                                             std::move(calendar));
}
