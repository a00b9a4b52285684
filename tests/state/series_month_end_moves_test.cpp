// Series moved across a month's end and onto days every one of their months has, as a user does it: a
// birthday on 30 June dragged in the month view or given 1 July in the editor, a monthly meeting on the
// 31st, 30th or 29th dragged a day either way (and on again from the form written), monthly weekday places
// dragged to a day whose move would put two meetings into some month (the last Friday to the Saturday
// after it), the last meeting of a series that ends moved with "This and following", a weekly series at
// two hours made all-day, a rule of hours moved by a day and an hour. On the local store and on Google:
// what the file and the fake Google hold, expanded by libical over years, has every meeting as far on as
// the dragged one, or at the place in its month of the day it was dropped on, one a month, or the move is
// refused, nothing is written, and the user reads why.
#include "google_series_fixture.h"
#include "local_series_fixture.h"

#include "support/series_expansion.h"
#include "support/series_places.h"

namespace series_month_end_moves_test {

namespace {

using namespace LocalStoreOccurrences;

const QTimeZone kTokyo("Asia/Tokyo");

QDateTime wall(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kTokyo).toUTC();
}

QByteArray calendarOf(const QByteArray& event) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Google Inc//Google Calendar 70.9054//EN\r\n"
           "BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nX-LIC-LOCATION:Asia/Tokyo\r\nBEGIN:STANDARD\r\n"
           "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nTZNAME:JST\r\nDTSTART:19700101T000000\r\nEND:"
           "STANDARD\r\n"
           "END:VTIMEZONE\r\nBEGIN:VEVENT\r\n" +
           event + "DTSTAMP:20240101T000000Z\r\nUID:series@example.com\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// A birthday every year on 30 June since 2000, all-day.
const QByteArray kBirthday = calendarOf(
    "DTSTART;VALUE=DATE:20000630\r\nDTEND;VALUE=DATE:20000701\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Birthday\r\n");

// A meeting at 10:00 on a day of each month from January 2024.
QByteArray monthly(int day, const QByteArray& ends = {}) {
    const QByteArray date = "202401" + QByteArray::number(day);
    return calendarOf("DTSTART;TZID=Asia/Tokyo:" + date + "T100000\r\nDTEND;TZID=Asia/Tokyo:" + date +
                      "T110000\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=" + QByteArray::number(day) + ends +
                      "\r\nSUMMARY:Rent\r\n");
}

const QString kTail = QStringLiteral(
    "and no repeat rule was found that moves every meeting as far as this one, so nothing was changed. To "
    "move this event alone, choose “This event only”.");
const QString kThisEventOnly = QStringLiteral(" To move this event alone, choose “This event only”.");

// The refusal of a move that would put two meetings into `month`.
QString twoInOneMonth(const char* month, const char* visitor, const char* movedTo, const char* own) {
    return QStringLiteral(
               "%1 would hold %2’s meeting, moved to %3, beside its own on %4, so nothing was changed.")
               .arg(QLatin1String(month), QLatin1String(visitor), QLatin1String(movedTo),
                    QLatin1String(own)) +
           kThisEventOnly;
}

class SeriesMonthEndMovesTest : public LocalSeriesFixture {
protected:
    [[nodiscard]] QString fileText(const CalendarInfo& local) const {
        QFile file(folder(local) + QStringLiteral("/series.ics"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The text of every file of the calendar (the later half of a split is a series of its own).
    [[nodiscard]] QString folderText(const CalendarInfo& local) const {
        QString text;
        for (const QString& name : QDir(folder(local)).entryList({QStringLiteral("*.ics")})) {
            QFile file(folder(local) + QLatin1Char('/') + name);
            text += file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        }
        return text;
    }
    // Where the file's meetings show from 2000 to 2040.
    [[nodiscard]] QList<QDateTime> shownFrom(const CalendarInfo& local) const {
        QList<QDateTime> shown;
        for (const Occurrence& occurrence :
             libicalOccurrences(folder(local), wall(2000, 1, 1), wall(2040, 1, 1))) {
            shown.append(occurrence.shown);
        }
        return shown;
    }
    // Each of `before` `days` later (the ones before `from` where given stay).
    static QList<QDateTime> daysOn(const QList<QDateTime>& before, int days, const QDateTime& from = {}) {
        const AppCalendar calendar(kTokyo);
        QList<QDateTime> moved;
        for (const QDateTime& start : before) {
            moved.append(from.isValid() && start < from ? start : calendar.addDays(start, days));
        }
        return within(moved, wall(2000, 1, 1), wall(2040, 1, 1));
    }
    static void droppedOn(AppState& state, const CalendarEvent& shown, int days, RepeatScope scope) {
        const AppCalendar calendar(kTokyo);
        EXPECT_TRUE(
            awaitTask(state.moveEventToDay(shown, calendar.addDays(calendar.startOfDay(shown.start), days))));
        ASSERT_TRUE(state.pendingDragMove->has_value());
        awaitTask(state.commitPendingDragMove(scope));
    }
};

// The birthday on 30 June dragged to 1 July in the month view, or its date changed in the editor, for all
// events: every year's is on 1 July, from 2000; 30 December two days later is every 1 January.
TEST_F(SeriesMonthEndMovesTest, AYearlyDateMovesIntoTheNextMonthEveryYear) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const CalendarInfo local = grantedLocalCalendar();
    for (const bool inEditor : {false, true}) {
        SCOPED_TRACE(inEditor ? "in the editor" : "dragged");
        auto state = stateOver(local, kBirthday);
        const QList<QDateTime> before = shownFrom(local);
        ASSERT_EQ(before.size(), 40);
        const std::optional<CalendarEvent> shown = loaded(*state, "Birthday", wall(2024, 6, 30));
        ASSERT_TRUE(shown.has_value());
        if (inEditor) {
            auto model = editor(*state, *shown);
            model->editStart(wall(2024, 7, 1));
            saveWithScope(*model, EditorDialog::Action::allEvents);
        } else {
            droppedOn(*state, *shown, 1, RepeatScope::allEvents);
        }
        EXPECT_FALSE(state->errorMessage->has_value())
            << state->errorMessage->value_or(QString()).toStdString();
        EXPECT_TRUE(fileText(local).contains("DTSTART;VALUE=DATE:20000701\r\n"))
            << fileText(local).toStdString();
        EXPECT_TRUE(fileText(local).contains("RRULE:FREQ=YEARLY\r\n"));
        EXPECT_EQ(shownFrom(local), daysOn(before, 1));
    }

    auto state = stateOver(local, calendarOf("DTSTART;VALUE=DATE:20191230\r\nDTEND;VALUE=DATE:20191231\r\n"
                                             "RRULE:FREQ=YEARLY\r\nSUMMARY:Party\r\n"));
    const QList<QDateTime> before = shownFrom(local);
    const std::optional<CalendarEvent> shown = loaded(*state, "Party", wall(2024, 12, 30));
    ASSERT_TRUE(shown.has_value());
    droppedOn(*state, *shown, 2, RepeatScope::allEvents);
    EXPECT_FALSE(state->errorMessage->has_value());
    EXPECT_TRUE(fileText(local).contains("DTSTART;VALUE=DATE:20200101\r\n")) << fileText(local).toStdString();
    EXPECT_EQ(shownFrom(local), daysOn(before, 2));
}

// A monthly meeting on the 31st, 30th or 29th dragged a day either way for all events: where every month
// of it has the day it goes to (the 30th of the months that have a 31st, the 1st of the months after them,
// the 29th of every month but February, the 28th of the months that have a 29th), the file says so and
// every meeting over fourteen years is a day on; the 30th (the 28th) a day later would put April's
// meeting into May beside May's own (February's into March): refused with why, and the file stays as it
// was.
TEST_F(SeriesMonthEndMovesTest, AMonthlyDateMovesOntoADayEveryOneOfItsMonthsHasOrIsRefused) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const struct {
        int day;
        QDateTime dragged;
        int days;
        QStringList written;  // the parts of the rule written (libical writes them in its order), or what
                              // the user reads
    } rows[] = {
        {31, wall(2024, 3, 31, 10), -1, {"BYMONTH=1,3,5,7,8,10,12", "BYMONTHDAY=30"}},
        {31, wall(2024, 3, 31, 10), 1, {"BYMONTH=1,2,4,6,8,9,11", "BYMONTHDAY=1"}},
        {30, wall(2024, 4, 30, 10), -1, {"BYMONTH=1,3,4,5,6,7,8,9,10,11,12", "BYMONTHDAY=29"}},
        {29, wall(2024, 4, 29, 10), -1, {"BYMONTHDAY=28,29", "BYSETPOS=-2"}},
        {30, wall(2024, 5, 30, 10), 1, {twoInOneMonth("May 2024", "April", "May 1", "May 31")}},
        {28, wall(2024, 5, 28, 10), 1, {twoInOneMonth("March 2025", "February", "March 1", "March 29")}},
    };
    const CalendarInfo local = grantedLocalCalendar();
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("the %1th, %2 days").arg(row.day).arg(row.days).toStdString());
        auto state = stateOver(local, monthly(row.day));
        const QString textBefore = fileText(local);
        const QList<QDateTime> before = shownFrom(local);
        const std::optional<CalendarEvent> shown = loaded(*state, "Rent", row.dragged);
        ASSERT_TRUE(shown.has_value());
        droppedOn(*state, *shown, row.days, RepeatScope::allEvents);
        if (row.written.first().contains(u' ')) {
            ASSERT_TRUE(state->errorMessage->has_value());
            EXPECT_EQ(state->errorMessage->value(), row.written.first());
            EXPECT_EQ(fileText(local), textBefore);
            continue;
        }
        EXPECT_FALSE(state->errorMessage->has_value())
            << state->errorMessage->value_or(QString()).toStdString();
        for (const QString& part : row.written) {
            EXPECT_TRUE(fileText(local).contains(part)) << part.toStdString() << "\n"
                                                        << fileText(local).toStdString();
        }
        EXPECT_EQ(shownFrom(local), daysOn(before, row.days));
    }
}

