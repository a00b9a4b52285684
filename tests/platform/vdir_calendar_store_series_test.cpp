// Repeating events in the local store: expansion (checked against libical walking each series from its
// start), overrides and exceptions, and the three spans of a change.
#include "platform/ical_event_edit.h"
#include "platform/vdir_calendar_store.h"
#include "support/sync_log_messages.h"
#include "vdir_store_fixture.h"

#include <QMap>

#include <libical/ical.h>

#include <set>

namespace vdir_calendar_store_series_test {

namespace {

using Starts = std::set<qint64>;

void collectSpan(icalcomponent*, icaltime_span* span, void* data) {
    static_cast<Starts*>(data)->insert(span->start);
}

// libical's own expansion of every series master in the given texts, overrides left aside.
Starts libicalStarts(const QList<QByteArray>& texts, const QDateTime& from, const QDateTime& to) {
    Starts starts;
    for (const QByteArray& text : texts) {
        icalcomponent* calendar = icalparser_parse_string(text.constData());
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
                continue;
            }
            icalcomponent_foreach_recurrence(
                event,
                icaltime_from_timet_with_zone(from.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone()),
                icaltime_from_timet_with_zone(to.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone()),
                collectSpan, &starts);
        }
        icalcomponent_free(calendar);
    }
    return starts;
}

Starts startsOf(const QList<StoreEvent>& events) {
    Starts starts;
    for (const StoreEvent& event : events) {
        starts.insert(event.start.toSecsSinceEpoch());
    }
    return starts;
}

QByteArray seriesFile(const QByteArray& uid, const QByteArray& start, const QByteArray& end,
                      const QByteArray& rule, const QByteArray& more = {}) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other tool//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20230101T000000Z\r\nDTSTART" + start + "\r\nDTEND" + end + "\r\nRRULE:" + rule +
           "\r\nSUMMARY:series\r\nX-OTHER-TOOL;X-PARAM=kept:value we do not know\r\n" + more +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

StoreEventDraft draftFrom(const StoreEvent& event, const QString& title) {
    StoreEventDraft draft;
    draft.title = title;
    draft.start = event.start;
    draft.end = event.end;
    draft.isAllDay = event.isAllDay;
    return draft;
}

class VdirSeriesTest : public VdirStoreTest {
protected:
    void SetUp() override { m_calendar = grantedCalendar(); }

    QList<QByteArray> allFileTexts() const {
        QList<QByteArray> texts;
        for (const QString& name : icsFiles(m_calendar)) {
            texts.append(fileText(m_calendar, name));
        }
        return texts;
    }

    std::optional<StoreEvent> at(const QList<StoreEvent>& events, const QDateTime& start) const {
        for (const StoreEvent& event : events) {
            if (event.start == start) {
                return event;
            }
        }
        return std::nullopt;
    }

    QString m_calendar;
};

