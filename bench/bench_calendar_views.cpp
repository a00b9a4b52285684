// The month, year and agenda views over a busy state. A drag over the month repaints it as the pointer
// moves, so its paint should take a few milliseconds, like the week grid's (bench_time_grid); the year
// repaints on every hover. The agenda's opening over 5,000 loaded events should not grow with the rows
// out of view: only what is on screen is measured and drawn.
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "offscreen_benchmark_main.h"
#include "state/app_state.h"
#include "support/event_builder.h"
#include "views/agenda/agenda_view.h"
#include "views/month/month_view.h"
#include "views/year/year_view.h"

#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

class FixedClock final : public Clock {
public:
    [[nodiscard]] QDateTime now() const override { return juneInTokyo(11, 14, 30); }
};

const char* const kColors[] = {"#D50000", "#0B8043", "#F4511E", "#8E24AA", "#039BE5", "#FFEB3B"};

CalendarEvent busyEvent(int i, const QDateTime& start, int minutes) {
    const QByteArray id = QByteArray("event-") + QByteArray::number(i);
    CalendarEvent event = timedEvent(id.constData(), start, start.addSecs(60 * minutes), kColors[i % 6]);
    event.summary = QStringLiteral("Meeting %1 打ち合わせ").arg(i);
    if (i % 3 == 0) {
        event.description = QStringLiteral(
                                "<p>Agenda for <b>meeting %1</b></p><p>Join: "
                                "https://zoom.us/j/9%2</p>")
                                .arg(i)
                                .arg(100000000 + i);
    }
    if (i % 5 == 0) {
        event.location = QStringLiteral("Room %1").arg(i % 12);
    }
    return event;
}

// About 1,000 events over the six weeks of the June 2025 grid (from 26 May): 60 on each of two days,
// all-day and multi-day ones, notes in HTML with meeting links.
QList<CalendarEvent> busyMonth() {
    QList<CalendarEvent> events;
    quint32 seed = 2025;
    const auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(bound));
    };
    for (int i = 0; i < 860; ++i) {
        const QDateTime day = juneInTokyo(1).addDays(next(42) - 6);
        events.append(busyEvent(i, day.addSecs(3600 * (7 + next(13)) + 900 * next(4)), 30 + 15 * next(6)));
    }
    for (int i = 0; i < 120; ++i) {
        const int day = i < 60 ? 11 : 12;
        events.append(busyEvent(1000 + i, juneInTokyo(day, 8).addSecs(60 * 7 * (i % 60)), 45));
    }
    for (int i = 0; i < 20; ++i) {
        CalendarEvent allDay = busyEvent(2000 + i, juneInTokyo(2 + i), 0);
        allDay.isAllDay = true;
        allDay.end = juneInTokyo(2 + i + 1 + i % 4);  // one to four days
        events.append(allDay);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    return events;
}

// `count` events from the 11th on, eight a day.
QList<CalendarEvent> longAgenda(int count) {
    QList<CalendarEvent> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDateTime start = juneInTokyo(11, 8).addDays(i / 8).addSecs(3600 * (i % 8));
        events.append(busyEvent(i, start, 45));
    }
    return events;
}

struct BusyState {
    FixedClock clock;
    AppState state;

    explicit BusyState(QList<CalendarEvent> events) {
        Clock::setShared(&clock);
        state.anchorDate = juneInTokyo(11, 12);
        state.selectedDate = juneInTokyo(11, 12);
        state.events = std::move(events);
        state.rebuildDayIndex();
    }
    ~BusyState() { Clock::setShared(nullptr); }
};

void BM_MonthPaint(benchmark::State& run) {
    BusyState busy(busyMonth());
    MonthView month(busy.state, nullptr, nullptr, nullptr);
    month.resize(1200, 800);
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (auto _ : run) {
        month.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());  // the view's own paint
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MonthPaint)->Unit(benchmark::kMillisecond);

// What a change of the events costs the month: the cells and their chips worked out again.
void BM_MonthReload(benchmark::State& run) {
    BusyState busy(busyMonth());
    MonthView month(busy.state, nullptr, nullptr, nullptr);
    for (auto _ : run) {
        month.reload();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MonthReload)->Unit(benchmark::kMillisecond);

void BM_YearPaint(benchmark::State& run) {
    BusyState busy({});
    QSet<QDateTime> busyDays;
    for (int day = 0; day < 365; ++day) {
        if (day % 3 != 2) {  // about 250 days of the year
            busyDays.insert(AppCalendar::current().startOfDay(QDate(2025, 1, 1).addDays(day)));
        }
    }
    busy.state.yearEventDays = busyDays;
    YearView year(busy.state, nullptr, nullptr);
    year.resize(1200, 800);
    year.reload();
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (auto _ : run) {
        year.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_YearPaint)->Unit(benchmark::kMillisecond);

// Opening the agenda: its sections over every loaded event, the rows in view measured, the first paint.
void BM_AgendaOpening(benchmark::State& run) {
    BusyState busy(longAgenda(int(run.range(0))));
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : run) {
        AgendaView agenda(busy.state, nullptr);
        agenda.resize(1200, 800);
        image.fill(Qt::white);
        agenda.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::ClobberMemory();
    }
    run.counters["events"] = double(run.range(0));
}
BENCHMARK(BM_AgendaOpening)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Scrolling a screen further down the agenda: the rows coming into view are measured and drawn.
void BM_AgendaScrollStep(benchmark::State& run) {
    BusyState busy(longAgenda(5000));
    AgendaView agenda(busy.state, nullptr);
    agenda.resize(1200, 800);
    agenda.reload();
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : run) {
        agenda.verticalScrollBar()->setValue((step++ * 800) % agenda.verticalScrollBar()->maximum());
        image.fill(Qt::white);
        agenda.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AgendaScrollStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksInOffscreenApplication(argc, argv);
}
