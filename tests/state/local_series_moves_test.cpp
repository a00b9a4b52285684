// Repeating events as other programs write them, moved from one occurrence through the application into
// the real local store in a temporary folder, with each scope: the files hold, as libical expands them,
// every occurrence where the user put it. The moved one is where it was dropped, every other one at its
// place in the moved series, and cancelled and changed occurrences keep what they had of their own.
#include "local_series_fixture.h"

#include "logic/series_rule_move.h"
#include "support/locale_scopes.h"
#include "support/series_places.h"

#include <QDir>
#include <QSet>

#include <libical/ical.h>

#include <functional>

namespace local_series_moves_test {

namespace {

using namespace SeriesPlaces;
using namespace LocalStoreOccurrences;

const QTimeZone kTokyo("Asia/Tokyo");
const QTimeZone kBerlin("Europe/Berlin");
const QTimeZone kNewYork("America/New_York");

QDateTime wall(const QTimeZone& zone, int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), zone).toUTC();
}

const QByteArray kTokyoZone =
    "BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nX-LIC-LOCATION:Asia/Tokyo\r\nBEGIN:STANDARD\r\n"
    "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nTZNAME:JST\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n";

QByteArray calendar(const QByteArray& producer, const QByteArray& zones, const QByteArray& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:" + producer + "\r\nCALSCALE:GREGORIAN\r\n" + zones +
           events + "END:VCALENDAR\r\n";
}

// A Google export: Mondays 10:00 in Tokyo, one Monday deleted, one moved to 15:00 on its day.
const QByteArray kGoogleWeekly = calendar(
    "-//Google Inc//Google Calendar 70.9054//EN", kTokyoZone,
    "BEGIN:VEVENT\r\nDTSTART;TZID=Asia/Tokyo:20240304T100000\r\nDTEND;TZID=Asia/Tokyo:20240304T110000\r\n"
    "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nEXDATE;TZID=Asia/Tokyo:20240325T100000\r\nDTSTAMP:20240301T000000Z\r\n"
    "UID:5v3gq1lvi2s0l7b7u0mcc0k3jd@google.com\r\nSEQUENCE:0\r\nSTATUS:CONFIRMED\r\nSUMMARY:Standup\r\n"
    "TRANSP:OPAQUE\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nDTSTART;TZID=Asia/Tokyo:20240401T150000\r\nDTEND;TZID=Asia/Tokyo:20240401T160000\r\n"
    "DTSTAMP:20240301T000000Z\r\nUID:5v3gq1lvi2s0l7b7u0mcc0k3jd@google.com\r\n"
    "RECURRENCE-ID;TZID=Asia/Tokyo:20240401T100000\r\nSEQUENCE:1\r\nSTATUS:CONFIRMED\r\nSUMMARY:Standup\r\n"
    "TRANSP:OPAQUE\r\nEND:VEVENT\r\n");

// A Google export: the third Saturday of each month, the one of April in Room 7, May's deleted.
const QByteArray kGoogleThirdSaturday = calendar(
    "-//Google Inc//Google Calendar 70.9054//EN", kTokyoZone,
    "BEGIN:VEVENT\r\nDTSTART;TZID=Asia/Tokyo:20240120T100000\r\nDTEND;TZID=Asia/Tokyo:20240120T120000\r\n"
    "RRULE:FREQ=MONTHLY;BYDAY=3SA\r\nEXDATE;TZID=Asia/Tokyo:20240518T100000\r\nDTSTAMP:20240101T000000Z\r\n"
    "UID:0h1c2tq5b8m3b2k6n1h5r9v7s4@google.com\r\nLOCATION:Hall\r\nSUMMARY:Book club\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nDTSTART;TZID=Asia/Tokyo:20240420T100000\r\nDTEND;TZID=Asia/Tokyo:20240420T120000\r\n"
    "DTSTAMP:20240101T000000Z\r\nUID:0h1c2tq5b8m3b2k6n1h5r9v7s4@google.com\r\n"
    "RECURRENCE-ID;TZID=Asia/Tokyo:20240420T100000\r\nLOCATION:Room 7\r\nDESCRIPTION:bring laptops\r\n"
    "SUMMARY:Book club\r\nEND:VEVENT\r\n");

// Outlook: the last Saturday of each month, in its Windows zone.
const QByteArray kOutlookLastSaturday = calendar(
    "-//Microsoft Corporation//Outlook 16.0 MIMEDIR//EN",
    "BEGIN:VTIMEZONE\r\nTZID:Tokyo Standard Time\r\nBEGIN:STANDARD\r\nDTSTART:16010101T000000\r\n"
    "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n",
    "BEGIN:VEVENT\r\nCLASS:PUBLIC\r\nDTSTART;TZID=\"Tokyo Standard Time\":20240127T090000\r\n"
    "DTEND;TZID=\"Tokyo Standard Time\":20240127T100000\r\nRRULE:FREQ=MONTHLY;COUNT=10;BYDAY=-1SA\r\n"
    "DTSTAMP:20240101T000000Z\r\nPRIORITY:5\r\nSEQUENCE:0\r\nSUMMARY;LANGUAGE=ja:掃除当番\r\n"
    "TRANSP:OPAQUE\r\nUID:040000008200E00074C5B7101A82E00800000000C0A1E5B7\r\n"
    "X-MICROSOFT-CDO-BUSYSTATUS:BUSY\r\nEND:VEVENT\r\n");

// Thunderbird: every two weeks on Mondays and Wednesdays.
const QByteArray kThunderbirdFortnightly = calendar(
    "-//Mozilla.org/NONSGML Mozilla Calendar V1.1//EN", kTokyoZone,
    "BEGIN:VEVENT\r\nCREATED:20240101T000000Z\r\nLAST-MODIFIED:20240101T000000Z\r\nDTSTAMP:"
    "20240101T000000Z\r\n"
    "UID:7c1f0d9e-2a4b-4c55-9e0a-3b2d1f6e8a90\r\nSUMMARY:Swimming\r\n"
    "RRULE:FREQ=WEEKLY;INTERVAL=2;COUNT=12;BYDAY=MO,WE\r\nDTSTART;TZID=Asia/Tokyo:20240304T190000\r\n"
    "DTEND;TZID=Asia/Tokyo:20240304T200000\r\nX-MOZ-GENERATION:1\r\nEND:VEVENT\r\n");

// Nextcloud: on the 1st of each month at 09:00 in Berlin.
const QByteArray kNextcloudFirstOfMonth = calendar(
    "-//IDN nextcloud.com//Calendar app 4.6.0//EN",
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "TZNAME:CEST\r\nDTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\nDTSTART:19701025T030000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n",
    "BEGIN:VEVENT\r\nCREATED:20231220T100000Z\r\nDTSTAMP:20231220T100000Z\r\nLAST-MODIFIED:"
    "20231220T100000Z\r\n"
    "SEQUENCE:2\r\nUID:b7d6c1e2-9f3a-4d8b-8e7c-6a5b4c3d2e1f\r\nDTSTART;TZID=Europe/Berlin:20240101T090000\r\n"
    "DTEND;TZID=Europe/Berlin:20240101T100000\r\nSTATUS:CONFIRMED\r\nSUMMARY:Rent\r\n"
    "RRULE:FREQ=MONTHLY;COUNT=6;BYMONTHDAY=1\r\nEND:VEVENT\r\n");

