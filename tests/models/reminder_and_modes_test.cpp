/*
 * Checks value types that calendar and reminder code shares: text marks and hashes, the mapping
 * between enums and raw texts, and the variant inside an undo action. Raw texts are fixed Japanese
 * strings, while label() takes no language argument and follows the InterfaceLanguage object alive
 * at the time. Each label check therefore first builds such an object and keeps it in scope.
 * Raw-text checks need none.
 */
#include "models/account_display_mode.h"
#include "models/calendar_view_mode.h"
#include "models/reminder_item.h"
#include "models/undo_action.h"

#include "model_test_support.h"

#include <gtest/gtest.h>

namespace reminder_and_modes_test {

namespace {

TEST(ReminderItem, PriorityMarks) {
    // The values sit at the edges of the bands: 1 and 4 give three marks, 5 gives two, 6 and 9
    // give one, and 0, 10 and -1 give an empty mark.
    const QList<QPair<int, const char*>> cases{{1, "！！！"}, {4, "！！！"}, {5, "！！"}, {6, "！"},
                                               {9, "！"},     {0, ""},       {10, ""},    {-1, ""}};
    for (const auto& [priority, mark] : cases) {
        ReminderItem item;
        item.priority = priority;
        EXPECT_EQ(item.priorityMark(), QString::fromUtf8(mark)) << priority;
    }
}

TEST(ReminderItem, DueTimeFlagTakesPartInEquality) {
    ReminderItem dayOnly{"r1",           "Pay",        QDateTime(QDate(2024, 1, 5), QTime(0, 0), Qt::UTC),
                         false,          false,        0,
                         "リマインダー", std::nullopt, std::nullopt};
    ReminderItem timed = dayOnly;
    timed.hasTime = true;
    EXPECT_NE(dayOnly, timed);
    // Equal items must hash alike, but unequal ones may collide in general; this pins that hasTime
    // also feeds the hash.
    EXPECT_NE(qHash(dayOnly), qHash(timed));
    EXPECT_EQ(qHash(dayOnly), qHash(ReminderItem(dayOnly)));
}

TEST(AccountDisplayMode, JapaneseRawValuesAndLabels) {
    EXPECT_EQ(fromRaw<AccountDisplayMode>("全アカウントを同時表示"), AccountDisplayMode::all);
    EXPECT_EQ(fromRaw<AccountDisplayMode>("アカウントを切り替えて表示"), AccountDisplayMode::single);
    // The enumerator's own name is not a raw text, so the lookup yields no value.
    EXPECT_EQ(fromRaw<AccountDisplayMode>("all"), std::nullopt);
    EXPECT_EQ(allAccountDisplayModes(),
              (QList<AccountDisplayMode>{AccountDisplayMode::all, AccountDisplayMode::single}));
    {
        // The block ends this object's life before the English one is made.
        const InterfaceLanguage japanese("ja");
        EXPECT_EQ(label(AccountDisplayMode::single), "アカウントを切り替えて表示");
    }
    const InterfaceLanguage english("en");
    EXPECT_EQ(label(AccountDisplayMode::all), "Show all accounts together");
    EXPECT_EQ(label(AccountDisplayMode::single), "Show one account at a time");
}

TEST(CalendarViewMode, RawValuesAndLabels) {
    EXPECT_EQ(fromRaw<CalendarViewMode>("予定リスト"), CalendarViewMode::agenda);
    // An English label is not accepted as a raw text.
    EXPECT_EQ(fromRaw<CalendarViewMode>("Agenda"), std::nullopt);
    QStringList raw;
    for (const CalendarViewMode mode : allCalendarViewModes()) {
        raw << toRaw(mode);
    }
    EXPECT_EQ(raw, (QStringList{"月", "週", "日", "年", "予定リスト"}));
    {
        const InterfaceLanguage japanese("ja");
        EXPECT_EQ(label(CalendarViewMode::week), "週");
    }
    const InterfaceLanguage english("en");
    QStringList labels;
    for (const CalendarViewMode mode : allCalendarViewModes()) {
        labels << label(mode);
    }
    EXPECT_EQ(labels, (QStringList{"Month", "Week", "Day", "Year", "Agenda"}));
}

TEST(UndoAction, CarriesTheChange) {
    CalendarEvent event;
    event.id = "e1";
    const UndoAction created{UndoAction::Created{"a@example.com", "cal", "e1", "New"}};
    const UndoAction deleted{UndoAction::Deleted{event}};
    // Stops the test here on a wrong alternative, where std::get would throw.
    ASSERT_TRUE(std::holds_alternative<UndoAction::Created>(created.change));
    EXPECT_EQ(std::get<UndoAction::Created>(created.change).eventId, "e1");
    EXPECT_EQ(std::get<UndoAction::Deleted>(deleted.change).event.id, "e1");
    // Both actions wrap the same event, so only the alternative held tells them apart.
    EXPECT_NE(deleted, (UndoAction{UndoAction::Updated{event}}));
}

}  // namespace

}  // namespace reminder_and_modes_test
