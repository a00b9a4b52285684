// Opening the event editor: from the request to the dialog's first painted frame (offscreen, into an
// image) for an existing event with 20 guests while 5,000 events are loaded, aim 50 ms; and the month
// popover of a date field to its first paint, aim 5 ms.
#include "foundation/clock.h"
#include "offscreen_benchmark_main.h"
#include "state/app_state.h"
#include "support/recording_editor_actions.h"
#include "views/editor/event_date_field.h"
#include "views/editor/event_edit_view.h"

#include <QImage>
#include <QLayout>
#include <QPainter>

namespace {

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
            event.calendarId = calendars[i % 8].id;
            event.accountEmail = calendars[i % 8].accountEmail;
            event.summary = QStringLiteral("Event %1").arg(i);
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
        events[2500] = edited;
        app->events = events;
    }
};

EditorSetup& setup() {
    static EditorSetup shared;
    return shared;
}

void BM_EditorToFirstFrame(benchmark::State& state) {
    EditorSetup& s = setup();
    for (auto _ : state) {
        EventEditView::Inputs inputs;
        inputs.event = s.edited;
        inputs.initialDate = s.edited.start;
        EventEditView view(*s.app, std::move(inputs), nullptr, &s.actions);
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
    const DateBinding binding{[&date] { return date; }, [&date](const QDateTime& chosen) { date = chosen; }};
    for (auto _ : state) {
        CalendarPopover popover(binding, false, QColor(0x42, 0x85, 0xF4));
        popover.adjustSize();
        QImage frame(popover.size(), QImage::Format_ARGB32_Premultiplied);
        popover.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PopoverToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksInOffscreenApplication(argc, argv);
}
