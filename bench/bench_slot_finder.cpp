// The free-slot search over a busy month: four calendars with 3,000 events in 30 days, so that few
// slots exist and the whole candidate grid is scanned. The slot finder sheet's widest settings (30 days,
// 0:00 to 23:00, step 30) and step 5 as the worst case, each with the plain scan of the busy list and
// with the busy intervals sorted and merged once; both must give the same slots. Prints the time per
// search and the ratio scan/merged. The aim: under 4 ms per search at step 30 (it runs on the GUI
// thread at every change of a setting).
#include "logic/slot_finder.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kCalendars = 4;
constexpr int kEventsPerCalendar = 750;
constexpr int kDays = 30;

const QTimeZone& tokyo() {
    static const QTimeZone zone("Asia/Tokyo");
    return zone;
}

QDateTime searchStart() {
    return QDateTime(QDate(2026, 4, 13), QTime(0, 0), tokyo()).toUTC();
}

// Each calendar's events in start order, one calendar after the other, as the loader hands them over:
// 25 a day per calendar, 45 to 120 minutes long, anywhere in the day.
const QList<CalendarEvent>& busyMonth() {
    static const QList<CalendarEvent> events = [] {
        QRandomGenerator random(34);
        QList<CalendarEvent> all;
        for (int calendar = 0; calendar < kCalendars; ++calendar) {
            QList<CalendarEvent> own;
            for (int i = 0; i < kEventsPerCalendar; ++i) {
                CalendarEvent event;
                event.id = QStringLiteral("e%1-%2").arg(calendar).arg(i);
                event.calendarId = QStringLiteral("cal%1").arg(calendar);
                event.start = searchStart().addSecs(qint64{random.bounded(kDays * 24 * 12)} * 5 * 60);
                event.end = event.start.addSecs(qint64{random.bounded(45, 121)} * 60);
                own.append(event);
            }
            std::sort(own.begin(), own.end(),
                      [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
            all.append(own);
        }
        return all;
    }();
    return events;
}

SlotFinderConfig widestSettings(int step) {
    SlotFinderConfig config;
    config.days = kDays;
    config.workStartHour = 0;
    config.workEndHour = 23;
    config.weekdaysOnly = false;
    config.stepMinutes = step;
    return config;
}

QList<TimeInterval> search(int step, BusyLookup lookup) {
    return findFreeSlots(busyMonth(), searchStart(), widestSettings(step), AppCalendar(tokyo()),
                         QStringLiteral("ja"), lookup);
}

void BM_FindFreeSlots(benchmark::State& state) {
    const int step = static_cast<int>(state.range(0));
    const BusyLookup lookup = state.range(1) != 0 ? BusyLookup::merged : BusyLookup::scan;
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<TimeInterval> slots = search(step, lookup);
        found = slots.size();
        benchmark::DoNotOptimize(slots.constData());
    }
    state.counters["slots"] = static_cast<double>(found);
}
BENCHMARK(BM_FindFreeSlots)
    ->ArgNames({"step", "merged"})
    ->Args({30, 0})
    ->Args({30, 1})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Unit(benchmark::kMillisecond);

// Keeps each run's time per search for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            m_milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    [[nodiscard]] const std::map<std::string, double>& milliseconds() const { return m_milliseconds; }

private:
    std::map<std::string, double> m_milliseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const int step : {30, 5}) {
        const QList<TimeInterval> merged = search(step, BusyLookup::merged);
        const bool same = merged == search(step, BusyLookup::scan);
        std::printf("step %d: %lld slots, scan and merged %s\n", step, static_cast<long long>(merged.size()),
                    same ? "agree" : "DISAGREE");
        if (!same) {
            return 1;
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& times = reporter.milliseconds();
    for (const int step : {30, 5}) {
        const auto scan = times.find("BM_FindFreeSlots/step:" + std::to_string(step) + "/merged:0");
        const auto merged = times.find("BM_FindFreeSlots/step:" + std::to_string(step) + "/merged:1");
        if (merged != times.end() && scan != times.end() && merged->second > 0) {
            std::printf("step %d: scan %.3f ms, merged %.3f ms per search, ratio scan/merged %.1f\n", step,
                        scan->second, merged->second, scan->second / merged->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
