// The day-change timer armed for the next midnight of the application time zone, again after firing,
// after wake-up and after a change of zone.
#include "platform/lifecycle_events.h"
#include "support/patience.h"

#include "foundation/app_time_zone.h"
#include "platform/preferences_store.h"
#include "support/settable_clock.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace lifecycle_events_test {

namespace {

QDateTime wall(const char* zone, int year, int month, int day, int hour, int minute = 0, int second = 0,
               int ms = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), QTimeZone(QByteArray(zone)))
        .toUTC();
}

TEST(NextMidnight, IsTheStartOfTheNextDayInTheZone) {
    struct Case {
        QDateTime now;
        const char* zone;
        QDateTime expected;
    };
    const QList<Case> cases{
        {wall("Asia/Tokyo", 2026, 12, 12, 23), "Asia/Tokyo", wall("Asia/Tokyo", 2026, 12, 13, 0)},
        {wall("Asia/Tokyo", 2026, 12, 12, 0), "Asia/Tokyo", wall("Asia/Tokyo", 2026, 12, 13, 0)},
        // 23:00 in Tokyo is 14:00 UTC: the day in UTC ends ten hours later.
        {wall("Asia/Tokyo", 2026, 12, 12, 23), "UTC", wall("UTC", 2026, 12, 13, 0)},
        // Santiago skips midnight when summer time begins: the day starts at 01:00.
        {wall("America/Santiago", 2022, 9, 10, 20), "America/Santiago",
         wall("America/Santiago", 2022, 9, 11, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextMidnight(c.now, QTimeZone(QByteArray(c.zone))), c.expected) << c.zone;
    }
}

class DayChangeTest : public ::testing::Test {
protected:
    SettableClock m_clock{wall("Asia/Tokyo", 2026, 12, 12, 23)};

    DayChangeTest() { setAppTimeZone(QStringLiteral("Asia/Tokyo")); }
    ~DayChangeTest() override {
        PreferencesStore::shared().remove(QStringLiteral("timeZoneIdentifier"));
        resetAppTimeZoneForTesting();
    }
};

TEST_F(DayChangeTest, ArmsForMidnightAgainAfterAZoneChangeAndAWakeUp) {
    SystemLifecycleEvents events;
    EXPECT_EQ(events.armedDayChange(), wall("Asia/Tokyo", 2026, 12, 13, 0));
    EXPECT_EQ(events.armedIntervalMs(), 3600 * 1000 + 1000);

    setAppTimeZone(QStringLiteral("UTC"));
    events.timeZoneChanged();
    EXPECT_EQ(events.armedDayChange(), wall("UTC", 2026, 12, 13, 0));

    // Asleep over two midnights: waking up says so and arms for the next midnight from the new now.
    QSignalSpy woke(&events, &LifecycleEvents::woke);
    events.onPrepareForSleep(true);
    EXPECT_EQ(woke.size(), 0);
    m_clock.set(wall("UTC", 2026, 12, 14, 7));
    events.onPrepareForSleep(false);
    EXPECT_EQ(woke.size(), 1);
    EXPECT_EQ(events.armedDayChange(), wall("UTC", 2026, 12, 15, 0));
}

TEST_F(DayChangeTest, FiringAtMidnightSaysTheDayChangedAndArmsForTheNextOne) {
    m_clock.set(wall("Asia/Tokyo", 2026, 12, 12, 23, 59, 59, 800));
    SystemLifecycleEvents events;
    QSignalSpy changed(&events, &LifecycleEvents::dayChanged);
    m_clock.set(wall("Asia/Tokyo", 2026, 12, 13, 0, 0, 1));
    ASSERT_TRUE(changed.wait(kTestPatienceMs));
    EXPECT_EQ(events.armedDayChange(), wall("Asia/Tokyo", 2026, 12, 14, 0));
}

// A clock standing still that counts its readers: the day timer reads it when it fires.
class StoppedClock final : public Clock {
public:
    explicit StoppedClock(QDateTime now) : m_now(std::move(now)) { Clock::setShared(this); }
    ~StoppedClock() override { Clock::setShared(nullptr); }
    StoppedClock(const StoppedClock&) = delete;
    StoppedClock& operator=(const StoppedClock&) = delete;

    [[nodiscard]] QDateTime now() const override {
        ++m_reads;
        return m_now;
    }
    [[nodiscard]] int reads() const { return m_reads; }

private:
    QDateTime m_now;
    mutable int m_reads = 0;
};

TEST_F(DayChangeTest, ATimerThatFiresBeforeMidnightOnlyArmsAgain) {
    StoppedClock clock(wall("Asia/Tokyo", 2026, 12, 12, 23, 59, 59, 900));
    SystemLifecycleEvents events;
    QSignalSpy changed(&events, &LifecycleEvents::dayChanged);
    const int reads = clock.reads();
    // The clock stands still before midnight: when the timer fires it is not yet the new day.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.reads() > reads; }, kTestPatienceMs)) << "the timer fired";
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(events.armedDayChange(), wall("Asia/Tokyo", 2026, 12, 13, 0));
    EXPECT_GE(events.armedIntervalMs(), 1000);
}

}  // namespace

}  // namespace lifecycle_events_test
