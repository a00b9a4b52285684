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

namespace {

enum class Difference {
    timedWithoutEnd,  // RFC 5545: it ends at its start; here it lasts one hour
    durationIgnored,  // DURATION gives libical the end; here it lasts one hour
    seriesShownOnce,  // RRULE: libical has a series; here the event shows once, at DTSTART
};

struct ExpectedDifference {
    QString summary;
    Difference difference;
};

struct FixtureCase {
    QString file;
    int eventCount;
    QList<ExpectedDifference> differences;
    // A component left open: libical reads nothing of the file, while END:VEVENT closes it here. libical
    // then reads the file with this line closed where its writer forgot to.
    QByteArray lineBeforeMissingEnd = {};
    QByteArray missingEnd = {};
};

void PrintTo(const FixtureCase& fixture, std::ostream* out) {
    *out << fixture.file.toStdString();
}

const QList<FixtureCase> kFixtures{
    {QStringLiteral("google_market_east.ics"),
     1,
     {{QStringLiteral("Market East Live!"), Difference::seriesShownOnce}}},
    {QStringLiteral("google_structured_location.ics"),
     1,
     {{QStringLiteral("Daily Sync"), Difference::seriesShownOnce}}},
    {QStringLiteral("exchange_pacific_standard_time.ics"), 1, {}},
    {QStringLiteral("exchange_tokyo_standard_time.ics"), 1, {}},
    {QStringLiteral("meetup_devopsdc.ics"), 3, {}},
    {QStringLiteral("rfc5545_feed.ics"),
     12,
     {{QStringLiteral("Our Blissful Anniversary"), Difference::seriesShownOnce},
      {QStringLiteral("Duration instead of an end"), Difference::durationIgnored},
      {QStringLiteral("Timed without an end"), Difference::timedWithoutEnd},
      {QStringLiteral("Weekly meeting"), Difference::seriesShownOnce}}},
    {QStringLiteral("rfc5545_alarm_without_end.ics"),
     2,
     {},
     "DESCRIPTION:Reminder text\r\n",
     "END:VALARM\r\n"},
};

struct LibicalEvent {
    QString summary;
    std::optional<QString> description;
    std::optional<QString> location;
    qint64 start = 0;
    qint64 end = 0;  // DTEND, else DTSTART + DURATION, else as RFC 5545 says (a day, or no time)
    bool isAllDay = false;
    bool hasDuration = false;
    int occurrences = 1;  // up to 2: enough to tell a series
};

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
    EXPECT_NE(zone, nullptr) << "libical found no VTIMEZONE " << icalparameter_get_tzid(tzid);
    return zone;
}

QList<LibicalEvent> readWithLibical(const QByteArray& text) {
    const IcalTimeContext context = IcalTimeContext::current();
    icalcomponent* calendar = icalparser_parse_string(text.constData());
    QList<LibicalEvent> events;
    if (!calendar) {
        ADD_FAILURE() << "libical read nothing";
        return events;
    }
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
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
            read.hasDuration = true;
            read.end = read.start + icaldurationtype_as_int(icalproperty_get_duration(duration));
        } else if (start.is_date) {
            read.end =
                icalToUtcSeconds(icaltime_add(start, icaldurationtype_from_int(24 * 3600)), nullptr, context);
        } else {
            read.end = read.start;
        }
        if (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)) {
            icalrecur_iterator* iterator = icalrecur_iterator_new(icalproperty_get_rrule(rule), start);
            read.occurrences = 0;
            while (read.occurrences < 2 && !icaltime_is_null_time(icalrecur_iterator_next(iterator))) {
                ++read.occurrences;
            }
            icalrecur_iterator_free(iterator);
        }
        events.append(read);
    }
    icalcomponent_free(calendar);
    return events;
}

class ICSParserAgainstLibical : public testing::TestWithParam<FixtureCase> {};

TEST_P(ICSParserAgainstLibical, AgreesButForOurOwnRules) {
    const FixtureCase& fixture = GetParam();
    QFile file(sourceTreePath(QStringLiteral("tests/logic/fixtures/ics/")) + fixture.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QByteArray bytesForLibical = bytes;
    if (!fixture.missingEnd.isEmpty()) {
        icalcomponent* unread = icalparser_parse_string(bytes.constData());
        EXPECT_EQ(unread, nullptr) << "libical now reads the unclosed component";
        if (unread) {
            icalcomponent_free(unread);
        }
        ASSERT_EQ(bytes.count(fixture.lineBeforeMissingEnd), 1);
        bytesForLibical.replace(fixture.lineBeforeMissingEnd,
                                fixture.lineBeforeMissingEnd + fixture.missingEnd);
    }

    const QTimeZone zone = appTimeZone();
    const ICSEventContext context{QStringLiteral("subscription"), QStringLiteral("sub::feed"),
                                  QStringLiteral("#112233"), AppCalendar(zone), QString()};
    const QList<CalendarEvent> ours = ICSParser::parseEvents(QString::fromUtf8(bytes), context);
    const QList<LibicalEvent> theirs = readWithLibical(bytesForLibical);
    ASSERT_EQ(ours.size(), fixture.eventCount);
    ASSERT_EQ(theirs.size(), fixture.eventCount);

    const auto expects = [&](const QString& summary, Difference difference) {
        return std::any_of(
            fixture.differences.begin(), fixture.differences.end(),
            [&](const ExpectedDifference& d) { return d.summary == summary && d.difference == difference; });
    };
    std::set<std::pair<QString, Difference>> seen;
    for (qsizetype i = 0; i < ours.size(); ++i) {
        const CalendarEvent& event = ours[i];
        const LibicalEvent& other = theirs[i];
        SCOPED_TRACE(fixture.file.toStdString() + ": " + other.summary.toStdString());
        EXPECT_EQ(event.summary, other.summary);
        EXPECT_EQ(event.description, other.description);
        EXPECT_EQ(event.location, other.location);
        EXPECT_EQ(event.isAllDay, other.isAllDay);
        EXPECT_EQ(event.start.toSecsSinceEpoch(), other.start);

        const qint64 end = event.end.toSecsSinceEpoch();
        if (end != other.end) {
            const Difference kind =
                other.hasDuration ? Difference::durationIgnored : Difference::timedWithoutEnd;
            EXPECT_TRUE(expects(other.summary, kind)) << "end " << end << " against libical's " << other.end;
            EXPECT_EQ(end, other.start + 3600);
            seen.insert({other.summary, kind});
        }
        if (other.occurrences > 1) {
            EXPECT_TRUE(expects(other.summary, Difference::seriesShownOnce)) << "an unlisted series";
            seen.insert({other.summary, Difference::seriesShownOnce});
        }
    }
    // Every listed difference was met: the list says what really differs.
    for (const ExpectedDifference& d : fixture.differences) {
        EXPECT_TRUE(seen.count({d.summary, d.difference})) << "not seen: " << d.summary.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ICSParserAgainstLibical, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                             return info.param.file.section(u'.', 0, 0).toStdString();
                         });

}  // namespace