// Nextcloud: an all-day Monday series, one Monday deleted.
const QByteArray kNextcloudAllDay = calendar(
    "-//IDN nextcloud.com//Calendar app 4.6.0//EN", {},
    "BEGIN:VEVENT\r\nCREATED:20240301T000000Z\r\nDTSTAMP:20240301T000000Z\r\nLAST-MODIFIED:"
    "20240301T000000Z\r\n"
    "UID:e4f5a6b7-c8d9-4e0f-a1b2-c3d4e5f6a7b8\r\nDTSTART;VALUE=DATE:20240304\r\nDTEND;VALUE=DATE:20240305\r\n"
    "SUMMARY:Recycling\r\nRRULE:FREQ=WEEKLY;COUNT=8;BYDAY=MO\r\nEXDATE;VALUE=DATE:20240318\r\nEND:"
    "VEVENT\r\n");

// An evening class in New York, seen from Tokyo the morning after.
const QByteArray kNewYorkEvening = calendar(
    "-//Apple Inc.//macOS 14.3//EN",
    "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
    "TZNAME:EDT\r\nDTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nTZNAME:EST\r\nDTSTART:20071104T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n",
    "BEGIN:VEVENT\r\nCREATED:20240301T000000Z\r\nUID:2F8E6A1C-5B3D-4E7F-9A0B-1C2D3E4F5A6B\r\n"
    "DTEND;TZID=America/New_York:20240304T203000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20240401T230000Z\r\n"
    "TRANSP:OPAQUE\r\nSUMMARY:Evening class\r\nDTSTART;TZID=America/New_York:20240304T190000\r\n"
    "DTSTAMP:20240301T000000Z\r\nSEQUENCE:0\r\nEND:VEVENT\r\n");

// Thunderbird: the last Saturday of each month at 20:00 in New York (Sunday morning in Tokyo), May's
// deleted, April's at 18:00 for three hours in the Annex with an alert of its own.
const QByteArray kThunderbirdLastSaturdayNewYork = calendar(
    "-//Mozilla.org/NONSGML Mozilla Calendar V1.1//EN",
    "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
    "TZNAME:EDT\r\nDTSTART:19700308T020000\r\nRRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nTZNAME:EST\r\nDTSTART:19701101T020000\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n",
    "BEGIN:VEVENT\r\nCREATED:20240101T000000Z\r\nLAST-MODIFIED:20240101T000000Z\r\nDTSTAMP:"
    "20240101T000000Z\r\n"
    "UID:5d6e7f80-9a1b-4c2d-8e3f-405162738495\r\nSUMMARY:Board games\r\nRRULE:FREQ=MONTHLY;BYDAY=-1SA\r\n"
    "EXDATE;TZID=America/New_York:20240525T200000\r\nDTSTART;TZID=America/New_York:20240127T200000\r\n"
    "DTEND;TZID=America/New_York:20240127T220000\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nCREATED:20240101T000000Z\r\nLAST-MODIFIED:20240102T000000Z\r\nDTSTAMP:"
    "20240102T000000Z\r\n"
    "UID:5d6e7f80-9a1b-4c2d-8e3f-405162738495\r\nSUMMARY:Board games\r\n"
    "RECURRENCE-ID;TZID=America/New_York:20240427T200000\r\nDTSTART;TZID=America/New_York:20240427T180000\r\n"
    "DTEND;TZID=America/New_York:20240427T210000\r\nLOCATION:Annex\r\nSEQUENCE:1\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;VALUE=DURATION:-PT30M\r\nDESCRIPTION:Default Mozilla "
    "Description\r\n"
    "END:VALARM\r\nEND:VEVENT\r\n");

// A Google export of a yearly all-day day.
const QByteArray kGoogleYearly = calendar(
    "-//Google Inc//Google Calendar 70.9054//EN", {},
    "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20200320\r\nDTEND;VALUE=DATE:20200321\r\nRRULE:FREQ=YEARLY\r\n"
    "DTSTAMP:20240101T000000Z\r\nUID:3q9r8s7t6u5v4w3x2y1z0a9b8c@google.com\r\nSUMMARY:Anniversary\r\n"
    "TRANSP:TRANSPARENT\r\nEND:VEVENT\r\n");

// What the occurrences at `location` have of their own in the folder's files: their lengths and the
// triggers of their alerts.
struct OwnValues {
    QList<qint64> lengths;
    QStringList triggers;
    bool operator==(const OwnValues&) const = default;
};

OwnValues ownValuesAt(const QString& folder, const QString& location) {
    OwnValues own;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.ics")})) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        icalcomponent* parsed = icalparser_parse_string(file.readAll().constData());
        for (icalcomponent* event = icalcomponent_get_first_component(parsed, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(parsed, ICAL_VEVENT_COMPONENT)) {
            const char* at = icalcomponent_get_location(event);
            if (!at || location != QString::fromUtf8(at)) {
                continue;
            }
            own.lengths.append(
                utcOf(zonedTime(icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY), parsed)) -
                utcOf(zonedTime(icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY), parsed)));
            for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
                 alarm; alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
                icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
                own.triggers.append(trigger ? QString::fromUtf8(icalproperty_get_value_as_string(trigger))
                                            : QString());
            }
        }
        icalcomponent_free(parsed);
    }
    return own;
}

class LocalSeriesMovesTest : public LocalSeriesFixture {};

