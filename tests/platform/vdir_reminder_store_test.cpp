// To-do lists of the local store: the default list, due dates with and without a time, completion.
#include "platform/vdir_calendar_store.h"
#include "vdir_store_fixture.h"

namespace vdir_reminder_store_test {

namespace {

// To-do access is granted before each test. A failed assertion in SetUp makes GoogleTest skip the
// test body, so the tests can rely on it.
class VdirReminderTest : public VdirStoreTest {
protected:
    void SetUp() override { ASSERT_TRUE(store().requestReminderAccess()); }

    // Searches the open to-dos only, so an empty result means either completed or unknown. Callers
    // that dereference it directly count on the to-do being open.
    std::optional<StoreReminder> reminder(const QString& id) {
        for (const StoreReminder& item : store().incompleteReminders()) {
            if (item.id == id) {
                return item;
            }
        }
        return std::nullopt;
    }
};

TEST_F(VdirReminderTest, DefaultListHoldsNewRemindersWithAndWithoutATime) {
    const std::optional<StoreReminderList> list = store().defaultReminderList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(store().eventCalendars().isEmpty()) << "a to-do list is no calendar";

    const QString dayOnly =
        store().createReminder(QStringLiteral("牛乳"), StoreDueDate{QDate(2024, 3, 1), std::nullopt});
    const QString timed =
        store().createReminder(QStringLiteral("電話"), StoreDueDate{QDate(2024, 3, 1), QTime(14, 30)});
    const QString undated = store().createReminder(QStringLiteral("いつか"), std::nullopt);

    // From here on the values come from the store after reopening, compared with what was passed
    // in before it.
    reopen();
    EXPECT_EQ(reminder(dayOnly)->due, (StoreDueDate{QDate(2024, 3, 1), std::nullopt}));
    EXPECT_EQ(reminder(timed)->due, (StoreDueDate{QDate(2024, 3, 1), QTime(14, 30)}));
    EXPECT_FALSE(reminder(undated)->due);
    EXPECT_EQ(reminder(timed)->title, QStringLiteral("電話"));
    EXPECT_EQ(reminder(timed)->list, *list);

    bool sawDate = false;
    bool sawFloating = false;
    // The flags gather over all files of the list, so the test does not depend on which file holds
    // which to-do or on its name.
    for (const QString& name : icsFiles(list->id)) {
        const QByteArray file = fileText(list->id, name);
        sawDate = sawDate || file.contains("DUE;VALUE=DATE:20240301");
        // The line break right after the seconds matters: a due time written in UTC would have a Z
        // there and would not match.
        sawFloating = sawFloating || file.contains("DUE:20240301T143000\r\n");
    }
    EXPECT_TRUE(sawDate);
    EXPECT_TRUE(sawFloating) << "a due time has no zone of its own";
}

TEST_F(VdirReminderTest, CompletionHidesAndReopens) {
    const QString id = store().createReminder(QStringLiteral("a"), std::nullopt);
    store().setReminderCompleted(id, true);
    EXPECT_FALSE(reminder(id));
    store().setReminderCompleted(id, false);
    EXPECT_TRUE(reminder(id));
    // An unknown identifier must raise an error instead of being passed over silently.
    EXPECT_THROW(store().setReminderCompleted(QStringLiteral("unknown"), true), CalendarStoreError);

    // An event's identifier names no reminder.
    ASSERT_TRUE(store().requestEventAccess());
    // A real event is created so that the identifier is one the store itself gave out, unlike the
    // made-up one above.
    StoreEventDraft draft;
    draft.title = QStringLiteral("e");
    draft.start = tokyo(2024, 3, 1, 9);
    draft.end = tokyo(2024, 3, 1, 10);
    const QString eventId = store().createEvent(store().eventCalendars().first().id, draft);
    EXPECT_THROW(store().setReminderCompleted(eventId, true), CalendarStoreError);
}

TEST_F(VdirReminderTest, DueTimesOfOtherToolsAndTheirCompletion) {
    const QString list = store().defaultReminderList()->id;
    // Three to-dos share one file: t1 has a due time in UTC, t2 is already completed, and t3 has
    // nothing but its UID.
    putFile(
        list, QStringLiteral("todoman.ics"),
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//todoman//EN\r\nBEGIN:VTODO\r\nUID:t1\r\nSUMMARY:utc\r\n"
        "DUE:20240301T143000Z\r\nPRIORITY:5\r\nDESCRIPTION:memo\r\nEND:VTODO\r\nBEGIN:VTODO\r\nUID:t2\r\n"
        "SUMMARY:done\r\nSTATUS:COMPLETED\r\nEND:VTODO\r\nBEGIN:VTODO\r\nUID:t3\r\nEND:VTODO\r\nEND:"
        "VCALENDAR\r\n");
    const QList<StoreReminder> open = store().incompleteReminders();
    // Only t1 and t3 count, as t2 is completed.
    ASSERT_EQ(open.size(), 2);
    // The order of the two is not taken for granted; having a title tells t1 from t3.
    const StoreReminder& utc = open[0].title ? open[0] : open[1];
    const StoreReminder& untitled = open[0].title ? open[1] : open[0];
    // 14:30 UTC becomes 23:30 on the same day, nine hours ahead.
    EXPECT_EQ(utc.due, (StoreDueDate{QDate(2024, 3, 1), QTime(23, 30)}))
        << "given in the application time zone";
    EXPECT_EQ(utc.priority, 5);
    EXPECT_EQ(utc.notes, QStringLiteral("memo"));
    EXPECT_FALSE(untitled.title);

    store().setReminderCompleted(utc.id, true);
    // The one left is t3, which shows that completing t1 did not touch its neighbour in the file.
    EXPECT_EQ(store().incompleteReminders().size(), 1);
    const QByteArray text = fileText(list, QStringLiteral("todoman.ics"));
    EXPECT_TRUE(text.contains("STATUS:COMPLETED"));
    EXPECT_TRUE(text.contains("UID:t2")) << "the file's other to-dos stay";
}

// Uses the base fixture on purpose: its derived class would request to-do access first, and this
// test needs a store where that has not happened. Asking for the default list then gives an empty
// result, while creating a to-do throws.
TEST_F(VdirStoreTest, NoListMeansNoNewReminder) {
    EXPECT_FALSE(store().defaultReminderList());
    EXPECT_THROW(store().createReminder(QStringLiteral("a"), std::nullopt), CalendarStoreError);
}

}  // namespace

}  // namespace vdir_reminder_store_test
