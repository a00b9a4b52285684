// Undo of local changes over a real store in a temporary folder: every update and deletion, of one
// occurrence or of a series, is taken back by writing the file as it was, byte for byte, under its own
// name; a file another program wrote since is left alone.
#include "loading_fakes.h"

#include "support/event_builder.h"

#include <QDir>

namespace local_undo_test {

namespace {

// A series written by another program: a file name that is not its UID, an override of the second
// occurrence and properties this application does not know.
const QByteArray kSeriesFile =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other Tool//EN\r\nX-WR-CALNAME:kept\r\n"
    "BEGIN:VEVENT\r\nUID:standup-series\r\nDTSTAMP:20240101T000000Z\r\n"
    "DTSTART;TZID=Asia/Tokyo:20240304T090000\r\nDTEND;TZID=Asia/Tokyo:20240304T100000\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=4\r\nSUMMARY:Standup\r\nX-OTHER-TOOL-COLOR:teal\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:standup-series\r\nDTSTAMP:20240101T000000Z\r\n"
    "RECURRENCE-ID;TZID=Asia/Tokyo:20240311T090000\r\n"
    "DTSTART;TZID=Asia/Tokyo:20240311T100000\r\nDTEND;TZID=Asia/Tokyo:20240311T110000\r\n"
    "SUMMARY:Standup (late)\r\nX-OTHER-TOOL-NOTE:moved by hand\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// The fixture grants access to one local calendar and then looks at it from two sides. files()
// reads the folder on disk without going through the state, while startsOf() and at() read the
// events the state has loaded. A test can so tell a change that only reached memory from one that
// reached the files.
class LocalUndoTest : public LoadingFixture {
protected:
    LocalUndoTest() {
        // The language is fixed because a refused undo is compared with its English message word
        // for word.
        useLanguage(QStringLiteral("en"));
        m_local = grantedLocalCalendar();
    }