// The 29th dragged to the 28th (the 28th where the month has a 29th), then on to the 27th, as the 29th
// dragged two days in one step is: the file says the 27th where the month has a 29th, every meeting two
// days on.
TEST_F(SeriesMonthEndMovesTest, ASeriesWrittenInAFormOfItsOwnMovesOnAsAnyOther) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const CalendarInfo local = grantedLocalCalendar();
    auto state = stateOver(local, monthly(29));
    const QList<QDateTime> before = shownFrom(local);
    for (const QDateTime& dragged : {wall(2024, 4, 29, 10), wall(2024, 4, 28, 10)}) {
        const std::optional<CalendarEvent> shown = loaded(*state, "Rent", dragged);
        ASSERT_TRUE(shown.has_value()) << dragged.toString(Qt::ISODate).toStdString();
        droppedOn(*state, *shown, -1, RepeatScope::allEvents);
        ASSERT_FALSE(state->errorMessage->has_value())
            << state->errorMessage->value_or(QString()).toStdString();
        awaitTask(state->refresh(true));
    }
    EXPECT_TRUE(fileText(local).contains("BYSETPOS")) << fileText(local).toStdString();
    EXPECT_EQ(shownFrom(local), daysOn(before, -2));
}

// A meeting at 10:00 on a weekday's place of each month from January 2024 (`first`, its first day).
QByteArray onPlace(const QByteArray& place, int first) {
    const QByteArray date = "202401" + QByteArray::number(first).rightJustified(2, '0');
    return calendarOf("DTSTART;TZID=Asia/Tokyo:" + date + "T100000\r\nDTEND;TZID=Asia/Tokyo:" + date +
                      "T110000\r\nRRULE:FREQ=MONTHLY;BYDAY=" + place + "\r\nSUMMARY:Review\r\n");
}

