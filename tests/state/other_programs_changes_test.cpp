// Local events and to-dos that other programs (sync tools, command-line calendars) change beside the
// application, over a real store in a temporary folder: a write of the user's change leaves every line
// the user did not change as the other program wrote it, and to-dos changed elsewhere show soon.
#include "event_changes_fixture.h"

#include "logic/editor_choices.h"
#include "platform/lifecycle_events.h"
#include "services/platform_notification_manager.h"
#include "state/event_editor_model.h"
#include "support/qstring_printer.h"
#include "support/recording_notifier.h"

#include <QDir>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace other_programs_changes_test {

namespace {

// The zone as the programs of these files write it.
const QByteArray kTokyoZone =
    "BEGIN:VTIMEZONE\r\n"
    "TZID:Asia/Tokyo\r\n"
    "BEGIN:STANDARD\r\n"
    "DTSTART:19510908T000000\r\n"
    "TZNAME:JST\r\n"
    "TZOFFSETFROM:+0900\r\n"
    "TZOFFSETTO:+0900\r\n"
    "END:STANDARD\r\n"
    "END:VTIMEZONE\r\n";

// The event as a sync tool first wrote it, before the application read it.
const QByteArray kClinicAsRead =
    "BEGIN:VCALENDAR\r\n"
    "VERSION:2.0\r\n"
    "PRODID:-//pimutils.org//vdirsyncer//EN\r\n" +
    kTokyoZone +
    "BEGIN:VEVENT\r\n"
    "UID:clinic-0305@example.com\r\n"
    "DTSTAMP:20240301T000000Z\r\n"
    "SEQUENCE:1\r\n"
    "DTSTART;TZID=Asia/Tokyo:20240305T100000\r\n"
    "DTEND;TZID=Asia/Tokyo:20240305T110000\r\n"
    "SUMMARY:歯医者\r\n"
    "LOCATION:Sakura Clinic\r\n"
    "BEGIN:VALARM\r\n"
    "ACTION:AUDIO\r\n"
    "TRIGGER:-PT15M\r\n"
    "ATTACH;FMTTYPE=audio/basic:https://example.com/sounds/chime.aud\r\n"
    "X-WR-ALARMUID:7B2E6F52-2B1A-4C3E-9E59-0A4D6F1C8E21\r\n"
    "END:VALARM\r\n"
    "END:VEVENT\r\n"
    "END:VCALENDAR\r\n";

// The same file as another program rewrote it while the application showed the copy above: the title's
// language, links for the notes and the place, an alert at a fixed time and one after the end.
const QByteArray kClinicRewritten =
    "BEGIN:VCALENDAR\r\n"
    "VERSION:2.0\r\n"
    "PRODID:-//pimutils.org//vdirsyncer//EN\r\n" +
    kTokyoZone +
    "BEGIN:VEVENT\r\n"
    "UID:clinic-0305@example.com\r\n"
    "DTSTAMP:20240302T000000Z\r\n"
    "SEQUENCE:2\r\n"
    "DTSTART;TZID=Asia/Tokyo:20240305T100000\r\n"
    "DTEND;TZID=Asia/Tokyo:20240305T110000\r\n"
    "SUMMARY;LANGUAGE=ja:歯医者\r\n"
    "DESCRIPTION;ALTREP=\"https://example.com/notes/clinic.html\":Bring the insuranc\r\n"
    " e card\r\n"
    "LOCATION;ALTREP=\"https://example.com/places/sakura\":Sakura Clinic\r\n"
    "CATEGORIES:Health\r\n"
    "BEGIN:VALARM\r\n"
    "ACTION:AUDIO\r\n"
    "TRIGGER:-PT15M\r\n"
    "ATTACH;FMTTYPE=audio/basic:https://example.com/sounds/chime.aud\r\n"
    "X-WR-ALARMUID:7B2E6F52-2B1A-4C3E-9E59-0A4D6F1C8E21\r\n"
    "END:VALARM\r\n"
    "BEGIN:VALARM\r\n"
    "ACTION:DISPLAY\r\n"
    "DESCRIPTION:Leave for the clinic\r\n"
    "TRIGGER;VALUE=DATE-TIME:20240305T003000Z\r\n"
    "END:VALARM\r\n"
    "BEGIN:VALARM\r\n"
    "ACTION:DISPLAY\r\n"
    "DESCRIPTION:Pay at the desk\r\n"
    "TRIGGER;RELATED=END:PT5M\r\n"
    "END:VALARM\r\n"
    "END:VEVENT\r\n"
    "END:VCALENDAR\r\n";

const QByteArray kSoundAlarm =
    "BEGIN:VALARM\r\n"
    "ACTION:AUDIO\r\n"
    "TRIGGER:-PT15M\r\n"
    "ATTACH;FMTTYPE=audio/basic:https://example.com/sounds/chime.aud\r\n"
    "X-WR-ALARMUID:7B2E6F52-2B1A-4C3E-9E59-0A4D6F1C8E21\r\n"
    "END:VALARM\r\n";

// How the store says that an event has no alerts (RFC 9074), where it would otherwise have the
// calendar's default ones.
const QByteArray kNoAlertsMark =
    "BEGIN:VALARM\r\nACTION:NONE\r\nTRIGGER;VALUE=DATE-TIME:19760401T005545Z\r\nEND:VALARM\r\n";

// A file's lines as they can be compared: unfolded, without the stamps that every write renews, each
// component's own lines sorted (their order means nothing in iCalendar) and its components in place.
QStringList comparableLines(const QByteArray& text) {
    QByteArray unfolded = text;
    unfolded.replace("\r\n ", "").replace("\r\n\t", "");
    struct Block {
        QStringList own;
        QStringList inner;
    };
    QList<Block> open{Block{}};
    for (const QByteArray& raw : unfolded.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u"DTSTAMP") || line.startsWith(u"LAST-MODIFIED") ||
            line.startsWith(u"SEQUENCE")) {
            continue;
        }
        if (line.startsWith(u"BEGIN:")) {
            open.append(Block{{line}, {}});
        } else if (line.startsWith(u"END:") && open.size() > 1) {
            Block done = open.takeLast();
            std::sort(done.own.begin() + 1, done.own.end());
            open.last().inner += done.own + done.inner + QStringList{line};
        } else {
            open.last().own.append(line);
        }
    }
    return open.first().own + open.first().inner;
}