    // Every calendar file of the local calendar by name.
    [[nodiscard]] QMap<QString, QByteArray> files() const {
        // Keyed by file name, so comparing two of these maps checks the names and the bytes at
        // once; one file too many, such as the later half of a split, already makes them differ.
        QMap<QString, QByteArray> found;
        const QDir folder(root() + QLatin1Char('/') + m_local.id);
        for (const QString& name : folder.entryList({QStringLiteral("*.ics")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            found.insert(name, file.readAll());
        }
        return found;
    }
    static QList<QDateTime> startsOf(const AppState& state) {
        QList<QDateTime> starts;
        for (const CalendarEvent& event : state.events.value()) {
            starts.append(event.start);
        }
        // Sorted by time, so the comparison with an expected list does not depend on the order in
        // which the state holds its events.
        std::sort(starts.begin(), starts.end());
        return starts;
    }
    // Finds an event by its exact start, which tells the occurrences of a series apart where the
    // title and UID would not. Nothing is returned when no event starts then.
    static std::optional<CalendarEvent> at(const AppState& state, const QDateTime& start) {
        for (const CalendarEvent& event : state.events.value()) {
            if (event.start == start) {
                return event;
            }
        }
        return std::nullopt;
    }

    CalendarInfo m_local;
};

TEST_F(LocalUndoTest, EveryUpdateAndDeletionOfASeriesIsUndoneByteForByte) {
    const QMap<QString, QByteArray> original{{QStringLiteral("team standup.ics"), kSeriesFile}};
    // The starts as the state must show them: the second is at 10:00 and not 09:00, because the
    // override in the file moves the occurrence of 11 March an hour later.
    const QList<QDateTime> all{tokyo(2024, 3, 4, 9), tokyo(2024, 3, 11, 10), tokyo(2024, 3, 18, 9),
                               tokyo(2024, 3, 25, 9)};
    struct Case {
        const char* name;
        QDateTime occurrence;
        bool remove;  // else moved an hour later
        // Cast to RepeatScope when used: 0 is this event, 1 this and the following ones, 2 the
        // whole series.
        int scope;
        qsizetype eventsLeft;
    };
    // Of four occurrences, deleting from the third onwards leaves 2 and deleting a single one
    // leaves 3. A move keeps all 4, also when the series is split over two files.
    const Case cases[] = {
        {"delete this event", all[2], true, 0, 3},
        {"delete this and following", all[2], true, 1, 2},
        {"delete all events", all[2], true, 2, 0},
        {"delete the override alone", all[1], true, 0, 3},
        {"move this event", all[2], false, 0, 4},
        {"move this and following (a split into a new file)", all[2], false, 1, 4},
        {"move all events", all[2], false, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same bytes and a new state, so neither an undo record nor
        // loaded events carry over from the case before.
        putFile(m_local.id, QStringLiteral("team standup.ics"), kSeriesFile);
        auto state = makeState({m_local});
        awaitTask(state->refresh(true));
        ASSERT_EQ(startsOf(*state), all);
        const CalendarEvent occurrence = at(*state, c.occurrence).value();

        if (c.remove) {
            ASSERT_TRUE(awaitTask(state->deleteEvent(occurrence, static_cast<RepeatScope>(c.scope))));
        } else {
            EventDraft draft = draftFromEvent(occurrence);
            // Start and end move together, so the length stays one hour: 09:00 to 10:00 on 18
            // March becomes 10:00 to 11:00.
            draft.start = draft.start.addSecs(3600);
            draft.end = draft.end.addSecs(3600);
            ASSERT_TRUE(awaitTask(state->updateEvent(occurrence, draft, false,
                                                     static_cast<RepeatScope>(c.scope), false))
                            .wroteAll());
        }
        EXPECT_EQ(state->events->size(), c.eventsLeft);
        // Without this check, a write that changed nothing would pass the byte comparison after
        // the undo as well.
        EXPECT_NE(files(), original) << "the change reached the file";
        ASSERT_TRUE(state->lastUndo->has_value());
        EXPECT_TRUE(std::holds_alternative<UndoAction::LocalFiles>(state->lastUndo.value()->change));

        ASSERT_TRUE(awaitTask(state->undo()));
        EXPECT_FALSE(state->errorMessage->has_value());
        EXPECT_EQ(files(), original) << "the same name, the same bytes, and no file of a later half";
        EXPECT_EQ(startsOf(*state), all);
        // An undo uses up its record, so the same change cannot be taken back twice.
        EXPECT_FALSE(state->lastUndo->has_value());
    }
}

TEST_F(LocalUndoTest, AFileAnotherProgramWroteSinceIsNotOverwritten) {
    auto state = makeState({m_local});
    ASSERT_TRUE(awaitTask(state->insertEvent(
        m_local, timedDraft(QStringLiteral("Gym"), tokyo(2024, 3, 5, 18), tokyo(2024, 3, 5, 19)), false,
        false)));
    // The calendar holds just the event inserted above, so the first key is the name of its file.
    const QString fileName = files().firstKey();

    struct Case {
        const char* name;
        bool remove;
    };
    // The two cases meet the other program differently: after the deletion our file is gone and a
    // new one appears under its name, after the update our own changed file is overwritten.
    for (const Case& c : {Case{"after a deletion", true}, Case{"after an update", false}}) {
        SCOPED_TRACE(c.name);
        const CalendarEvent gym = state->events->first();
        if (c.remove) {
            ASSERT_TRUE(awaitTask(state->deleteEvent(gym, RepeatScope::thisEvent)));
        } else {
            EventDraft draft = draftFromEvent(gym);
            draft.summary = QStringLiteral("Gym (late)");
            ASSERT_TRUE(
                awaitTask(state->updateEvent(gym, draft, false, RepeatScope::thisEvent, false)).wroteAll());
        }
        // Another program writes the file under the same name.
        QByteArray theirs = kSeriesFile;
        // Both components of the series carry the UID and both are replaced, so the override still
        // belongs to its series. The first case gives "their-after-a-deletion".
        theirs.replace("standup-series", "their-" + QByteArray(c.name).replace(' ', '-'));
        putFile(m_local.id, fileName, theirs);

        EXPECT_FALSE(awaitTask(state->undo()));
        // The title is the one from before the change: after the update to "Gym (late)" the
        // message still says "Gym".
        EXPECT_EQ(state->errorMessage.value(),
                  QStringLiteral("“Gym” was changed by another program since, so it was not undone."));
        EXPECT_EQ(files().value(fileName), theirs) << "their change stays";

        // Back to one event of our own for the next case.
        QFile::remove(root() + QLatin1Char('/') + m_local.id + QLatin1Char('/') + fileName);
        // 09:00 to 10:00 UTC is 18:00 to 19:00 in Tokyo, the same hour as the event inserted at
        // the start, now from a file written outside the state.
        putFile(m_local.id, fileName,
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:gym\r\n"
                "DTSTAMP:20240101T000000Z\r\nDTSTART:20240305T090000Z\r\nDTEND:20240305T100000Z\r\n"
                "SUMMARY:Gym\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        // Cleared so that the next case can only pass with a message of its own; the refresh then
        // loads the event that the next round takes as the first one.
        state->errorMessage = std::nullopt;
        awaitTask(state->refresh(true));
    }
}

}  // namespace

}  // namespace local_undo_test