// Monthly weekday places moved where every meeting as far on would put two into some month (the Saturday
// after the last Friday: 31 May 2024 to 1 June, beside June's own on the 29th), by a drop in the month view,
// a drag in the week view and a new date in the editor: the series goes to the place in its month of the
// day the dragged one was dropped on, in every month (the last Saturday; the 1st Sunday; the 4th Thursday
// dropped on the 5th is the last; the 4th Friday dragged to the 4th Monday, from then on), one meeting a
// month over sixteen years as libical reads the file; a drop out of the dragged one's month is refused
// with the month that would hold two, and the file stays as it was.
TEST_F(SeriesMonthEndMovesTest, AMonthlyWeekdayPlaceKeepsOneMeetingAMonth) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const auto weekView = [](int days) {
        return byDrag([days](AppState& state, const CalendarEvent& shown) {
            return state.moveEventBy(shown, 0, days);
        });
    };
    const struct {
        const char* name;
        QByteArray file;
        QDateTime dragged;
        SeriesChange change;
        RepeatScope scope;
        QString written;  // a part of the rule written, or what the user reads
        int place = 0;    // where each meeting goes: this place of `weekday` in its month
        int weekday = 0;  // the dropped one's (Qt's)
    } rows[] = {
        {"last Friday, 29 March 2024 dropped on the Saturday after", onPlace("-1FR", 26),
         wall(2024, 3, 29, 10), droppedDaysLater(1), RepeatScope::allEvents, "RRULE:FREQ=MONTHLY;BYDAY=-1SA",
         -1, Qt::Saturday},
        {"last Friday, 31 May 2024 dropped on 1 June", onPlace("-1FR", 26), wall(2024, 5, 31, 10),
         droppedDaysLater(1), RepeatScope::allEvents, twoInOneMonth("June 2024", "May", "June 1", "June 29")},
        {"1st Monday, 3 June 2024 dragged in the week view to the Sunday before", onPlace("1MO", 1),
         wall(2024, 6, 3, 10), weekView(-1), RepeatScope::allEvents, "RRULE:FREQ=MONTHLY;BYDAY=1SU", 1,
         Qt::Sunday},
        {"1st Monday, 1 April 2024 dragged in the week view to 31 March", onPlace("1MO", 1),
         wall(2024, 4, 1, 10), weekView(-1), RepeatScope::allEvents,
         twoInOneMonth("March 2024", "April", "March 31", "March 3")},
        {"4th Thursday, 23 May 2024 given the 30th, the fifth, in the editor", onPlace("4TH", 25),
         wall(2024, 5, 23, 10),
         inEditor([](EventEditorModel& model) { model.editStart(wall(2024, 5, 30, 10)); }),
         RepeatScope::allEvents, "RRULE:FREQ=MONTHLY;BYDAY=-1TH", -1, Qt::Thursday},
        {"4th Friday, 22 March 2024 dropped on the 4th Monday, from then on", onPlace("4FR", 26),
         wall(2024, 3, 22, 10), droppedDaysLater(3), RepeatScope::thisAndFollowing,
         "RRULE:FREQ=MONTHLY;BYDAY=4MO", 4, Qt::Monday},
    };
    const CalendarInfo local = grantedLocalCalendar();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = stateOver(local, row.file);
        const QString textBefore = fileText(local);
        const QList<QDateTime> before = shownFrom(local);
        const std::optional<CalendarEvent> shown = loaded(*state, "Review", row.dragged);
        ASSERT_TRUE(shown.has_value());
        row.change(*state, *shown, row.scope);
        if (row.place == 0) {
            ASSERT_TRUE(state->errorMessage->has_value());
            EXPECT_EQ(state->errorMessage->value(), row.written);
            EXPECT_EQ(fileText(local), textBefore);
            continue;
        }
        EXPECT_FALSE(state->errorMessage->has_value())
            << state->errorMessage->value_or(QString()).toStdString();
        EXPECT_TRUE(folderText(local).contains(row.written)) << folderText(local).toStdString();
        const SeriesPlaces::Place placedOf =
            SeriesPlaces::nthWeekday(kTokyo, row.place, row.weekday, QTime(10, 0));
        QList<QDateTime> expected;
        for (const QDateTime& start : before) {
            const bool moves = row.scope == RepeatScope::allEvents || start >= row.dragged;
            expected.append(moves ? placedOf(start) : start);
        }
        const QList<QDateTime> now = shownFrom(local);
        EXPECT_EQ(now, within(expected, wall(2000, 1, 1), wall(2040, 1, 1)));
        std::set<qint64> starts;
        for (const QDateTime& start : now) {
            starts.insert(start.toSecsSinceEpoch());
        }
        EXPECT_EQ(SeriesPlaces::mostInAPeriod(starts, kTokyo, false), 1) << "one meeting a month";
    }
}

