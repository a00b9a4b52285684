// Local events and to-dos that other programs (sync tools, command-line calendars) change beside the
// application, over a real store in a temporary folder: a write of the user's change leaves every line
// the user did not change as the other program wrote it, and to-dos changed elsewhere show soon.
#include "event_changes_fixture.h"

#include "platform/lifecycle_events.h"
#include "state/event_editor_model.h"
#include "support/qstring_printer.h"

#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace other_programs_changes_test {

namespace {

// The event as a sync tool first wrote it, before the application read it.
const QByteArray kClinicAsRead =
    "BEGIN:VCALENDAR\r\n"
    "VERSION:2.0\r\n"
    "PRODID:-//pimutils.org//vdirsyncer//EN\r\n"
    "BEGIN:VTIMEZONE\r\n"
    "TZID:Asia/Tokyo\r\n"
    "BEGIN:STANDARD\r\n"
    "DTSTART:19510908T000000\r\n"
    "TZNAME:JST\r\n"
    "TZOFFSETFROM:+0900\r\n"
    "TZOFFSETTO:+0900\r\n"
    "END:STANDARD\r\n"
    "END:VTIMEZONE\r\n"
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
    "PRODID:-//pimutils.org//vdirsyncer//EN\r\n"
    "BEGIN:VTIMEZONE\r\n"
    "TZID:Asia/Tokyo\r\n"
    "BEGIN:STANDARD\r\n"
    "DTSTART:19510908T000000\r\n"
    "TZNAME:JST\r\n"
    "TZOFFSETFROM:+0900\r\n"
    "TZOFFSETTO:+0900\r\n"
    "END:STANDARD\r\n"
    "END:VTIMEZONE\r\n"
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
};

TEST_F(OtherProgramsChangesTest, AWriteLeavesEveryLineTheUserDidNotChangeAsAnotherProgramWroteIt) {
    struct Row {
        const char* name;
        std::function<void(AppState&, const CalendarEvent&)> user;
        QList<QPair<QByteArray, QByteArray>> expected;  // replaced in the rewritten file's text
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
        {"no alert: the sound alert goes, those the editor cannot show stay",
         inEditor([](EventEditorModel& model) { model.alert = EventAlert::none(); }),
         {{kSoundAlarm, ""}}},
    };
    const CalendarInfo local = grantedLocalCalendar();
    const QString fileName = QStringLiteral("clinic-0305@example.com.ics");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putFile(local.id, fileName, kClinicAsRead);
        auto state = makeChangingState({local});
        awaitTask(state->refresh(true));
        const std::optional<CalendarEvent> shown = loaded(*state, QStringLiteral("歯医者"));
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->reminderMinutes, QList<qint64>{15});
        rewrite(local.id, fileName, kClinicRewritten);

        row.user(*state, *shown);
        EXPECT_FALSE(state->errorMessage->has_value())
            << state->errorMessage->value_or(QString()).toStdString();
        QByteArray expected = kClinicRewritten;
        for (const auto& [from, to] : row.expected) {
            ASSERT_TRUE(expected.contains(from)) << from.toStdString();
            expected.replace(from, to);
        }
        const QByteArray saved = fileText(local.id, fileName);
        EXPECT_EQ(comparableLines(saved), comparableLines(expected)) << saved.toStdString();
    }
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
    putFile(local.id, fileName, single);
    auto state = makeChangingState({local});
    awaitTask(state->refresh(true));
    const std::optional<CalendarEvent> shown = loaded(*state, QStringLiteral("Dentist"));
    ASSERT_TRUE(shown.has_value());
    auto model = editor(*state, *shown);
    rewrite(local.id, fileName, series);

    model->location = QStringLiteral("Sakura Clinic");
    EXPECT_TRUE(saveAndClose(*model));
    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage->value_or(QString()).toStdString();
    QByteArray expected = series;
    expected.replace("END:VEVENT", "LOCATION:Sakura Clinic\r\nEND:VEVENT");
    const QByteArray saved = fileText(local.id, fileName);
    EXPECT_EQ(comparableLines(saved), comparableLines(expected)) << saved.toStdString();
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
    putFile(local.id, fileName, untitled);
    auto state = makeChangingState({local});
    awaitTask(state->refresh(true));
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
