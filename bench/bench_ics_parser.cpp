// Reading a large subscription feed (5 MB, 20,000 events): our reader against libical on the same text,
// in one process, with the ratio printed at the end.
#include "foundation/app_time_zone.h"
#include "logic/ics_parser.h"
#include "platform/ical_zones.h"
#include "platform/preferences_store.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>
#include <libical/ical.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kEventCount = 20'000;

// A feed like a busy shared calendar: zoned and UTC times, all-day events, folded and escaped text,
// alarms, a series now and then.
const QByteArray& feedText() {
    static const QByteArray text = [] {
        QByteArray out;
        out.reserve(5'500'000);
        out +=
            "BEGIN:VCALENDAR\r\nPRODID:-//Bench//Feed//EN\r\nVERSION:2.0\r\n"
            "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
            "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
            "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
            "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
            "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
            "END:VTIMEZONE\r\n";
        for (int i = 0; i < kEventCount; ++i) {
            const int day = 1 + i % 28;
            const int month = 1 + (i / 28) % 12;
            const int year = 2020 + i / (28 * 12);
            const QByteArray date = QByteArray::number(year) +
                                    QByteArray::number(month).rightJustified(2, '0') +
                                    QByteArray::number(day).rightJustified(2, '0');
            const QByteArray hour = QByteArray::number(8 + i % 10).rightJustified(2, '0');
            out += "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(i) + "@b.example\r\n";
            out += "DTSTAMP:20240101T000000Z\r\n";
            if (i % 5 == 0) {
                out += "DTSTART;VALUE=DATE:" + date + "\r\n";
            } else if (i % 5 == 1) {
                out += "DTSTART:" + date + "T" + hour + "0000Z\r\nDTEND:" + date + "T" + hour + "4500Z\r\n";
            } else {
                out += "DTSTART;TZID=Europe/Berlin:" + date + "T" + hour + "3000\r\n";
                out += "DTEND;TZID=Europe/Berlin:" + date + "T" + hour + "5500\r\n";
            }
            out += "SUMMARY:Team meeting\\, room " + QByteArray::number(i % 40) + "\\; notes\r\n";
            out += "DESCRIPTION:Agenda\\, plans\\nand\r\n  anything else\r\n";
            out += "LOCATION:Room " + QByteArray::number(i % 7) + "\\, east\r\n";
            if (i % 50 == 0) {
                out += "RRULE:FREQ=WEEKLY;COUNT=10\r\n";
            }
            if (i % 8 == 0) {
                out +=
                    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Reminder\r\nEND:"
                    "VALARM\r\n";
            }
            out += "END:VEVENT\r\n";
        }
        out += "END:VCALENDAR\r\n";
        return out;
    }();
    return text;
}

void BM_ICSParser(benchmark::State& state) {
    const QByteArray& bytes = feedText();
    const ICSEventContext context{QStringLiteral("subscription"), QStringLiteral("sub::bench"),
                                  QStringLiteral("#0B84FF"), AppCalendar(appTimeZone()),
                                  QStringLiteral("(No title)")};
    qsizetype events = 0;
    for (auto _ : state) {
        // The fetch decodes the body before reading it; so does this.
        const QList<CalendarEvent> read = ICSParser::parseEvents(QString::fromUtf8(bytes), context);
        events = read.size();
        benchmark::DoNotOptimize(read.data());
    }
    if (events != kEventCount) {
        state.SkipWithError("wrong event count");
    }
    state.SetItemsProcessed(state.iterations() * kEventCount);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ICSParser)->Unit(benchmark::kMillisecond);

// libical reading the same fields: summary, description, location, start, end and all-day.
void BM_Libical(benchmark::State& state) {
    const QByteArray& bytes = feedText();
    const IcalTimeContext timeContext = IcalTimeContext::current();
    int events = 0;
    for (auto _ : state) {
        icalcomponent* calendar = icalparser_parse_string(bytes.constData());
        events = 0;
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            benchmark::DoNotOptimize(icalcomponent_get_summary(event));
            benchmark::DoNotOptimize(icalcomponent_get_description(event));
            benchmark::DoNotOptimize(icalcomponent_get_location(event));
            const icaltimetype start = icalcomponent_get_dtstart(event);
            const icaltimetype end = icalcomponent_get_dtend(event);
            benchmark::DoNotOptimize(
                icalToUtcSeconds(start, const_cast<icaltimezone*>(start.zone), timeContext));
            benchmark::DoNotOptimize(icalToUtcSeconds(end, const_cast<icaltimezone*>(end.zone), timeContext));
            benchmark::DoNotOptimize(start.is_date);
            ++events;
        }
        icalcomponent_free(calendar);
    }
    if (events != kEventCount) {
        state.SkipWithError("wrong event count");
    }
    state.SetItemsProcessed(state.iterations() * kEventCount);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Libical)->Unit(benchmark::kMillisecond);

// Keeps each run's events per second for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end()) {
                m_eventsPerSecond[run.benchmark_name()] = items->second.value;
            }
        }
    }
    [[nodiscard]] const std::map<std::string, double>& eventsPerSecond() const { return m_eventsPerSecond; }

private:
    std::map<std::string, double> m_eventsPerSecond;
};

}  // namespace

int main(int argc, char** argv) {
    InMemoryPreferencesStore preferences;  // the application zone's default, not the user's settings
    PreferencesStore::setShared(&preferences);
    benchmark::Initialize(&argc, argv);
    std::printf("feed: %lld bytes, %d events\n", static_cast<long long>(feedText().size()), kEventCount);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& rates = reporter.eventsPerSecond();
    const auto ours = rates.find("BM_ICSParser");
    const auto theirs = rates.find("BM_Libical");
    if (ours != rates.end() && theirs != rates.end() && theirs->second > 0) {
        std::printf("events per second: ours %.0f, libical %.0f, ratio ours/libical %.2f\n", ours->second,
                    theirs->second, ours->second / theirs->second);
    }
    benchmark::Shutdown();
    PreferencesStore::setShared(nullptr);
    return 0;
}