class OtherProgramsChangesTest : public EventChangesFixture {
protected:
    // Writes the file as sync tools do: a new file moved over the old one.
    void rewrite(const QString& collection, const QString& fileName, const QByteArray& text) {
        QSaveFile file(root() + QLatin1Char('/') + collection + QLatin1Char('/') + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        ASSERT_TRUE(file.commit());
    }
    [[nodiscard]] QByteArray fileText(const QString& collection, const QString& fileName) const {
        QFile file(root() + QLatin1Char('/') + collection + QLatin1Char('/') + fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Whether the file holds `expected`'s lines, each as written.
    void expectLines(const QString& collection, const QString& fileName, const QByteArray& expected) const {
        const QByteArray saved = fileText(collection, fileName);
        EXPECT_EQ(comparableLines(saved), comparableLines(expected)) << saved.toStdString();
    }
    // A state that has read the calendar with the file as another program put it there.
    std::unique_ptr<AppState> stateOver(const CalendarInfo& local, const QString& fileName,
                                        const QByteArray& text) {
        putFile(local.id, fileName, text);
        auto state = makeChangingState({local});
        awaitTask(state->refresh(true));
        return state;
    }
    static void expectNoError(const AppState& state) {
        EXPECT_FALSE(state.errorMessage->has_value())
            << state.errorMessage->value_or(QString()).toStdString();
    }
};

using Replacements = QList<QPair<QByteArray, QByteArray>>;

// `text` with each pair's first text replaced by its second, in order; each must be there.
QByteArray replacedIn(QByteArray text, const Replacements& replacements) {
    for (const auto& [from, to] : replacements) {
        EXPECT_TRUE(text.contains(from)) << from.toStdString();
        text.replace(from, to);
    }
    return text;
}

TEST_F(OtherProgramsChangesTest, AWriteLeavesEveryLineTheUserDidNotChangeAsAnotherProgramWroteIt) {
    struct Row {
        const char* name;
        std::function<void(AppState&, const CalendarEvent&)> user;
        Replacements expected;  // replaced in the rewritten file's text
    };
    const auto inEditor = [this](const std::function<void(EventEditorModel&)>& edit) {
        return [this, edit](AppState& state, const CalendarEvent& shown) {
            auto model = editor(state, shown);
            edit(*model);
            EXPECT_TRUE(saveAndClose(*model));
        };
    };
    const QList<Row> rows{
        {"dragged 30 minutes later",
         [](AppState& state, const CalendarEvent& shown) {
             EXPECT_TRUE(awaitTask(state.moveEventBy(shown, 30, 0)));
         },
         {{"T100000\r\n", "T103000\r\n"}, {"T110000\r\n", "T113000\r\n"}}},
        {"the title changed: its language stays",
         inEditor([](EventEditorModel& model) { model.summary = QStringLiteral("歯医者（再診）"); }),
         {{"SUMMARY;LANGUAGE=ja:歯医者\r\n", "SUMMARY;LANGUAGE=ja:歯医者（再診）\r\n"}}},
        {"the notes changed: the link to the old notes goes",
         inEditor([](EventEditorModel& model) { model.notes = QStringLiteral("Bring the new card"); }),
         {{"DESCRIPTION;ALTREP=\"https://example.com/notes/clinic.html\":Bring the insuranc\r\n e card\r\n",
           "DESCRIPTION:Bring the new card\r\n"}}},
        {"the alert moved to 30 minutes: the sound alert goes, those the editor cannot show stay",
         inEditor([](EventEditorModel& model) { model.alert = EventAlert::minutes(30); }),
         {{kSoundAlarm, ""},
          {"END:VEVENT\r\n",
           "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:歯医者\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\n"
           "END:VEVENT\r\n"}}},
        {"no alert: the sound alert goes, those the editor cannot show stay, the event says it has none",
         inEditor([](EventEditorModel& model) { model.alert = EventAlert::none(); }),
         {{kSoundAlarm, ""}, {"END:VEVENT\r\n", kNoAlertsMark + "END:VEVENT\r\n"}}},
    };
    const CalendarInfo local = grantedLocalCalendar();
    const QString fileName = QStringLiteral("clinic-0305@example.com.ics");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = stateOver(local, fileName, kClinicAsRead);
        const std::optional<CalendarEvent> shown = loaded(*state, QStringLiteral("歯医者"));
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->reminderMinutes, QList<qint64>{15});
        rewrite(local.id, fileName, kClinicRewritten);

        row.user(*state, *shown);
        expectNoError(*state);
        expectLines(local.id, fileName, replacedIn(kClinicRewritten, row.expected));
    }
}

// An event as a desktop calendar or a phone wrote it, with the alarms of each row between its lines.
QByteArray reviewWith(const QByteArray& alarms) {
    return "BEGIN:VCALENDAR\r\n"
           "VERSION:2.0\r\n"
           "PRODID:-//Mozilla.org/NONSGML Mozilla Calendar V1.1//EN\r\n"
           "BEGIN:VEVENT\r\n"
           "UID:review-0305@example.com\r\n"
           "DTSTAMP:20240301T000000Z\r\n"
           "DTSTART:20240305T010000Z\r\n"
           "DTEND:20240305T020000Z\r\n"
           "SUMMARY:Quarterly review\r\n" +
           alarms +
           "END:VEVENT\r\n"
           "END:VCALENDAR\r\n";
}

QByteArray displayAlarm(const QByteArray& trigger) {
    return "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Quarterly review\r\nTRIGGER:" + trigger +
           "\r\nEND:VALARM\r\n";
}

const QByteArray kSoundTenMinutes =
    "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT10M\r\n"
    "ATTACH;FMTTYPE=audio/basic:https://example.com/sounds/chime.aud\r\nEND:VALARM\r\n";
const QByteArray kDayBefore =
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Quarterly review tomorrow\r\nTRIGGER:-P1D\r\n"
    "X-WR-ALARMUID:1C0E5A4B-77D4-4F3A-9E1D-5B2C7A1E9F30\r\nEND:VALARM\r\n";
const QByteArray kWeekBefore =
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Prepare the figures\r\nTRIGGER:-P1W\r\nEND:VALARM\r\n";
// Two hours before the end of an hour's event: an hour before its start.
const QByteArray kBeforeTheEnd =
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Book the room\r\nTRIGGER;RELATED=END:-PT2H\r\n"
    "END:VALARM\r\n";
const QByteArray kNinetySeconds = "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT90S\r\nEND:VALARM\r\n";
const QByteArray kWithoutTrigger =
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Written without a trigger\r\nEND:VALARM\r\n";

// The editor shows the earliest of an event's alerts; choosing another alert there replaces that one,
// and every other alarm stays as written. "No alert" takes away every alarm the editor counts and leaves
// the event saying that it has none; opened again, the editor shows each choice as made.
TEST_F(OtherProgramsChangesTest, AnAlertChangeReplacesOnlyTheAlarmTheEditorShows) {
    const QByteArray several = kWeekBefore + kBeforeTheEnd + kNinetySeconds + kWithoutTrigger;
    struct Row {
        const char* name;
        QByteArray alarms;
        QString shownBefore;
        EventAlert chosen;
        Replacements expected;  // replaced in the file's text
        QString shownAfter;
    };
    const QList<Row> rows{
        {"a sound ten minutes before and a note the day before: the day before becomes 30 minutes",
         kSoundTenMinutes + kDayBefore,
         QStringLiteral("1 day before"),
         EventAlert::minutes(30),
         {{kDayBefore, ""}, {"END:VEVENT\r\n", displayAlarm("-PT30M") + "END:VEVENT\r\n"}},
         QStringLiteral("30 min before")},
        {"a week before becomes a day before; the alarms before the end, 90 seconds before and without "
         "a trigger stay",
         several,
         QStringLiteral("7 days before"),
         EventAlert::minutes(1440),
         {{kWeekBefore, ""}, {"END:VEVENT\r\n", displayAlarm("-P1D") + "END:VEVENT\r\n"}},
         QStringLiteral("1 day before")},
        {"no alert: the alarms the editor counts go, the one without a trigger stays",
         several,
         QStringLiteral("7 days before"),
         EventAlert::none(),
         {{kWeekBefore, ""},
          {kBeforeTheEnd, ""},
          {kNinetySeconds, ""},
          {"END:VEVENT\r\n", kNoAlertsMark + "END:VEVENT\r\n"}},
         QStringLiteral("No alert")},
    };
    const CalendarInfo local = grantedLocalCalendar();
    const QString fileName = QStringLiteral("review-0305@example.com.ics");
    const QString title = QStringLiteral("Quarterly review");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray written = reviewWith(row.alarms);
        auto state = stateOver(local, fileName, written);
        std::optional<CalendarEvent> shown = loaded(*state, title);
        ASSERT_TRUE(shown.has_value());
        auto model = editor(*state, *shown);
        EXPECT_EQ(EditorChoices::alertLabel(model->alert.value(), false), row.shownBefore);

        model->alert = row.chosen;
        EXPECT_TRUE(saveAndClose(*model));
        expectNoError(*state);
        expectLines(local.id, fileName, replacedIn(written, row.expected));

        shown = loaded(*state, title);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(EditorChoices::alertLabel(editor(*state, *shown)->alert.value(), false), row.shownAfter);
    }
}