// The last meeting of a series that ends (30 July, the sixth on the 30th of 2024) moved into August with
// "This and following": it alone moves, to 2 August, and the others stay.
TEST_F(SeriesMonthEndMovesTest, TheLastMeetingMovesIntoTheNextMonthWithThisAndFollowing) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const CalendarInfo local = grantedLocalCalendar();
    auto state = stateOver(local, monthly(30, ";COUNT=6"));
    const QList<QDateTime> before = shownFrom(local);
    ASSERT_EQ(before.size(), 6);
    ASSERT_EQ(before.last(), wall(2024, 7, 30, 10));
    const std::optional<CalendarEvent> shown = loaded(*state, "Rent", wall(2024, 7, 30, 10));
    ASSERT_TRUE(shown.has_value());
    droppedOn(*state, *shown, 3, RepeatScope::thisAndFollowing);
    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage->value_or(QString()).toStdString();
    EXPECT_EQ(shownFrom(local), daysOn(before, 3, wall(2024, 7, 30, 10)));
}

// The 1st and 3rd Thursday as two rules that end on 10 December 2024: the last meeting, 5 December, dropped
// on the 31st with "This and following" moves alone, and the others stay.
TEST_F(SeriesMonthEndMovesTest, TheLastMeetingOfTwoRulesMovesWithThisAndFollowing) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const CalendarInfo local = grantedLocalCalendar();
    auto state = stateOver(local, calendarOf("DTSTART;TZID=Asia/Tokyo:20240104T100000\r\n"
                                             "DTEND;TZID=Asia/Tokyo:20240104T110000\r\n"
                                             "RRULE:FREQ=MONTHLY;BYDAY=1TH;UNTIL=20241210T000000Z\r\n"
                                             "RRULE:FREQ=MONTHLY;BYDAY=3TH;UNTIL=20241210T000000Z\r\n"
                                             "SUMMARY:Club\r\n"));
    const QList<QDateTime> before = shownFrom(local);
    ASSERT_EQ(before.size(), 23);
    ASSERT_EQ(before.last(), wall(2024, 12, 5, 10));
    const std::optional<CalendarEvent> shown = loaded(*state, "Club", wall(2024, 12, 5, 10));
    ASSERT_TRUE(shown.has_value());
    droppedOn(*state, *shown, 26, RepeatScope::thisAndFollowing);
    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage->value_or(QString()).toStdString();
    EXPECT_EQ(shownFrom(local), daysOn(before, 26, wall(2024, 12, 5, 10)));
}

