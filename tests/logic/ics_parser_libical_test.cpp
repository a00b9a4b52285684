// Our reader against libical's reading of the same feeds. The differences we expect are our own rules
// and are listed below; any other disagreement is a fault of ours (or a surprise worth a look).
#include "foundation/app_time_zone.h"
#include "logic/ics_parser.h"
#include "platform/ical_zones.h"
#include "support/source_tree.h"

#include <QFile>

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <set>

namespace ics_parser_libical_test {

namespace {

enum class Difference {
    timedWithoutEnd,  // RFC 5545: it ends at its start; here it lasts one hour
};

// Matched by summary, so events of one fixture that share a summary share an entry. The list is
// checked both ways: a difference not listed fails, and so does a listed one that was not met.
struct ExpectedDifference {
    QString summary;
    Difference difference;
};

// One feed file and what both readers must find in it. The counts are checked for each reader on
// its own, because events are then paired by their place in the feed.
struct FixtureCase {
    QString file;
    int singleCount;  // events that do not repeat
    int seriesCount;
    QList<ExpectedDifference> differences;
    // A component left open: libical reads nothing of the file, while END:VEVENT closes it here. libical
    // then reads the file with this line closed where its writer forgot to.
    QByteArray lineBeforeMissingEnd = {};
    // Empty when both readers get the same bytes.
    QByteArray missingEnd = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FixtureCase; without it a failure would print the struct as raw bytes.
void PrintTo(const FixtureCase& fixture, std::ostream* out) {
    *out << fixture.file.toStdString();
}

const QList<FixtureCase> kFixtures{
    {QStringLiteral("google_market_east.ics"), 0, 1, {}},
    {QStringLiteral("google_structured_location.ics"), 0, 1, {}},
    {QStringLiteral("exchange_pacific_standard_time.ics"), 1, 0, {}},
    {QStringLiteral("exchange_tokyo_standard_time.ics"), 1, 0, {}},
    {QStringLiteral("meetup_devopsdc.ics"), 3, 0, {}},
    {QStringLiteral("rfc5545_feed.ics"),
     9,
     2,
     {{QStringLiteral("Timed without an end"), Difference::timedWithoutEnd}}},
    {QStringLiteral("rfc5545_alarm_without_end.ics"),
     2,
     0,
     {},
     "DESCRIPTION:Reminder text\r\n",
     "END:VALARM\r\n"},
};

// An event as libical reads it, with times in UTC seconds so that they compare directly with
// toSecsSinceEpoch().
struct LibicalEvent {
    QString summary;
    std::optional<QString> description;
    std::optional<QString> location;
    qint64 start = 0;
    qint64 end = 0;  // DTEND, else DTSTART + DURATION, else as RFC 5545 says (a day, or no time)
    bool isAllDay = false;
    // A series: the starts of its occurrences in the compared years, its overrides in their place.
    std::optional<std::set<qint64>> occurrenceStarts;
};

// Keeps a missing property (nullopt) apart from one with an empty value, since description and
// location are compared as optionals.
std::optional<QString> textProperty(icalcomponent* event, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(event, kind);
    if (!property) {
        return std::nullopt;
    }
    return QString::fromUtf8(icalvalue_get_text(icalproperty_get_value(property)));
}

// The zone of a date-time property: the file's own VTIMEZONE of that TZID.
icaltimezone* zoneOf(icalproperty* property, icalcomponent* calendar) {
    icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (!tzid) {
        return nullptr;
    }
    icaltimezone* zone = icalcomponent_get_timezone(calendar, icalparameter_get_tzid(tzid));
    // Not fatal: ASSERT_ macros need a function returning void, so a null zone is still returned
    // after the failure.
    EXPECT_NE(zone, nullptr) << "libical found no VTIMEZONE " << icalparameter_get_tzid(tzid);
    return zone;
}

// The years whose occurrences are compared: from a series' start on.
constexpr qint64 kComparedSeconds = 3LL * 366 * 86400;

// Called by libical for each occurrence it expands; data is the set of starts that readWithLibical
// passes in.
void collectStart(icalcomponent*, icaltime_span* span, void* data) {
    static_cast<std::set<qint64>*>(data)->insert(span->start);
}

// The start that an override replaces, in UTC seconds: the key for finding it among a series'
// starts. The event must have a RECURRENCE-ID.
qint64 recurrenceIdOf(icalcomponent* event, icalcomponent* calendar, const IcalTimeContext& context) {
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    return icalToUtcSeconds(icalproperty_get_recurrenceid(property), zoneOf(property, calendar), context);
}

// The events libical reads, in feed order, with each series' overrides folded into it.
QList<LibicalEvent> readWithLibical(const QByteArray& text) {
    const IcalTimeContext context = IcalTimeContext::current();
    icalcomponent* calendar = icalparser_parse_string(text.constData());
    QList<LibicalEvent> events;
    if (!calendar) {
        ADD_FAILURE() << "libical read nothing";
        return events;
    }
    // Collected in a pass of their own: an override may stand before its series, and libical keeps
    // the iteration position inside the component, so a nested walk over the same calendar would
    // disturb the outer one.
    std::vector<icalcomponent*> overrides;
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
            overrides.push_back(event);
        }
    }
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
            continue;
        }
        LibicalEvent read;
        read.summary = textProperty(event, ICAL_SUMMARY_PROPERTY).value_or(QString());
        read.description = textProperty(event, ICAL_DESCRIPTION_PROPERTY);
        read.location = textProperty(event, ICAL_LOCATION_PROPERTY);
        icalproperty* dtStart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        const icaltimetype start = icalproperty_get_dtstart(dtStart);
        read.isAllDay = start.is_date;
        read.start = icalToUtcSeconds(start, zoneOf(dtStart, calendar), context);
        icalproperty* dtEnd = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
        icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY);
        if (dtEnd) {
            read.end = icalToUtcSeconds(icalproperty_get_dtend(dtEnd), zoneOf(dtEnd, calendar), context);
        } else if (duration) {
            // A duration is added as plain seconds: P1D gives 86400, also across a clock change.
            read.end = read.start + icaldurationtype_as_int(icalproperty_get_duration(duration));
        } else if (start.is_date) {
            // Moves the date on by one day and converts the result, instead of adding 86400 to
            // read.start, so that the end is placed by the same rule as the start.
            read.end =
                icalToUtcSeconds(icaltime_add(start, icaldurationtype_from_int(24 * 3600)), nullptr, context);
        } else {
            read.end = read.start;
        }
        if (icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)) {
            std::set<qint64> starts;
            // The window starts at the event itself and spans 3 * 366 = 1098 days, the same one
            // the test later asks of our reader.
            icalcomponent_foreach_recurrence(
                event, icaltime_from_timet_with_zone(read.start, 0, icaltimezone_get_utc_timezone()),
                icaltime_from_timet_with_zone(read.start + kComparedSeconds, 0,
                                              icaltimezone_get_utc_timezone()),
                collectStart, &starts);
            const char* uid = icalcomponent_get_uid(event);
            for (icalcomponent* detached : overrides) {
                // The order matters: erase runs only once the UIDs match, and its count says
                // whether the series has the replaced start in the window. If not, the override is
                // ignored.
                if (uid && qstrcmp(icalcomponent_get_uid(detached), uid) == 0 &&
                    starts.erase(recurrenceIdOf(detached, calendar, context)) > 0) {
                    icalproperty* own = icalcomponent_get_first_property(detached, ICAL_DTSTART_PROPERTY);
                    starts.insert(
                        icalToUtcSeconds(icalproperty_get_dtstart(own), zoneOf(own, calendar), context));
                }
            }
            if (start.is_date) {
                // libical places dates at midnight UTC; here they are days of the application time zone.
                std::set<qint64> days;
                // With Tokyo as the application zone, midnight UTC on 1 May 2024 becomes 15:00 UTC
                // on 30 April, where 1 May begins in Tokyo.
                for (const qint64 day : starts) {
                    days.insert(
                        utcSecondsToDateTime(day).date().startOfDay(context.appZone).toSecsSinceEpoch());
                }
                starts = days;
            }
            read.occurrenceStarts = starts;
        }
        events.append(read);
    }
    // Frees the whole component tree; the results hold copies, so nothing in events points into
    // it.
    icalcomponent_free(calendar);
    return events;
}