// "No alert" stays no alert: no notification is scheduled for the event, while an event another program
// wrote without any alarm still gets the default one.
TEST_F(OtherProgramsChangesTest, NoAlertSchedulesNoNotification) {
    const CalendarInfo local = grantedLocalCalendar();
    putFile(local.id, QStringLiteral("review.ics"), reviewWith(kSoundTenMinutes + kDayBefore));
    putFile(
        local.id, QStringLiteral("lunch.ics"),
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//khal//EN\r\nBEGIN:VEVENT\r\nUID:lunch@example.com\r\n"
        "DTSTAMP:20240301T000000Z\r\nDTSTART:20240305T030000Z\r\nDTEND:20240305T040000Z\r\n"
        "SUMMARY:Lunch\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    RecordingNotifier notifier;
    PlatformNotificationManager notifications(&notifier);
    AppStateServices withNotifications = services();
    withNotifications.notifications = &notifications;
    auto state = makeState({local}, withNotifications);
    const auto scheduled = [&notifier, &state] {
        drainEvents();  // the refresh hands its events over on a later turn
        QStringList found;
        for (const NotificationRequest& request : notifier.pending()) {
            const qsizetype lead = request.identifier.lastIndexOf(QLatin1Char('#'));
            const std::optional<CalendarEvent> event = state->eventForKey(request.identifier.left(lead));
            found.append((event ? event->summary : request.identifier) + request.identifier.mid(lead));
        }
        return found;
    };
    awaitTask(state->refresh(true));
    EXPECT_EQ(scheduled(), (QStringList{"Quarterly review#1440", "Quarterly review#10", "Lunch#10"}))
        << "lunch has the default";

    const std::optional<CalendarEvent> review = loaded(*state, QStringLiteral("Quarterly review"));
    ASSERT_TRUE(review.has_value());
    auto model = editor(*state, *review);
    model->alert = EventAlert::none();
    EXPECT_TRUE(saveAndClose(*model));
    EXPECT_EQ(scheduled(), QStringList{"Lunch#10"});
}

// A weekly meeting on Mondays 10:00-11:00 in Room A with its own notes and a 15-minute alarm, whose
// occurrence of 11 March another program made two hours long, in Room B, with a note of its own.
const QByteArray kTeamAlarm =
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Team meeting\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n";
const QByteArray kTeamSeries =
    "BEGIN:VEVENT\r\n"
    "UID:team-weekly@example.com\r\n"
    "DTSTAMP:20240301T000000Z\r\n"
    "DTSTART;TZID=Asia/Tokyo:20240304T100000\r\n"
    "DTEND;TZID=Asia/Tokyo:20240304T110000\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=6;BYDAY=MO\r\n"
    "SUMMARY:Team meeting\r\n"
    "LOCATION:Room A\r\n"
    "DESCRIPTION:Weekly round of the team\r\n" +
    kTeamAlarm + "END:VEVENT\r\n";
const QByteArray kLongerInRoomB =
    "BEGIN:VEVENT\r\n"
    "UID:team-weekly@example.com\r\n"
    "DTSTAMP:20240302T000000Z\r\n"
    "RECURRENCE-ID;TZID=Asia/Tokyo:20240311T100000\r\n"
    "DTSTART;TZID=Asia/Tokyo:20240311T100000\r\n"
    "DTEND;TZID=Asia/Tokyo:20240311T120000\r\n"
    "SUMMARY:Team meeting\r\n"
    "LOCATION:Room B\r\n"
    "DESCRIPTION:this week only\r\n" +
    kTeamAlarm + "END:VEVENT\r\n";
const QByteArray kTeamFile = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Nextcloud calendar v4.6//EN\r\n" +
                             kTokyoZone + kTeamSeries + kLongerInRoomB + "END:VCALENDAR\r\n";

QByteArray teamAlarm(const QByteArray& trigger) {
    QByteArray alarm = kTeamAlarm;
    return alarm.replace("-PT15M", trigger);
}

// "All events" chosen on that occurrence writes into the series only what the user changed: a typed
// title, notes, place or alert; a time moved moves the series as far, keeping its own length unless the
// length was changed. The occurrence keeps what it has of its own and the user did not touch.
TEST_F(OtherProgramsChangesTest, AllEventsFromAnOccurrenceWithItsOwnValuesWritesOnlyTheUsersChange) {
    struct Row {
        const char* name;
        std::function<void(AppState&, const CalendarEvent&)> user;
        Replacements expected;  // replaced, in this order, in the file's text
    };
    const auto edited = [this](const std::function<void(EventEditorModel&)>& edit) {
        return [this, edit](AppState& state, const CalendarEvent& shown) {
            auto model = editor(state, shown);
            edit(*model);
            saveWithScope(*model, EditorDialog::Action::allEvents);
        };
    };
    const auto dragged = [](std::function<QCoro::Task<bool>(AppState&, const CalendarEvent&)> gesture) {
        return [gesture](AppState& state, const CalendarEvent& shown) {
            EXPECT_TRUE(awaitTask(gesture(state, shown)));
            EXPECT_TRUE(state.pendingDragMove->has_value()) << "parked for the scope question";
            EXPECT_TRUE(awaitTask(state.commitPendingDragMove(RepeatScope::allEvents)));
        };
    };
    const QList<Row> rows{
        {"the title",
         edited([](EventEditorModel& m) { m.summary = QStringLiteral("Team sync"); }),
         {{"SUMMARY:Team meeting\r\n", "SUMMARY:Team sync\r\n"}}},
        {"notes typed",
         edited([](EventEditorModel& m) { m.notes = QStringLiteral("Bring the slides"); }),
         {{"DESCRIPTION:Weekly round of the team\r\n", "DESCRIPTION:Bring the slides\r\n"},
          {"DESCRIPTION:this week only\r\n", "DESCRIPTION:Bring the slides\r\n"}}},
        {"the place",
         edited([](EventEditorModel& m) { m.location = QStringLiteral("Room C"); }),
         {{"LOCATION:Room A\r\n", "LOCATION:Room C\r\n"}, {"LOCATION:Room B\r\n", "LOCATION:Room C\r\n"}}},
        {"the alert",
         edited([](EventEditorModel& m) { m.alert = EventAlert::minutes(30); }),
         {{kTeamAlarm, teamAlarm("-PT30M")}}},
        {"dragged an hour later: the series keeps its hour's length",
         dragged([](AppState& state, const CalendarEvent& shown) { return state.moveEventBy(shown, 60, 0); }),
         {{"20240304T110000", "20240304T120000"},
          {"20240304T100000", "20240304T110000"},
          {"20240311T120000", "20240311T130000"},
          {"20240311T100000", "20240311T110000"}}},
        {"its end dragged half an hour later: the series takes the new length",
         dragged([](AppState& state, const CalendarEvent& shown) { return state.resizeEventEnd(shown, 30); }),
         {{"DTEND;TZID=Asia/Tokyo:20240304T110000", "DTEND;TZID=Asia/Tokyo:20240304T123000"},
          {"DTEND;TZID=Asia/Tokyo:20240311T120000", "DTEND;TZID=Asia/Tokyo:20240311T123000"}}},
    };
    const CalendarInfo local = grantedLocalCalendar();
    const QString fileName = QStringLiteral("team-weekly.ics");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = stateOver(local, fileName, kTeamFile);
        const std::optional<CalendarEvent> shown =
            loaded(*state, QStringLiteral("Team meeting"), tokyo(2024, 3, 11, 10));
        ASSERT_TRUE(shown.has_value());
        ASSERT_EQ(shown->location, QStringLiteral("Room B"));

        row.user(*state, *shown);
        expectNoError(*state);
        expectLines(local.id, fileName, replacedIn(kTeamFile, row.expected));
    }
}