// Mondays and Wednesdays at 9:00 and 15:00, both times of Wednesday 13 March deleted (an EXDATE line
// each), made all-day in the editor for all events: each Monday and Wednesday is one all-day meeting, 13
// March excluded once; nothing moved, nothing is refused.
TEST_F(SeriesMonthEndMovesTest, ASeriesAtTwoHoursMadeAllDayMeetsOnceEachDay) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const CalendarInfo local = grantedLocalCalendar();
    auto state = stateOver(
        local,
        calendarOf("DTSTART;TZID=Asia/Tokyo:20240304T090000\r\n"
                   "DTEND;TZID=Asia/Tokyo:20240304T100000\r\n"
                   "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;BYHOUR=9,15;COUNT=12\r\n"
                   "EXDATE;TZID=Asia/Tokyo:20240313T090000\r\nEXDATE;TZID=Asia/Tokyo:20240313T150000\r\n"
                   "SUMMARY:Drill\r\n"));
    const QList<QDateTime> before = shownFrom(local);
    ASSERT_EQ(before.size(), 10);
    const std::optional<CalendarEvent> shown = loaded(*state, "Drill", wall(2024, 3, 6, 15));
    ASSERT_TRUE(shown.has_value());
    auto model = editor(*state, *shown);
    model->editAllDay(true);
    saveWithScope(*model, EditorDialog::Action::allEvents);
    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage->value_or(QString()).toStdString();
    EXPECT_TRUE(fileText(local).contains("RRULE:FREQ=WEEKLY;COUNT=6;BYDAY=MO,WE\r\n"))
        << fileText(local).toStdString();
    EXPECT_EQ(fileText(local).count(QStringLiteral("20240313")), 1) << fileText(local).toStdString();
    EXPECT_TRUE(fileText(local).contains("EXDATE;VALUE=DATE:20240313\r\n"));
    QList<QDateTime> days;
    for (const QDateTime& start : before) {
        const QDateTime day = AppCalendar(kTokyo).startOfDay(start);
        if (!days.contains(day)) {
            days.append(day);
        }
    }
    EXPECT_EQ(shownFrom(local), days);
}

