#include "services/store_thread.h"
#include "services/local_event_kit_service.h"

#include "local_store_service_fixture.h"
#include "support/await_task.h"
#include "support/patience.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

namespace store_thread_test {

namespace {

TEST(StoreThread, RunsCallsOneAtATimeInOrderOffTheCallersThreadAndPassesOnWhatTheyThrow) {
    StoreThread thread;
    QSemaphore firstMayEnd;
    QList<int> order;  // written on the store's thread only, read after it is done
    QThread* ranOn = nullptr;
    QFuture<void> first = thread.run([&] {
        ranOn = QThread::currentThread();
        firstMayEnd.acquire();
        order.append(1);
    });
    QFuture<int> second = thread.run([&] {
        order.append(2);
        return 42;
    });
    QFuture<int> refused = thread.run([]() -> int { throw std::runtime_error("refused"); });
    EXPECT_FALSE(second.isFinished()) << "the second call waits for the first";
    firstMayEnd.release();
    EXPECT_EQ(second.result(), 42);
    first.waitForFinished();
    EXPECT_EQ(order, (QList<int>{1, 2}));
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_THROW(refused.waitForFinished(), std::runtime_error);
    EXPECT_EQ(thread.runAndWait([] { return 7; }), 7);
    EXPECT_THROW(thread.runAndWait([]() -> int { throw std::runtime_error("refused"); }), std::runtime_error);
}

// The local store, whose event reads wait until the test lets them go.
class HeldReadsStore final : public CalendarStore {
public:
    explicit HeldReadsStore(std::unique_ptr<CalendarStore> inner) : m_inner(std::move(inner)) {}

    mutable QSemaphore readBegan;
    mutable QSemaphore readMayEnd;

    [[nodiscard]] StoreAccessStatus eventAccessStatus() const override {
        return m_inner->eventAccessStatus();
    }
    bool requestEventAccess() override { return m_inner->requestEventAccess(); }
    [[nodiscard]] QList<StoreSource> sources() const override { return m_inner->sources(); }
    [[nodiscard]] QList<StoreCalendar> eventCalendars() const override { return m_inner->eventCalendars(); }
    [[nodiscard]] std::optional<StoreCalendar> defaultEventCalendar() const override {
        return m_inner->defaultEventCalendar();
    }
    QString createCalendar(const QString& title, const QString& sourceId,
                           const std::optional<QColor>& color) override {
        return m_inner->createCalendar(title, sourceId, color);
    }
    [[nodiscard]] QList<StoreEvent> events(const QStringList& calendarIds, const QDateTime& from,
                                           const QDateTime& to) const override {
        readBegan.release();
        readMayEnd.acquire();
        return m_inner->events(calendarIds, from, to);
    }
    [[nodiscard]] std::optional<StoreEvent> event(const QString& eventId) const override {
        return m_inner->event(eventId);
    }
    QString createEvent(const QString& calendarId, const StoreEventDraft& draft) override {
        return m_inner->createEvent(calendarId, draft);
    }
    std::optional<QString> updateEvent(const QString& eventId, const StoreEventDraft& draft,
                                       StoreSpan span) override {
        return m_inner->updateEvent(eventId, draft, span);
    }
    void removeEvent(const QString& eventId, StoreSpan span) override { m_inner->removeEvent(eventId, span); }
    QString moveEvent(const QString& eventId, const QString& targetCalendarId) override {
        return m_inner->moveEvent(eventId, targetCalendarId);
    }
    [[nodiscard]] std::optional<StoreItemFile> eventFile(const QString& eventId) const override {
        return m_inner->eventFile(eventId);
    }
    [[nodiscard]] StoreItemFile calendarFile(const QString& calendarId,
                                             const QString& fileName) const override {
        return m_inner->calendarFile(calendarId, fileName);
    }
    void replaceCalendarFile(const StoreItemFile& file) override { m_inner->replaceCalendarFile(file); }
    void watchChanges(std::function<void(const StoreChanges& changes)> onChanged) override {
        m_inner->watchChanges(std::move(onChanged));
    }

private:
    std::unique_ptr<CalendarStore> m_inner;
};

class LocalStoreThreadTest : public LocalStoreServiceTest {};

TEST_F(LocalStoreThreadTest, TheCallerGoesOnWhileEventsAreReadAndHearsOfChangesOnItsOwnThread) {
    auto held = std::make_unique<HeldReadsStore>(newStore());
    HeldReadsStore& store = *held;
    LocalEventKitService service(std::move(held));
    ASSERT_TRUE(awaitTask(service.requestAccess()));
    const QString calendarId = service.calendars().first().id;
    putFile(calendarId, QStringLiteral("one.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:one@example.com\r\n"
            "DTSTAMP:20240101T000000Z\r\nDTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\n"
            "SUMMARY:One\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");

    QCoro::Task<QList<CalendarEvent>> reading =
        service.events({calendarId}, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    ASSERT_TRUE(store.readBegan.tryAcquire(1, kTestPatienceMs));
    bool answered = false;
    QMetaObject::invokeMethod(
        qApp, [&] { answered = true; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(answered) << "the caller's events are handled while the store reads";
    EXPECT_FALSE(reading.isReady());
    store.readMayEnd.release();
    const QList<CalendarEvent> read = awaitTask(std::move(reading));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().summary, QStringLiteral("One"));

    // Another program writes into the calendar: the listener hears it on the caller's thread.
    QThread* toldOn = nullptr;
    QStringList told;
    service.watchChanges([&](const StoreChanges& changes) {
        toldOn = QThread::currentThread();
        told = changes.calendarIds;
    });
    putFile(calendarId, QStringLiteral("two.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:two@example.com\r\n"
            "DTSTAMP:20240101T000000Z\r\nDTSTART:20240306T010000Z\r\nDTEND:20240306T020000Z\r\n"
            "SUMMARY:Two\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, kTestPatienceMs));
    EXPECT_EQ(told, QStringList{calendarId});
    EXPECT_EQ(toldOn, QThread::currentThread());
}

}  // namespace

}  // namespace store_thread_test