// The team meeting as another program rewrites it while the user has it open: new notes for the series,
// and beside each alert the application shows, alarms of every other form: a sound at the same minute, one
// at a fixed time, one after the end, with the language of their texts and parameters of that program.
// The occurrence of 11 March has an alert of its own an hour before; that of 18 March its own title only.
const QByteArray kSoundAt15 =
    "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT15M\r\n"
    "ATTACH;FMTTYPE=audio/basic:https://example.com/sounds/chime.aud\r\n"
    "X-WR-ALARMUID:5D1F0C2A-8E3B-4A67-9C1D-2E4F6A8B0C13\r\nEND:VALARM\r\n";
QByteArray otherForms(const QByteArray& day) {
    return "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION;LANGUAGE=ja:会議室の鍵\r\n"
           "TRIGGER;VALUE=DATE-TIME:" +
           day +
           "T003000Z\r\nEND:VALARM\r\n"
           "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION;LANGUAGE=en;X-NC-GROUP=2:Write the minutes\r\n"
           "TRIGGER;RELATED=END;X-NC-KIND=after:PT5M\r\nEND:VALARM\r\n";
}
QByteArray teamOverride(const QByteArray& day, const QByteArray& own, const QByteArray& alarms) {
    return "BEGIN:VEVENT\r\nUID:team-weekly@example.com\r\nDTSTAMP:20240302T000000Z\r\n"
           "RECURRENCE-ID;TZID=Asia/Tokyo:" +
           day + "T100000\r\nDTSTART;TZID=Asia/Tokyo:" + day + "T100000\r\nDTEND;TZID=Asia/Tokyo:" + day +
           "T110000\r\n" + own + alarms + "END:VEVENT\r\n";
}
QByteArray teamFile(const QByteArray& notes, const QByteArray& seriesAlarms, const QByteArray& ownAlarms,
                    const QByteArray& sharedAlarms) {
    QByteArray series = kTeamSeries;
    series.replace("DESCRIPTION:Weekly round of the team\r\n", "DESCRIPTION:" + notes + "\r\n")
        .replace(kTeamAlarm, seriesAlarms);
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Nextcloud calendar v4.6//EN\r\n" + kTokyoZone +
           series +
           teamOverride("20240311",
                        "SUMMARY:Team meeting\r\nLOCATION:Room A\r\nDESCRIPTION:" + notes + "\r\n",
                        ownAlarms) +
           teamOverride(
               "20240318",
               "SUMMARY:Team meeting with guests\r\nLOCATION:Room A\r\nDESCRIPTION:" + notes + "\r\n",
               sharedAlarms) +
           "END:VCALENDAR\r\n";
}