// Every hour of Wednesdays and Thursdays, 91 times, dragged in the time grid from Thursday 23:00 a day and
// an hour later: Wednesday's 23:00 would go to Friday with Thursday's meetings, its 0:00 to Thursday. No
// rule of hours says that: refused, nothing written.
TEST_F(SeriesMonthEndMovesTest, ARuleOfHoursMovedADayAndAnHourIsRefused) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const CalendarInfo local = grantedLocalCalendar();
    auto state = stateOver(local, calendarOf("DTSTART;TZID=Asia/Tokyo:20240306T000000\r\n"
                                             "DTEND;TZID=Asia/Tokyo:20240306T003000\r\n"
                                             "RRULE:FREQ=HOURLY;BYDAY=WE,TH;COUNT=91\r\nSUMMARY:Watch\r\n"));
    const QString textBefore = fileText(local);
    const std::optional<CalendarEvent> shown = loaded(*state, "Watch", wall(2024, 3, 7, 23));
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(awaitTask(state->moveEventBy(*shown, 60, 1)));
    ASSERT_TRUE(state->pendingDragMove->has_value());
    awaitTask(state->commitPendingDragMove(RepeatScope::allEvents));
    ASSERT_TRUE(state->errorMessage->has_value());
    EXPECT_EQ(state->errorMessage->value(),
              QStringLiteral(
                  "The meetings at 11:00\u202fPM would move to another day than those at 12:00\u202fAM, ") +
                  kTail);
    EXPECT_EQ(fileText(local), textBefore);
}

// The same on Google: what the fake Google holds afterwards, expanded by libical.
class GoogleSeriesMonthEndMovesTest : public GoogleSeriesFixture {
protected:
    // The starts of the series Google holds now, as libical expands its rules, from 2000 to 2040.
    [[nodiscard]] std::set<qint64> heldStarts() const {
        const QJsonObject series = liveSeries().last();
        const QJsonObject start = series.value("start").toObject();
        const bool allDay = start.contains("date");
        const QDateTime first =
            allDay ? QDate::fromString(start.value("date").toString(), Qt::ISODate).startOfDay(kTokyo)
                   : QDateTime::fromString(start.value("dateTime").toString(), Qt::ISODate);
        QStringList lines;
        for (const QJsonValue& line : series.value("recurrence").toArray()) {
            lines.append(line.toString());
        }
        return SeriesExpansion::startsOf(first, allDay, kTokyo, lines, wall(2000, 1, 1), wall(2040, 1, 1));
    }
    static std::set<qint64> daysOn(const std::set<qint64>& before, int days) {
        std::set<qint64> moved;
        for (const qint64 start : before) {
            const QDateTime at = QDateTime::fromSecsSinceEpoch(start, kTokyo);
            moved.insert(QDateTime(at.date().addDays(days), at.time(), kTokyo).toSecsSinceEpoch());
        }
        return {moved.begin(), moved.lower_bound(wall(2040, 1, 1).toSecsSinceEpoch())};
    }
};

// A monthly series at 10:00 from January 2024 on a weekday's place.
QJsonObject onPlaceAtGoogle(const char* place, const char* first) {
    return {{"summary", "Review"},
            {"start",
             QJsonObject{{"dateTime", QString::fromLatin1(first) + "T10:00:00"}, {"timeZone", "Asia/Tokyo"}}},
            {"end",
             QJsonObject{{"dateTime", QString::fromLatin1(first) + "T11:00:00"}, {"timeZone", "Asia/Tokyo"}}},
            {"recurrence", QJsonArray{QStringLiteral("RRULE:FREQ=MONTHLY;BYDAY=") + QLatin1String(place)}}};
}