TEST_F(LocalSeriesMovesTest, EveryOccurrenceGoesWhereTheMoveTakesIt) {
    const ApplicationTimeZone app("Asia/Tokyo");
    enum class Gesture { dayEarlier, dayLater, hourLater, toAllDay, toClockTime };
    struct Row {
        const char* name;
        QByteArray file;
        QString title;
        QDateTime shown;  // the occurrence moved, where it shows
        Gesture gesture;
        Place goesTo;  // where each occurrence of the series goes with "All events"
        // Where set, the place of an occurrence whose length and alert are its own, which it keeps.
        const char* ownLocation = nullptr;
    };
    const QList<Row> rows{
        {"Google weekly, a day earlier", kGoogleWeekly, "Standup", wall(kTokyo, 2024, 3, 11, 10),
         Gesture::dayEarlier, shifted(kTokyo, -1)},
        {"Google weekly, an hour later", kGoogleWeekly, "Standup", wall(kTokyo, 2024, 3, 11, 10),
         Gesture::hourLater, shifted(kTokyo, 0, 60)},
        {"Google weekly, made all-day", kGoogleWeekly, "Standup", wall(kTokyo, 2024, 3, 11, 10),
         Gesture::toAllDay, dayShown(kTokyo)},
        // The Friday before each month's third Saturday (14 June 2024, before Saturday the 15th), and the
        // Sunday after it.
        {"Google third Saturday, to the Friday before", kGoogleThirdSaturday, "Book club",
         wall(kTokyo, 2024, 3, 16, 10), Gesture::dayEarlier, shifted(kTokyo, -1)},
        {"Google third Saturday, to the Sunday after", kGoogleThirdSaturday, "Book club",
         wall(kTokyo, 2024, 3, 16, 10), Gesture::dayLater, shifted(kTokyo, 1)},
        {"Outlook last Saturday, to the Friday before", kOutlookLastSaturday, "掃除当番",
         wall(kTokyo, 2024, 3, 30, 9), Gesture::dayEarlier, shifted(kTokyo, -1)},
        {"Thunderbird every two weeks, a day later", kThunderbirdFortnightly, "Swimming",
         wall(kTokyo, 2024, 3, 18, 19), Gesture::dayLater, shifted(kTokyo, 1)},
        {"Thunderbird every two weeks, an hour later", kThunderbirdFortnightly, "Swimming",
         wall(kTokyo, 2024, 3, 18, 19), Gesture::hourLater, shifted(kTokyo, 0, 60)},
        // Dropped on 29 February, the day before the 1st: the last day of the month before.
        {"Nextcloud 1st of the month in Berlin, a day earlier over the month's end", kNextcloudFirstOfMonth,
         "Rent", wall(kBerlin, 2024, 3, 1, 9), Gesture::dayEarlier, monthDay(kBerlin, -1, -1)},
        {"Nextcloud 1st of the month in Berlin, made all-day", kNextcloudFirstOfMonth, "Rent",
         wall(kBerlin, 2024, 3, 1, 9), Gesture::toAllDay, dayShown(kTokyo)},
        {"Nextcloud all-day Mondays, given a clock time", kNextcloudAllDay, "Recycling",
         wall(kTokyo, 2024, 3, 11), Gesture::toClockTime, dayShown(kTokyo, QTime(14, 0))},
        {"Nextcloud all-day Mondays, a day later", kNextcloudAllDay, "Recycling", wall(kTokyo, 2024, 3, 11),
         Gesture::dayLater, shifted(kTokyo, 1)},
        {"an evening in New York, made all-day on the day Tokyo shows", kNewYorkEvening, "Evening class",
         wall(kNewYork, 2024, 3, 11, 19), Gesture::toAllDay, dayShown(kTokyo)},
        {"an evening in New York, an hour later", kNewYorkEvening, "Evening class",
         wall(kNewYork, 2024, 3, 11, 19), Gesture::hourLater, shifted(kNewYork, 0, 60)},
        {"Google yearly all-day, a day later", kGoogleYearly, "Anniversary", wall(kTokyo, 2024, 3, 20),
         Gesture::dayLater, shifted(kTokyo, 1)},
        {"Google yearly all-day, given a clock time", kGoogleYearly, "Anniversary", wall(kTokyo, 2024, 3, 20),
         Gesture::toClockTime, dayShown(kTokyo, QTime(14, 0))},
        {"Google third Saturday, an hour later", kGoogleThirdSaturday, "Book club",
         wall(kTokyo, 2024, 3, 16, 10), Gesture::hourLater, shifted(kTokyo, 0, 60)},
        // Dragged in Tokyo from Sunday morning to Saturday's: the Friday evening before each last
        // Saturday in New York; to Monday's, the Sunday after it.
        {"Thunderbird last Saturday in New York, a day earlier", kThunderbirdLastSaturdayNewYork,
         "Board games", wall(kNewYork, 2024, 3, 30, 20), Gesture::dayEarlier, shifted(kNewYork, -1), "Annex"},
        // The Sunday after the last Saturday is the 1st of the next month where the Saturday is the last day,
        // beside that month's own: 31 March is the last Sunday, and every month's is.
        {"Thunderbird last Saturday in New York, a day later", kThunderbirdLastSaturdayNewYork, "Board games",
         wall(kNewYork, 2024, 3, 30, 20), Gesture::dayLater,
         nthWeekday(kNewYork, -1, Qt::Sunday, QTime(20, 0)), "Annex"},
        {"Thunderbird last Saturday in New York, an hour later", kThunderbirdLastSaturdayNewYork,
         "Board games", wall(kNewYork, 2024, 3, 30, 20), Gesture::hourLater, shifted(kNewYork, 0, 60),
         "Annex"},
    };
    const struct {
        const char* name;
        RepeatScope scope;
        EditorDialog::Action action;
    } scopes[] = {
        {"this event", RepeatScope::thisEvent, EditorDialog::Action::thisEventOnly},
        {"this and following", RepeatScope::thisAndFollowing, EditorDialog::Action::thisAndFollowing},
        {"all events", RepeatScope::allEvents, EditorDialog::Action::allEvents},
    };
    const QDateTime from = wall(kTokyo, 2019, 1, 1);
    const QDateTime to = wall(kTokyo, 2026, 1, 1);
    // Compared where every occurrence of the window lands within the wider one.
    const QDateTime shownFrom = wall(kTokyo, 2023, 12, 1);
    const QDateTime shownTo = wall(kTokyo, 2025, 1, 1);
    const CalendarInfo local = grantedLocalCalendar();
    for (const Row& row : rows) {
        for (const auto& scope : scopes) {
            SCOPED_TRACE(std::string(row.name) + ", " + scope.name);
            auto state = stateOver(local, row.file);
            const QList<Occurrence> before = libicalOccurrences(folder(local), from, to);
            const std::optional<CalendarEvent> shown = loaded(*state, row.title, row.shown);
            ASSERT_TRUE(shown.has_value());
            const QDateTime drop = row.goesTo(row.shown);
            const OwnValues ownAsWritten{{3 * 3600}, {QStringLiteral("-PT30M")}};
            if (row.ownLocation) {
                ASSERT_EQ(ownValuesAt(folder(local), row.ownLocation), ownAsWritten);
            }

            const auto dragged = [&](const std::function<QCoro::Task<bool>()>& gesture) {
                EXPECT_TRUE(awaitTask(gesture()));
                ASSERT_TRUE(state->pendingDragMove->has_value()) << "parked for the scope question";
                EXPECT_TRUE(awaitTask(state->commitPendingDragMove(scope.scope)));
            };
            const auto edited = [&](const std::function<void(EventEditorModel&)>& edit) {
                auto model = editor(*state, *shown);
                edit(*model);
                saveWithScope(*model, scope.action);
            };
            const AppCalendar days(kTokyo);
            switch (row.gesture) {
                case Gesture::dayEarlier:
                case Gesture::dayLater:
                    dragged([&] {
                        return state->moveEventToDay(*shown,
                                                     days.addDays(days.startOfDay(shown->start),
                                                                  row.gesture == Gesture::dayLater ? 1 : -1));
                    });
                    break;
                case Gesture::hourLater:
                    dragged([&] { return state->moveEventBy(*shown, 60, 0); });
                    break;
                case Gesture::toAllDay:
                    edited([](EventEditorModel& model) { model.isAllDay = true; });
                    break;
                case Gesture::toClockTime:
                    edited([&](EventEditorModel& model) {
                        model.isAllDay = false;
                        model.start = drop;
                        model.end = drop.addSecs(3600);
                    });
                    break;
            }
            EXPECT_FALSE(state->errorMessage->has_value())
                << state->errorMessage->value_or(QString()).toStdString();

            QList<QDateTime> expected;
            for (const Occurrence& occurrence : before) {
                const bool inScope =
                    scope.scope == RepeatScope::allEvents ||
                    (scope.scope == RepeatScope::thisAndFollowing && occurrence.original >= shown->start);
                const QDateTime place = row.goesTo(occurrence.original);
                if (occurrence.shown == shown->start) {
                    expected.append(drop);
                } else if (!inScope) {
                    expected.append(occurrence.shown);
                } else if (occurrence.shown != occurrence.original) {
                    // At a time of its own: it moves as its place moved, by whole days alone where the
                    // series changes kind.
                    const bool kindChanges =
                        row.gesture == Gesture::toAllDay || row.gesture == Gesture::toClockTime;
                    expected.append(
                        kindChanges
                            ? days.addDays(occurrence.shown,
                                           int(days.dateOf(occurrence.original).daysTo(days.dateOf(place))))
                            : occurrence.shown.addSecs(occurrence.original.secsTo(place)));
                } else {
                    expected.append(place);
                }
            }
            QList<QDateTime> written;
            for (const Occurrence& occurrence : libicalOccurrences(folder(local), from, to)) {
                written.append(occurrence.shown);
            }
            EXPECT_EQ(within(written, shownFrom, shownTo), within(expected, shownFrom, shownTo));
            if (row.ownLocation) {
                EXPECT_EQ(ownValuesAt(folder(local), row.ownLocation), ownAsWritten);
            }
        }
    }
}