// A change for all events made while another program rewrote the file keeps that program's change and
// every alarm line it wrote; only what the user changed is written, in the series and in each occurrence
// that shares it, and an occurrence with alerts of its own keeps them.
TEST_F(OtherProgramsChangesTest, AllEventsOverAFileRewrittenMeanwhileKeepsEveryAlarmLine) {
    const QByteArray ownHour = teamAlarm("-PT1H");
    const QByteArray asRead = teamFile("Weekly round of the team", kTeamAlarm, ownHour, kTeamAlarm);
    const QByteArray rewritten =
        teamFile("Agenda in the wiki", kTeamAlarm + kSoundAt15 + otherForms("20240304"),
                 ownHour + otherForms("20240311"), kTeamAlarm + kSoundAt15 + otherForms("20240318"));
    struct Row {
        const char* name;
        std::function<void(AppState&, EventEditorModel&, const CalendarEvent&)> user;
        QByteArray expected;
    };
    const auto tokyoDay = [](const QByteArray& day) { return "TZID=Asia/Tokyo:" + day; };
    QByteArray dragged = rewritten;
    for (const QByteArray& day : {QByteArray("20240304"), QByteArray("20240311"), QByteArray("20240318")}) {
        dragged.replace(tokyoDay(day), tokyoDay(QByteArray::number(day.toInt() + 1)));
    }
    dragged.replace("BYDAY=MO", "BYDAY=TU");
    QByteArray alerted = rewritten;
    // The alert the editor showed (15 minutes, written twice) becomes 30 minutes, in the occurrence that
    // shares it too; the other alarms stay.
    alerted
        .replace(kTeamAlarm + kSoundAt15 + otherForms("20240304"),
                 otherForms("20240304") + teamAlarm("-PT30M"))
        .replace(kTeamAlarm + kSoundAt15 + otherForms("20240318"),
                 otherForms("20240318") + teamAlarm("-PT30M"));
    const QList<Row> rows{
        {"a place typed",
         [](AppState&, EventEditorModel& model, const CalendarEvent&) {
             model.location = QStringLiteral("Room C");
             saveWithScope(model, EditorDialog::Action::allEvents);
         },
         QByteArray(rewritten).replace("LOCATION:Room A\r\n", "LOCATION:Room C\r\n")},
        {"the alert changed",
         [](AppState&, EventEditorModel& model, const CalendarEvent&) {
             model.alert = EventAlert::minutes(30);
             saveWithScope(model, EditorDialog::Action::allEvents);
         },
         alerted},
        {"dragged a day later",
         [](AppState& state, EventEditorModel&, const CalendarEvent& shown) {
             EXPECT_TRUE(awaitTask(state.moveEventToDay(shown, tokyo(2024, 3, 5))));
             ASSERT_TRUE(state.pendingDragMove->has_value());
             EXPECT_TRUE(awaitTask(state.commitPendingDragMove(RepeatScope::allEvents)));
         },
         dragged},
    };
    const CalendarInfo local = grantedLocalCalendar();
    const QString fileName = QStringLiteral("team-weekly.ics");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = stateOver(local, fileName, asRead);
        const std::optional<CalendarEvent> shown =
            loaded(*state, QStringLiteral("Team meeting"), tokyo(2024, 3, 4, 10));
        ASSERT_TRUE(shown.has_value());
        auto model = editor(*state, *shown);
        rewrite(local.id, fileName, rewritten);

        row.user(*state, *model, *shown);
        expectNoError(*state);
        expectLines(local.id, fileName, row.expected);
    }
}