TEST_F(VdirSeriesTest, WeeklySeriesWithAnOverrideAndAnException) {
    putFixture(m_calendar, QStringLiteral("rfc5545_recurrence_id.ics"));
    const QTimeZone newYork("America/New_York");
    const auto ny = [&](int month, int day, int hour) {
        return QDateTime(QDate(2007, month, day), QTime(hour, 0), newYork).toUTC();
    };
    const QList<StoreEvent> found = eventsIn(m_calendar, ny(1, 1, 0), ny(3, 1, 0));
    QList<QDateTime> starts;
    for (const StoreEvent& event : found) {
        starts.append(event.start);
    }
    EXPECT_EQ(starts, (QList<QDateTime>{ny(1, 2, 9), ny(1, 9, 9), ny(1, 24, 14), ny(1, 30, 9), ny(2, 6, 9),
                                        ny(2, 13, 9), ny(2, 20, 9), ny(2, 27, 9)}));
    ASSERT_EQ(found.size(), 8);
    std::set<QString> ids;
    for (const StoreEvent& event : found) {
        ids.insert(event.id);
        EXPECT_EQ(event.seriesId, found.first().seriesId);
        EXPECT_TRUE(event.hasRecurrenceRules);
        EXPECT_EQ(event.recurrenceRules,
                  QStringList{QStringLiteral("FREQ=WEEKLY;UNTIL=20070227T140000Z;BYDAY=TU")});
    }
    EXPECT_EQ(ids.size(), 8u) << "every occurrence has its own identifier";
    EXPECT_EQ(eventsIn(m_calendar, ny(1, 1, 0), ny(3, 1, 0)), found) << "stable across reads";

    const StoreEvent& moved = found[2];
    EXPECT_TRUE(moved.isDetached);
    EXPECT_EQ(moved.title, QStringLiteral("Weekly status (moved)"));
    EXPECT_EQ(moved.occurrenceDate, ny(1, 23, 9));
    EXPECT_EQ(store().event(moved.id), moved);
    EXPECT_TRUE(eventsIn(m_calendar, ny(1, 23, 8), ny(1, 23, 11)).isEmpty()) << "the original slot is empty";

    const StoreEvent& first = found.first();
    EXPECT_EQ(first.title, QStringLiteral("Weekly status"));
    EXPECT_EQ(first.timeZoneId, QStringLiteral("America/New_York"));
    EXPECT_EQ(first.url, QUrl(QStringLiteral("http://example.com/pub/calendars/jsmith/mytime.ics")));
    ASSERT_TRUE(first.organizer);
    EXPECT_EQ(first.organizer->url, QStringLiteral("mailto:jsmith@example.com"));
    EXPECT_EQ(first.organizer->name, QStringLiteral("John Smith"));
    ASSERT_EQ(first.attendees.size(), 4);
    EXPECT_EQ(first.attendees[0],
              (StoreParticipant{QStringLiteral("mailto:hcabot@example.com"), QStringLiteral("Henry Cabot"),
                                StoreParticipantStatus::tentative, StoreParticipantRole::required, false}));
    EXPECT_EQ(first.attendees[1].role, StoreParticipantRole::chair);
    EXPECT_EQ(first.attendees[1].status, StoreParticipantStatus::accepted);
    EXPECT_EQ(first.attendees[2].role, StoreParticipantRole::optional);
    EXPECT_EQ(first.attendees[2].status, StoreParticipantStatus::declined);
    EXPECT_FALSE(first.attendees[2].name);
    EXPECT_EQ(first.attendees[3].url, QStringLiteral("urn:uuid:conference-room-a"));
    EXPECT_EQ(first.attendees[3].status, StoreParticipantStatus::pending);
}

TEST_F(VdirSeriesTest, WindowsFarFromTheStartMatchLibicalWalkingFromTheStart) {
    struct Case {
        QByteArray start, end, rule;
    };
    const Case cases[] = {
        {";TZID=Europe/Berlin:20040105T090000", ";TZID=Europe/Berlin:20040105T100000",
         "FREQ=WEEKLY;BYDAY=MO,WE"},
        {";TZID=Europe/Berlin:20040105T233000", ";TZID=Europe/Berlin:20040106T003000",
         "FREQ=DAILY;INTERVAL=3"},
        {";TZID=Europe/Berlin:20040113T080000", ";TZID=Europe/Berlin:20040113T090000",
         "FREQ=MONTHLY;BYDAY=2TU"},
        {";TZID=Europe/Berlin:20040131T120000", ";TZID=Europe/Berlin:20040131T130000",
         "FREQ=MONTHLY;BYMONTHDAY=31"},
        {";TZID=Europe/Berlin:20040106T070000", ";TZID=Europe/Berlin:20040106T073000",
         "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH"},
        {";TZID=Europe/Berlin:20040105T090000", ";TZID=Europe/Berlin:20040105T100000",
         "FREQ=WEEKLY;COUNT=1100"},
        {";TZID=America/New_York:20040130T170000", ";TZID=America/New_York:20040130T180000",
         "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"},
        {":20040105T090000Z", ":20040105T100000Z", "FREQ=WEEKLY;BYDAY=FR;UNTIL=20240322T090000Z"},
        {";TZID=Asia/Tokyo:20040329T100000", ";TZID=Asia/Tokyo:20040329T110000", "FREQ=YEARLY"},
    };
    const QDateTime from(QDate(2024, 2, 20), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2024, 5, 3), QTime(0, 0), Qt::UTC);
    int index = 0;
    for (const Case& item : cases) {
        const QString name = QStringLiteral("case%1.ics").arg(index++);
        putFile(m_calendar, name, seriesFile(name.toUtf8(), item.start, item.end, item.rule));
        const QList<StoreEvent> found = eventsIn(m_calendar, from, to);
        const Starts expected = libicalStarts({fileText(m_calendar, name)}, from, to);
        EXPECT_FALSE(expected.empty()) << item.rule.constData();
        EXPECT_EQ(startsOf(found), expected) << item.rule.constData();
        QFile::remove(root() + QLatin1Char('/') + m_calendar + QLatin1Char('/') + name);
    }
}