// A Google export: the last Friday of each month at 19:00, ten times.
const QByteArray kGoogleLastFriday = calendar(
    "-//Google Inc//Google Calendar 70.9054//EN", kTokyoZone,
    "BEGIN:VEVENT\r\nDTSTART;TZID=Asia/Tokyo:20240126T190000\r\nDTEND;TZID=Asia/Tokyo:20240126T210000\r\n"
    "RRULE:FREQ=MONTHLY;COUNT=10;BYDAY=-1FR\r\nDTSTAMP:20240101T000000Z\r\n"
    "UID:6l2k9j8h7g6f5d4s3a2p1o0i9u@google.com\r\nSUMMARY:Team dinner\r\nEND:VEVENT\r\n");

// Outlook: the second Tuesday of each month, as Outlook writes a weekday's place.
const QByteArray kOutlookSecondTuesday = calendar(
    "-//Microsoft Corporation//Outlook 16.0 MIMEDIR//EN",
    "BEGIN:VTIMEZONE\r\nTZID:Tokyo Standard Time\r\nBEGIN:STANDARD\r\nDTSTART:16010101T000000\r\n"
    "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n",
    "BEGIN:VEVENT\r\nCLASS:PUBLIC\r\nDTSTART;TZID=\"Tokyo Standard Time\":20240109T100000\r\n"
    "DTEND;TZID=\"Tokyo Standard Time\":20240109T110000\r\n"
    "RRULE:FREQ=MONTHLY;COUNT=12;BYDAY=TU;BYSETPOS=2\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Patch day\r\n"
    "UID:040000008200E00074C5B7101A82E00800000000D0B2F6C8\r\nEND:VEVENT\r\n");

// Nextcloud: the fourth Thursday of each month, all-day, July's deleted.
const QByteArray kNextcloudFourthThursday =
    calendar("-//IDN nextcloud.com//Calendar app 4.6.0//EN", {},
             "BEGIN:VEVENT\r\nCREATED:20240101T000000Z\r\nDTSTAMP:20240101T000000Z\r\nLAST-MODIFIED:"
             "20240101T000000Z\r\nUID:f1e2d3c4-b5a6-4978-8695-a4b3c2d1e0f9\r\nDTSTART;VALUE=DATE:20240125\r\n"
             "DTEND;VALUE=DATE:20240126\r\nSUMMARY:Book sale\r\nRRULE:FREQ=MONTHLY;COUNT=12;BYDAY=4TH\r\n"
             "EXDATE;VALUE=DATE:20240725\r\nEND:VEVENT\r\n");

// A Google export: Thanksgiving, the fourth Thursday of November, all-day.
const QByteArray kGoogleThanksgiving =
    calendar("-//Google Inc//Google Calendar 70.9054//EN", {},
             "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20201126\r\nDTEND;VALUE=DATE:20201127\r\n"
             "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH\r\nDTSTAMP:20240101T000000Z\r\n"
             "UID:7t6y5u4i3o2p1a0s9d8f7g6h5j@google.com\r\nSUMMARY:Thanksgiving\r\nEND:VEVENT\r\n");

// Thunderbird: every two weeks on Tuesday and Saturday.
const QByteArray kThunderbirdTuesdaySaturday =
    calendar("-//Mozilla.org/NONSGML Mozilla Calendar V1.1//EN", kTokyoZone,
             "BEGIN:VEVENT\r\nCREATED:20240101T000000Z\r\nLAST-MODIFIED:20240101T000000Z\r\nDTSTAMP:"
             "20240101T000000Z\r\nUID:3a4b5c6d-7e8f-4091-a2b3-c4d5e6f70812\r\nSUMMARY:Choir\r\n"
             "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SA\r\nDTSTART;TZID=Asia/Tokyo:20240305T190000\r\n"
             "DTEND;TZID=Asia/Tokyo:20240305T210000\r\nEND:VEVENT\r\n");

// Nextcloud: the first Monday of each month at 09:00 in Berlin, eight times.
const QByteArray kNextcloudFirstMonday = calendar(
    "-//IDN nextcloud.com//Calendar app 4.6.0//EN",
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "TZNAME:CEST\r\nDTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\nDTSTART:19701025T030000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n",
    "BEGIN:VEVENT\r\nCREATED:20231220T100000Z\r\nDTSTAMP:20231220T100000Z\r\nUID:9e8d7c6b-5a49-4382-b1c0-"
    "d9e8f7a6b5c4\r\n"
    "DTSTART;TZID=Europe/Berlin:20240101T090000\r\nDTEND;TZID=Europe/Berlin:20240101T100000\r\n"
    "SUMMARY:Planning\r\nRRULE:FREQ=MONTHLY;COUNT=8;BYDAY=1MO\r\nEND:VEVENT\r\n");