// "This and following" from that occurrence: the series ends before it, and its later half takes the
// typed title over the series' own hour, place and notes; the occurrence goes with the later half and
// keeps its own.
TEST_F(OtherProgramsChangesTest, ThisAndFollowingFromAnOccurrenceWithItsOwnValuesKeepsTheSeriesOwn) {
    const CalendarInfo local = grantedLocalCalendar();
    const QString fileName = QStringLiteral("team-weekly.ics");
    auto state = stateOver(local, fileName, kTeamFile);
    const std::optional<CalendarEvent> shown =
        loaded(*state, QStringLiteral("Team meeting"), tokyo(2024, 3, 11, 10));
    ASSERT_TRUE(shown.has_value());
    auto model = editor(*state, *shown);
    model->summary = QStringLiteral("Team sync");
    saveWithScope(*model, EditorDialog::Action::thisAndFollowing);
    expectNoError(*state);

    expectLines(local.id, fileName,
                replacedIn(kTeamFile, {{kLongerInRoomB, ""}, {"COUNT=6", "UNTIL=20240311T005959Z"}}));

    QStringList files = QDir(root() + QLatin1Char('/') + local.id).entryList({QStringLiteral("*.ics")});
    files.removeOne(fileName);
    ASSERT_EQ(files.size(), 1);
    expectLines(local.id, files.first(),
                replacedIn(kTeamFile,
                           {{"PRODID:-//Nextcloud calendar v4.6//EN", "PRODID:-//Daymosaic//Local store//EN"},
                            {"UID:team-weekly@example.com", "UID:" + files.first().chopped(4).toUtf8()},
                            {"20240304T1", "20240311T1"},
                            {"COUNT=6", "COUNT=5"},
                            {"SUMMARY:Team meeting", "SUMMARY:Team sync"}}));
}

