// The command palette rebuilds its rows on every keystroke: three queries typed one character at a time
// over 22 fixed commands, 60 calendars of 4 accounts and 20 search results. The ranking alone should stay
// under 0.5 ms a keystroke, the whole row list with its parse of the sentence under 4 ms.
#include "foundation/clock.h"
#include "offscreen_benchmark_main.h"
#include "state/app_state.h"
#include "views/palette/command_table.h"
#include "views/palette/palette_rows.h"

#include <QTimeZone>

#include <cstdio>

namespace {

// Measures the palette's work per typed character, once for the ranking of the commands and once
// for the full list of rows. Both benchmarks replay the same typed prefixes against one shared
// AppState filled with made-up accounts, calendars and results. One iteration covers all the
// prefixes, so the per_keystroke counter divides the time by their number.
QStringList typedPrefixes() {
    QStringList typed;
    for (const QString& query :
         {QStringLiteral("明日10時 会議 @渋谷"), QStringLiteral("cal"), QStringLiteral("nwev")}) {
        // Gives every prefix from one character to the whole query: 12, 3 and 4 of them, 19 in
        // all. No character here needs a surrogate pair, so left() cannot cut one in half.
        for (qsizetype length = 1; length <= query.size(); ++length) {
            typed.append(query.left(length));
        }
    }
    return typed;
}

struct PaletteSetup {
    InMemoryPreferencesStore preferences;
    // Declared after preferences, which its services point to, so that it is destroyed first.
    std::unique_ptr<AppState> app;
    PaletteActions actions{[](const std::optional<ParsedEvent>&) {}, [](const CalendarEvent&) {}, [] {},
                           [] {}};

    PaletteSetup() {
        AppStateServices services;
        services.preferences = &preferences;
        app = std::make_unique<AppState>(services);
        QList<GoogleAccount> accounts;
        QList<CalendarInfo> calendars;
        for (int a = 0; a < 4; ++a) {
            const QString email = QStringLiteral("person%1@example.com").arg(a);
            accounts.append(GoogleAccount{email, QString()});
            for (int c = 0; c < 15; ++c) {
                CalendarInfo calendar;
                calendar.id = QStringLiteral("calendar-%1-%2@group.calendar.google.com").arg(a).arg(c);
                calendar.accountEmail = email;
                calendar.summary = QStringLiteral("Team calendar %1").arg(c);
                // Leaves calendars 0, 3, 6, 9 and 12 of each account unselected, so 40 of the 60
                // are selected.
                calendar.selected = c % 3 != 0;
                calendars.append(calendar);
            }
        }
        app->accounts = accounts;
        app->calendars = calendars;
        QList<CalendarEvent> results;
        const QDateTime start(QDate(2026, 4, 16), QTime(1, 0), QTimeZone::utc());
        for (int i = 0; i < 20; ++i) {
            CalendarEvent event;
            event.id = QStringLiteral("event-%1").arg(i);
            // Results 0 to 14 fall in the first account's calendars and 15 to 19 in the second's.
            event.calendarId = calendars[i].id;
            event.accountEmail = calendars[i].accountEmail;
            event.summary = QStringLiteral("会議 %1").arg(i);
            event.start = start.addDays(i);
            event.end = event.start.addSecs(3600);
            results.append(event);
        }
        app->searchResults = results;
    }
};

PaletteSetup& setup() {
    static PaletteSetup shared;
    return shared;
}

// The rate is keystrokes times iterations over the time, and kInvert turns it into seconds per
// keystroke. For example, 19 keystrokes in 1,000 iterations over 1.9 s are 10,000 a second, shown
// as 100 µs.
benchmark::Counter perKeystroke(qsizetype keystrokes) {
    return benchmark::Counter(double(keystrokes),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RankingAlone(benchmark::State& state) {
    const QStringList typed = typedPrefixes();
    // Built once outside the loop, so that only filteredCommands is timed; BM_WholeRowList builds
    // its table anew for each prefix.
    const QList<AppCommand> table = paletteCommands(*setup().app, setup().actions);
    for (auto _ : state) {
        for (const QString& query : typed) {
            benchmark::DoNotOptimize(filteredCommands(table, query));
        }
    }
    state.counters["per_keystroke"] = perKeystroke(typed.size());
    state.counters["commands"] = double(table.size());
}
BENCHMARK(BM_RankingAlone)->Unit(benchmark::kMicrosecond);

void BM_WholeRowList(benchmark::State& state) {
    const QStringList typed = typedPrefixes();
    AppState& app = *setup().app;
    for (auto _ : state) {
        for (const QString& query : typed) {
            benchmark::DoNotOptimize(
                paletteRows(app, paletteCommands(app, setup().actions), query, Clock::shared().now()));
        }
    }
    state.counters["per_keystroke"] = perKeystroke(typed.size());
}
BENCHMARK(BM_WholeRowList)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The setup is a static that lives past the end of main, so the AppState is released here by
    // hand. After that setup().app is null and no benchmark may run.
    return runBenchmarksInOffscreenApplication(argc, argv, [] { setup().app.reset(); });
}
