// Opening the event editor: from the request to the dialog's first painted frame (offscreen, into an
// image) for an existing event with 20 guests while 5,000 events are loaded, aim 50 ms; the month
// popover of a date field to its first paint, aim 5 ms; and the editor's overlap check with 5,000 events
// loaded, 300 of them in the event's week (every working hour taken, so the slot search runs through all
// seven days): with a new key, aim 2 ms, and with an unchanged one, aim a few microseconds.
#include "foundation/clock.h"
#include "offscreen_benchmark_main.h"
#include "state/app_state.h"
#include "state/event_editor_model.h"
#include "support/recording_editor_actions.h"
#include "views/editor/event_date_field.h"
#include "views/editor/event_edit_view.h"

#include <QImage>
#include <QLayout>
#include <QPainter>

namespace {

// Measures how long the editor dialog, its date popover and its overlap check take, on two
// fixtures that are each built once and then shared. This one holds a state full of events and the
// one event that the dialog opens; the other holds a state and a live editor model whose time slot
// the overlap benchmarks move. The dialog and the popover are built, laid out, painted and
// destroyed anew in each iteration, while the model stays, so each overlap benchmark first has to
// put it where it needs it. Nothing here checks the aims; the times are only reported.
struct EditorSetup {
    InMemoryPreferencesStore preferences;
    RecordingEditorActions actions;
    std::unique_ptr<AppState> app;
    CalendarEvent edited;

