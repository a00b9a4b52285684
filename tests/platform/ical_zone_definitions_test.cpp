// Zones made from a file's own VTIMEZONE: a definition of many observances alike but for their onsets
// reads as libical's zone of the whole definition does, in every year, on the feed and in the store; and
// two definitions of one TZID are never taken for each other.
#include "logic/ics_parser.h"
#include "platform/ical_event_edit.h"
#include "platform/ical_zones.h"
#include "support/source_tree.h"
#include "support/yearly_observance_zone.h"
#include "vdir_store_fixture.h"

#include <QFile>

#include <libical/ical.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ical_zone_definitions_test {

namespace {

class ZoneDefinitionReads : public VdirStoreTest {
protected:
    static std::vector<qint64> feedStarts(const QByteArray& text, const QDateTime& from,
                                          const QDateTime& to) {
        const ICSEventContext context{QStringLiteral("subscription"), QStringLiteral("sub::feed"),
                                      QStringLiteral("#112233"), AppCalendar(appTimeZone()),
                                      QStringLiteral("(No title)")};
        std::vector<qint64> starts;
        for (const CalendarEvent& event :
             ICSParser::parseFeed(QString::fromUtf8(text), context).eventsIn(from, to)) {
            starts.push_back(event.start.toSecsSinceEpoch());
        }
        std::sort(starts.begin(), starts.end());
        return starts;
    }

    std::vector<qint64> storeStarts(const QByteArray& text, const QDateTime& from, const QDateTime& to) {
        const QString calendar = grantedCalendar();
        putFile(calendar, QStringLiteral("zone.ics"), text);
        std::vector<qint64> starts;
        for (const StoreEvent& event : store().events({calendar}, from, to)) {
            starts.push_back(event.start.toSecsSinceEpoch());
        }
        std::sort(starts.begin(), starts.end());
        return starts;
    }

