// The reminders service over a real local store: access, the open reminders of every list, completion
// and new reminders with and without a time of day.
#include "services/local_reminders_service.h"

#include "local_store_service_fixture.h"
#include "services/local_event_kit_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QSemaphore>
#include <QTimer>

namespace local_reminders_service_test {

namespace {

// Runs the reminders service against real iCalendar files in a temporary-style folder supplied by
// the fixture, turning its coroutines into blocking calls so that a test reads as plain steps.
// Typically a test grants access, places files or creates reminders, looks an item up by title and
// compares it, sometimes checking the raw file text as well. The service can be rebuilt over a new
// store on the same data, which shows what was saved to disk. Two later tests turn to threads: one
// holds a read open inside a wrapping store, the other runs two services over one folder at once.
class LocalRemindersServiceTest : public LocalStoreServiceTest {
protected:
    LocalRemindersService& service() { return *m_service; }
    // The new service is built before the old one is destroyed, so both exist for a moment.
    // References taken from service() earlier are dangling afterwards.
    void reopen() { m_service = std::make_unique<LocalRemindersService>(newStore()); }

    // waitFor runs an event loop until the task ends, so results that are delivered to this thread
    // can still arrive.
    bool grant() { return QCoro::waitFor(service().requestAccess()); }
    QList<ReminderItem> fetch() { return QCoro::waitFor(service().fetch()); }
    bool create(const QString& title, const std::optional<QDateTime>& due, bool hasTime) {
        return QCoro::waitFor(service().create(title, due, hasTime));
    }
    bool setCompleted(const QString& id, bool completed) {
        return QCoro::waitFor(service().setCompleted(id, completed)).saved;
    }

    // Fetches anew on each call, so it sees the current state of the store. The first match wins,
    // and nullopt also covers a reminder that exists but is completed.
    std::optional<ReminderItem> titled(const QString& title) {
        for (const ReminderItem& item : fetch()) {
            if (item.title == title) {
                return item;
            }
        }
        return std::nullopt;
    }

    // The default list's folder name.
    [[nodiscard]] QString defaultList() const {
        // Asks a separate store rather than the one inside the service, and yields an empty id
        // when there is no default list.
        return newStore()->defaultReminderList().value_or(StoreReminderList{}).id;
    }