// Series by a weekday's place as other programs write them, and one of two days every two weeks,
// dragged in the month view by days: every occurrence goes as many days on in every month (libical's
// expansion of the file), the file says so in RFC 5545's own terms, whichever month's occurrence was
// dragged; a deleted occurrence stays deleted and one of its own keeps its values.
TEST_F(LocalSeriesMovesTest, AWeekdayPlaceMovesEveryMonthAsManyDays) {
    const ApplicationTimeZone app("Asia/Tokyo");
    struct Row {
        const char* name;
        QByteArray file;
        QString title;
        QDateTime shown;  // the occurrence dragged
        int days;
        Place goesTo;  // where each occurrence goes
        const char* written;
        bool following = false;
    };
    const QList<Row> rows{
        {"Google last Friday, to the Thursday before", kGoogleLastFriday, "Team dinner",
         wall(kTokyo, 2024, 3, 29, 19), -1, shifted(kTokyo, -1), "BYDAY=TH;BYMONTHDAY=-8,-7,-6,-5,-4,-3,-2"},
        {"Google last Friday, to the Thursday before, from then on", kGoogleLastFriday, "Team dinner",
         wall(kTokyo, 2024, 5, 31, 19), -1, shifted(kTokyo, -1), "BYDAY=TH;BYMONTHDAY=-8,-7,-6,-5,-4,-3,-2",
         true},
        {"Outlook second Tuesday, to the Monday before", kOutlookSecondTuesday, "Patch day",
         wall(kTokyo, 2024, 4, 9, 10), -1, shifted(kTokyo, -1), "BYDAY=MO;BYMONTHDAY=7,8,9,10,11,12,13"},
        {"Google third Saturday of 15 June, to the Friday before", kGoogleThirdSaturday, "Book club",
         wall(kTokyo, 2024, 6, 15, 10), -1, shifted(kTokyo, -1), "BYDAY=FR;BYMONTHDAY=14,15,16,17,18,19,20"},
        {"Google third Saturday, three days later", kGoogleThirdSaturday, "Book club",
         wall(kTokyo, 2024, 3, 16, 10), 3, shifted(kTokyo, 3), "BYDAY=TU;BYMONTHDAY=18,19,20,21,22,23,24",
         true},
        {"Nextcloud fourth Thursday all-day, to the Friday after", kNextcloudFourthThursday, "Book sale",
         wall(kTokyo, 2024, 5, 23), 1, shifted(kTokyo, 1), "BYDAY=FR;BYMONTHDAY=23,24,25,26,27,28,29"},
        {"Google Thanksgiving, to the Friday after", kGoogleThanksgiving, "Thanksgiving",
         wall(kTokyo, 2024, 11, 28), 1, shifted(kTokyo, 1), "BYDAY=FR;BYMONTHDAY=23,24,25,26,27,28,29"},
        // The Friday before the 1st Monday is in the month before where the Monday is the 1st to the 3rd,
        // beside that month's own (29 March and 1 March): 1 March is the 1st Friday, and every month's is.
        {"Nextcloud first Monday in Berlin, to the Friday before, the 1st", kNextcloudFirstMonday, "Planning",
         wall(kBerlin, 2024, 3, 4, 9), -3, nthWeekday(kBerlin, 1, Qt::Friday, QTime(9, 0)), "BYDAY=1FR"},
        {"Thunderbird Tuesdays and Saturdays every two weeks, two days earlier", kThunderbirdTuesdaySaturday,
         "Choir", wall(kTokyo, 2024, 3, 19, 19), -2, shifted(kTokyo, -2), "BYDAY=SU,TH;WKST=SU"},
        {"Thunderbird Tuesdays and Saturdays every two weeks, five days later", kThunderbirdTuesdaySaturday,
         "Choir", wall(kTokyo, 2024, 3, 19, 19), 5, shifted(kTokyo, 5), "BYDAY=SU,TH;WKST=SU"},
    };
    const QDateTime from = wall(kTokyo, 2019, 1, 1);
    const QDateTime to = wall(kTokyo, 2027, 1, 1);
    const QDateTime shownFrom = wall(kTokyo, 2023, 12, 1);
    const QDateTime shownTo = wall(kTokyo, 2026, 1, 1);
    const CalendarInfo local = grantedLocalCalendar();
    const AppCalendar days(kTokyo);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = stateOver(local, row.file);
        const QList<Occurrence> before = libicalOccurrences(folder(local), from, to);
        const std::optional<CalendarEvent> shown = loaded(*state, row.title, row.shown);
        ASSERT_TRUE(shown.has_value());
        EXPECT_TRUE(
            awaitTask(state->moveEventToDay(*shown, days.addDays(days.startOfDay(shown->start), row.days))));
        ASSERT_TRUE(state->pendingDragMove->has_value());
        EXPECT_TRUE(awaitTask(state->commitPendingDragMove(row.following ? RepeatScope::thisAndFollowing
                                                                         : RepeatScope::allEvents)));
        EXPECT_FALSE(state->errorMessage->has_value())
            << state->errorMessage->value_or(QString()).toStdString();

        QList<QDateTime> expected;
        for (const Occurrence& occurrence : before) {
            if (row.following && occurrence.original < shown->start) {
                expected.append(occurrence.shown);
            } else {
                // One at a time of its own moves as its place moved.
                expected.append(
                    occurrence.shown.addSecs(occurrence.original.secsTo(row.goesTo(occurrence.original))));
            }
        }
        QList<QDateTime> written;
        for (const Occurrence& occurrence : libicalOccurrences(folder(local), from, to)) {
            written.append(occurrence.shown);
        }
        EXPECT_EQ(within(written, shownFrom, shownTo), within(expected, shownFrom, shownTo));
        QString text;
        for (const QString& name : QDir(folder(local)).entryList({QStringLiteral("*.ics")})) {
            QFile file(folder(local) + QLatin1Char('/') + name);
            text += file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        }
        EXPECT_TRUE(text.contains(QString::fromLatin1(row.written))) << text.toStdString();
    }
}

