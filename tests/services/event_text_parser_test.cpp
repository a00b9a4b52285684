// The shared sentence parser as the application calls it: the week start from the settings store and
// today from the shared clock.
#include "services/event_text_parser.h"
#include "platform/preferences_store.h"
#include "support/settable_clock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace event_text_parser_test {

namespace {

const QTimeZone kTokyo("Asia/Tokyo");

QDateTime tokyo(int month, int day, int hour) {
    return QDateTime(QDate(2025, month, day), QTime(hour, 0), kTokyo).toUTC();
}

class EventTextParserTest : public ::testing::Test {
protected:
    ~EventTextParserTest() override { PreferencesStore::shared().remove(QStringLiteral("weekStartsMonday")); }

    // Wednesday 10 December 2025, 10:00 in Tokyo.
    static ParsedEvent parse(const QString& text) {
        return EventTextParser::shared().parse(text, tokyo(12, 10, 10), AppCalendar(kTokyo), 60);
    }

    SettableClock m_clock{tokyo(12, 10, 10)};
};

TEST_F(EventTextParserTest, ReadsTheStoredWeekStartOnEveryCall) {
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        QDateTime nextWeekSunday;
    };
    const Case cases[] = {
        {"absent: Monday", std::nullopt, tokyo(12, 21, 10)},
        {"false: Sunday", QVariant(false), tokyo(12, 14, 10)},
        {"true: Monday", QVariant(true), tokyo(12, 21, 10)},
        {"stored as text: Monday", QVariant(QStringLiteral("false")), tokyo(12, 21, 10)},
        {"stored as a number: Monday", QVariant(qlonglong(0)), tokyo(12, 21, 10)},
    };
    for (const Case& c : cases) {
        if (c.stored) {
            ASSERT_TRUE(PreferencesStore::shared().setValue(QStringLiteral("weekStartsMonday"), *c.stored))
                << c.name;
        } else {
            PreferencesStore::shared().remove(QStringLiteral("weekStartsMonday"));
        }
        const ParsedEvent parsed = parse(QStringLiteral("来週日曜 定例"));
        EXPECT_EQ(parsed.start, c.nextWeekSunday) << c.name;
        EXPECT_EQ(parsed.title, QStringLiteral("定例")) << c.name;
    }
}

TEST_F(EventTextParserTest, TodayIsTheSharedClocksDay) {
    // On the reference's own day an event without a time takes the next hour ...
    EXPECT_EQ(parse(QStringLiteral("研修")).start, tokyo(12, 10, 11));
    // ... but when the clock already shows the next day, the reference's day is not today: 10:00.
    m_clock.set(tokyo(12, 11, 1));
    EXPECT_EQ(parse(QStringLiteral("研修")).start, tokyo(12, 10, 10));
}

}  // namespace

}  // namespace event_text_parser_test
