/*
 * Checks that the app's time zone is taken from the preferences store on first use, falls back to
 * Tokyo, is saved when set, and can be replaced while other threads read it. The zone is kept for
 * the whole process, so the tests drop it with resetAppTimeZoneForTesting, which makes the next
 * read start from the store again. Each test has its own in-memory store, so no saved value passes
 * from one to the next.
 */
#include "foundation/app_time_zone.h"
#include "foundation/date_formatting.h"
#include "support/shared_preferences_scope.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace app_time_zone_test {

namespace {

const QString kKey = QStringLiteral("timeZoneIdentifier");

class AppTimeZoneTest : public ::testing::Test {
protected:
    // The members are built before SetUp and destroyed after TearDown, so both resets happen with
    // the in-memory store in place, and no zone set here stays for later tests.
    void SetUp() override { resetAppTimeZoneForTesting(); }
    void TearDown() override { resetAppTimeZoneForTesting(); }
    static std::string zoneId() { return appTimeZone().id().toStdString(); }

    InMemoryPreferencesStore m_store;
    SharedPreferencesScope m_sharedStore{m_store};
};

TEST_F(AppTimeZoneTest, FirstValueComesFromTheStoreElseTokyo) {
    EXPECT_EQ(zoneId(), "Asia/Tokyo");

    struct Case {
        QVariant stored;
        const char* zone;
    };
    const Case cases[] = {
        {QStringLiteral("Europe/Berlin"), "Europe/Berlin"},
        {QStringLiteral("Mars/Olympus_Mons"), "Asia/Tokyo"},
        {QStringLiteral(""), "Asia/Tokyo"},
        {QStringLiteral("../../../etc/passwd"), "Asia/Tokyo"},
        {9, "Asia/Tokyo"},
        {QByteArray("Europe/Berlin"), "Asia/Tokyo"},
    };
    for (const Case& c : cases) {
        m_store.setValue(kKey, c.stored);
        resetAppTimeZoneForTesting();
        EXPECT_EQ(zoneId(), c.zone) << c.stored.toString().toStdString();
    }
}

TEST_F(AppTimeZoneTest, SetStoresAKnownZoneAndIgnoresAnUnknownOne) {
    setAppTimeZone(QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(zoneId(), "Europe/Berlin");
    EXPECT_EQ(m_store.value(kKey), QVariant(QStringLiteral("Europe/Berlin")));

    // The last one differs from a valid name by a small b and a trailing space, and is not
    // repaired.
    for (const char* unknown : {"Mars/Olympus_Mons", "", "Europe/berlin "}) {
        setAppTimeZone(QString::fromUtf8(unknown));
        EXPECT_EQ(zoneId(), "Europe/Berlin") << unknown;
        EXPECT_EQ(m_store.value(kKey), QVariant(QStringLiteral("Europe/Berlin"))) << unknown;
    }

    resetAppTimeZoneForTesting();  // the next launch
    EXPECT_EQ(zoneId(), "Europe/Berlin");
}

// The sync log formats its timestamps on the caller's thread while the main thread may replace the
// zone: every reader must see one whole zone, and the first creation may race on several threads.
// Bounded iterations, no timing: the sanitizers report any torn read.
TEST_F(AppTimeZoneTest, ReadersOnOtherThreadsAlwaysSeeAWholeZone) {
    // Only the store is written: the zone is first created by whichever thread asks first.
    m_store.setValue(kKey, QStringLiteral("Europe/Berlin"));
    // Berlin goes to summer time at 01:00 UTC that day, so 01:30 UTC is 03:30 there; the winter
    // offset would give 02:30, in an hour that day skips.
    const QDateTime moment = QDateTime::fromString(QStringLiteral("2025-03-30T01:30:00Z"), Qt::ISODate);
    const QString inTokyo = QStringLiteral("2025-03-30 10:30:00");
    const QString inBerlin = QStringLiteral("2025-03-30 03:30:00");

    constexpr int kReaders = 4;
    constexpr int kSwaps = 2000;
    constexpr int kMaxReads = 1000000;
    std::atomic<bool> start{false};
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            // Holds the readers back until all of them exist, so that they race for the first
            // creation.
            while (!start.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kMaxReads && !done.load(); ++i) {
                const QByteArray id = appTimeZone().id();
                if (id != "Asia/Tokyo" && id != "Europe/Berlin") {
                    ++wrong;
                }
                if (i % 64 == 0) {
                    const QString stamp = logTimestamp(moment);
                    if (stamp != inTokyo && stamp != inBerlin) {
                        ++wrong;
                    }
                }
            }
        });
    }
    start.store(true);
    for (int i = 0; i < kSwaps; ++i) {
        // Even passes set Tokyo and odd ones Berlin; the last, 1999, is odd, so Berlin is the
        // final zone.
        setAppTimeZone(i % 2 == 0 ? QStringLiteral("Asia/Tokyo") : QStringLiteral("Europe/Berlin"));
    }
    done.store(true);
    // The joins come before the final check of wrong and before the locals that the readers hold
    // by reference go away.
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(zoneId(), "Europe/Berlin");
    EXPECT_EQ(logTimestamp(moment), inBerlin);
}

}  // namespace

}  // namespace app_time_zone_test