// Monthly series by date and by weekday place dragged by days with each scope: where a rule says every
// meeting as far on in every month, the file says so, a deleted occurrence stays deleted and one with values
// of its own keeps them at its place; where no rule does (the 29th a day later from a February of 29 days,
// a drop onto a month's last weekday that is not every meeting's place as many days on), the move is
// refused, the user reads why, and the file is left as it was.
TEST_F(LocalSeriesMovesTest, AMonthlySeriesMovesEveryMeetingAsFarOrIsRefused) {
    const ApplicationTimeZone app("Asia/Tokyo");
    // The 29th of eight months of 2024, March's deleted, May's in Room 7.
    const QByteArray the29th = calendar(
        "-//Google Inc//Google Calendar 70.9054//EN", kTokyoZone,
        "BEGIN:VEVENT\r\nDTSTART;TZID=Asia/Tokyo:20240129T100000\r\nDTEND;TZID=Asia/Tokyo:20240129T110000\r\n"
        "RRULE:FREQ=MONTHLY;BYMONTHDAY=29;COUNT=8\r\nEXDATE;TZID=Asia/Tokyo:20240329T100000\r\n"
        "DTSTAMP:20240101T000000Z\r\nUID:monthly-29@example.com\r\nSUMMARY:Rent\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nDTSTART;TZID=Asia/Tokyo:20240529T100000\r\nDTEND;TZID=Asia/Tokyo:20240529T110000\r\n"
        "DTSTAMP:20240101T000000Z\r\nUID:monthly-29@example.com\r\n"
        "RECURRENCE-ID;TZID=Asia/Tokyo:20240529T100000\r\nLOCATION:Room 7\r\nSUMMARY:Rent\r\nEND:VEVENT\r\n");
    // Outlook: the 1st of each month, open-ended, in its Windows zone.
    const QByteArray outlookFirst = calendar(
        "-//Microsoft Corporation//Outlook 16.0 MIMEDIR//EN",
        "BEGIN:VTIMEZONE\r\nTZID:Tokyo Standard Time\r\nBEGIN:STANDARD\r\nDTSTART:16010101T000000\r\n"
        "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n",
        "BEGIN:VEVENT\r\nDTSTART;TZID=\"Tokyo Standard Time\":20240101T090000\r\n"
        "DTEND;TZID=\"Tokyo Standard Time\":20240101T100000\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=1\r\n"
        "DTSTAMP:20240101T000000Z\r\nSUMMARY:Rent\r\nUID:040000008200E00074C5B7101A82E00800000000D0B1\r\n"
        "END:VEVENT\r\n");
    struct Row {
        const char* name;
        QByteArray file;
        QString title;
        QDateTime shown;  // the occurrence dragged
        int days;
        RepeatScope scope;
        const char* written;  // a part of the rule written, or what the user reads where it is refused
        // Where every meeting as far on would put two into a month: each goes to this place of the dropped
        // one's weekday in its month (-1 the last).
        int placedAt = 0;
    };
    const QList<Row> rows{
        {"the 29th, a day later: February's 29th would go to 1 March, beside March's (deleted) 29th", the29th,
         "Rent", wall(kTokyo, 2024, 4, 29, 10), 1, RepeatScope::allEvents,
         "March 2024 would hold February’s meeting, moved to March 1, beside its own on March 30, so nothing "
         "was changed. To move this event alone, choose “This event only”."},
        {"the 29th, a day later from April on: each of those months has a 30th", the29th, "Rent",
         wall(kTokyo, 2024, 4, 29, 10), 1, RepeatScope::thisAndFollowing, "BYMONTHDAY=30"},
        {"the 29th, two days earlier", the29th, "Rent", wall(kTokyo, 2024, 4, 29, 10), -2,
         RepeatScope::allEvents, "BYMONTHDAY=27"},
        {"Outlook's 1st, a day earlier: every month's last day", outlookFirst, "Rent",
         wall(kTokyo, 2024, 3, 1, 9), -1, RepeatScope::allEvents, "BYMONTHDAY=-1"},
        {"Outlook's 1st, a day later", outlookFirst, "Rent", wall(kTokyo, 2024, 3, 1, 9), 1,
         RepeatScope::thisAndFollowing, "BYMONTHDAY=2"},
        // 12 days after the 3rd Saturday is in the next month in some months, beside its own: 29 August is
        // the fifth Thursday, which not every month has: the last, in every month. So is 30 May a week
        // after the 4th Thursday (July's still deleted).
        {"Google third Saturday, 12 days later on the month's last Thursday", kGoogleThirdSaturday,
         "Book club", wall(kTokyo, 2024, 8, 17, 10), 12, RepeatScope::allEvents, "BYDAY=-1TH", -1},
        {"Nextcloud fourth Thursday all-day, a week later on the fifth", kNextcloudFourthThursday,
         "Book sale", wall(kTokyo, 2024, 5, 23), 7, RepeatScope::allEvents, "BYDAY=-1TH", -1},
        {"Nextcloud first Monday in Berlin, 3 June to the Friday before: 31 May", kNextcloudFirstMonday,
         "Planning", wall(kBerlin, 2024, 6, 3, 9), -3, RepeatScope::allEvents,
         "May 2024 would hold June’s meeting, moved to May 31, beside its own on May 3, so nothing was "
         "changed. To move this event alone, choose “This event only”."},
    };
    const CalendarInfo local = grantedLocalCalendar();
    const QDateTime from = wall(kTokyo, 2023, 1, 1);
    const QDateTime to = wall(kTokyo, 2027, 1, 1);
    const AppCalendar days(kTokyo);
    const auto fileText = [&] {
        QString text;
        for (const QString& name : QDir(folder(local)).entryList({QStringLiteral("*.ics")})) {
            QFile file(folder(local) + QLatin1Char('/') + name);
            text += file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        }
        return text;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = stateOver(local, row.file);
        const QList<Occurrence> before = libicalOccurrences(folder(local), from, to);
        const QString textBefore = fileText();
        const std::optional<CalendarEvent> shown = loaded(*state, row.title, row.shown);
        ASSERT_TRUE(shown.has_value());
        EXPECT_TRUE(
            awaitTask(state->moveEventToDay(*shown, days.addDays(days.startOfDay(shown->start), row.days))));
        ASSERT_TRUE(state->pendingDragMove->has_value());
        const bool refused = QByteArray(row.written).contains(' ');
        EXPECT_EQ(awaitTask(state->commitPendingDragMove(row.scope)), !refused);
        if (refused) {
            ASSERT_TRUE(state->errorMessage->has_value());
            EXPECT_EQ(state->errorMessage->value(), QString::fromUtf8(row.written));
            EXPECT_EQ(fileText(), textBefore) << "nothing written";
            continue;
        }
        EXPECT_FALSE(state->errorMessage->has_value())
            << state->errorMessage->value_or(QString()).toStdString();
        EXPECT_TRUE(fileText().contains(QString::fromLatin1(row.written))) << fileText().toStdString();
        // Every meeting (from the dragged one on, for "This and following") as many days on (or to its
        // place), Room 7's too.
        const int dropWeekday = days.dateOf(shown->start).addDays(row.days).dayOfWeek();
        QList<QDateTime> expected;
        for (const Occurrence& occurrence : before) {
            const bool moves = row.scope == RepeatScope::allEvents || occurrence.original >= shown->start;
            const QDate month = days.dateOf(occurrence.original);
            const QDateTime place =
                row.placedAt == 0
                    ? days.addDays(occurrence.original, row.days)
                    : days.addDays(occurrence.original,
                                   int(month.daysTo(weekdayPlaceIn(month.year(), month.month(), row.placedAt,
                                                                   dropWeekday))));
            expected.append(moves ? occurrence.shown.addSecs(occurrence.original.secsTo(place))
                                  : occurrence.shown);
        }
        std::sort(expected.begin(), expected.end());
        QList<QDateTime> written;
        for (const Occurrence& occurrence : libicalOccurrences(folder(local), from, to)) {
            written.append(occurrence.shown);
        }
        const QDateTime end = wall(kTokyo, 2026, 1, 1);
        EXPECT_EQ(within(written, from, end), within(expected, from, end));
        awaitTask(state->refresh(true));
        if (row.file == the29th) {
            const std::optional<CalendarEvent> room7 =
                loaded(*state, "Rent", days.addDays(wall(kTokyo, 2024, 5, 29, 10), row.days));
            ASSERT_TRUE(room7.has_value());
            EXPECT_EQ(room7->location, "Room 7");
        }
    }
    const auto dragAllEvents = [&](AppState& state, const QString& title, const QDateTime& shown,
                                   int byDays) {
        const std::optional<CalendarEvent> event = loaded(state, title, shown);
        ASSERT_TRUE(event.has_value());
        EXPECT_TRUE(awaitTask(state.moveEventToDay(*event, days.addDays(days.startOfDay(shown), byDays))));
        ASSERT_TRUE(state.pendingDragMove->has_value());
        awaitTask(state.commitPendingDragMove(RepeatScope::allEvents));
    };
    // The last weekday of each month a day earlier, six times and open-ended: the day before it is a Sunday
    // where the last is a Monday, and the last of the days but Friday and Saturday among the month's fourth
    // to second last every month.
    for (const char* ends : {";COUNT=6", ""}) {
        SCOPED_TRACE(ends);
        const QByteArray lastWeekday = calendar(
            "-//Mozilla.org/NONSGML Mozilla Calendar V1.1//EN", kTokyoZone,
            "BEGIN:VEVENT\r\nDTSTART;TZID=Asia/Tokyo:20240131T170000\r\n"
            "DTEND;TZID=Asia/Tokyo:20240131T180000\r\n"
            "RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1" +
                QByteArray(ends) +
                "\r\nDTSTAMP:20240101T000000Z\r\nUID:last-weekday@example.com\r\nSUMMARY:Invoices\r\n"
                "END:VEVENT\r\n");
        auto state = stateOver(local, lastWeekday);
        const QList<Occurrence> before = libicalOccurrences(folder(local), from, to);
        dragAllEvents(*state, "Invoices", wall(kTokyo, 2024, 2, 29, 17), -1);
        EXPECT_FALSE(state->errorMessage->has_value())
            << state->errorMessage->value_or(QString()).toStdString();
        EXPECT_TRUE(fileText().contains("BYSETPOS=-1")) << fileText().toStdString();
        const QList<Occurrence> after = libicalOccurrences(folder(local), from.addDays(-1), to.addDays(-1));
        ASSERT_EQ(after.size(), before.size());
        for (qsizetype i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].shown, days.addDays(before[i].shown, -1));
        }
    }
}

