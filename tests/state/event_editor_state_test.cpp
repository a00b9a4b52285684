// The editor's state: how it fills itself from an event, a parsed sentence or a day, which calendar a
// new event goes to, how the end follows the start, and the draft it saves.
#include "event_editor_fixture.h"

namespace event_editor_state_test {

namespace {

class EventEditorStateTest : public EventEditorFixture {};

// For today the start is the next full hour but not before nine: 9:10 gives 10:00, while 7:40
// gives 9:00 and not 8:00. After 23:00 the next full hour is midnight, so the event falls on the
// following day. For a day before or after today the clock plays no part and the start is ten. The
// end is the start plus the default duration.
TEST_F(EventEditorStateTest, ANewEventStartsAtTheNextFullHourFromNineTodayAndAtTenOnOtherDays) {
    struct Case {
        const char* name;
        const char* zone;
        QDate today;
        QTime now;
        int dayOffset;  // of the chosen day from today
        // In minutes, as the setting holds it. A value under five is raised to five when the end
        // is worked out, so 0 and 3 both give an end five minutes after the start.
        int durationSetting;
        QDate startDay;
        QTime startTime;
        int minutes;  // from start to end
    };
    const QDate day(2026, 4, 15);
    const Case cases[] = {
        {"early: at nine", "Asia/Tokyo", day, {7, 40}, 0, 60, day, {9, 0}, 60},
        {"next full hour", "Asia/Tokyo", day, {9, 10}, 0, 60, day, {10, 0}, 60},
        {"late evening", "Asia/Tokyo", day, {22, 30}, 0, 90, day, {23, 0}, 90},
        {"after 23:00: midnight", "Asia/Tokyo", day, {23, 30}, 0, 60, day.addDays(1), {0, 0}, 60},
        {"another day", "Asia/Tokyo", day, {7, 40}, 1, 60, day.addDays(1), {10, 0}, 60},
        {"duration 0 counts as 5", "Asia/Tokyo", day, {9, 10}, 0, 0, day, {10, 0}, 5},
        {"duration 3 counts as 5", "Asia/Tokyo", day, {9, 10}, 2, 3, day.addDays(2), {10, 0}, 5},
        {"New York", "America/New_York", day, {23, 30}, 0, 45, day.addDays(1), {0, 0}, 45},
        {"New York, another day", "America/New_York", day, {12, 0}, -1, 60, day.addDays(-1), {10, 0}, 60},
        // Santiago skips the midnight that starts 6 September: the first moment after the gap.
        {"a midnight the clocks skip",
         "America/Santiago",
         {2026, 9, 5},
         {23, 30},
         0,
         60,
         {2026, 9, 6},
         {1, 0},
         60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The zone, the clock and the setting come before open(): nine, ten and the full hour are
        // wall-clock times in the app's zone, and the start is worked out while the editor opens,
        // so anything set afterwards would come too late for the checks below.
        AppZone zone(QString::fromLatin1(c.zone));
        const QTimeZone tz(c.zone);
        m_clock.set(QDateTime(c.today, c.now, tz));
        m_state->defaultEventDurationMinutes = c.durationSetting;
        // The chosen day is handed over as its midnight, but only the day of it counts here: the
        // hour comes from the clock for today and is ten for other days.
        const auto model = open(std::nullopt, QDateTime(c.today.addDays(c.dayOffset), QTime(0, 0), tz));
        const QDateTime expected = QDateTime(c.startDay, c.startTime, tz);
        EXPECT_EQ(model->start.value(), expected) << model->start->toTimeZone(tz).toString().toStdString();
        // secsTo counts elapsed time, so the length holds across midnight too: in the late evening
        // row 23:00 plus 90 minutes ends at 00:30 on the next day.
        EXPECT_EQ(model->start->secsTo(model->end.value()), c.minutes * 60);
        // The end is still the model's own. Moving the start works it out again from the default
        // duration; with the flag set, the present length would be kept instead.
        EXPECT_FALSE(model->endEdited.value());
        EXPECT_EQ(model->targetCalendarKey.value(), m_work.calendarKey());
    }
}

TEST_F(EventEditorStateTest, AnExistingEventLoadsItsFieldsAndShowsTheLastDayOfAnAllDayEvent) {
    CalendarEvent event =
        eventAt(QStringLiteral("ev1"), QStringLiteral("Trip"), at("Asia/Tokyo", 2026, 5, 3, 0), kB, kB);
    event.isAllDay = true;
    event.end = at("Asia/Tokyo", 2026, 5, 5, 0);  // stored: the day after the last day
    event.location = QStringLiteral("Kyoto");
    event.description = QStringLiteral("<p>Bring <b>tickets</b> &amp; passport</p>");
    event.attendees = {guest(QStringLiteral("ken@example.com"), QStringLiteral("Ken"))};
    const auto model = open(event);

    EXPECT_EQ(model->summary.value(), QStringLiteral("Trip"));
    EXPECT_EQ(model->location.value(), QStringLiteral("Kyoto"));
    // Notes are edited as plain text, so the tags are dropped and the entity becomes a plain
    // ampersand. Loading does not lose the markup: a draft made from untouched notes still carries
    // it, as NotesAndAlertsLeftAsLoadedAreSavedAsStored checks.
    EXPECT_EQ(model->notes.value(), QStringLiteral("Bring tickets & passport"));
    EXPECT_TRUE(model->isAllDay.value());
    EXPECT_EQ(model->start.value(), at("Asia/Tokyo", 2026, 5, 3, 0));
    EXPECT_EQ(model->end.value(), at("Asia/Tokyo", 2026, 5, 4, 0)) << "the last day itself";
    // The draft carries the last day itself, 4 May, just as the form shows it, and not the stored
    // 5 May. Whatever takes a draft has to read the end of an all-day event as inclusive, or the
    // event would lose a day.
    EXPECT_EQ(model->buildDraft().end, at("Asia/Tokyo", 2026, 5, 4, 0));
    EXPECT_EQ(model->targetCalendarKey.value(), m_home.calendarKey());
    EXPECT_EQ(model->attendees.value(), event.attendees);
    EXPECT_TRUE(model->recurrences->isEmpty()) << "a series' rules are not read back";
    EXPECT_FALSE(model->endEdited.value());

    struct AlertCase {
        // Three states: no value stands for the calendar's default alerts, an empty list for no
        // alert at all, and a filled list for these minutes before the start. Treating the first
        // two alike would silence events that rely on their calendar's default.
        std::optional<QList<qint64>> stored;
        EventAlert shown;
    };
    // The form has room for one alert, so of several stored ones the one with the most minutes is
    // shown: 10 and 30 give 30.
    const AlertCase alerts[] = {
        {std::nullopt, EventAlert::calendarDefault()},
        {QList<qint64>{}, EventAlert::none()},
        {QList<qint64>{10, 30}, EventAlert::minutes(30)},
    };
    for (const AlertCase& c : alerts) {
        event.reminderMinutes = c.stored;
        EXPECT_EQ(open(event)->alert.value(), c.shown);
    }
}

// A parse handed over at opening wins over the day handed over with it: the editor is opened for
// 20 April, yet the form starts on 21 April at noon, as the parse says.
TEST_F(EventEditorStateTest, APrefillFillsANewEventAndItsEndIsNeverBeforeItsStart) {
    ParsedEvent parsed;
    parsed.title = QStringLiteral("Lunch");
    parsed.start = at("Asia/Tokyo", 2026, 4, 21, 12);
    // An hour before the start. The model raises it to the start, 12:00, so the event has no
    // length rather than a negative one.
    parsed.end = at("Asia/Tokyo", 2026, 4, 21, 11);
    parsed.location = QStringLiteral("Cafe");
    parsed.recurrence = RecurrenceRule::weekly;
    parsed.isZoom = true;
    parsed.alertMinutes = QList<qint64>{5, 15};
    parsed.attendees = {QStringLiteral("Ken@Example.com")};
    m_state->defaultAccount = kB;
    const auto model = open(std::nullopt, at("Asia/Tokyo", 2026, 4, 20, 0), parsed);

    EXPECT_EQ(model->summary.value(), QStringLiteral("Lunch"));
    EXPECT_EQ(model->start.value(), parsed.start);
    EXPECT_EQ(model->end.value(), parsed.start);
    // A parsed end counts as one set by hand, so a start moved later keeps the length instead of
    // going back to the default duration.
    EXPECT_TRUE(model->endEdited.value());
    EXPECT_EQ(model->location.value(), QStringLiteral("Cafe"));
    EXPECT_EQ(model->recurrences.value(), QList<RecurrenceRule>{RecurrenceRule::weekly});
    EXPECT_TRUE(model->isZoomMeeting.value());
    EXPECT_EQ(model->alert.value(), EventAlert::minutes(15));
    EXPECT_EQ(model->attendees.value(), QList<Attendee>{guest(QStringLiteral("Ken@Example.com"))})
        << "the address as the parser gave it";
    EXPECT_EQ(model->targetCalendarKey.value(), m_home.calendarKey());

    // A parse without a repetition has to give an empty list of rules, not a list holding
    // RecurrenceRule::none, and one without alert minutes leaves the calendar's default in place
    // rather than switching alerts off.
    parsed.recurrence = RecurrenceRule::none;
    parsed.alertMinutes = std::nullopt;
    const auto plain = open(std::nullopt, at("Asia/Tokyo", 2026, 4, 20, 0), parsed);
    EXPECT_TRUE(plain->recurrences->isEmpty());
    EXPECT_EQ(plain->alert.value(), EventAlert::calendarDefault());
}

// The default account's primary calendar comes first, provided it can be written to. Failing that,
// the row that names a store's default gets that calendar, and the others get the first writable
// one in list order. When no calendar is writable the key stays empty and the editor opens without
// a target.
TEST_F(EventEditorStateTest, ANewEventGoesToTheDefaultAccountsPrimaryElseTheFirstWritableCalendar) {
    // isMutable decides whether a calendar may take new events. This one stands first in three
    // rows and is passed over in each of them.
    CalendarInfo holidays = calendar(kA, QStringLiteral("holidays"), QStringLiteral("Holidays"), false);
    holidays.isMutable = false;
    CalendarInfo readOnlyPrimary = calendar(kB, kB, QStringLiteral("Shared"), true);
    readOnlyPrimary.isMutable = false;
    const CalendarInfo garden = calendar(QStringLiteral("このコンピュータ"), QStringLiteral("local-2"),
                                         QStringLiteral("Garden"), false, CalendarProvider::eventKit);
    struct Case {
        const char* name;
        QList<CalendarInfo> calendars;
        // A default account whose primary is not listed or is read-only is no error: the choice
        // then falls back on the rest of the list, as the rows ending at m_team show.
        std::optional<QString> defaultAccount;
        QString expected;
        std::optional<QString> localDefault = std::nullopt;  // the store's calendar for new events
    };
    const Case cases[] = {
        {"no default account: the first", {m_team, m_work}, std::nullopt, m_team.calendarKey()},
        {"the default account's primary", {m_team, m_work, m_home}, kB, m_home.calendarKey()},
        {"default account without a primary", {m_team, m_home}, kA, m_team.calendarKey()},
        {"a read-only first calendar is passed over",
         {holidays, m_local},
         std::nullopt,
         m_local.calendarKey()},
        {"a read-only primary is passed over", {readOnlyPrimary, m_team}, kB, m_team.calendarKey()},
        {"only read-only calendars", {holidays}, std::nullopt, QString()},
        {"no calendars", {}, kA, QString()},
        {"local calendars first: the store's default, not the first by name",
         {holidays, m_local, garden, m_team},
         std::nullopt,
         garden.calendarKey(),
         QStringLiteral("local-2")},
        {"the default account's primary before the store's default",
         {m_local, garden, m_home},
         kB,
         m_home.calendarKey(),
         QStringLiteral("local-2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three values are replaced on each pass, so a row without a default account or a
        // store's default does not inherit the one of the row before. They are set ahead of
        // openNew() because the target is chosen while the editor opens.
        m_state->calendars = c.calendars;
        m_state->defaultAccount = c.defaultAccount;
        m_state->localDefaultCalendarId = c.localDefault;
        EXPECT_EQ(openNew()->targetCalendarKey.value(), c.expected);
    }
}

// startChanged finds the new end in one of three ways. An all-day event moves its end only when
// the start would pass it. A new event with an untouched end gets the default duration again:
// 10:00 to 12:00 moved to 14:00 ends at 14:45. The other events keep their length: 10:00 to 11:30
// moved to 14:00 ends at 15:30, and a negative length counts as zero.
TEST_F(EventEditorStateTest, TheEndFollowsAMovedStart) {
    const QDateTime ten = at("Asia/Tokyo", 2026, 4, 20, 10);
    const QDateTime eleven = at("Asia/Tokyo", 2026, 4, 20, 11);
    const QDateTime two = at("Asia/Tokyo", 2026, 4, 20, 14);
    struct Case {
        const char* name;
        bool existing;
        bool allDay;
        bool endEdited;
        QDateTime start;
        QDateTime end;
        QDateTime newStart;
        QDateTime expectedEnd;
    };
    const Case cases[] = {
        {"new event: the default duration again", false, false, false, ten, ten.addSecs(7200), two,
         two.addSecs(45 * 60)},
        {"end set by hand: the length stays", false, false, true, ten, eleven.addSecs(1800), two,
         two.addSecs(5400)},
        {"existing event: the length stays", true, false, false, ten, eleven, two, two.addSecs(3600)},
        {"an end before the start counts as no length", false, false, true, ten, ten.addSecs(-600), two, two},
        {"all-day: a start past the end pulls it", false, true, false, ten, eleven, two, two},
        {"all-day: an earlier start leaves the end", false, true, false, eleven, two, ten, two},
    };
    // 45 minutes differs from the length in each row, so a length that was kept cannot be mistaken
    // for the default put back.
    m_state->defaultEventDurationMinutes = 45;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = c.existing ? open(workEvent()) : openNew();
        // The fields are written directly, past the controls' setters, which sets up the row
        // without marking the schedule as edited. The old start must be in place before
        // startChanged runs, because the length to keep is measured from it.
        model->isAllDay = c.allDay;
        model->endEdited = c.endEdited;
        model->start = c.start;
        model->end = c.end;
        model->startChanged(c.newStart);
        EXPECT_EQ(model->start.value(), c.newStart);
        EXPECT_EQ(model->end.value(), c.expectedEnd);
        EXPECT_FALSE(model->scheduleEdited.value()) << "only the controls' setters mark the schedule";
    }

    // The same by way of the controls: editEnd marks the end as set by hand, so editStart keeps
    // the longer event instead of returning to 45 minutes. The length is therefore read after
    // editEnd and before editStart.
    const auto model = openNew();
    model->editEnd(model->end->addSecs(3600));
    EXPECT_TRUE(model->endEdited.value());
    EXPECT_TRUE(model->scheduleEdited.value());
    const qint64 length = model->start->secsTo(model->end.value());
    model->editStart(two);
    EXPECT_EQ(model->start->secsTo(model->end.value()), length);
}

TEST_F(EventEditorStateTest, TheDraftIsTheFormInTheFormItIsSaved) {
    const auto model = openNew();
    // Trimming works inwards from both ends and takes spaces, tabs and the wide space U+3000. At
    // the back it meets the line break first and stops there, so the blanks in front of the break
    // stay as well.
    model->summary = QStringLiteral("\u3000\t Standup \u3000\n");
    model->notes = QStringLiteral(" ");
    model->location = QString();
    // The rules become text only when the draft is built, from the start of that moment, so a
    // start set after them still counts. 7, 14 and 21 April 2026 are Tuesdays, which gives TU for
    // the weekly rule and 3TU for the monthly one.
    model->recurrences = QList<RecurrenceRule>{RecurrenceRule::weekly, RecurrenceRule::monthlyNthWeekday};
    model->start = at("Asia/Tokyo", 2026, 4, 21, 9);  // the third Tuesday
    model->end = at("Asia/Tokyo", 2026, 4, 21, 8);
    model->attendees = QList<Attendee>{guest(QStringLiteral("Ken@example.com"))};

    EventDraft draft = model->buildDraft();
    EXPECT_EQ(draft.summary, QStringLiteral("Standup \u3000\n")) << "spaces and tabs go; a line break stays";
    EXPECT_EQ(draft.description, QStringLiteral(" ")) << "notes as typed";
    EXPECT_EQ(draft.location, std::nullopt);
    EXPECT_EQ(draft.recurrence, (QStringList{QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=TU"),
                                             QStringLiteral("RRULE:FREQ=MONTHLY;BYDAY=3TU")}));
    EXPECT_EQ(draft.end, draft.start) << "an end before the start is sent as the start";
    EXPECT_EQ(draft.attendees, model->attendees.value());
    EXPECT_EQ(draft.visibility, std::nullopt);
    EXPECT_EQ(draft.privateProps, std::nullopt);

    struct AlertCase {
        EventAlert alert;
        std::optional<QList<qint64>> sent;
    };
    // The reverse of loading: the calendar's default goes out as no list, and no alert as an empty
    // list. An empty list sent for the default would switch the alerts off.
    for (const AlertCase& c : {AlertCase{EventAlert::calendarDefault(), std::nullopt},
                               AlertCase{EventAlert::none(), QList<qint64>{}},
                               AlertCase{EventAlert::minutes(15), QList<qint64>{15}}}) {
        model->alert = c.alert;
        EXPECT_EQ(model->buildDraft().reminderMinutes, c.sent) << c.alert.id().toStdString();
    }
}

TEST_F(EventEditorStateTest, GoogleMeetAndZoomAreOfferedForGoogleCalendarsWithoutAMeetingYet) {
    m_state->zoomConfigured = true;
    CalendarEvent linked = workEvent();
    // A Zoom link in the place counts as a meeting the event already has, so neither service is
    // offered for it although its calendar is a Google one.
    linked.location = QStringLiteral("https://zoom.us/j/123456789");
    struct Case {
        const char* name;
        std::optional<CalendarEvent> event;
        QString target;
        bool zoom;
        bool meet;
        bool canMeet;
        bool canZoom;
        // True only in the rows where the Meet switch is on and Meet can also be added. The switch
        // alone is not enough: beside Zoom, on an event with a meeting or in a local calendar the
        // request is left out of the draft.
        bool meetSent;
    };
    // The two services shut each other out: with Zoom switched on Meet is no longer offered, and
    // with Meet switched on Zoom is not.
    const Case cases[] = {
        {"Meet alone", std::nullopt, m_work.calendarKey(), false, true, true, false, true},
        {"Meet beside Zoom", std::nullopt, m_work.calendarKey(), true, true, false, false, false},
        {"Zoom alone", std::nullopt, m_work.calendarKey(), true, false, false, true, false},
        {"an event with a meeting already", linked, m_work.calendarKey(), false, true, false, false, false},
        {"a local calendar keeps neither", std::nullopt, m_local.calendarKey(), false, true, false, false,
         false},
        // A new user without a calendar: no Google calendar to ask for a Meet link.
        {"a new event without a calendar", std::nullopt, QString(), false, false, false, true, false},
        {"an event whose calendar is no longer listed stays in Google", workEvent(), "gone@example.com::x",
         false, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = open(c.event);
        // Written after opening, since opening fills these fields itself.
        model->targetCalendarKey = c.target;
        model->isZoomMeeting = c.zoom;
        model->addGoogleMeet = c.meet;
        EXPECT_EQ(model->canAddGoogleMeet(), c.canMeet);
        EXPECT_EQ(model->canCreateZoomMeeting(), c.canZoom);
        EXPECT_EQ(model->buildDraft().addGoogleMeet, c.meetSent);
    }
    m_state->zoomConfigured = false;
    const auto model = openNew();
    EXPECT_FALSE(model->canCreateZoomMeeting()) << "Zoom not connected";
}

// buildDraft tells an untouched field from an edited one. Untouched notes go out as the stored
// HTML; once their text differs, the plain text goes out instead and the link's address is gone.
TEST_F(EventEditorStateTest, NotesAndAlertsLeftAsLoadedAreSavedAsStored) {
    CalendarEvent event = workEvent();
    event.description = QStringLiteral("<p>Agenda:<br>1. <a href=\"https://example.com\">plan</a></p>");
    event.reminderMinutes = QList<qint64>{10, 30};
    const auto model = open(event);
    // A change to another field must not count as a change to the notes or the alerts.
    model->summary = QStringLiteral("Review (moved)");
    const EventDraft untouched = model->buildDraft();
    EXPECT_EQ(untouched.description, event.description) << "the markup is kept";
    EXPECT_EQ(untouched.reminderMinutes, event.reminderMinutes) << "both alerts are kept";

    model->notes = model->notes.value() + QStringLiteral("\n2. lunch");
    // Only the alert on show is replaced. The hidden one, 10, is kept, so the list becomes 5 and
    // 10 and not just 5.
    model->alert = EventAlert::minutes(5);
    const EventDraft edited = model->buildDraft();
    EXPECT_EQ(edited.description, QStringLiteral("Agenda:\n1. plan\n2. lunch"));
    EXPECT_EQ(edited.reminderMinutes, (QList<qint64>{5, 10})) << "the alert shown, 30, became 5";

    // Clearing the field is an edit like others. If empty notes fell back on the stored markup, a
    // description could never be removed.
    model->notes = QString();
    EXPECT_EQ(model->buildDraft().description, std::nullopt) << "emptied notes remove the description";
}

TEST_F(EventEditorStateTest, TheTintAndNameComeFromTheChosenCalendarElseTheEvent) {
    // A listed calendar without a colour gives the default event colour. That is a different case
    // from a key that is not in the list, for which a new event has no colour at all.
    CalendarInfo plain = m_team;
    plain.backgroundColorHex = std::nullopt;
    m_state->calendars = QList<CalendarInfo>{m_work, plain};

    const auto created = openNew();
    EXPECT_EQ(created->calendarColorHex(), QStringLiteral("#039BE5"));
    EXPECT_EQ(created->calendarName(), QStringLiteral("Work"));
    // Tint and name change together, yet one new choice of calendar gives one signal.
    QSignalSpy calendarChanges(created.get(), &EventEditorModel::calendarChanged);
    created->targetCalendarKey = plain.calendarKey();
    EXPECT_EQ(created->calendarColorHex(), kDefaultEventColorHex);
    EXPECT_EQ(calendarChanges.size(), 1);
    created->targetCalendarKey = QStringLiteral("nobody::nothing");
    EXPECT_EQ(created->calendarColorHex(), std::nullopt) << "the accent colour";
    EXPECT_EQ(created->calendarName(), QStringLiteral("Choose a calendar"));

    // The calendar of this event is not in the list. An existing event then shows its own colour,
    // or the default colour if it has none, and a neutral name instead of the request to choose a
    // calendar.
    CalendarEvent event = eventAt(QStringLiteral("x"), QStringLiteral("Elsewhere"),
                                  at("Asia/Tokyo", 2026, 4, 20, 10), kB, QStringLiteral("gone"));
    event.colorHex = QStringLiteral("#33B679");
    EXPECT_EQ(open(event)->calendarColorHex(), QStringLiteral("#33B679"));
    EXPECT_EQ(open(event)->calendarName(), QStringLiteral("Calendar"));
    event.colorHex = std::nullopt;
    EXPECT_EQ(open(event)->calendarColorHex(), kDefaultEventColorHex);

    // The state's calendar list changing is a change of the tint.
    m_state->calendars = QList<CalendarInfo>{m_home};
    // One signal for each of the two choices made above and one for the replaced list. The editors
    // opened in between for the existing event are other objects and add nothing to this count.
    EXPECT_EQ(calendarChanges.size(), 3);
}

}  // namespace

}  // namespace event_editor_state_test