class ICSParserAgainstLibical : public testing::TestWithParam<FixtureCase> {};

// Reads one fixture with both readers, pairs the events by feed order, and compares each series'
// starts over the same years.
TEST_P(ICSParserAgainstLibical, AgreesButForOurOwnRules) {
    const FixtureCase& fixture = GetParam();
    QFile file(sourceTreePath(QStringLiteral("tests/logic/fixtures/ics/")) + fixture.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QByteArray bytesForLibical = bytes;
    if (!fixture.missingEnd.isEmpty()) {
        // Shows that libical really needs the closing line; a file it reads as it stands needs no
        // patch.
        icalcomponent* unread = icalparser_parse_string(bytes.constData());
        EXPECT_EQ(unread, nullptr) << "libical now reads the unclosed component";
        if (unread) {
            icalcomponent_free(unread);
        }
        // replace() changes every match, so a second one would put in an END line where none is
        // missing.
        ASSERT_EQ(bytes.count(fixture.lineBeforeMissingEnd), 1);
        bytesForLibical.replace(fixture.lineBeforeMissingEnd,
                                fixture.lineBeforeMissingEnd + fixture.missingEnd);
    }

    const QTimeZone zone = appTimeZone();
    const ICSEventContext context{QStringLiteral("subscription"), QStringLiteral("sub::feed"),
                                  QStringLiteral("#112233"), AppCalendar(zone), QString()};
    const ICSFeed feed = ICSParser::parseFeed(QString::fromUtf8(bytes), context);
    const QList<LibicalEvent> theirs = readWithLibical(bytesForLibical);
    QList<LibicalEvent> theirSingles;
    QList<LibicalEvent> theirSeries;
    for (const LibicalEvent& event : theirs) {
        (event.occurrenceStarts ? theirSeries : theirSingles).append(event);
    }
    // Fatal, because the loops below index both lists by the same position.
    ASSERT_EQ(feed.events.size(), fixture.singleCount);
    ASSERT_EQ(theirSingles.size(), fixture.singleCount);
    const qsizetype seriesCount = feed.series ? qsizetype(feed.series->series().size()) : 0;
    ASSERT_EQ(seriesCount, fixture.seriesCount);
    ASSERT_EQ(theirSeries.size(), fixture.seriesCount);

    const auto expects = [&](const QString& summary, Difference difference) {
        return std::any_of(
            fixture.differences.begin(), fixture.differences.end(),
            [&](const ExpectedDifference& d) { return d.summary == summary && d.difference == difference; });
    };
    std::set<std::pair<QString, Difference>> seen;
    // Compares the fields of one pair. The ends may differ in one way: for a listed event starting
    // at 09:00, libical ends it at 09:00 and ours must end at 10:00.
    const auto compare = [&](const CalendarEvent& event, const LibicalEvent& other) {
        SCOPED_TRACE(fixture.file.toStdString() + ": " + other.summary.toStdString());
        EXPECT_EQ(event.summary, other.summary);
        EXPECT_EQ(event.description, other.description);
        EXPECT_EQ(event.location, other.location);
        EXPECT_EQ(event.isAllDay, other.isAllDay);
        EXPECT_EQ(event.start.toSecsSinceEpoch(), other.start);
        const qint64 end = event.end.toSecsSinceEpoch();
        if (end != other.end) {
            EXPECT_TRUE(expects(other.summary, Difference::timedWithoutEnd))
                << "end " << end << " against libical's " << other.end;
            EXPECT_EQ(end, other.start + 3600);
            seen.insert({other.summary, Difference::timedWithoutEnd});
        }
    };
    for (qsizetype i = 0; i < feed.events.size(); ++i) {
        compare(feed.events[i], theirSingles[i]);
    }
    for (qsizetype i = 0; i < seriesCount; ++i) {
        const ICSFeedSeries::Series& series = feed.series->series()[size_t(i)];
        const LibicalEvent& other = theirSeries[i];
        compare(series.master, other);
        const QDateTime from = utcSecondsToDateTime(other.start);
        std::set<qint64> starts;
        for (const CalendarEvent& occurrence :
             feed.series->occurrences(from, from.addSecs(kComparedSeconds)).events) {
            // The result may hold events of the feed's other series, so the id picks out this one.
            // The # is needed: a prefix sub::a alone would also match the ids of sub::ab.
            if (occurrence.id.startsWith(series.idPrefix + u'#')) {
                starts.insert(occurrence.start.toSecsSinceEpoch());
            }
        }
        EXPECT_EQ(starts, *other.occurrenceStarts) << other.summary.toStdString();
        // Two sets that agree because both hold just one start, or none, would say nothing about
        // the recurrence rule.
        EXPECT_GT(starts.size(), 1u);
    }
    // Every listed difference was met: the list says what really differs.
    for (const ExpectedDifference& d : fixture.differences) {
        EXPECT_TRUE(seen.count({d.summary, d.difference})) << "not seen: " << d.summary.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ICSParserAgainstLibical, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                             // GoogleTest allows letters, digits and underscores in these names,
                             // so the extension goes: google_market_east.ics gives
                             // google_market_east.
                             return info.param.file.section(u'.', 0, 0).toStdString();
                         });

}  // namespace

}  // namespace ics_parser_libical_test