    EditorSetup() {
        AppStateServices services;
        services.preferences = &preferences;
        app = std::make_unique<AppState>(services);
        QList<CalendarInfo> calendars;
        for (int i = 0; i < 8; ++i) {
            CalendarInfo calendar;
            calendar.id = QStringLiteral("calendar-%1").arg(i);
            calendar.accountEmail = QStringLiteral("user%1@example.com").arg(i % 3);
            calendar.summary = QStringLiteral("Calendar %1").arg(i);
            // Pads to six hex digits. The step adds 0x10 to each channel, from #203040 for the
            // first calendar to #90a0b0 for the eighth, so no channel carries into the next.
            calendar.backgroundColorHex =
                QStringLiteral("#%1").arg(0x203040 + i * 0x101010, 6, 16, QLatin1Char('0'));
            calendar.isMutable = true;
            calendars.append(calendar);
        }
        app->calendars = calendars;
        const QDateTime base = Clock::shared().now();
        QList<CalendarEvent> events;
        events.reserve(5000);
        for (int i = 0; i < 5000; ++i) {
            CalendarEvent event;
            event.id = QStringLiteral("event-%1").arg(i);
            // Calendar and account are taken from the same entry, so that the pair on an event
            // matches a calendar in the state.
            event.calendarId = calendars[i % 8].id;
            event.accountEmail = calendars[i % 8].accountEmail;
            event.summary = QStringLiteral("Event %1").arg(i);
            // A start every half hour with a length of one hour makes neighbours overlap. The
            // whole list spans about 104 days, and event 2500 begins 1,250 hours after the base
            // time.
            event.start = base.addSecs(qint64(i) * 1800);
            event.end = event.start.addSecs(3600);
            events.append(event);
        }
        edited = events[2500];
        edited.location = QStringLiteral("Tokyo Station");
        edited.description = QStringLiteral("Agenda for the quarterly review");
        for (int i = 0; i < 20; ++i) {
            Attendee guest;
            guest.email = QStringLiteral("guest%1@example.com").arg(i);
            edited.attendees.append(guest);
        }
        // The enriched copy goes back into the list before the state receives it, so the loaded
        // event and the one handed to the editor have the same guests and notes.
        events[2500] = edited;
        app->events = events;
    }
};

// Built on the first call, which comes from inside a benchmark but before its timed loop, so
// filling the state is not counted.
EditorSetup& setup() {
    static EditorSetup shared;
    return shared;
}

void BM_EditorToFirstFrame(benchmark::State& state) {
    EditorSetup& s = setup();
    for (auto _ : state) {
        // Filled anew each time because the view takes the inputs by move.
        EventEditView::Inputs inputs;
        inputs.event = s.edited;
        inputs.initialDate = s.edited.start;
        EventEditView view(*s.app, std::move(inputs), nullptr, &s.actions);
        // The view is never shown, so the styling and layout that showing would bring are asked
        // for here. Both come before its size is read for the image.
        view.ensurePolished();
        view.layout()->activate();
        QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_EditorToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_PopoverToFirstPaint(benchmark::State& state) {
    QDateTime date = Clock::shared().now();
    // Both functions refer to the local date, which therefore has to outlive each popover.
    const DateBinding binding{[&date] { return date; }, [&date](const QDateTime& chosen) { date = chosen; }};
    for (auto _ : state) {
        CalendarPopover popover(binding, false, true, QColor(0x42, 0x85, 0xF4));
        popover.adjustSize();
        QImage frame(popover.size(), QImage::Format_ARGB32_Premultiplied);
        popover.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PopoverToFirstPaint)->Unit(benchmark::kMillisecond);

// The model is built on a reference to the state, so it is declared after the state and destroyed
// before it.
struct OverlapSetup {
    InMemoryPreferencesStore preferences;
    RecordingEditorActions actions;
    std::unique_ptr<AppState> app;
    std::unique_ptr<EventEditorModel> model;
    QDateTime monday;

    OverlapSetup() {
        AppStateServices services;
        services.preferences = &preferences;
        app = std::make_unique<AppState>(services);
        const AppCalendar calendar = AppCalendar::current();
        // Midnight seven days from today, whatever weekday that is. The day offsets below count
        // from it.
        monday = calendar.wallClockTime(calendar.dateOf(Clock::shared().now()).addDays(7), 0, 0);
        QList<CalendarEvent> events;
        events.reserve(5000);
        auto add = [&](const QDateTime& start, int minutes) {
            CalendarEvent event;
            event.id = QStringLiteral("event-%1").arg(events.size());
            event.calendarId = QStringLiteral("primary");
            event.accountEmail = QStringLiteral("user@example.com");
            event.summary = QStringLiteral("Event %1").arg(events.size());
            event.start = start;
            event.end = start.addSecs(qint64(minutes) * 60);
            events.append(event);
        };
        // 4,700 events in the weeks around, then 300 in the week: from 9:00 every 13 minutes for 30.
        for (int i = 0; i < 4700; ++i) {
            // Even numbers go back from day -1 to day -47, odd ones forward from day 8 to day 54.
            // Days 0 to 6 are thus left for the dense week below.
            const int day = i % 2 == 0 ? -1 - i / 100 : 8 + i / 100;
            add(calendar.wallClockTime(calendar.dateOf(monday).addDays(day), 8 + i % 10, 0), 45);
        }
        // 43 events a day fill days 0 to 5, and the remaining 42 fall on day 6. Each starts 13
        // minutes after the last and runs for 30, so a full day has no gap from 9:00 until the
        // last one, begun at 18:06, ends at 18:36.
        for (int i = 0; i < 300; ++i) {
            add(calendar.wallClockTime(calendar.dateOf(monday).addDays(i / 43), 9, 0)
                    .addSecs(qint64(i % 43) * 13 * 60),
                30);
        }
        app->events = events;
        model = std::make_unique<EventEditorModel>(*app, std::nullopt, monday, NewEventTime::editorsHour,
                                                   std::nullopt, &actions);
        model->loadInitialState();
    }
};

OverlapSetup& overlapSetup() {
    static OverlapSetup shared;
    return shared;
}

void BM_OverlapCheckNewKey(benchmark::State& state) {
    OverlapSetup& s = overlapSetup();
    const QDateTime ten = s.monday.addSecs(10 * 3600);
    bool shifted = false;
    // Switching between 10:00 and 10:01 keeps the slot different from the previous one. Either
    // hour overlaps the same seven events of that day, those starting from 9:39 to 10:57, so the
    // two moves are comparable work.
    for (auto _ : state) {
        // Every move is a new key: the overlap search and the slot search run (in the hook).
        const QDateTime start = shifted ? ten.addSecs(60) : ten;
        s.model->moveToSlot({start, start.addSecs(3600)});
        shifted = !shifted;
        benchmark::DoNotOptimize(s.model->conflict->slots.size());
    }
    state.counters["conflicts"] = double(s.model->conflict->conflicts.size());
    state.counters["slots"] = double(s.model->conflict->slots.size());
}
BENCHMARK(BM_OverlapCheckNewKey)->Unit(benchmark::kMicrosecond);

void BM_OverlapCheckUnchangedKey(benchmark::State& state) {
    OverlapSetup& s = overlapSetup();
    // The model is shared and may stand at another time, so it is first moved to a known slot
    // outside the timed loop. The rechecks then find nothing changed.
    s.model->moveToSlot({s.monday.addSecs(10 * 3600), s.monday.addSecs(11 * 3600)});
    for (auto _ : state) {
        s.model->recheckConflicts();
        benchmark::DoNotOptimize(s.model->conflict->key.size());
    }
}
BENCHMARK(BM_OverlapCheckUnchangedKey)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksInOffscreenApplication(argc, argv);
}