// A weekly series on Mondays at 09:00 in Tokyo from 2024-01-01, with each way of ending.
class VdirSpanTest : public VdirSeriesTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        VdirSeriesTest::SetUp();
        putFile(m_calendar, QStringLiteral("weekly.ics"),
                seriesFile("weekly@other", ";TZID=Asia/Tokyo:20240101T090000",
                           ";TZID=Asia/Tokyo:20240101T100000", GetParam()));
    }
    QList<StoreEvent> year() { return eventsIn(m_calendar, tokyo(2023, 12, 1), tokyo(2025, 1, 1)); }
};

TEST_P(VdirSpanTest, ThisEventChangesOneOccurrenceOnly) {
    const QList<StoreEvent> before = year();
    const std::optional<StoreEvent> third = at(before, tokyo(2024, 1, 15, 9));
    ASSERT_TRUE(third);
    StoreEventDraft draft = draftFrom(*third, QStringLiteral("moved"));
    draft.start = tokyo(2024, 1, 16, 13);
    draft.end = tokyo(2024, 1, 16, 14);
    store().updateEvent(third->id, draft, StoreSpan::thisEvent);

    const QList<StoreEvent> after = year();
    ASSERT_EQ(after.size(), before.size());
    const std::optional<StoreEvent> moved = at(after, tokyo(2024, 1, 16, 13));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->id, third->id) << "the occurrence keeps its identifier";
    EXPECT_EQ(moved->title, QStringLiteral("moved"));
    EXPECT_TRUE(moved->isDetached);
    EXPECT_FALSE(at(after, tokyo(2024, 1, 15, 9)));
    EXPECT_EQ(at(after, tokyo(2024, 1, 22, 9))->title, QStringLiteral("series"));

    store().removeEvent(at(after, tokyo(2024, 1, 22, 9))->id, StoreSpan::thisEvent);
    store().removeEvent(moved->id, StoreSpan::thisEvent);
    const QList<StoreEvent> left = year();
    EXPECT_EQ(left.size(), before.size() - 2);
    EXPECT_FALSE(at(left, tokyo(2024, 1, 22, 9)));
    EXPECT_FALSE(at(left, tokyo(2024, 1, 16, 13)));
    EXPECT_TRUE(at(left, tokyo(2024, 1, 29, 9)));
    EXPECT_TRUE(
        fileText(m_calendar, QStringLiteral("weekly.ics")).contains("X-OTHER-TOOL;X-PARAM=kept:value we"));
}