    // A file of the definition's zone with an event at each of `times` reads each as libical's zone of
    // the whole definition does, on both paths; the zone made from it keeps `rulesKept` rules.
    void expectReadAsTheWholeDefinition(const QByteArray& definition, const QByteArray& tzid,
                                        const std::vector<QByteArray>& times, int rulesKept);
};

// Each wall-clock time read in libical's zone of the whole definition, as the calendar paths read a time
// in a zone (one that the clocks skip with the offset before the gap), sorted.
std::vector<qint64> libicalReadings(const QByteArray& definition, const std::vector<QByteArray>& wallTimes) {
    icalcomponent* component = icalparser_parse_string(definition.constData());
    icaltimezone* zone = icaltimezone_new();
    EXPECT_TRUE(icaltimezone_set_component(zone, component));
    const IcalTimeContext context = IcalTimeContext::current();
    std::vector<qint64> readings;
    // The latest year first: libical lists every change again each time a later year is asked about.
    for (auto time = wallTimes.rbegin(); time != wallTimes.rend(); ++time) {
        readings.push_back(icalToUtcSeconds(icaltime_from_string(time->constData()), zone, context));
    }
    icaltimezone_free(zone, 1);
    std::sort(readings.begin(), readings.end());
    return readings;
}

// Wall-clock times around the changes of the yearly observances' zone (02:00 on each month's first,
// alternately into the hour the clocks skip and the one they repeat) and between them, in `years`.
std::vector<QByteArray> timesAroundChanges(const std::vector<int>& years) {
    std::vector<QByteArray> times;
    for (const int year : years) {
        for (int month = 1; month <= 12; ++month) {
            const QByteArray day = QByteArray::number(year) + yearly_observance_zone::two(month);
            for (const QByteArray& time : {"01T013000", "01T023000", "15T120000"}) {
                times.push_back(day + time);
            }
        }
    }
    return times;
}

int rulesOf(icaltimezone* zone) {
    int rules = 0;
    for (icalcomponent* observance : icalObservancesOf(icaltimezone_get_component(zone))) {
        rules += icalcomponent_count_properties(observance, ICAL_RRULE_PROPERTY);
    }
    return rules;
}

void ZoneDefinitionReads::expectReadAsTheWholeDefinition(const QByteArray& definition, const QByteArray& tzid,
                                                         const std::vector<QByteArray>& times,
                                                         int rulesKept) {
    const std::vector<qint64> expected = libicalReadings(definition, times);
    ASSERT_FALSE(expected.empty());
    const QByteArray text = yearly_observance_zone::calendar(definition, tzid, times);
    const QDateTime from = QDateTime::fromSecsSinceEpoch(expected.front(), Qt::UTC).addDays(-1);
    const QDateTime to = QDateTime::fromSecsSinceEpoch(expected.back(), Qt::UTC).addDays(1);
    EXPECT_EQ(feedStarts(text, from, to), expected) << "feed";
    EXPECT_EQ(storeStarts(text, from, to), expected) << "store";

    IcalZoneRegistry zones;
    icaltimezone* made = zones.zoneForDefinition(definition);
    ASSERT_TRUE(made);
    EXPECT_EQ(rulesOf(made), rulesKept);
}

// Twelve hundred yearly observances, one beginning each month from 1950 to 2049, under a name the system
// does not know: each time reads as libical's zone of the whole definition reads
// it, before the first onset, between the onsets and after the last, on both paths. The zone keeps the
// rules of two observances of each month.
TEST_F(ZoneDefinitionReads, YearlyObservancesOfAMonthEachReadAsTheWholeDefinition) {
    const QByteArray definition = yearly_observance_zone::definition("Branch/Berlin", 1200, 1950);
    const std::vector<QByteArray> times =
        timesAroundChanges({1949, 1950, 1951, 1987, 2026, 2049, 2050, 2063});
    expectReadAsTheWholeDefinition(definition, "Branch/Berlin", times, 24);
}

// Observances on 84 dates of the year four days apart, six of each date beginning in different years:
// each time around every change reads as libical's zone of the whole definition reads it, on both paths.
// Each set's changes lie days from the next set's, well apart for offsets of an hour or two, so a set
// keeps two rules; but the sets of 28 April and 1 May, three days apart, keep all six.
TEST_F(ZoneDefinitionReads, ObservancesFourDaysApartReadAsTheWholeDefinition) {
    const QByteArray definition = yearly_observance_zone::fourDaysApartDefinition("Dense Time", 84 * 6);
    std::vector<QByteArray> times;
    for (const int year : {1970, 1995, 2026}) {
        for (int index = 0; index < 84; ++index) {
            const QByteArray day = QByteArray::number(year) + yearly_observance_zone::two(index % 12 + 1) +
                                   yearly_observance_zone::two(index % 28 + 1);
            for (const QByteArray& time : {"T013000", "T023000", "T120000"}) {
                times.push_back(day + time);
            }
        }
    }
    expectReadAsTheWholeDefinition(definition, "Dense Time", times, 82 * 2 + 2 * 6);
}

struct SetCase {
    const char* name;
    QByteArray observances;  // of a zone "Set Time" (lines ended by LF)
    int rulesKept;
};

void PrintTo(const SetCase& setCase, std::ostream* out) {
    *out << setCase.name;
}

QByteArray observance(const char* kind, const QByteArray& onset, const char* from, const char* to) {
    return QByteArray("BEGIN:") + kind + "\nDTSTART:" + onset + "\nTZOFFSETFROM:" + from +
           "\nTZOFFSETTO:" + to + "\nRRULE:FREQ=YEARLY\nEND:" + kind + "\n";
}

// Four winter times of one rule from 1990 on, each a year later, and a summer time beside them.
QByteArray winterSetAnd(const QByteArray& summer, int summerPlace) {
    QByteArray observances;
    for (int year = 1990; year < 1994; ++year) {
        if (year - 1990 == summerPlace) {
            observances += summer;
        }
        observances += observance("STANDARD", QByteArray::number(year) + "1001T020000", "+0200", "+0100");
    }
    return observances;
}

const SetCase kSets[] = {
    {"a set far from the other observance keeps two rules",
     winterSetAnd(observance("DAYLIGHT", "19900301T020000", "+0100", "+0200"), 0), 3},
    // The summer time changes at the winter times' very instant (00:00 UTC), listed between them: libical
    // reads the last listed of the changes at one instant.
    {"a set changing at the instant another observance does keeps every rule",
     winterSetAnd(observance("DAYLIGHT", "19901001T010000", "+0100", "+0200"), 2), 5},
    {"a set a day from another observance's change keeps every rule",
     winterSetAnd(observance("DAYLIGHT", "19900930T230000", "+0100", "+0200"), 2), 5},
    {"a set with an observance of another offset on its dates keeps every rule",
     observance("STANDARD", "19901001T020000", "+0200", "+0100") +
         observance("STANDARD", "19911001T020000", "+0200", "+0000") +
         observance("STANDARD", "19921001T020000", "+0200", "+0100") +
         observance("STANDARD", "19931001T020000", "+0200", "+0100") +
         observance("DAYLIGHT", "19900301T020000", "+0100", "+0200"),
     5},
};

class RepeatedObservanceSets : public ZoneDefinitionReads, public ::testing::WithParamInterface<SetCase> {};

TEST_P(RepeatedObservanceSets, ReadAsTheWholeDefinition) {
    const SetCase& setCase = GetParam();
    const QByteArray definition =
        QByteArray("BEGIN:VTIMEZONE\nTZID:Set Time\n" + setCase.observances + "END:VTIMEZONE\n")
            .replace("\n", "\r\n");
    std::vector<QByteArray> times;
    for (const int year : {1989, 1990, 1992, 1994, 2026}) {
        for (const QByteArray& time : {"0301T023000", "0930T233000", "1001T003000", "1001T013000",
                                       "1001T023000", "1002T000000", "1231T120000"}) {
            times.push_back(QByteArray::number(year) + time);
        }
    }
    expectReadAsTheWholeDefinition(definition, "Set Time", times, setCase.rulesKept);
}

INSTANTIATE_TEST_SUITE_P(Sets, RepeatedObservanceSets, ::testing::ValuesIn(kSets));

// A zone defined anew under the same TZID, and back: a feed's read gives the offset its own definition
// says, however often the texts were met before, and so does a store of both files.
TEST_F(ZoneDefinitionReads, ADefinitionChangedUnderItsNameIsReadAsItIsNow) {
    const auto file = [](const QByteArray& offset) {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VTIMEZONE\r\nTZID:Branch "
               "Office\r\n"
               "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:" +
               offset + "\r\nTZOFFSETTO:" + offset +
               "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:office" + offset +
               "@x\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;TZID=Branch Office:20260610T120000\r\n"
               "DURATION:PT1H\r\nSUMMARY:noon\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    const QDateTime from(QDate(2026, 6, 10), QTime(0, 0), Qt::UTC);
    const QDateTime to = from.addDays(1);
    const qint64 noonAtThree = from.addSecs(9 * 3600).toSecsSinceEpoch();
    const qint64 noonAtFive = from.addSecs(7 * 3600).toSecsSinceEpoch();
    for (int read = 0; read < 3; ++read) {
        SCOPED_TRACE(read);
        EXPECT_EQ(feedStarts(file("+0300"), from, to), std::vector<qint64>{noonAtThree});
        EXPECT_EQ(feedStarts(file("+0500"), from, to), std::vector<qint64>{noonAtFive});
    }
    const QString calendar = grantedCalendar();
    putFile(calendar, QStringLiteral("three.ics"), file("+0300"));
    putFile(calendar, QStringLiteral("five.ics"), file("+0500"));
    std::vector<qint64> starts;
    for (const StoreEvent& event : store().events({calendar}, from, to)) {
        starts.push_back(event.start.toSecsSinceEpoch());
    }
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<qint64>{noonAtFive, noonAtThree}));
}