// A change made for the whole series (or its later half) reaches what an occurrence of its own shares
// with the series, and leaves it what it has of its own, at its place in the moved series: the third
// Saturday of April, in Room 7 with its note, after the book club was renamed or moved to Fridays.
TEST_F(LocalSeriesMovesTest, AChangeForTheSeriesReachesWhatAnOccurrenceSharesAndLeavesItsOwn) {
    const ApplicationTimeZone app("Asia/Tokyo");
    struct Row {
        const char* name;
        EditorDialog::Action scope;
        std::function<void(EventEditorModel&)> edit;
        QDateTime ownAt;
        QString title;
    };
    const QList<Row> rows{
        {"renamed for all events", EditorDialog::Action::allEvents,
         [](EventEditorModel& m) { m.summary = QStringLiteral("Reading circle"); },
         wall(kTokyo, 2024, 4, 20, 10), "Reading circle"},
        {"renamed from now on", EditorDialog::Action::thisAndFollowing,
         [](EventEditorModel& m) { m.summary = QStringLiteral("Reading circle"); },
         wall(kTokyo, 2024, 4, 20, 10), "Reading circle"},
        {"moved to the Friday before for all events", EditorDialog::Action::allEvents,
         [](EventEditorModel& m) {
             m.start = wall(kTokyo, 2024, 3, 15, 10);
             m.end = wall(kTokyo, 2024, 3, 15, 12);
         },
         wall(kTokyo, 2024, 4, 19, 10), "Book club"},
        {"moved to the Friday before from now on", EditorDialog::Action::thisAndFollowing,
         [](EventEditorModel& m) {
             m.start = wall(kTokyo, 2024, 3, 15, 10);
             m.end = wall(kTokyo, 2024, 3, 15, 12);
         },
         wall(kTokyo, 2024, 4, 19, 10), "Book club"},
    };
    const CalendarInfo local = grantedLocalCalendar();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = stateOver(local, kGoogleThirdSaturday);
        const std::optional<CalendarEvent> shown = loaded(*state, "Book club", wall(kTokyo, 2024, 3, 16, 10));
        ASSERT_TRUE(shown.has_value());
        auto model = editor(*state, *shown);
        row.edit(*model);
        saveWithScope(*model, row.scope);
        EXPECT_FALSE(state->errorMessage->has_value());

        const QList<CalendarEvent> april =
            awaitTask(m_localService.events({local.id}, wall(kTokyo, 2024, 4, 1), wall(kTokyo, 2024, 5, 1)));
        EXPECT_EQ(april.size(), 1);
        if (april.size() != 1) {
            continue;
        }
        EXPECT_EQ(april.first().start, row.ownAt);
        EXPECT_EQ(april.first().end, row.ownAt.addSecs(7200));
        EXPECT_EQ(april.first().summary, row.title) << "the series' change reaches it";
        EXPECT_EQ(april.first().location, QStringLiteral("Room 7")) << "its own place stays";
        EXPECT_EQ(april.first().description, QStringLiteral("bring laptops"));
        EXPECT_TRUE(
            awaitTask(m_localService.events({local.id}, wall(kTokyo, 2024, 5, 1), wall(kTokyo, 2024, 6, 1)))
                .isEmpty())
            << "May's stays deleted";
    }
}

// A weekly class at 16:00 whose occurrence of 11 March another program made an all-day offsite (with an
// alert at 18:00 the day before), and whose occurrence of 18 March alerts 5 minutes before. A time or an
// alert chosen on them for all events is taken in the series' kind and replaces the series' own.
const QByteArray kClassAlarm =
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Class\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n";
const QByteArray kClass = calendar(
    "-//IDN nextcloud.com//Calendar app 4.6.0//EN", kTokyoZone,
    "BEGIN:VEVENT\r\nUID:class@example.com\r\nDTSTAMP:20240301T000000Z\r\nDTSTART;TZID=Asia/"
    "Tokyo:20240304T160000\r\n"
    "DTEND;TZID=Asia/Tokyo:20240304T170000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=6\r\nSUMMARY:Class\r\n" +
        kClassAlarm +
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:class@example.com\r\nDTSTAMP:20240302T000000Z\r\n"
        "RECURRENCE-ID;TZID=Asia/Tokyo:20240311T160000\r\nDTSTART;VALUE=DATE:20240311\r\n"
        "DTEND;VALUE=DATE:20240312\r\nSUMMARY:Offsite\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:"
        "Offsite\r\n"
        "TRIGGER:-PT6H\r\nEND:VALARM\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:class@example.com\r\nDTSTAMP:20240302T000000Z\r\n"
        "RECURRENCE-ID;TZID=Asia/Tokyo:20240318T160000\r\nDTSTART;TZID=Asia/Tokyo:20240318T160000\r\n"
        "DTEND;TZID=Asia/Tokyo:20240318T170000\r\nSUMMARY:Class\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
        "DESCRIPTION:Class\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\nEND:VEVENT\r\n");

TEST_F(LocalSeriesMovesTest, ATimeOrAlertChosenOnAnOccurrenceOfItsOwnIsTakenInTheSeriesKind) {
    const ApplicationTimeZone app("Asia/Tokyo");
    using Minutes = std::optional<QList<qint64>>;
    struct Shown {
        QDateTime start;
        Minutes alerts;
        bool operator==(const Shown&) const = default;
    };
    struct Row {
        const char* name;
        QDateTime occurrence;  // the one the editor opens
        std::function<void(EventEditorModel&)> edit;
        QList<Shown> expected;  // the six Mondays' starts and alerts, in order
    };
    const auto monday = [](int day, int hour = 16) { return wall(kTokyo, 2024, 3, day, hour); };
    const QList<qint64> own5{5};
    const QList<qint64> own15{15};
    const QList<qint64> offsite{360};
    const QList<Row> rows{
        {"the all-day offsite set to 14:00-15:00: the series at 14:00 on its Mondays",
         monday(11, 0),
         [&](EventEditorModel& m) {
             m.isAllDay = false;
             m.start = monday(11, 14);
             m.end = monday(11, 15);
         },
         {{monday(4, 14), own15},
          {monday(11, 14), offsite},
          {monday(18, 14), own5},
          {monday(25, 14), own15},
          {wall(kTokyo, 2024, 4, 1, 14), own15},
          {wall(kTokyo, 2024, 4, 8, 14), own15}}},
        {"the day before at 9:00 chosen on the offsite: 9:00 the day before each class",
         monday(11, 0),
         [](EventEditorModel& m) { m.alert = EventAlert::minutes(900); },
         {{monday(4), QList<qint64>{1860}},
          {monday(11, 0), QList<qint64>{900}},
          {monday(18), own5},
          {monday(25), QList<qint64>{1860}},
          {wall(kTokyo, 2024, 4, 1, 16), QList<qint64>{1860}},
          {wall(kTokyo, 2024, 4, 8, 16), QList<qint64>{1860}}}},
        {"30 minutes chosen on the class alerting 5 minutes before",
         monday(18),
         [](EventEditorModel& m) { m.alert = EventAlert::minutes(30); },
         {{monday(4), QList<qint64>{30}},
          {monday(11, 0), offsite},
          {monday(18), QList<qint64>{30}},
          {monday(25), QList<qint64>{30}},
          {wall(kTokyo, 2024, 4, 1, 16), QList<qint64>{30}},
          {wall(kTokyo, 2024, 4, 8, 16), QList<qint64>{30}}}},
        {"no alert chosen on it",
         monday(18),
         [](EventEditorModel& m) { m.alert = EventAlert::none(); },
         {{monday(4), QList<qint64>{}},
          {monday(11, 0), offsite},
          {monday(18), QList<qint64>{}},
          {monday(25), QList<qint64>{}},
          {wall(kTokyo, 2024, 4, 1, 16), QList<qint64>{}},
          {wall(kTokyo, 2024, 4, 8, 16), QList<qint64>{}}}},
    };
    const CalendarInfo local = grantedLocalCalendar();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = stateOver(local, kClass);
        std::optional<CalendarEvent> shown;
        for (const CalendarEvent& event : state->events.value()) {
            shown = event.start == row.occurrence ? std::optional<CalendarEvent>(event) : shown;
        }
        ASSERT_TRUE(shown.has_value());
        auto model = editor(*state, *shown);
        row.edit(*model);
        saveWithScope(*model, EditorDialog::Action::allEvents);
        EXPECT_FALSE(state->errorMessage->has_value());

        QList<Shown> found;
        for (const CalendarEvent& event : awaitTask(
                 m_localService.events({local.id}, wall(kTokyo, 2024, 3, 1), wall(kTokyo, 2024, 5, 1)))) {
            found.append({event.start, event.reminderMinutes});
        }
        std::sort(found.begin(), found.end(),
                  [](const Shown& a, const Shown& b) { return a.start < b.start; });
        EXPECT_EQ(found, row.expected);
    }
}