// An occurrence another program made all-day in a timed series: a changed title keeps the series timed,
// and the occurrence dropped a day later in the month view moves the series by that day, still timed.
TEST_F(OtherProgramsChangesTest, AnAllDayOccurrenceOfATimedSeriesLeavesTheSeriesTimed) {
    QByteArray allDay = kLongerInRoomB;
    allDay.replace("DTSTART;TZID=Asia/Tokyo:20240311T100000", "DTSTART;VALUE=DATE:20240311")
        .replace("DTEND;TZID=Asia/Tokyo:20240311T120000", "DTEND;VALUE=DATE:20240312");
    const QByteArray file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Nextcloud calendar v4.6//EN\r\n" +
                            kTokyoZone + kTeamSeries + allDay + "END:VCALENDAR\r\n";
    const CalendarInfo local = grantedLocalCalendar();
    const QString fileName = QStringLiteral("team-weekly.ics");
    const auto shownIn = [](const AppState& state) {
        return loaded(state, QStringLiteral("Team meeting"), tokyo(2024, 3, 11));
    };

    auto state = stateOver(local, fileName, file);
    std::optional<CalendarEvent> shown = shownIn(*state);
    ASSERT_TRUE(shown.has_value());
    ASSERT_TRUE(shown->isAllDay);
    auto model = editor(*state, *shown);
    model->summary = QStringLiteral("Team sync");
    saveWithScope(*model, EditorDialog::Action::allEvents);
    expectNoError(*state);
    expectLines(local.id, fileName,
                replacedIn(file, {{"SUMMARY:Team meeting\r\n", "SUMMARY:Team sync\r\n"}}));

    state = stateOver(local, fileName, file);
    shown = shownIn(*state);
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(awaitTask(state->moveEventToDay(*shown, tokyo(2024, 3, 12))));
    ASSERT_TRUE(state->pendingDragMove->has_value());
    EXPECT_TRUE(awaitTask(state->commitPendingDragMove(RepeatScope::allEvents)));
    expectNoError(*state);
    expectLines(
        local.id, fileName,
        replacedIn(file,
                   {{"DTSTART;TZID=Asia/Tokyo:20240304T100000", "DTSTART;TZID=Asia/Tokyo:20240305T100000"},
                    {"DTEND;TZID=Asia/Tokyo:20240304T110000", "DTEND;TZID=Asia/Tokyo:20240305T110000"},
                    {"BYDAY=MO", "BYDAY=TU"},
                    {"RECURRENCE-ID;TZID=Asia/Tokyo:20240311T100000",
                     "RECURRENCE-ID;TZID=Asia/Tokyo:20240312T100000"},
                    {"DTSTART;VALUE=DATE:20240311", "DTSTART;VALUE=DATE:20240312"},
                    {"DTEND;VALUE=DATE:20240312", "DTEND;VALUE=DATE:20240313"}}));
}

// Another program makes the event repeat and renames it while the editor is open; the user types a
// place. The save writes the place into the series and leaves the other program's rule and title.
TEST_F(OtherProgramsChangesTest, AnEventMadeASeriesElsewhereWhileTheEditorWasOpenKeepsItsRuleAndTitle) {
    const QByteArray single =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//khal//EN\r\nBEGIN:VEVENT\r\nUID:dentist@example.com\r\n"
        "DTSTAMP:20240301T000000Z\r\nDTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\n"
        "SUMMARY:Dentist\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    QByteArray series = single;
    series.replace("SUMMARY:Dentist\r\n", "SUMMARY:Dentist (weekly)\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n");
    const CalendarInfo local = grantedLocalCalendar();
    const QString fileName = QStringLiteral("dentist.ics");
    auto state = stateOver(local, fileName, single);
    const std::optional<CalendarEvent> shown = loaded(*state, QStringLiteral("Dentist"));
    ASSERT_TRUE(shown.has_value());
    auto model = editor(*state, *shown);
    rewrite(local.id, fileName, series);

    model->location = QStringLiteral("Sakura Clinic");
    EXPECT_TRUE(saveAndClose(*model));
    expectNoError(*state);
    expectLines(local.id, fileName,
                replacedIn(series, {{"END:VEVENT", "LOCATION:Sakura Clinic\r\nEND:VEVENT"}}));
    EXPECT_EQ(startsOf(*state, QStringLiteral("Dentist (weekly)")),
              (QList<QDateTime>{tokyo(2024, 3, 5, 10), tokyo(2024, 3, 12, 10), tokyo(2024, 3, 19, 10),
                                tokyo(2024, 3, 26, 10)}));
}

