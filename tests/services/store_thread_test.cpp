/*
 * Exercises the store's threading from two sides. The first test queues calls on a bare
 * StoreThread and uses a semaphore to hold the first, so that order, thread and exceptions can be
 * checked without relying on timing. The second drives LocalEventKitService over a store whose
 * reads can be held, and shows that the caller's event loop keeps turning meanwhile and that
 * change notices arrive on the caller's thread.
 */
#include "services/store_thread.h"
#include "services/local_event_kit_service.h"

#include "held_reads_store.h"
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
    // Held on the semaphore, this call keeps the later ones queued; without the hold, the second
    // could finish before the check that it is still waiting.
    QFuture<void> first = thread.run([&] {
        ranOn = QThread::currentThread();
        firstMayEnd.acquire();
        order.append(1);
    });
    QFuture<int> second = thread.run([&] {
        order.append(2);
        return 42;
    });
    // The return type is spelled out because a body that only throws would be deduced as void and
    // would not give a QFuture<int>.
    QFuture<int> refused = thread.run([]() -> int { throw std::runtime_error("refused"); });
    EXPECT_FALSE(second.isFinished()) << "the second call waits for the first";
    // Must come before result(), which blocks this thread until both queued calls have run.
    firstMayEnd.release();
    EXPECT_EQ(second.result(), 42);
    first.waitForFinished();
    EXPECT_EQ(order, (QList<int>{1, 2}));
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_THROW(refused.waitForFinished(), std::runtime_error);
    EXPECT_EQ(thread.runAndWait([] { return 7; }), 7);
    EXPECT_THROW(thread.runAndWait([]() -> int { throw std::runtime_error("refused"); }), std::runtime_error);
}

class LocalStoreThreadTest : public LocalStoreServiceTest {};

TEST_F(LocalStoreThreadTest, TheCallerGoesOnWhileEventsAreReadAndHearsOfChangesOnItsOwnThread) {
    auto held = std::make_unique<HeldReadsStore>(newStore());
    // Taken before the move: the service owns the store afterwards, and this reference still
    // reaches its semaphores.
    HeldReadsStore& store = *held;
    LocalEventKitService service(std::move(held));
    ASSERT_TRUE(awaitTask(service.requestAccess()));
    const QString calendarId = awaitTask(service.calendars()).first().id;
    putFile(calendarId, QStringLiteral("one.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:one@example.com\r\n"
            "DTSTAMP:20240101T000000Z\r\nDTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\n"
            "SUMMARY:One\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");

    QCoro::Task<QList<CalendarEvent>> reading =
        service.events({calendarId}, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    // Blocks this thread without running its event loop, so the read has to begin on another one.
    // The limit turns a read that never starts into a failure, not a hang.
    ASSERT_TRUE(store.readBegan.tryAcquire(1, kTestPatienceMs));
    bool answered = false;
    // Queued, so it runs only when processEvents() below turns this thread's loop.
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
    // Waits by processing events, which lets a notice queued for this thread be delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, kTestPatienceMs));
    EXPECT_EQ(told, QStringList{calendarId});
    EXPECT_EQ(toldOn, QThread::currentThread());
}

}  // namespace

}  // namespace store_thread_test
