// The sidebar's update when the calendar list is republished (a visibility switched, a reload): six
// accounts of 40 calendars each and the local source. It runs on every such change and should stay
// well under a 16 ms frame.
#include "offscreen_benchmark_main.h"
#include "platform/vdir_calendar_store.h"
#include "state/app_state.h"
#include "views/sidebar/sidebar_view.h"

#include <benchmark/benchmark.h>

namespace {

// Lists the accounts' calendars in account order and the local ones last: six accounts give 6 × 40
// + 5 = 245 entries, indexed 0 to 244.
QList<CalendarInfo> manyCalendars(const QList<GoogleAccount>& accounts) {
    QList<CalendarInfo> calendars;
    for (const GoogleAccount& account : accounts) {
        for (int i = 0; i < 40; ++i) {
            CalendarInfo calendar;
            // The ids from cal-1 to cal-39 repeat in each account, so only together with
            // accountEmail do they tell two entries apart.
            calendar.id = i == 0 ? account.email : QStringLiteral("cal-%1@group.calendar.google.com").arg(i);
            calendar.accountEmail = account.email;
            calendar.summary = QStringLiteral("Calendar %1 カレンダー").arg(i);
            calendar.backgroundColorHex = QStringLiteral("#0B8043");
            calendar.primary = i == 0;
            calendar.selected = i % 3 != 0;
            calendar.provider = CalendarProvider::google;
            // The remainders by 3, 5 and 7 mix the flags: entry 5 is immutable with the role
            // owner, entry 7 mutable with the role reader.
            calendar.isMutable = i % 5 != 0;
            calendar.accessRole = i % 7 == 0 ? QStringLiteral("reader") : QStringLiteral("owner");
            calendars.append(calendar);
        }
    }
    for (int i = 0; i < 5; ++i) {
        CalendarInfo local;
        local.id = QStringLiteral("local-%1").arg(i);
        local.accountEmail = VdirCalendarStore::sourceTitle();
        local.summary = QStringLiteral("Local %1").arg(i);
        local.selected = true;
        local.provider = CalendarProvider::eventKit;
        local.isMutable = true;
        calendars.append(local);
    }
    return calendars;
}

void BM_SidebarUpdateAfterCalendarsRepublished(benchmark::State& run) {
    // Declared before the view, so that it is destroyed after it.
    AppState state;
    QList<GoogleAccount> accounts;
    for (int i = 0; i < 6; ++i) {
        const QString email = QStringLiteral("user%1@example.com").arg(i);
        accounts.append(GoogleAccount{email, email});
    }
    state.accounts = accounts;
    state.eventKitSources = QList<EventKitSource>{
        {VdirCalendarStore::sourceId(), VdirCalendarStore::sourceTitle(), EventKitSourceKind::onThisMac}};
    QList<CalendarInfo> calendars = manyCalendars(accounts);
    state.calendars = calendars;
    SidebarView sidebar(state, [] {});
    sidebar.resize(260, 900);
    sidebar.show();
    // Handles the events pending from the first showing here, so that they don't count in the
    // first timed iteration.
    QCoreApplication::processEvents();

    qsizetype flipped = 0;
    for (auto _ : run) {
        // One calendar switched, as a row's click does; the whole list is published again.
        calendars[flipped].selected = !calendars[flipped].selected;
        // With 245 entries the steps of 7 go 0, 7, … 238 and back to 0, so 35 entries take turns
        // and a second round switches them back.
        flipped = (flipped + 7) % calendars.size();
        // The loop itself processes no events, so the time covers what this assignment sets off
        // directly, not work left to posted events.
        state.calendars = calendars;
    }
    run.counters["rows"] = double(calendars.size());
}
BENCHMARK(BM_SidebarUpdateAfterCalendarsRepublished)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksInOffscreenApplication(argc, argv);
}