// An event another program wrote without a title shows the placeholder; a drag or a change of its place
// writes no title into the file.
TEST_F(OtherProgramsChangesTest, AnEventWithoutATitleGetsNoneWrittenByAChangeOfSomethingElse) {
    const QByteArray untitled =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//khal//EN\r\nBEGIN:VEVENT\r\nUID:untitled@example.com\r\n"
        "DTSTAMP:20240301T000000Z\r\nDTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n";
    const CalendarInfo local = grantedLocalCalendar();
    const QString fileName = QStringLiteral("untitled.ics");
    auto state = stateOver(local, fileName, untitled);
    std::optional<CalendarEvent> shown = loaded(*state, QStringLiteral("(No title)"));
    ASSERT_TRUE(shown.has_value());

    EXPECT_TRUE(awaitTask(state->moveEventBy(*shown, 30, 0)));
    QByteArray saved = fileText(local.id, fileName);
    EXPECT_TRUE(saved.contains("DTSTART;TZID=Asia/Tokyo:20240305T103000\r\n")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("SUMMARY")) << saved.toStdString();

    awaitTask(state->refresh(true));
    shown = loaded(*state, QStringLiteral("(No title)"));
    ASSERT_TRUE(shown.has_value());
    auto model = editor(*state, *shown);
    model->location = QStringLiteral("Room 2");
    EXPECT_TRUE(saveAndClose(*model));
    saved = fileText(local.id, fileName);
    EXPECT_TRUE(saved.contains("LOCATION:Room 2\r\n")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("SUMMARY")) << saved.toStdString();
}

// A command-line tool renames one to-do of the application's list and completes another while the
// application runs: the state's to-do list shows both on the store's change notice, without a refresh.
TEST_F(OtherProgramsChangesTest, ToDosChangedOnDiskShowWithoutARefresh) {
    QString list;
    {
        const std::unique_ptr<VdirCalendarStore> store = newStore();
        ASSERT_TRUE(store->requestReminderAccess());
        ASSERT_EQ(store->reminderLists().size(), 1);
        list = store->reminderLists().first().id;
    }
    const auto todo = [](const char* uid, const char* summary, const char* status) {
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//todoman//EN\r\nBEGIN:VTODO\r\nUID:") +
               uid + "\r\nDTSTAMP:20240301T000000Z\r\nSUMMARY:" + summary + "\r\nSTATUS:" + status +
               "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    };
    putFile(list, QStringLiteral("milk.ics"), todo("milk", "Buy milk", "NEEDS-ACTION"));
    putFile(list, QStringLiteral("bank.ics"), todo("bank", "Call the bank", "NEEDS-ACTION"));
    const CalendarInfo local = grantedLocalCalendar();
    LifecycleEvents lifecycle;
    AppStateServices withLifecycle = services();
    withLifecycle.lifecycle = &lifecycle;
    auto state = makeState({local}, withLifecycle);
    state->accounts = QList<GoogleAccount>{};
    state->showSystemCalendars = true;
    awaitTask(state->refresh(false));
    ASSERT_TRUE(awaitTask(state->requestRemindersAccess()));
    state->installLifecycleObservers();  // as the start-up does
    const auto titles = [&state] {
        QStringList shown;
        for (const ReminderItem& item : state->reminders.value()) {
            shown.append(item.title);
        }
        shown.sort();
        return shown;
    };
    ASSERT_EQ(titles(), (QStringList{"Buy milk", "Call the bank"}));
    const qsizetype fullLoads = linesStartingWith(QStringLiteral("取得 ")).size();

    rewrite(list, QStringLiteral("milk.ics"), todo("milk", "Buy oat milk", "NEEDS-ACTION"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return titles().contains(QStringLiteral("Buy oat milk")); }, kTestPatienceMs));
    rewrite(list, QStringLiteral("bank.ics"), todo("bank", "Call the bank", "COMPLETED"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return titles() == QStringList{"Buy oat milk"}; }, kTestPatienceMs))
        << titles().join(u", ").toStdString();
    EXPECT_EQ(linesStartingWith(QStringLiteral("取得 ")).size(), fullLoads)
        << "no refresh: " << newLogLines().join(u'\n').toStdString();
}

}  // namespace

}  // namespace other_programs_changes_test
