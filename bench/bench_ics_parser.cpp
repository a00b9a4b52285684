// Reading a large subscription feed (5 MB, 20,000 events), a feed of 2,000 weekly series expanded over
// the loaded period, and a corpus of small files in the shapes calendar programs write, each read alone
// as a subscription is (and its events of a year placed): our reader against libical on the same text,
// in one process, with the ratios printed at the end. The corpus and a file of 50 zones in Google's shape
// are read too as a first read meets them, every zone definition one not met before; beside the 50 zones'
// file, the same file naming its zones by TZIDs alone.
#include "calendar_file_shapes.h"
#include "foundation/app_time_zone.h"
#include "foundation/date_formatting.h"
#include "logic/event_window.h"
#include "logic/ics_parser.h"
#include "many_zones_file.h"
#include "platform/ical_zones.h"
#include "platform/preferences_store.h"
#include "rate_reporter.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>
#include <libical/ical.h>

#include <cstdio>
#include <string>

namespace {

// Both readers must report exactly this many events or their run is marked as failed, and it also
// scales the items-per-second rate, so the generator loop and the checks have to share it.
constexpr int kEventCount = 20'000;

// The TZID must be spelled just as in the DTSTART, DTEND and EXDATE lines of both generated feeds,
// which refer to it. The rules switch on the last Sundays of March and October, so 10:30 local is
// 09:30 UTC in January and 08:30 UTC in July.
const QByteArray kBerlinZone =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
    "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
    "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
    "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n";

// A feed like a busy shared calendar: zoned and UTC times, all-day events, folded and escaped text,
// alarms, a series now and then.
const QByteArray& feedText() {
    // Built once on first use and kept for the whole process, so both readers get the same bytes
    // and repeated calls of a benchmark function do not pay for generating them.
    static const QByteArray text = [] {
        QByteArray out;
        // Room for the whole text up front, so the appends below do not keep moving a buffer of
        // several megabytes.
        out.reserve(5'500'000);
        out += "BEGIN:VCALENDAR\r\nPRODID:-//Bench//Feed//EN\r\nVERSION:2.0\r\n" + kBerlinZone;
        for (int i = 0; i < kEventCount; ++i) {
            // Days stop at 28, so every date exists in every month, February included. Each block
            // of 336 events (28 days by 12 months) fills one year: event 0 falls on 1 January 2020
            // and event 19,999 on 8 July 2079.
            const int day = 1 + i % 28;
            const int month = 1 + (i / 28) % 12;
            const int year = 2020 + i / (28 * 12);
            const QByteArray date = QByteArray::number(year) +
                                    QByteArray::number(month).rightJustified(2, '0') +
                                    QByteArray::number(day).rightJustified(2, '0');
            // Hours run from 08 to 17, two digits as the iCalendar time form needs; an unpadded 8
            // would make the time malformed.
            const QByteArray hour = QByteArray::number(8 + i % 10).rightJustified(2, '0');
            out += "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(i) + "@b.example\r\n";
            out += "DTSTAMP:20240101T000000Z\r\n";
            // Of every five events one is all-day, one is in UTC (45 minutes) and three are in
            // Berlin time (25 minutes, from half past the hour). The all-day ones carry no DTEND,
            // which iCalendar takes as lasting one day.
            if (i % 5 == 0) {
                out += "DTSTART;VALUE=DATE:" + date + "\r\n";
            } else if (i % 5 == 1) {
                out += "DTSTART:" + date + "T" + hour + "0000Z\r\nDTEND:" + date + "T" + hour + "4500Z\r\n";
            } else {
                out += "DTSTART;TZID=Europe/Berlin:" + date + "T" + hour + "3000\r\n";
                out += "DTEND;TZID=Europe/Berlin:" + date + "T" + hour + "5500\r\n";
            }
            // The doubled backslashes leave one in the text, so the readers have to undo the
            // iCalendar escapes for the comma and the semicolon.
            out += "SUMMARY:Team meeting\\, room " + QByteArray::number(i % 40) + "\\; notes\r\n";
            // The line is folded: the line break and the first space after it are dropped on
            // reading, while the second space belongs to the text, giving "and anything else".
            out += "DESCRIPTION:Agenda\\, plans\\nand\r\n  anything else\r\n";
            out += "LOCATION:Room " + QByteArray::number(i % 7) + "\\, east\r\n";
            // A multiple of 50 is also a multiple of 5, so all 400 series of this feed are all-day
            // ones.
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

// Times decoding, parsing and the release of the result together, since the feed is created and
// destroyed within each iteration. The series are only read here, not expanded into occurrences.
void BM_ICSParser(benchmark::State& state) {
    const QByteArray& bytes = feedText();
    const ICSEventContext context{QStringLiteral("subscription"), QStringLiteral("sub::bench"),
                                  QStringLiteral("#0B84FF"), AppCalendar(appTimeZone()),
                                  QStringLiteral("(No title)")};
    qsizetype events = 0;
    for (auto _ : state) {
        // The fetch decodes the body before reading it; so does this.
        const ICSFeed read = ICSParser::parseFeed(QString::fromUtf8(bytes), context);
        // A series is held apart from the single events, and the pointer may be null when a feed
        // has none. Here 19,600 single events and 400 series have to add up to 20,000.
        events = read.events.size() + (read.series ? qsizetype(read.series->series().size()) : 0);
        benchmark::DoNotOptimize(read.events.data());
    }
    // Guards the comparison: a reader that dropped events would look faster than it is. The count
    // is that of the last iteration.
    if (events != kEventCount) {
        state.SkipWithError("wrong event count");
    }
    // Items are the feed's events, so the rate is in events per second and can be set against
    // libical's, which counts the same way.
    state.SetItemsProcessed(state.iterations() * kEventCount);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ICSParser)->Unit(benchmark::kMillisecond);

// libical reading the same fields: summary, description, location, start, end and all-day.
void BM_Libical(benchmark::State& state) {
    const QByteArray& bytes = feedText();
    // Made once, outside the timed loop, and used for every conversion below.
    const IcalTimeContext timeContext = IcalTimeContext::current();
    int events = 0;
    for (auto _ : state) {
        // The caller owns the returned tree and has to free it, which happens at the end of each
        // iteration and is timed, as the release of our own result is.
        icalcomponent* calendar = icalparser_parse_string(bytes.constData());
        events = 0;
        // The walk keeps its position inside the calendar component, so nothing else may iterate
        // over that component's children until it ends. Asking for VEVENT passes over the
        // VTIMEZONE at the top of the feed.
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            // The values are not used, so each one goes through DoNotOptimize, which keeps the
            // compiler from discarding the work of getting it.
            benchmark::DoNotOptimize(icalcomponent_get_summary(event));
            benchmark::DoNotOptimize(icalcomponent_get_description(event));
            benchmark::DoNotOptimize(icalcomponent_get_location(event));
            const icaltimetype start = icalcomponent_get_dtstart(event);
            const icaltimetype end = icalcomponent_get_dtend(event);
            // The time holds its zone as a pointer to const, while the conversion takes a
            // non-const one; hence the cast.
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

constexpr int kSeriesCount = 2'000;

// A shared team calendar of weekly meetings begun over the last three years, some with an end (COUNT or
// UNTIL), some with an excluded date.
const QByteArray& seriesFeedText() {
    static const QByteArray text = [] {
        QByteArray out = "BEGIN:VCALENDAR\r\nPRODID:-//Bench//Series//EN\r\nVERSION:2.0\r\n" + kBerlinZone;
        for (int i = 0; i < kSeriesCount; ++i) {
            // Start days run from Monday 3 January 2022 to 28 September 2024 and then repeat:
            // series 1,000 starts on the same day as series 0.
            const QDate first = QDate(2022, 1, 3).addDays(i % 1000);
            const QByteArray day = first.toString(QStringLiteral("yyyyMMdd")).toLatin1();
            const QByteArray hour = QByteArray::number(8 + i % 10).rightJustified(2, '0');
            out += "BEGIN:VEVENT\r\nUID:s" + QByteArray::number(i) +
                   "@b.example\r\nDTSTAMP:20240101T000000Z\r\n";
            out += "DTSTART;TZID=Europe/Berlin:" + day + "T" + hour + "0000\r\n";
            out += "DTEND;TZID=Europe/Berlin:" + day + "T" + hour + "4500\r\n";
            // Two in seven series end: COUNT=150 puts the last meeting 149 weeks after the first,
            // and UNTIL names a fixed instant in UTC, the form iCalendar asks for when the start
            // has a TZID. The other five have no end, so only the window limits them.
            if (i % 7 == 0) {
                out += "RRULE:FREQ=WEEKLY;COUNT=150\r\n";
            } else if (i % 7 == 1) {
                out += "RRULE:FREQ=WEEKLY;UNTIL=20250301T000000Z\r\n";
            } else {
                out += "RRULE:FREQ=WEEKLY\r\n";
            }
            // An EXDATE has to match an occurrence's start exactly, so it is 840 days (120 whole
            // weeks) after the first and at the same local hour. Series 0 starts on 3 January 2022
            // and leaves out 22 April 2024.
            if (i % 5 == 0) {
                out += "EXDATE;TZID=Europe/Berlin:" +
                       first.addDays(7 * 120).toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T" + hour +
                       "0000\r\n";
            }
            out += "SUMMARY:Team meeting " + QByteArray::number(i) + "\r\nLOCATION:Room " +
                   QByteArray::number(i % 7) + "\r\nEND:VEVENT\r\n";
        }
        out += "END:VCALENDAR\r\n";
        return out;
    }();
    return text;
}

// The period a full refresh loads for a month view of March 2024 on 1 March 2024.
EventWindow loadedWindow() {
    // A fixed moment rather than the clock's, so the number of occurrences does not depend on the
    // day the benchmark is run.
    const QDateTime now = AppCalendar(appTimeZone()).wallClockTime(QDate(2024, 3, 1), 9, 0);
    return visibleEventWindow(now, true, now);
}

// The libical side copies its calendar id, account and colour from here too, so that both sides
// fill their events with the same values.
ICSEventContext seriesContext() {
    return ICSEventContext{QStringLiteral("subscription"), QStringLiteral("sub::bench"),
                           QStringLiteral("#0B84FF"), AppCalendar(appTimeZone()),
                           QStringLiteral("(No title)")};
}

// Ours: the feed read, and its series placed over the period as the application's events.
void BM_ICSParserSeries(benchmark::State& state) {
    const QByteArray& bytes = seriesFeedText();
    const ICSEventContext context = seriesContext();
    const EventWindow window = loadedWindow();
    qsizetype occurrences = 0;
    for (auto _ : state) {
        const ICSFeed read = ICSParser::parseFeed(QString::fromUtf8(bytes), context);
        const QList<CalendarEvent> events = read.eventsIn(window.start, window.end);
        occurrences = events.size();
        benchmark::DoNotOptimize(events.data());
    }
    // Shown so that the two readers' results can be compared: the rate below counts series, not
    // occurrences, and would not reveal that one side had placed fewer.
    state.counters["occurrences"] = double(occurrences);
    state.SetItemsProcessed(state.iterations() * kSeriesCount);
}
BENCHMARK(BM_ICSParserSeries)->Unit(benchmark::kMillisecond);

// Ours, times only: the feed read and every occurrence's start and end placed.
void BM_ICSParserSeriesTimes(benchmark::State& state) {
    const QByteArray& bytes = seriesFeedText();
    const ICSEventContext context = seriesContext();
    const EventWindow window = loadedWindow();
    // The placing works on seconds since the epoch, so the window is converted once, before the
    // timing.
    const qint64 from = window.start.toSecsSinceEpoch();
    const qint64 to = window.end.toSecsSinceEpoch();
    size_t occurrences = 0;
    for (auto _ : state) {
        const ICSFeed read = ICSParser::parseFeed(QString::fromUtf8(bytes), context);
        const IcalTimeContext& times = IcalTimeContext::current();
        occurrences = 0;
        // The pointer is followed without a test because every event of this feed has an RRULE, so
        // there are series to hold. A feed of single events only could not be used here.
        for (const ICSFeedSeries::Series& series : read.series->series()) {
            // Only the size of the result is taken: no application event is built, which is what
            // sets this case apart from BM_ICSParserSeries.
            occurrences +=
                placeIcalSeries(series.times, series.overrideTimes, from, to, times).occurrences.size();
        }
        benchmark::DoNotOptimize(occurrences);
    }
    state.counters["occurrences"] = double(occurrences);
    state.SetItemsProcessed(state.iterations() * kSeriesCount);
}
BENCHMARK(BM_ICSParserSeriesTimes)->Unit(benchmark::kMillisecond);

// What the C callback needs, handed to it through libical's untyped data pointer. The pointers own
// nothing, so the event and the list they refer to must outlive the expansion call.
struct LibicalSeriesRead {
    const CalendarEvent* master = nullptr;  // null: times only
    QString idPrefix;
    QList<CalendarEvent>* events = nullptr;
    qsizetype count = 0;
};

// Called by libical once for each occurrence in the window. It counts in both modes, and appends
// an event only when there is a master to copy.
void takeOccurrence(icalcomponent*, icaltime_span* span, void* data) {
    auto* read = static_cast<LibicalSeriesRead*>(data);
    ++read->count;
    benchmark::DoNotOptimize(span->start);
    if (read->master) {
        CalendarEvent& event = read->events->emplaceBack(*read->master);
        const QString seconds = QString::number(span->start);
        event.id.reserve(read->idPrefix.size() + 1 + seconds.size());
        event.id = read->idPrefix;
        event.id += u'#';
        event.id += seconds;
        // The span gives seconds since the epoch, so the times are made in UTC and need no zone
        // lookup.
        event.start = QDateTime::fromSecsSinceEpoch(span->start, Qt::UTC);
        event.end = QDateTime::fromSecsSinceEpoch(span->end, Qt::UTC);
    }
}

// libical parsing the same text and expanding every series over the same period, into the same events
// when `records` is set (each series' fields read once, as an application would), else times only.
void libicalSeries(benchmark::State& state, bool records) {
    const QByteArray& bytes = seriesFeedText();
    const ICSEventContext context = seriesContext();
    const EventWindow window = loadedWindow();
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    // The 0 says that this is a time and not a date, so the bound keeps its time of day.
    const icaltimetype from = icaltime_from_timet_with_zone(window.start.toSecsSinceEpoch(), 0, utc);
    const icaltimetype to = icaltime_from_timet_with_zone(window.end.toSecsSinceEpoch(), 0, utc);
    qsizetype occurrences = 0;
    for (auto _ : state) {
        icalcomponent* calendar = icalparser_parse_string(bytes.constData());
        QList<CalendarEvent> events;
        // As many as the last read gave: the list does not grow step by step (ours counts first).
        events.reserve(occurrences);
        // Reset only after the reserve above, which needs the count of the previous iteration. In
        // the first iteration that count is 0 and nothing is reserved.
        occurrences = 0;
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            CalendarEvent master;
            // A fresh one for each event: its count starts at 0, and its master stays null unless
            // records are wanted, which is how the callback knows to take times only.
            LibicalSeriesRead read;
            if (records) {
                // fromUtf8 copies the text, so the events do not depend on the libical tree once
                // it is freed.
                master.summary = QString::fromUtf8(icalcomponent_get_summary(event));
                master.location = QString::fromUtf8(icalcomponent_get_location(event));
                master.calendarId = context.calendarId;
                master.accountEmail = context.accountEmail;
                master.colorHex = context.colorHex;
                read = LibicalSeriesRead{
                    &master, QStringLiteral("sub::") + QString::fromUtf8(icalcomponent_get_uid(event)),
                    &events};
            } else {
                benchmark::DoNotOptimize(icalcomponent_get_summary(event));
                benchmark::DoNotOptimize(icalcomponent_get_location(event));
            }
            // The callback runs within this call, while the loop's local master and the list are
            // still alive; the count is complete when it returns.
            icalcomponent_foreach_recurrence(event, from, to, takeOccurrence, &read);
            occurrences += read.count;
        }
        benchmark::DoNotOptimize(events.data());
        icalcomponent_free(calendar);
    }
    state.counters["occurrences"] = double(occurrences);
    state.SetItemsProcessed(state.iterations() * kSeriesCount);
}

void BM_LibicalSeries(benchmark::State& state) {
    libicalSeries(state, true);
}
// The function's name becomes the benchmark's name, by which main looks up the rate. Renaming the
// function means changing the string there as well.
BENCHMARK(BM_LibicalSeries)->Unit(benchmark::kMillisecond);

void BM_LibicalSeriesTimes(benchmark::State& state) {
    libicalSeries(state, false);
}
BENCHMARK(BM_LibicalSeriesTimes)->Unit(benchmark::kMillisecond);

constexpr int kCorpusFiles = 154;

// main asks for the size of these files before any benchmark runs, so making them falls outside
// the timing.
const std::vector<QByteArray>& corpusFiles() {
    static const std::vector<QByteArray> files = calendar_shapes::corpus(kCorpusFiles);
    return files;
}

// Files of an alarm app, each with a zone of 85 observances (the same text in each).
constexpr int kAlarmFiles = 40;

// Made on the first call, which comes while the argument for the corpus function is evaluated,
// before its timed loop starts.
const std::vector<QByteArray>& alarmFiles() {
    static const std::vector<QByteArray> files = [] {
        std::vector<QByteArray> made;
        for (int index = 0; index < kAlarmFiles; ++index) {
            made.push_back(calendar_shapes::alarmApp(index));
        }
        return made;
    }();
    return files;
}

qsizetype bytesOf(const std::vector<QByteArray>& files) {
    qsizetype bytes = 0;
    for (const QByteArray& file : files) {
        bytes += file.size();
    }
    return bytes;
}

// The year whose occurrences the corpus cases with `placed` set fill in.
EventWindow yearWindow() {
    // Midnights of the application's zone, given in UTC. In a zone nine hours ahead the year would
    // start at 15:00 UTC on 31 December 2025.
    const QTimeZone zone = appTimeZone();
    return EventWindow{QDate(2026, 1, 1).startOfDay(zone).toUTC(),
                       QDate(2027, 1, 1).startOfDay(zone).toUTC()};
}

// Ours: every file of the corpus read on its own, as each subscription's feed is; with `placed`, its
// events of a year too.
void oursCorpus(benchmark::State& state, bool placed, const std::vector<QByteArray>& files = corpusFiles()) {
    const ICSEventContext context = seriesContext();
    const EventWindow year = yearWindow();
    qsizetype events = 0;
    for (auto _ : state) {
        // Starts again in each iteration, so the counter shows one pass over the files and not the
        // sum of all passes.
        events = 0;
        for (const QByteArray& file : files) {
            const ICSFeed read = ICSParser::parseFeed(QString::fromUtf8(file), context);
            // The flag changes what is counted as well as what is timed: a daily series counts as
            // each of its occurrences in the year when placed, and as one otherwise. Compare the
            // counter only with the libical case that has the same flag.
            if (placed) {
                const QList<CalendarEvent> inYear = read.eventsIn(year.start, year.end);
                events += inYear.size();
                benchmark::DoNotOptimize(inYear.data());
            } else {
                events += read.events.size() + (read.series ? qsizetype(read.series->series().size()) : 0);
                benchmark::DoNotOptimize(read.events.data());
            }
        }
    }
    state.counters["events"] = double(events);
    // Items are files, so the rate is in files per second, whatever number of events each holds.
    state.SetItemsProcessed(state.iterations() * qsizetype(files.size()));
    state.SetBytesProcessed(state.iterations() * bytesOf(files));
}

void BM_ICSParserCorpus(benchmark::State& state) {
    oursCorpus(state, false);
}
BENCHMARK(BM_ICSParserCorpus)->Unit(benchmark::kMillisecond);

void BM_ICSParserCorpusYear(benchmark::State& state) {
    oursCorpus(state, true);
}
BENCHMARK(BM_ICSParserCorpusYear)->Unit(benchmark::kMillisecond);

// The data pointer is the running total itself, so the occurrences of successive events and files
// add up in it without a further step.
void countOccurrence(icalcomponent*, icaltime_span* span, void* data) {
    ++*static_cast<qsizetype*>(data);
    benchmark::DoNotOptimize(span->start);
}

// libical on the same files: each parsed alone, the fields ours reads taken and the times placed (the
// zones are the files' own); with `placed`, each event's occurrences in the year instead.
void libicalCorpus(benchmark::State& state, bool placed,
                   const std::vector<QByteArray>& files = corpusFiles()) {
    const IcalTimeContext timeContext = IcalTimeContext::current();
    const EventWindow year = yearWindow();
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    const icaltimetype from = icaltime_from_timet_with_zone(year.start.toSecsSinceEpoch(), 0, utc);
    const icaltimetype to = icaltime_from_timet_with_zone(year.end.toSecsSinceEpoch(), 0, utc);
    qsizetype events = 0;
    for (auto _ : state) {
        events = 0;
        for (const QByteArray& file : files) {
            icalcomponent* calendar = icalparser_parse_string(file.constData());
            for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
                 event; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
                benchmark::DoNotOptimize(icalcomponent_get_summary(event));
                benchmark::DoNotOptimize(icalcomponent_get_description(event));
                benchmark::DoNotOptimize(icalcomponent_get_location(event));
                if (placed) {
                    // The callback adds to the total, so the loop goes on to the next event
                    // without the increment below, which would count the event once more.
                    icalcomponent_foreach_recurrence(event, from, to, countOccurrence, &events);
                    continue;
                }
                const icaltimetype start = icalcomponent_get_dtstart(event);
                const icaltimetype end = icalcomponent_get_dtend(event);
                benchmark::DoNotOptimize(
                    icalToUtcSeconds(start, const_cast<icaltimezone*>(start.zone), timeContext));
                benchmark::DoNotOptimize(
                    icalToUtcSeconds(end, const_cast<icaltimezone*>(end.zone), timeContext));
                ++events;
            }
            icalcomponent_free(calendar);
        }
    }
    state.counters["events"] = double(events);
    state.SetItemsProcessed(state.iterations() * qsizetype(files.size()));
    state.SetBytesProcessed(state.iterations() * bytesOf(files));
}

void BM_LibicalCorpus(benchmark::State& state) {
    libicalCorpus(state, false);
}
BENCHMARK(BM_LibicalCorpus)->Unit(benchmark::kMillisecond);

void BM_LibicalCorpusYear(benchmark::State& state) {
    libicalCorpus(state, true);
}
BENCHMARK(BM_LibicalCorpusYear)->Unit(benchmark::kMillisecond);

// The corpus with every VTIMEZONE marked by `read`: a definition not met before.
std::vector<QByteArray> markedCorpus(int read) {
    // A copy of the list: replacing text in it detaches each changed file, and the shared corpus
    // stays unmarked for the other cases.
    std::vector<QByteArray> files = corpusFiles();
    // The mark goes inside the zone block, right after its first line, as an X- property, which
    // iCalendar lets a reader ignore. It makes the definition's text differ from one number to the
    // next without touching its rules. Files without a zone block stay as they are.
    const QByteArray mark = "BEGIN:VTIMEZONE\r\nX-READ:" + QByteArray::number(read) + "\r\n";
    for (QByteArray& file : files) {
        file.replace("BEGIN:VTIMEZONE\r\n", mark);
    }
    return files;
}

// Ours: each iteration reads the corpus as a first read does, its zone definitions new to the process.
void BM_ICSParserCorpusFirstRead(benchmark::State& state) {
    const ICSEventContext context = seriesContext();
    // Outlives the iterations, so that each one marks its zones with the next number: X-READ:1,
    // then X-READ:2.
    int read = 0;
    qsizetype events = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        // Copying and marking the files is preparation, so the clock is stopped for it. Decoding
        // the text happens after the clock is started again and is part of the time.
        state.PauseTiming();
        const std::vector<QByteArray> files = markedCorpus(++read);
        // Added up pass by pass, because the files grow with the number of digits in the mark;
        // iterations times one size would be slightly off.
        bytes += bytesOf(files);
        state.ResumeTiming();
        events = 0;
        for (const QByteArray& file : files) {
            const ICSFeed feed = ICSParser::parseFeed(QString::fromUtf8(file), context);
            events += feed.events.size() + (feed.series ? qsizetype(feed.series->series().size()) : 0);
            benchmark::DoNotOptimize(feed.events.data());
        }
    }
    state.counters["events"] = double(events);
    state.SetItemsProcessed(state.iterations() * qsizetype(corpusFiles().size()));
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ICSParserCorpusFirstRead)->Unit(benchmark::kMillisecond);

void BM_LibicalCorpusFirstRead(benchmark::State& state) {
    // One marked copy serves all iterations, since libical builds its tree, zones included, from
    // the text on each parse. The mark is there so that it reads the same kind of text as our
    // reader.
    static const std::vector<QByteArray> files = markedCorpus(0);
    libicalCorpus(state, false, files);
}
BENCHMARK(BM_LibicalCorpusFirstRead)->Unit(benchmark::kMillisecond);

// Ours: the 50 zones' file read and its events of the year placed; each read's definitions new to the
// process, or TZIDs alone.
void manyZones(benchmark::State& state, bool withDefinitions) {
    const ICSEventContext context = seriesContext();
    const EventWindow year = yearWindow();
    int read = 0;
    qsizetype events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The text is made and decoded while the clock is stopped, so the time covers only reading
        // it and placing its events. The rising number is passed on so that the file can differ
        // from one iteration to the next.
        const QString text = QString::fromUtf8(many_zones_file::file(withDefinitions, ++read));
        state.ResumeTiming();
        const ICSFeed feed = ICSParser::parseFeed(text, context);
        const QList<CalendarEvent> inYear = feed.eventsIn(year.start, year.end);
        events = inYear.size();
        benchmark::DoNotOptimize(inYear.data());
    }
    state.counters["events"] = double(events);
    // One file per iteration, which makes this rate comparable with libical's, whose list holds a
    // single file.
    state.SetItemsProcessed(state.iterations());
}

void BM_ICSParserManyZonesFirstRead(benchmark::State& state) {
    manyZones(state, true);
}
BENCHMARK(BM_ICSParserManyZonesFirstRead)->Unit(benchmark::kMillisecond);

void BM_ICSParserManyZonesTzidsAlone(benchmark::State& state) {
    manyZones(state, false);
}
BENCHMARK(BM_ICSParserManyZonesTzidsAlone)->Unit(benchmark::kMillisecond);

// libical on the 50 zones' file, its events of the year placed by the file's own definitions.
void BM_LibicalManyZones(benchmark::State& state) {
    // A list of one file, so that the corpus function can be reused. The occurrences are placed in
    // the year, as on our side.
    static const std::vector<QByteArray> files{many_zones_file::file(true)};
    libicalCorpus(state, true, files);
}
BENCHMARK(BM_LibicalManyZones)->Unit(benchmark::kMillisecond);

void BM_ICSParserAlarmFiles(benchmark::State& state) {
    oursCorpus(state, false, alarmFiles());
}
BENCHMARK(BM_ICSParserAlarmFiles)->Unit(benchmark::kMillisecond);

void BM_LibicalAlarmFiles(benchmark::State& state) {
    libicalCorpus(state, false, alarmFiles());
}
BENCHMARK(BM_LibicalAlarmFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to be shared before the benchmarks ask for the application's zone, and lives until main
    // returns, since only a pointer to it is handed over.
    InMemoryPreferencesStore preferences;  // the application zone's default, not the user's settings
    PreferencesStore::setShared(&preferences);
    // Takes the library's own options, such as a name filter, out of the arguments before anything
    // is run.
    benchmark::Initialize(&argc, argv);
    // Besides printing the sizes, this builds the feed and the corpus before the first benchmark
    // starts.
    std::printf("feed: %lld bytes, %d events; corpus: %d files, %lld bytes\n",
                static_cast<long long>(feedText().size()), kEventCount, kCorpusFiles,
                static_cast<long long>(bytesOf(corpusFiles())));
    // Keeps the rates of the finished benchmarks by name, so the ratios can be worked out after
    // the run.
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto printRatio = [&reporter](const char* what, const char* ours, const char* libical) {
        const double mine = reporter.rate(ours);
        const double theirs = reporter.rate(libical);
        // Prints nothing unless both rates are known, which also keeps the division from meeting a
        // zero, for instance when a filter left one of the pair out.
        if (mine > 0 && theirs > 0) {
            // These are rates, so a ratio above 1 means that ours is faster: 300 against 200 per
            // second prints 1.50.
            std::printf("%s per second: ours %.0f, libical %.0f, ratio ours/libical %.2f\n", what, mine,
                        theirs, mine / theirs);
        }
    };
    printRatio("events", "BM_ICSParser", "BM_Libical");
    printRatio("series (into events)", "BM_ICSParserSeries", "BM_LibicalSeries");
    printRatio("series (times only)", "BM_ICSParserSeriesTimes", "BM_LibicalSeriesTimes");
    printRatio("corpus files", "BM_ICSParserCorpus", "BM_LibicalCorpus");
    printRatio("corpus files (with a year's occurrences)", "BM_ICSParserCorpusYear", "BM_LibicalCorpusYear");
    printRatio("alarm app files (a zone of 85 observances)", "BM_ICSParserAlarmFiles",
               "BM_LibicalAlarmFiles");
    printRatio("corpus files, first read", "BM_ICSParserCorpusFirstRead", "BM_LibicalCorpusFirstRead");
    printRatio("50 zones' file, first read", "BM_ICSParserManyZonesFirstRead", "BM_LibicalManyZones");
    const double withZones = reporter.rate("BM_ICSParserManyZonesFirstRead");
    const double tzidsAlone = reporter.rate("BM_ICSParserManyZonesTzidsAlone");
    if (withZones > 0 && tzidsAlone > 0) {
        // A ratio of times is the inverse of the ratio of rates, hence the swapped division: 50
        // files per second with definitions against 100 without gives 2.00, the first read taking
        // twice as long.
        std::printf("50 zones' file per second: first read %.0f, TZIDs alone %.0f, time ratio %.2f\n",
                    withZones, tzidsAlone, tzidsAlone / withZones);
    }
    benchmark::Shutdown();
    // Cleared before the local store is destroyed, so the shared pointer is not left pointing at
    // it.
    PreferencesStore::setShared(nullptr);
    return 0;
}
