// Series moved across a month's end and onto days every one of their months has, as a user does it: a
// birthday on 30 June dragged in the month view or given 1 July in the editor, a monthly meeting on the
// 31st, 30th or 29th dragged a day either way, the last meeting of a series that ends moved with "This and
// following", a weekly series at two hours made all-day, a rule of hours moved by a day and an hour. On
// the local store and on Google: what the file and the fake Google hold, expanded by libical over years,
// has every meeting as far on as the dragged one, or the move is refused, nothing is written, and the user
// reads why.
#include "google_series_fixture.h"
#include "local_series_fixture.h"

#include "support/series_expansion.h"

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
    "so no repeat rule can move every meeting as far as this one, and nothing was changed. To move this "
    "event "
    "alone, choose “This event only”.");

class SeriesMonthEndMovesTest : public LocalSeriesFixture {
protected:
    [[nodiscard]] QString fileText(const CalendarInfo& local) const {
        QFile file(folder(local) + QStringLiteral("/series.ics"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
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
// every meeting over fourteen years is a day on; the 30th a day later is refused with why, and the file
// stays as it was.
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
        {30, wall(2024, 5, 30, 10), 1, {"There is no 31st in April, June, September, and November, "}},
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
            EXPECT_EQ(state->errorMessage->value(), row.written.first() + kTail);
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

// Mondays and Wednesdays at 9:00 and 15:00 made all-day in the editor for all events: each Monday and
// Wednesday is one all-day meeting; nothing moved, nothing is refused.
TEST_F(SeriesMonthEndMovesTest, ASeriesAtTwoHoursMadeAllDayMeetsOnceEachDay) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const CalendarInfo local = grantedLocalCalendar();
    auto state = stateOver(
        local, calendarOf("DTSTART;TZID=Asia/Tokyo:20240304T090000\r\n"
                          "DTEND;TZID=Asia/Tokyo:20240304T100000\r\n"
                          "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;BYHOUR=9,15;COUNT=12\r\nSUMMARY:Drill\r\n"));
    const QList<QDateTime> before = shownFrom(local);
    ASSERT_EQ(before.size(), 12);
    const std::optional<CalendarEvent> shown = loaded(*state, "Drill", wall(2024, 3, 6, 15));
    ASSERT_TRUE(shown.has_value());
    auto model = editor(*state, *shown);
    model->editAllDay(true);
    saveWithScope(*model, EditorDialog::Action::allEvents);
    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage->value_or(QString()).toStdString();
    EXPECT_TRUE(fileText(local).contains("RRULE:FREQ=WEEKLY;COUNT=6;BYDAY=MO,WE\r\n"))
        << fileText(local).toStdString();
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

// The birthday dragged from 30 June to 1 July, and the 31st given the 30th in the editor, for all events:
// Google's series says so and its meetings are each a day on; the 30th dragged to the 31st is sent nothing.
TEST_F(GoogleSeriesMonthEndMovesTest, TheSeriesGoogleHoldsHasEveryMeetingAsFarOn) {
    const struct {
        const char* name;
        QJsonObject series;
        QDate dragged;
        int days;
        bool inEditor;
        const char* rule;  // Google's afterwards; none where the move is refused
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
         nullptr},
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
            EXPECT_EQ(state->errorMessage->value(),
                      "There is no 31st in April, June, September, and November, " + kTail);
            EXPECT_EQ(heldStarts(), before) << "nothing sent";
            continue;
        }
        EXPECT_FALSE(state->errorMessage->has_value())
            << state->errorMessage->value_or(QString()).toStdString();
        EXPECT_EQ(liveSeries().last().value("recurrence").toArray(), QJsonArray{row.rule});
        EXPECT_EQ(heldStarts(), daysOn(before, row.days));
    }
}

}  // namespace

}  // namespace series_month_end_moves_test