    // Runs after the base fixture is constructed but before SetUp, so newStore() has to work by
    // then.
    std::unique_ptr<LocalRemindersService> m_service = std::make_unique<LocalRemindersService>(newStore());
};

// Three entries for three cases: a time in a named zone, a day without time or title, and a
// completed one. Two are therefore open.
const QByteArray kShopping =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//todoman//EN\r\n"
    "BEGIN:VTODO\r\nUID:milk@example.com\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Milk\r\n"
    "DESCRIPTION:2 litres\r\nPRIORITY:1\r\nDUE;TZID=America/New_York:20240301T200000\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:nameless@example.com\r\nDTSTAMP:20240101T000000Z\r\nDUE;VALUE=DATE:20240305\r\n"
    "END:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:done@example.com\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Done\r\nSTATUS:COMPLETED\r\n"
    "COMPLETED:20240102T000000Z\r\nEND:VTODO\r\n"
    "END:VCALENDAR\r\n";

TEST_F(LocalRemindersServiceTest, NothingIsReadBeforeAccessAndAccessSurvivesARestart) {
    makeCollection(QStringLiteral("shopping"), "#FF9500");
    // The file is in place before access is granted, so the empty fetch below comes from the
    // missing access and not from missing data.
    putFile(QStringLiteral("shopping"), QStringLiteral("todos.ics"), kShopping);
    EXPECT_EQ(service().reminderAuthorizationStatus(), StoreAccessStatus::notDetermined);
    EXPECT_TRUE(fetch().isEmpty());

    EXPECT_TRUE(grant());
    // A new service over a new store has nothing in memory, so the full access seen next must have
    // been saved.
    reopen();
    EXPECT_EQ(service().reminderAuthorizationStatus(), StoreAccessStatus::fullAccess);
    EXPECT_EQ(fetch().size(), 2) << "the open ones";
}

TEST_F(LocalRemindersServiceTest, RemindersOfAnotherToolAsItems) {
    ASSERT_TRUE(grant());
    makeCollection(QStringLiteral("shopping"), "#FF9500");
    putFile(QStringLiteral("shopping"), QStringLiteral("todos.ics"), kShopping);

    // The language is set before the lookup because the title given to an untitled reminder
    // depends on it.
    useLanguage(QStringLiteral("en"));
    const std::optional<ReminderItem> milk = titled(QStringLiteral("Milk"));
    ASSERT_TRUE(milk.has_value());
    EXPECT_FALSE(milk->id.isEmpty());
    // 20:00 in New York is 10:00 the next morning in Tokyo.
    EXPECT_EQ(milk->due, tokyo(2024, 3, 2, 10));
    EXPECT_TRUE(milk->hasTime);
    EXPECT_FALSE(milk->completed);
    EXPECT_EQ(milk->priority, 1);
    EXPECT_EQ(milk->listName, QStringLiteral("shopping"));
    EXPECT_EQ(milk->listColorHex, QStringLiteral("#FF9500"));
    EXPECT_EQ(milk->notes, QStringLiteral("2 litres"));

    const std::optional<ReminderItem> nameless = titled(QStringLiteral("(No title)"));
    ASSERT_TRUE(nameless.has_value());
    // Midnight of the 5th in Tokyo is 15:00 UTC on the 4th, so reading the date as UTC midnight
    // would be nine hours off.
    EXPECT_EQ(nameless->due, tokyo(2024, 3, 5)) << "a day without time is due at its midnight";
    EXPECT_FALSE(nameless->hasTime);
    EXPECT_EQ(nameless->priority, 0);
    EXPECT_EQ(nameless->notes, std::nullopt);

    // The service is not rebuilt here: the replacement title is chosen when reminders are fetched,
    // so a language change shows at the next fetch.
    useLanguage(QStringLiteral("ja"));
    EXPECT_TRUE(titled(QStringLiteral("（無題）")).has_value());
    EXPECT_FALSE(titled(QStringLiteral("Done")).has_value()) << "completed reminders are never listed";
}

TEST_F(LocalRemindersServiceTest, NewRemindersWithAndWithoutATime) {
    ASSERT_TRUE(grant());
    // 08:00 on the 2nd in Tokyo is still the 1st in UTC and in the process's own zone.
    const QDateTime morning = tokyo(2024, 3, 2, 8, 0);
    // With hasTime false the 08:00 is dropped and the day is kept, as seen in the application's
    // zone.
    ASSERT_TRUE(create(QStringLiteral("Day only"), morning, false));
    ASSERT_TRUE(create(QStringLiteral("At a time"), tokyo(2024, 3, 2, 14, 30, 45), true));
    // Passes hasTime as true without a due date. The flag has no effect then, and the item reads
    // back with hasTime false.
    ASSERT_TRUE(create(QStringLiteral("Whenever"), std::nullopt, true));

    const std::optional<ReminderItem> dayOnly = titled(QStringLiteral("Day only"));
    ASSERT_TRUE(dayOnly.has_value());
    EXPECT_EQ(dayOnly->due, tokyo(2024, 3, 2));
    EXPECT_FALSE(dayOnly->hasTime);

    const std::optional<ReminderItem> timed = titled(QStringLiteral("At a time"));
    ASSERT_TRUE(timed.has_value());
    EXPECT_EQ(timed->due, tokyo(2024, 3, 2, 14, 30)) << "hour and minute only";
    EXPECT_TRUE(timed->hasTime);

    const std::optional<ReminderItem> whenever = titled(QStringLiteral("Whenever"));
    ASSERT_TRUE(whenever.has_value());
    EXPECT_EQ(whenever->due, std::nullopt);
    EXPECT_FALSE(whenever->hasTime);
    EXPECT_FALSE(whenever->listName.isEmpty());
    EXPECT_EQ(whenever->listColorHex, QStringLiteral("#FF9500"));

    // The written text matters as well as the value read back. A day is stored as a bare date, and
    // a time as Tokyo clock digits without a zone parameter; in UTC the same moment would read
    // 05:30.
    const QByteArray files = filesText(defaultList());
    EXPECT_TRUE(files.contains("DUE;VALUE=DATE:20240302")) << files.constData();
    EXPECT_TRUE(files.contains("DUE:20240302T143000")) << files.constData();

    // Read in another zone, the day stays the day it was written on.
    setAppTimeZone(QStringLiteral("America/New_York"));
    // Had the day been stored as the instant of Tokyo midnight, 15:00 UTC on the 1st, New York
    // would show 10:00 on the 1st. Stored as a date, it becomes New York midnight of the 2nd.
    EXPECT_EQ(titled(QStringLiteral("Day only"))->due,
              QDateTime(QDate(2024, 3, 2), QTime(0, 0), QTimeZone("America/New_York")).toUTC());
}

TEST_F(LocalRemindersServiceTest, CompletingAndReopening) {
    ASSERT_TRUE(grant());
    makeCollection(QStringLiteral("shopping"));
    putFile(QStringLiteral("shopping"), QStringLiteral("todos.ics"), kShopping);
    // The id is kept from this fetch because a completed reminder is no longer listed, and
    // reopening it needs the id.
    const std::optional<ReminderItem> milk = titled(QStringLiteral("Milk"));
    ASSERT_TRUE(milk.has_value());

    EXPECT_TRUE(setCompleted(milk->id, true));
    EXPECT_FALSE(titled(QStringLiteral("Milk")).has_value());
    EXPECT_TRUE(filesText(QStringLiteral("shopping")).contains("STATUS:COMPLETED\r\nCOMPLETED:"));
    EXPECT_TRUE(setCompleted(milk->id, false));
    // Compares the whole item with the one read at the start, so completing and reopening must
    // leave the id, due date and other compared fields as they were.
    EXPECT_EQ(titled(QStringLiteral("Milk")), milk);

    EXPECT_FALSE(setCompleted(QStringLiteral("unknown"), true));
    // An event is no reminder.
    makeCollection(QStringLiteral("events"));
    putFile(QStringLiteral("events"), QStringLiteral("party.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:party@example.com\r\n"
            "DTSTAMP:20240101T000000Z\r\nDTSTART:20240305T010000Z\r\nSUMMARY:Party\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n");
    // This id belongs to an entry that does exist, so the refusal has to come from its being an
    // event, unlike the unknown id above.
    const QString party = storeItemId(QStringLiteral("events"), QStringLiteral("party@example.com"));
    EXPECT_FALSE(setCompleted(party, true));
    EXPECT_FALSE(filesText(QStringLiteral("events")).contains("COMPLETED")) << "nothing changed";
}

TEST_F(LocalRemindersServiceTest, CreatingWithoutAnyListFails) {
    ASSERT_TRUE(grant());
    // The list's id doubles as its folder name. The folder is removed after access is granted, so
    // creation meets an allowed store with no list to write to, and must report failure.
    ASSERT_TRUE(QDir(root() + QLatin1Char('/') + defaultList()).removeRecursively());
    EXPECT_FALSE(create(QStringLiteral("Nowhere"), std::nullopt, false));
    EXPECT_TRUE(fetch().isEmpty());
}

// The conversion is a static function on plain data, so it needs no fixture, folder or service.
TEST(ReminderItemConversion, AReminderWithoutAList) {
    StoreReminder reminder;
    reminder.id = QStringLiteral("r");
    reminder.title = QStringLiteral("Loose");
    const ReminderItem item = RemindersService::reminderItem(reminder);
    // Without a list the name falls back to a general label, while the colour stays unset.
    EXPECT_EQ(item.listName, QStringLiteral("リマインダー"));
    EXPECT_EQ(item.listColorHex, std::nullopt);
    EXPECT_EQ(item.due, std::nullopt);
}

// The store, whose reading of the open reminders waits until the test lets it go.
class HeldReminderReads final : public ReminderStore {
public:
    // Takes ownership of the wrapped store and forwards to it; only the read of open reminders
    // behaves differently.
    explicit HeldReminderReads(std::unique_ptr<ReminderStore> inner) : m_inner(std::move(inner)) {}

    // Both semaphores start without permits and are mutable because the const read below has to
    // release and acquire them.
    mutable QSemaphore readBegan;
    mutable QSemaphore readMayEnd;

    [[nodiscard]] StoreAccessStatus reminderAccessStatus() const override {
        return m_inner->reminderAccessStatus();
    }
    bool requestReminderAccess() override { return m_inner->requestReminderAccess(); }
    [[nodiscard]] QList<StoreReminderList> reminderLists() const override { return m_inner->reminderLists(); }
    [[nodiscard]] std::optional<StoreReminderList> defaultReminderList() const override {
        return m_inner->defaultReminderList();
    }
    [[nodiscard]] QList<StoreReminder> incompleteReminders() const override {
        // Signals before it waits. In the reverse order the test would hear of the read only after
        // the wait had ended, too late to observe it in progress.
        readBegan.release();
        // Bounded, so that a read on the window's own thread fails the test instead of hanging it.
        (void)readMayEnd.tryAcquire(1, 5000);
        return m_inner->incompleteReminders();
    }
    void setReminderCompleted(const QString& reminderId, bool completed) override {
        m_inner->setReminderCompleted(reminderId, completed);
    }
    QString createReminder(const QString& title, const std::optional<StoreDueDate>& due) override {
        return m_inner->createReminder(title, due);
    }

private:
    std::unique_ptr<ReminderStore> m_inner;
};

// Reading the lists is the store thread's work: while it reads, the window's thread goes on handling its
// events, and the reminders arrive when the read ends.
TEST_F(LocalRemindersServiceTest, ReadingTheListsNeverHoldsTheWindow) {
    ASSERT_TRUE(grant());
    makeCollection(QStringLiteral("shopping"));
    putFile(QStringLiteral("shopping"), QStringLiteral("list.ics"), kShopping);
    auto held = std::make_unique<HeldReminderReads>(newStore());
    // The reference is taken before the pointer is moved into the service. Moving does not
    // relocate the store, so it stays valid as long as that service lives.
    HeldReminderReads& store = *held;
    m_service = std::make_unique<LocalRemindersService>(std::move(held));

    // The task is kept instead of awaited, which leaves this thread free to handle events while
    // the read is held.
    QCoro::Task<QList<ReminderItem>> fetching = service().fetch();
    // Waits without handling events until the read has begun, so the checks below run in the
    // middle of it.
    ASSERT_TRUE(store.readBegan.tryAcquire(1, 10000));
    bool handled = false;
    QTimer::singleShot(0, [&handled] { handled = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(handled) << "the window's thread handled an event while the store read";
    EXPECT_FALSE(fetching.isReady());

    // Released before waiting for the task; otherwise the read would continue only once its
    // five-second limit ran out.
    store.readMayEnd.release();
    const QList<ReminderItem> items = QCoro::waitFor(std::move(fetching));
    QStringList titles;
    for (const ReminderItem& item : items) {
        titles.append(item.title);
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Milk")));
}

// The calendar service and the reminders service keep a store each over the same folder, on threads of
// their own. Turned on while the calendar service records the default calendar for the first time, the
// reminders take nothing from it: a calendar that another tool adds later, first by name, does not become
// the default, and the reminders stay allowed.
TEST_F(LocalRemindersServiceTest, RemindersTurnedOnWhileTheDefaultCalendarIsRecordedKeepBoth) {
    constexpr int kRounds = 15;  // the two writes meet in most rounds when nothing keeps them apart
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // A fresh folder per round, because the default calendar is recorded for the first time
        // just once in a folder.
        const QString folder = root() + QStringLiteral("/round-%1").arg(round);
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/b-work")));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/c-home")));
        QFile state(folder + QLatin1Char('/') + QLatin1String(VdirCalendarStore::kStateFileName));
        ASSERT_TRUE(state.open(QIODevice::WriteOnly));
        // Event access is already granted but no default calendar is recorded, so the calendar
        // service has something to write at the moment the reminders service saves its own access.
        state.write(R"({"eventAccess": "fullAccess"})");
        state.close();
        {
            LocalEventKitService calendars(std::make_unique<VdirCalendarStore>(folder));
            LocalRemindersService reminders(std::make_unique<VdirCalendarStore>(folder));
            // Both tasks are started before either is awaited, so that their writes can overlap.
            QCoro::Task<std::optional<QString>> recording = calendars.defaultCalendarId();
            QCoro::Task<bool> turningOn = reminders.requestAccess();
            EXPECT_EQ(QCoro::waitFor(std::move(recording)), QStringLiteral("b-work"));
            EXPECT_TRUE(QCoro::waitFor(std::move(turningOn)));
        }
        // Sorts before b-work, so if the recorded default had been lost, the next lookup would
        // pick this folder instead.
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/a-new")));

        // The first pair of services is gone by now, so these two answer from what was saved in
        // the folder.
        LocalEventKitService calendars(std::make_unique<VdirCalendarStore>(folder));
        LocalRemindersService reminders(std::make_unique<VdirCalendarStore>(folder));
        EXPECT_EQ(QCoro::waitFor(calendars.defaultCalendarId()), QStringLiteral("b-work"));
        EXPECT_EQ(reminders.reminderAuthorizationStatus(), StoreAccessStatus::fullAccess);
        if (HasFailure()) {
            break;  // one lost round says it
        }
    }
}

}  // namespace

}  // namespace local_reminders_service_test