// A definition after the event that names it: of a name the system does not know, the event is read in the
// file's own zone, at the first read and at those that know the text already; of a name the system knows
// (with other offsets), in the system's zone all the same.
TEST_F(ZoneDefinitionReads, ADefinitionAfterItsEventIsReadAtEveryRead) {
    const auto fileWith = [](const QByteArray& tzid) -> QByteArray {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VEVENT\r\nUID:late@x\r\n"
               "DTSTAMP:20260101T000000Z\r\nDTSTART;TZID=" +
               tzid +
               ":20260610T120000\r\nDURATION:PT1H\r\n"
               "SUMMARY:noon\r\nEND:VEVENT\r\nBEGIN:VTIMEZONE\r\nTZID:" +
               tzid +
               "\r\nBEGIN:STANDARD\r\n"
               "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0430\r\nTZOFFSETTO:+0430\r\nEND:STANDARD\r\n"
               "END:VTIMEZONE\r\nEND:VCALENDAR\r\n";
    };
    const QDateTime from(QDate(2026, 6, 10), QTime(0, 0), Qt::UTC);
    const QDateTime to = from.addDays(1);
    const struct {
        QByteArray tzid;
        qint64 start;
    } cases[] = {{"Branch/Lisbon", from.addSecs(7 * 3600 + 1800).toSecsSinceEpoch()},
                 {"Europe/Lisbon", from.addSecs(11 * 3600).toSecsSinceEpoch()}};
    for (const auto& shown : cases) {
        for (int read = 0; read < 2; ++read) {
            SCOPED_TRACE(shown.tzid.toStdString() + " read " + std::to_string(read));
            EXPECT_EQ(feedStarts(fileWith(shown.tzid), from, to), std::vector<qint64>{shown.start});
        }
    }
}

// The VTIMEZONE of a calendar's text, as its lines stand.
QByteArray zoneDefinitionIn(const QByteArray& text) {
    const qsizetype begin = text.indexOf("BEGIN:VTIMEZONE");
    const QByteArray end = "END:VTIMEZONE\r\n";
    return text.mid(begin, text.indexOf(end, begin) + end.size() - begin);
}

// The wall-clock times libical's walk of a rule gives from `start` ("19930328T021500") until `lastYear`.
std::vector<QByteArray> libicalRuleTimes(const char* rule, const char* start, int lastYear) {
    std::vector<QByteArray> times;
    icalrecur_iterator* walk =
        icalrecur_iterator_new(icalrecurrencetype_from_string(rule), icaltime_from_string(start));
    for (icaltimetype time = icalrecur_iterator_next(walk);
         !icaltime_is_null_time(time) && time.year <= lastYear; time = icalrecur_iterator_next(walk)) {
        times.push_back(icaltime_as_ical_string(time));
    }
    icalrecur_iterator_free(walk);
    return times;
}