TEST_P(VdirSpanTest, FutureEventsSplitsIntoTwoHalvesWithTheOriginalOccurrences) {
    const QDateTime from = tokyo(2023, 12, 1);
    const QDateTime to = tokyo(2026, 1, 1);
    const Starts original = libicalStarts(allFileTexts(), from, to);
    // An occurrence changed on its own after the split point goes with the second half.
    const std::optional<StoreEvent> later = at(year(), tokyo(2024, 2, 19, 9));
    ASSERT_TRUE(later);
    StoreEventDraft detached = draftFrom(*later, QStringLiteral("own"));
    store().updateEvent(later->id, detached, StoreSpan::thisEvent);

    const std::optional<StoreEvent> split = at(year(), tokyo(2024, 1, 29, 9));
    ASSERT_TRUE(split);
    store().updateEvent(split->id, draftFrom(*split, QStringLiteral("renamed")), StoreSpan::futureEvents);

    const QList<QByteArray> texts = allFileTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(libicalStarts(texts, from, to), original);
    for (const QByteArray& text : texts) {
        EXPECT_TRUE(text.contains("X-OTHER-TOOL")) << "both halves keep what we do not know";
    }
    const QList<StoreEvent> after = eventsIn(m_calendar, from, to);
    EXPECT_EQ(startsOf(after), original);
    for (const StoreEvent& event : after) {
        if (event.start == tokyo(2024, 2, 19, 9)) {
            EXPECT_EQ(event.title, QStringLiteral("own"));
        } else {
            EXPECT_EQ(event.title,
                      event.start < split->start ? QStringLiteral("series") : QStringLiteral("renamed"))
                << event.start.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST_P(VdirSpanTest, AllEventsShiftsTheSeriesByTheOccurrencesChange) {
    QList<StoreEvent> before = year();
    // One occurrence cancelled and one moved on its own beforehand.
    store().removeEvent(at(before, tokyo(2024, 2, 5, 9))->id, StoreSpan::thisEvent);
    StoreEventDraft own = draftFrom(*at(before, tokyo(2024, 1, 22, 9)), QStringLiteral("own"));
    own.start = tokyo(2024, 1, 22, 15);
    own.end = tokyo(2024, 1, 22, 16);
    store().updateEvent(at(before, tokyo(2024, 1, 22, 9))->id, own, StoreSpan::thisEvent);
    before = year();

    // From the third Monday 09:00-10:00 to Tuesday 10:30-12:00: one day, ninety minutes, and longer.
    const std::optional<StoreEvent> third = at(before, tokyo(2024, 1, 15, 9));
    StoreEventDraft draft = draftFrom(*third, QStringLiteral("shifted"));
    draft.start = tokyo(2024, 1, 16, 10, 30);
    draft.end = tokyo(2024, 1, 16, 12);
    store().updateEvent(third->id, draft, StoreSpan::allEvents);

    const QList<StoreEvent> after = year();
    ASSERT_EQ(after.size(), before.size());
    for (const StoreEvent& event : before) {
        if (event.isDetached) {
            // Its own time moves as its place did, in its own length.
            const std::optional<StoreEvent> kept = at(after, event.start.addSecs(86400 + 5400));
            ASSERT_TRUE(kept) << "an override keeps its own time, moved with its place";
            EXPECT_EQ(kept->title, QStringLiteral("own"));
            EXPECT_EQ(kept->end, kept->start.addSecs(3600));
            continue;
        }
        const std::optional<StoreEvent> moved = at(after, event.start.addSecs(86400 + 5400));
        ASSERT_TRUE(moved) << event.start.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(moved->title, QStringLiteral("shifted"));
        EXPECT_EQ(moved->end, moved->start.addSecs(5400));
    }
    EXPECT_FALSE(at(after, tokyo(2024, 2, 6, 10, 30))) << "the cancelled occurrence stays cancelled";
    EXPECT_FALSE(at(after, tokyo(2024, 1, 23, 10, 30))) << "the moved occurrence is not there twice";
}

TEST_P(VdirSpanTest, RemovingFutureEventsEndsTheSeries) {
    const QList<StoreEvent> before = year();
    store().removeEvent(at(before, tokyo(2024, 2, 12, 9))->id, StoreSpan::futureEvents);
    const QList<StoreEvent> after = year();
    ASSERT_EQ(after.size(), 6);
    EXPECT_EQ(after.last().start, tokyo(2024, 2, 5, 9));

    store().removeEvent(after.first().id, StoreSpan::futureEvents);
    EXPECT_TRUE(icsFiles(m_calendar).isEmpty()) << "from the first occurrence on is all of it";
}

INSTANTIATE_TEST_SUITE_P(Endings, VdirSpanTest,
                         ::testing::Values("FREQ=WEEKLY;BYDAY=MO", "FREQ=WEEKLY;COUNT=20",
                                           "FREQ=WEEKLY;UNTIL=20240520T000000Z"));

TEST_F(VdirSeriesTest, AllDaySeriesKeepsItsDays) {
    putFile(m_calendar, QStringLiteral("birthday.ics"),
            seriesFile("birthday@other", ";VALUE=DATE:20000229", ";VALUE=DATE:20000301",
                       "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1"));
    QList<StoreEvent> found = eventsIn(m_calendar, tokyo(2023, 1, 1), tokyo(2025, 1, 1));
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found[0].isAllDay);
    EXPECT_EQ(found[0].start, tokyo(2023, 2, 28));
    EXPECT_EQ(found[0].end, tokyo(2023, 3, 1));
    EXPECT_EQ(found[1].start, tokyo(2024, 2, 29));
    EXPECT_TRUE(found[1].id.endsWith(QStringLiteral("/20240229")));

    StoreEventDraft draft = draftFrom(found[1], QStringLiteral("閏日"));
    draft.end = found[1].end.addSecs(-1);  // as drafts give it: a moment on the last day
    store().updateEvent(found[1].id, draft, StoreSpan::thisEvent);
    found = eventsIn(m_calendar, tokyo(2023, 1, 1), tokyo(2025, 1, 1));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[1].title, QStringLiteral("閏日"));
    EXPECT_EQ(found[1].start, tokyo(2024, 2, 29));
    EXPECT_EQ(found[1].end, tokyo(2024, 3, 1));
}

TEST_F(VdirSeriesTest, FilesOfOtherProgramsRead) {
    putFixture(m_calendar, QStringLiteral("google_export_exdate.ics"));
    putFixture(m_calendar, QStringLiteral("exchange_pacific_standard_time.ics"));
    putFixture(m_calendar, QStringLiteral("rfc5545_alarms.ics"));

    const QDateTime from(QDate(2013, 9, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2013, 11, 1), QTime(0, 0), Qt::UTC);
    const QList<StoreEvent> google = eventsIn(m_calendar, from, to);
    EXPECT_EQ(google.size(), 11);
    EXPECT_EQ(startsOf(google),
              libicalStarts({fileText(m_calendar, QStringLiteral("google_export_exdate.ics"))}, from, to));
    EXPECT_EQ(google.first().start, QDateTime(QDate(2013, 9, 7), QTime(16, 0), Qt::UTC));
    EXPECT_EQ(google.first().location, QStringLiteral("12th and Market Streets (weather permitting)"));

    const QList<StoreEvent> exchange =
        eventsIn(m_calendar, QDateTime(QDate(2017, 2, 24), QTime(0, 0), Qt::UTC),
                 QDateTime(QDate(2017, 2, 25), QTime(0, 0), Qt::UTC));
    ASSERT_EQ(exchange.size(), 1);
    EXPECT_EQ(exchange.first().start, QDateTime(QDate(2017, 2, 24), QTime(20, 0), Qt::UTC));
    EXPECT_EQ(exchange.first().timeZoneId, QStringLiteral("Pacific Standard Time"));

    const QList<StoreEvent> review = eventsIn(m_calendar, QDateTime(QDate(1997, 9, 3), QTime(0, 0), Qt::UTC),
                                              QDateTime(QDate(1997, 9, 4), QTime(0, 0), Qt::UTC));
    ASSERT_EQ(review.size(), 1);
    const QList<StoreAlarm> expected{
        {-1800, std::nullopt},
        {9000 + 300, std::nullopt},
        {0, QDateTime(QDate(1997, 3, 17), QTime(13, 30), Qt::UTC)},
    };
    EXPECT_EQ(review.first().alarms, expected);
}

// A file's own VTIMEZONEs decide its TZIDs: one name defined apart in two files stays two zones, and a
// file with several definitions gives each TZID its own.
TEST_F(VdirSeriesTest, EachFileKeepsItsOwnZoneDefinitions) {
    const auto zone = [](const QByteArray& name, const QByteArray& offset) {
        return "BEGIN:VTIMEZONE\r\nTZID:" + name + "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n" +
               "TZOFFSETFROM:" + offset + "\r\nTZOFFSETTO:" + offset +
               "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    };
    const auto event = [](const QByteArray& uid, const QByteArray& tzid) {
        return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;TZID=" + tzid +
               ":20240305T120000\r\nDURATION:PT1H\r\nSUMMARY:" + uid + "\r\nEND:VEVENT\r\n";
    };
    const QByteArray head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n";
    const QByteArray tail = "END:VCALENDAR\r\n";
    putFile(m_calendar, QStringLiteral("east.ics"),
            head + zone("Office", "+0900") + event("east", "Office") + tail);
    putFile(m_calendar, QStringLiteral("west.ics"),
            head + zone("Office", "-0500") + event("west", "Office") + tail);
    putFile(m_calendar, QStringLiteral("two.ics"),
            head + zone("Paris", "+0100") + zone("Delhi", "+0530") + event("paris", "Paris") +
                event("delhi", "Delhi") + tail);

    QMap<QString, QDateTime> starts;
    for (const StoreEvent& found : eventsIn(m_calendar, QDateTime(QDate(2024, 3, 4), QTime(0, 0), Qt::UTC),
                                            QDateTime(QDate(2024, 3, 7), QTime(0, 0), Qt::UTC))) {
        starts.insert(found.title.value_or(QString()), found.start);
    }
    const QMap<QString, QDateTime> expected{
        {QStringLiteral("east"), QDateTime(QDate(2024, 3, 5), QTime(3, 0), Qt::UTC)},
        {QStringLiteral("west"), QDateTime(QDate(2024, 3, 5), QTime(17, 0), Qt::UTC)},
        {QStringLiteral("paris"), QDateTime(QDate(2024, 3, 5), QTime(11, 0), Qt::UTC)},
        {QStringLiteral("delhi"), QDateTime(QDate(2024, 3, 5), QTime(6, 30), Qt::UTC)},
    };
    EXPECT_EQ(starts, expected);
}

// A big folder is parsed a batch at a time on worker threads, and its large files in their turn on the
// reading thread, an event at a time: each file still gets its own text and zones (written before or
// after its events), across the batches' edges, and each unreadable one is named once.
TEST_F(VdirSeriesTest, AFolderOfManyFilesReadsEachFileWithItsOwnZone) {
    constexpr int kFiles = 300;
    const auto offsetOf = [](int i) { return (i % 24) - 11; };  // whole hours, -11 to +12
    // Lines of about 64 bytes, enough to make a file of `kiB` KiB.
    const auto padding = [](int kiB) {
        QByteArray lines;
        for (int line = 0; line < kiB * 16; ++line) {
            lines += "X-PADDING:" + QByteArray(52, 'p') + "\r\n";
        }
        return lines;
    };
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray index = QByteArray::number(i);
        if (i % 50 == 7) {
            putFile(m_calendar, QStringLiteral("broken-%1.ics").arg(i), "BEGIN:VCALENDAR\r\nBEGIN:VEV");
            continue;
        }
        const QByteArray offset = (offsetOf(i) < 0 ? "-" : "+") +
                                  QByteArray::number(std::abs(offsetOf(i))).rightJustified(2, '0') + "00";
        const QByteArray zone =
            "BEGIN:VTIMEZONE\r\nTZID:Office\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
            "TZOFFSETFROM:" +
            offset + "\r\nTZOFFSETTO:" + offset + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
        // Some files large enough to fill a batch by their size, some too large to be parsed ahead.
        const bool large = i % 100 == 61;
        const int paddingKiB = large ? 100 : (i % 10 == 3 ? 40 : 0);
        const QByteArray event = "BEGIN:VEVENT\r\nUID:e" + index +
                                 "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;TZID=Office:20240305T120000\r\n"
                                 "DURATION:PT1H\r\nSUMMARY:" +
                                 index + "\r\n" + padding(paddingKiB) + "END:VEVENT\r\n";
        putFile(m_calendar, QStringLiteral("e%1.ics").arg(i),
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n" + (large ? event + zone : zone + event) +
                    "END:VCALENDAR\r\n");
    }
    const int namedBefore = syncLogMessages().filter(QStringLiteral("broken-")).size();

    QMap<int, QDateTime> starts;
    for (const StoreEvent& found : eventsIn(m_calendar, QDateTime(QDate(2024, 3, 4), QTime(0, 0), Qt::UTC),
                                            QDateTime(QDate(2024, 3, 7), QTime(0, 0), Qt::UTC))) {
        starts.insert(found.title.value_or(QString()).toInt(), found.start);
    }
    QMap<int, QDateTime> expected;
    for (int i = 0; i < kFiles; ++i) {
        if (i % 50 != 7) {
            expected.insert(i,
                            QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC).addSecs(-3600 * offsetOf(i)));
        }
    }
    EXPECT_EQ(starts, expected);
    (void)eventsIn(m_calendar, QDateTime(QDate(2024, 3, 4), QTime(0, 0), Qt::UTC),
                   QDateTime(QDate(2024, 3, 7), QTime(0, 0), Qt::UTC));
    const QStringList named = syncLogMessages().filter(QStringLiteral("broken-")).mid(namedBefore);
    EXPECT_EQ(named.size(), 6) << named.join(u'\n').toStdString();
    for (int i = 7; i < kFiles; i += 50) {
        EXPECT_EQ(named.filter(QStringLiteral("/broken-%1.ics").arg(i)).size(), 1) << i;
    }
}

