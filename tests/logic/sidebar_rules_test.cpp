// The sidebar's stored collapsed groups and its status line and dot.
#include "logic/sidebar_rules.h"
#include "support/locale_scopes.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

namespace sidebar_rules_test {

namespace {

TEST(CollapsedGroups, TogglesWriteTheSortedKeysJoinedByLineFeeds) {
    // Each step toggles one key of the text before it.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    const QString replacement = QString(QChar(0xFFFD));
    const struct Step {
        QString before;
        QString key;
        QString after;
    } steps[] = {
        {"", "b", "b"},
        {"b", "a", "a\nb"},
        {"a\nb", "a", "b"},
        {"b", "b", ""},
        // A text with empty lines and keys out of order is rewritten in the canonical form.
        {"b\n\na\n", "c", "a\nb\nc"},
        // CR LF does not split: the carriage return belongs to the key before it.
        {"a\r\nb", "c", "a\r\nb\nc"},
        {"a\r\nb", "a", "a\na\r\nb"},
        // Ordered by scalar value: U+FFFD comes before a character beyond the basic plane.
        {astral, replacement, replacement + "\n" + astral},
        {"", "z", "z"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(toggledCollapsedGroups(step.before, step.key), step.after)
            << step.before.toStdString() << " toggling " << step.key.toStdString();
    }
}

TEST(CollapsedGroups, ReadAsTheSetOfNonEmptyLines) {
    EXPECT_EQ(collapsedGroupKeys(""), QSet<QString>{});
    EXPECT_EQ(collapsedGroupKeys("b\n\na\n"), (QSet<QString>{"a", "b"}));
    EXPECT_EQ(collapsedGroupKeys("a\r\nb"), (QSet<QString>{"a\r", "b"}));
    EXPECT_EQ(collapsedGroupKeys("a\na\n"), QSet<QString>{"a"});
}

TEST(SidebarStatus, LineAndDotInBothLanguages) {
    const struct Case {
        SidebarStatusInput input;
        const char* japanese;
        const char* english;
        SidebarStatusDot dot;
    } cases[] = {
        {{0, 0, false, false}, "未接続", "Not connected", SidebarStatusDot::gray},
        {{0, 0, true, false}, "未接続", "Not connected", SidebarStatusDot::orange},
        {{2, 1, true, false}, "オフライン", "Offline", SidebarStatusDot::orange},
        {{2, 1, false, false},
         "1 アカウントの接続が切れています",
         "1 account needs you to sign in again",
         SidebarStatusDot::orange},
        {{3, 2, false, false},
         "2 アカウントの接続が切れています",
         "2 accounts need you to sign in again",
         SidebarStatusDot::orange},
        {{1, 0, false, false}, "1 アカウント接続中", "1 account connected", SidebarStatusDot::green},
        {{2, 0, false, false}, "2 アカウント接続中", "2 accounts connected", SidebarStatusDot::green},
        {{2, 0, false, true}, "2 アカウント接続中", "2 accounts connected", SidebarStatusDot::orange},
        // Local calendars in use count as connected, named by their source.
        {{0, 0, false, false, {"Work files"}},
         "接続中：Work files",
         "Connected: Work files",
         SidebarStatusDot::green},
        {{1, 0, false, false, {"Work files"}},
         "接続中：Work files、1 アカウント",
         "Connected: Work files, 1 account",
         SidebarStatusDot::green},
        {{2, 0, true, false, {"Work files"}}, "オフライン", "Offline", SidebarStatusDot::orange},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sidebarStatusDot(c.input), c.dot) << c.english;
        {
            InterfaceLanguage japanese("ja");
            EXPECT_EQ(sidebarStatusLine(c.input), QString::fromUtf8(c.japanese));
        }
        InterfaceLanguage english("en");
        EXPECT_EQ(sidebarStatusLine(c.input), QString::fromUtf8(c.english));
    }
}

}  // namespace

}  // namespace sidebar_rules_test