// The birthday dragged from 30 June to 1 July, and the 31st given the 30th in the editor, for all events:
// Google's series says so and its meetings are each a day on; the last Friday dropped on the Saturday after,
// and the 4th Thursday given the fifth in the editor: each month's meeting at that place, one a month. The
// 30th dragged to the 31st and the last Friday of May dragged to 1 June, which would put two meetings into
// May (June), are sent nothing.
TEST_F(GoogleSeriesMonthEndMovesTest, TheSeriesGoogleHoldsHasEveryMeetingAsFarOn) {
    const struct {
        const char* name;
        QJsonObject series;
        QDate dragged;
        int days;
        bool inEditor;
        const char* rule;  // Google's afterwards; none where the move is refused
        QString refusal = {};
        int place = 0;  // where each meeting goes: this place of `weekday` in its month
        int weekday = 0;
    } rows[] = {
        {"a birthday dragged to 1 July",
         {{"summary", "Birthday"},
          {"start", QJsonObject{{"date", "2000-06-30"}}},
          {"end", QJsonObject{{"date", "2000-07-01"}}},
          {"recurrence", QJsonArray{"RRULE:FREQ=YEARLY"}}},
         QDate(2024, 6, 30),
         1,
         false,
         "RRULE:FREQ=YEARLY"},
        {"the 31st given the 30th in the editor",
         {{"summary", "Rent"},
          {"start", QJsonObject{{"dateTime", "2024-01-31T10:00:00"}, {"timeZone", "Asia/Tokyo"}}},
          {"end", QJsonObject{{"dateTime", "2024-01-31T11:00:00"}, {"timeZone", "Asia/Tokyo"}}},
          {"recurrence", QJsonArray{"RRULE:FREQ=MONTHLY;BYMONTHDAY=31"}}},
         QDate(2024, 3, 31),
         -1,
         true,
         "RRULE:FREQ=MONTHLY;BYMONTH=1,3,5,7,8,10,12;BYMONTHDAY=30"},
        {"the 30th dragged to the 31st",
         {{"summary", "Rent"},
          {"start", QJsonObject{{"dateTime", "2024-01-30T10:00:00"}, {"timeZone", "Asia/Tokyo"}}},
          {"end", QJsonObject{{"dateTime", "2024-01-30T11:00:00"}, {"timeZone", "Asia/Tokyo"}}},
          {"recurrence", QJsonArray{"RRULE:FREQ=MONTHLY;BYMONTHDAY=30"}}},
         QDate(2024, 5, 30),
         1,
         false,
         nullptr,
         twoInOneMonth("May 2024", "April", "May 1", "May 31")},
        {"the last Friday dropped on the Saturday after",
         onPlaceAtGoogle("-1FR", "2024-01-26"),
         QDate(2024, 3, 29),
         1,
         false,
         "RRULE:FREQ=MONTHLY;BYDAY=-1SA",
         {},
         -1,
         Qt::Saturday},
        {"the 4th Thursday given the fifth in the editor",
         onPlaceAtGoogle("4TH", "2024-01-25"),
         QDate(2024, 5, 23),
         7,
         true,
         "RRULE:FREQ=MONTHLY;BYDAY=-1TH",
         {},
         -1,
         Qt::Thursday},
        {"the last Friday of May dragged to 1 June", onPlaceAtGoogle("-1FR", "2024-01-26"),
         QDate(2024, 5, 31), 1, false, nullptr, twoInOneMonth("June 2024", "May", "June 1", "June 29")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clearServer();
        auto state = stateOver(row.series, {});
        const std::set<qint64> before = heldStarts();
        const std::optional<CalendarEvent> shown = shownOn(*state, row.dragged);
        ASSERT_TRUE(shown.has_value());
        const SeriesChange change = row.inEditor ? inEditor([&](EventEditorModel& model) {
            model.editStart(QDateTime(row.dragged.addDays(row.days), QTime(10, 0), kTokyo));
        })
                                                 : droppedDaysLater(row.days);
        change(*state, *shown, RepeatScope::allEvents);
        if (!row.rule) {
            ASSERT_TRUE(state->errorMessage->has_value());
            EXPECT_EQ(state->errorMessage->value(), row.refusal);
            EXPECT_EQ(heldStarts(), before) << "nothing sent";
            continue;
        }
        EXPECT_FALSE(state->errorMessage->has_value())
            << state->errorMessage->value_or(QString()).toStdString();
        EXPECT_EQ(liveSeries().last().value("recurrence").toArray(), QJsonArray{row.rule});
        if (row.place == 0) {
            EXPECT_EQ(heldStarts(), daysOn(before, row.days));
            continue;
        }
        const SeriesPlaces::Place placedOf =
            SeriesPlaces::nthWeekday(kTokyo, row.place, row.weekday, QTime(10, 0));
        std::set<qint64> placed;
        for (const qint64 start : before) {
            placed.insert(
                placedOf(QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc())).toSecsSinceEpoch());
        }
        EXPECT_EQ(heldStarts(), placed);
        EXPECT_EQ(SeriesPlaces::mostInAPeriod(heldStarts(), kTokyo, false), 1) << "one meeting a month";
    }
}

}  // namespace

}  // namespace series_month_end_moves_test