TEST_F(VdirSeriesTest, UnknownPropertiesSurviveOurEdits) {
    putFixture(m_calendar, QStringLiteral("google_structured_location.ics"));
    const QList<StoreEvent> found = eventsIn(m_calendar, QDateTime(QDate(2016, 11, 1), QTime(0, 0), Qt::UTC),
                                             QDateTime(QDate(2016, 11, 5), QTime(0, 0), Qt::UTC));
    ASSERT_EQ(found.size(), 4);
    store().updateEvent(found[1].id, draftFrom(found[1], QStringLiteral("one")), StoreSpan::thisEvent);
    store().updateEvent(found[0].id, draftFrom(found[0], QStringLiteral("all")), StoreSpan::allEvents);
    const QByteArray text = fileText(m_calendar, QStringLiteral("google_structured_location.ics"));
    // Unfolded, the property keeps its parameters and value.
    const QByteArray unfolded = QByteArray(text).replace("\r\n ", "");
    EXPECT_EQ(unfolded.count("X-APPLE-STRUCTURED-LOCATION;VALUE=URI;X-ADDRESS="), 2) << unfolded.constData();
    // (libical writes the empty parameter as "", which means the same.)
    EXPECT_TRUE(unfolded.contains(
        "X-APPLE-RADIUS=49.91305866584698;X-APPLE-REFERENCEFRAME=1;X-TITLE=\"\":geo:52.382762,7.528319"));
    EXPECT_TRUE(unfolded.contains("X-WR-CALNAME:ITC"));
    EXPECT_TRUE(unfolded.contains("BEGIN:VTIMEZONE"));
}