// A series of two rules as the editor writes them (every Monday and the 4th of each month), moved an hour
// later in the time grid and a day later in the month with each scope: both rules are written, every
// meeting (from the moved one on) as far on, and none lost or gained.
TEST_F(LocalSeriesMovesTest, AMoveOfASeriesOfTwoRulesIsWrittenForBoth) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const QByteArray twoRules = calendar(
        "-//Example//Planner//EN", kTokyoZone,
        "BEGIN:VEVENT\r\nDTSTART;TZID=Asia/Tokyo:20240304T100000\r\nDTEND;TZID=Asia/Tokyo:20240304T110000\r\n"
        "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=4\r\nDTSTAMP:20240101T000000Z\r\n"
        "UID:two-rules@example.com\r\nSUMMARY:Review\r\nEND:VEVENT\r\n");
    const struct {
        const char* name;
        int minutes;
        int days;
        RepeatScope scope;
        QStringList written;
    } rows[] = {
        {"an hour later, all events",
         60,
         0,
         RepeatScope::allEvents,
         {"RRULE:FREQ=WEEKLY;BYDAY=MO", "RRULE:FREQ=MONTHLY;BYMONTHDAY=4"}},
        {"an hour later, following",
         60,
         0,
         RepeatScope::thisAndFollowing,
         {"RRULE:FREQ=WEEKLY;BYDAY=MO", "RRULE:FREQ=MONTHLY;BYMONTHDAY=4"}},
        {"a day later, all events",
         0,
         1,
         RepeatScope::allEvents,
         {"RRULE:FREQ=WEEKLY;BYDAY=TU", "RRULE:FREQ=MONTHLY;BYMONTHDAY=5"}},
    };
    const CalendarInfo local = grantedLocalCalendar();
    const QDateTime from = wall(kTokyo, 2024, 1, 1);
    const QDateTime to = wall(kTokyo, 2025, 1, 1);
    const AppCalendar days(kTokyo);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = stateOver(local, twoRules);
        const QList<Occurrence> before = libicalOccurrences(folder(local), from, to);
        const std::optional<CalendarEvent> shown = loaded(*state, "Review", wall(kTokyo, 2024, 3, 11, 10));
        ASSERT_TRUE(shown.has_value());
        EXPECT_TRUE(awaitTask(state->moveEventBy(*shown, row.minutes, row.days)));
        ASSERT_TRUE(state->pendingDragMove->has_value());
        EXPECT_TRUE(awaitTask(state->commitPendingDragMove(row.scope)));
        EXPECT_FALSE(state->errorMessage->has_value())
            << state->errorMessage->value_or(QString()).toStdString();
        QList<QDateTime> expected;
        for (const Occurrence& occurrence : before) {
            const bool moves = row.scope == RepeatScope::allEvents || occurrence.original >= shown->start;
            expected.append(moves ? days.addDays(occurrence.shown, row.days).addSecs(row.minutes * 60)
                                  : occurrence.shown);
        }
        std::sort(expected.begin(), expected.end());
        QList<QDateTime> written;
        QString text;
        for (const Occurrence& occurrence : libicalOccurrences(folder(local), from, to)) {
            written.append(occurrence.shown);
        }
        for (const QString& name : QDir(folder(local)).entryList({QStringLiteral("*.ics")})) {
            QFile file(folder(local) + QLatin1Char('/') + name);
            text += file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        }
        const QDateTime end = wall(kTokyo, 2024, 12, 1);
        EXPECT_EQ(within(written, from, end), within(expected, from, end));
        for (const QString& rule : row.written) {
            EXPECT_TRUE(text.contains(rule + QStringLiteral("\r\n"))) << text.toStdString();
        }
    }
}

// Made all-day in the editor for all events, or from its first occurrence on, the book club keeps April's
// meeting in Room 7 with its notes on its own day, once: the local store carries an occurrence's own record
// as the Google calendar does.
TEST_F(LocalSeriesMovesTest, MadeAllDayEachOccurrenceKeepsItsOwnRecordOnce) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const CalendarInfo local = grantedLocalCalendar();
    for (const EditorDialog::Action action :
         {EditorDialog::Action::allEvents, EditorDialog::Action::thisAndFollowing}) {
        SCOPED_TRACE(int(action));
        auto state = stateOver(local, kGoogleThirdSaturday);
        const std::optional<CalendarEvent> shown =
            loaded(*state, QStringLiteral("Book club"), wall(kTokyo, 2024, 3, 16, 10));
        ASSERT_TRUE(shown.has_value());
        auto model = editor(*state, *shown);
        model->editAllDay(true);
        saveWithScope(*model, action);
        EXPECT_FALSE(state->errorMessage->has_value());

        QStringList april;
        QSet<QDate> days;
        int count = 0;
        for (const CalendarEvent& event : awaitTask(
                 m_localService.events({local.id}, wall(kTokyo, 2024, 1, 1), wall(kTokyo, 2024, 7, 1)))) {
            const QDate day = event.start.toTimeZone(kTokyo).date();
            days.insert(day);
            ++count;
            if (day.month() == 4) {
                april.append(QStringList{day.toString(Qt::ISODate), event.isAllDay ? "all day" : "timed",
                                         event.location.value_or(QString()),
                                         event.description.value_or(QString())}
                                 .join(" | "));
            }
        }
        EXPECT_EQ(april, QStringList{"2024-04-20 | all day | Room 7 | bring laptops"});
        EXPECT_EQ(count, 5) << "January to June but May's, which is deleted";
        EXPECT_EQ(days.size(), 5) << "no day twice";
    }
}

}  // namespace

}  // namespace local_series_moves_test