// A zone written one year at a time (a summer and a winter observance for every year from 1950 to 2042,
// each with its own yearly rule and no end), and a yearly event in the hour its spring change skips every
// year: placed decade by decade from 1970, ever later years asked, each occurrence reads as libical's zone
// of the whole definition reads it, on both paths; the zone keeps the rules of two observances of each
// kind.
TEST_F(ZoneDefinitionReads, AZoneWrittenOneYearAtATimeReadsItsSkippedHourAsTheWholeDefinition) {
    QFile file(
        sourceTreePath(QStringLiteral("tests/platform/fixtures/zone_per_year_with_gap_time_event.ics")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const QByteArray definition = zoneDefinitionIn(text);
    const std::vector<qint64> expected = libicalReadings(
        definition, libicalRuleTimes("FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "19930328T021500", 2059));
    ASSERT_EQ(expected.size(), 67U);
    std::vector<qint64> feed;
    std::vector<qint64> stored;
    const QString calendar = grantedCalendar();
    putFile(calendar, QStringLiteral("zone.ics"), text);
    for (int year = 1970; year < 2060; year += 10) {
        const QDateTime from(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime to = from.addYears(10);
        const std::vector<qint64> feedDecade = feedStarts(text, from, to);
        feed.insert(feed.end(), feedDecade.begin(), feedDecade.end());
        for (const StoreEvent& event : store().events({calendar}, from, to)) {
            stored.push_back(event.start.toSecsSinceEpoch());
        }
    }
    EXPECT_EQ(feed, expected) << "feed";
    EXPECT_EQ(stored, expected) << "store";
    // 02:15 of the day of the spring change, read with the offset before it.
    EXPECT_EQ(expected.front(), QDateTime(QDate(1993, 3, 28), QTime(0, 15), Qt::UTC).toSecsSinceEpoch());

    IcalZoneRegistry zones;
    icaltimezone* made = zones.zoneForDefinition(definition);
    ASSERT_TRUE(made);
    EXPECT_EQ(rulesOf(made), 4);
}

// Many definitions of one TZID that differ but in a TZNAME (and the first in its offsets): the first in
// the file is read, however its TZID is written, on both paths; one that names no zone at its own level
// (a TZID only inside an observance) yields to the next.
TEST_F(ZoneDefinitionReads, OfManyDefinitionsOfOneTzidTheFirstInTheFileIsRead) {
    const auto definition = [](const QByteArray& tzidLine, const QByteArray& offset, int name) {
        return "BEGIN:VTIMEZONE\r\n" + tzidLine +
               "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:" + offset +
               "\r\nTZOFFSETTO:" + offset + "\r\nTZNAME:N" + QByteArray::number(name) +
               "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    };
    const QByteArray event =
        "BEGIN:VEVENT\r\nUID:noon@x\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;TZID=Branch "
        "Office:20260610T120000\r\n"
        "DURATION:PT1H\r\nSUMMARY:noon\r\nEND:VEVENT\r\n";
    QByteArray others;
    for (int name = 0; name < 200; ++name) {
        others += definition("TZID:Branch Office\r\n", "+0500", name);
    }
    const QDateTime from(QDate(2026, 6, 10), QTime(0, 0), Qt::UTC);
    const QDateTime to = from.addDays(1);
    const qint64 noonAtThree = from.addSecs(9 * 3600).toSecsSinceEpoch();
    const qint64 noonAtFive = from.addSecs(7 * 3600).toSecsSinceEpoch();
    const struct {
        const char* name;
        QByteArray first;
        qint64 start;
    } cases[] = {
        {"the first in plain form", definition("TZID:Branch Office\r\n", "+0300", -1), noonAtThree},
        {"the first with its TZID in lower case, after its observance",
         QByteArray(definition({}, "+0300", -1))
             .replace("END:STANDARD\r\n", "END:STANDARD\r\ntzid:Branch Office\r\n"),
         noonAtThree},
        {"the first with a TZID only inside its observance",
         QByteArray(definition({}, "+0300", -1))
             .replace("TZNAME:N-1\r\n", "TZNAME:N-1\r\nTZID:Branch Office\r\n"),
         noonAtFive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n" + c.first +
                                others + event + "END:VCALENDAR\r\n";
        EXPECT_EQ(feedStarts(text, from, to), std::vector<qint64>{c.start}) << "feed";
        EXPECT_EQ(storeStarts(text, from, to), std::vector<qint64>{c.start}) << "store";
    }
}

}  // namespace

}  // namespace ical_zone_definitions_test