TEST_F(VdirSeriesTest, ASeriesThatRepeatsEverySecondIsCutAndNamedOnce) {
    putFile(m_calendar, QStringLiteral("seconds-3f9a.ics"),
            seriesFile("seconds@other", ":20240301T000000Z", ":20240301T000001Z", "FREQ=SECONDLY"));
    putFile(m_calendar, QStringLiteral("lunch.ics"),
            seriesFile("lunch@other", ":20240305T030000Z", ":20240305T040000Z", "FREQ=DAILY;COUNT=3"));
    const auto namings = [] { return syncLogMessages().filter(QStringLiteral("seconds-3f9a.ics")).size(); };
    const int before = namings();
    for (int read = 0; read < 2; ++read) {
        const QList<StoreEvent> found = eventsIn(m_calendar, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
        ASSERT_EQ(found.size(), qsizetype(kMaximumOccurrencesPerSeries) + 3);
        const QDateTime first(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);
        EXPECT_EQ(found.first().start, first);
        // The first ones of the window are kept, the other series whole.
        EXPECT_EQ(found[qsizetype(kMaximumOccurrencesPerSeries) - 1].start,
                  first.addSecs(qint64(kMaximumOccurrencesPerSeries) - 1));
        EXPECT_EQ(found.last().title, QStringLiteral("series"));
        EXPECT_EQ(found.last().start, QDateTime(QDate(2024, 3, 7), QTime(3, 0), Qt::UTC));
    }
    EXPECT_EQ(namings(), before + 1);
}

// A change that keeps the times keeps the event's own zone; read back with libical.
TEST_F(VdirSeriesTest, ATitleOnlyChangeKeepsTheEventsOwnZone) {
    putFile(m_calendar, QStringLiteral("ny-series.ics"),
            seriesFile("ny-series@other", ";TZID=America/New_York:20240108T090000",
                       ";TZID=America/New_York:20240108T100000", "FREQ=WEEKLY;COUNT=10"));
    putFile(m_calendar, QStringLiteral("ny-single.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other tool//EN\r\nBEGIN:VEVENT\r\nUID:ny-single\r\n"
            "DTSTAMP:20230101T000000Z\r\nDTSTART;TZID=America/New_York:20240110T150000\r\n"
            "DURATION:PT45M\r\nSUMMARY:single\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    const QTimeZone newYork("America/New_York");
    const auto ny = [&](int day, int hour, int minute = 0) {
        return QDateTime(QDate(2024, 1, day), QTime(hour, minute), newYork).toUTC();
    };
    const QList<StoreEvent> before = eventsIn(m_calendar, ny(1, 0), ny(31, 0));
    const std::optional<StoreEvent> third = at(before, ny(22, 9));
    const std::optional<StoreEvent> single = at(before, ny(10, 15));
    ASSERT_TRUE(third && single);
    store().updateEvent(third->id, draftFrom(*third, QStringLiteral("renamed")), StoreSpan::thisEvent);
    store().updateEvent(single->id, draftFrom(*single, QStringLiteral("renamed single")),
                        StoreSpan::thisEvent);

    struct Written {
        QByteArray tzid;
        icaltimetype start;
    };
    // The zone and wall time DTSTART of the component with this title is written in.
    const auto written = [&](const QString& fileName, const char* title) -> std::optional<Written> {
        IcalComponentPtr calendar = parseIcalCalendar(fileText(m_calendar, fileName));
        for (icalcomponent* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
             event; event = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
            if (qstrcmp(icalcomponent_get_summary(event), title) != 0) {
                continue;
            }
            icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
            icalparameter* tzid = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER);
            return Written{tzid ? QByteArray(icalparameter_get_tzid(tzid)) : QByteArray(),
                           icalproperty_get_dtstart(start)};
        }
        return std::nullopt;
    };
    const std::optional<Written> occurrence = written(QStringLiteral("ny-series.ics"), "renamed");
    ASSERT_TRUE(occurrence);
    EXPECT_EQ(occurrence->tzid, "America/New_York");
    EXPECT_EQ(occurrence->start.hour, 9);
    const std::optional<Written> alone = written(QStringLiteral("ny-single.ics"), "renamed single");
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->tzid, "America/New_York");
    EXPECT_EQ(alone->start.hour, 15);
    EXPECT_TRUE(fileText(m_calendar, QStringLiteral("ny-single.ics")).contains("DURATION:PT45M"));

    const QList<StoreEvent> after = eventsIn(m_calendar, ny(1, 0), ny(31, 0));
    EXPECT_EQ(at(after, ny(22, 9))->title, QStringLiteral("renamed"));
    EXPECT_EQ(at(after, ny(22, 9))->timeZoneId, QStringLiteral("America/New_York"));
    EXPECT_EQ(at(after, ny(10, 15))->end, ny(10, 15, 45));

    // A change of the times by the user writes the application's zone, as before.
    StoreEventDraft moved = draftFrom(*at(after, ny(10, 15)), QStringLiteral("moved single"));
    moved.start = ny(10, 16);
    moved.end = ny(10, 17);
    store().updateEvent(single->id, moved, StoreSpan::thisEvent);
    EXPECT_EQ(written(QStringLiteral("ny-single.ics"), "moved single")->tzid, "Asia/Tokyo");
}

}  // namespace

}  // namespace vdir_calendar_store_series_test
