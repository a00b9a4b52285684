// The palette's rows for a query over a real state: the proposed event, the search results and the
// ranked commands, in English and Japanese.
#include "state/behaviour_fakes.h"
#include "support/locale_scopes.h"

#include "foundation/user_characters.h"
#include "logic/palette_ranking.h"
#include "views/palette/command_table.h"
#include "views/palette/palette_rows.h"

namespace palette_rows_test {

namespace {

// Turns a query into palette rows over a real state and checks which rows appear and in what
// order, mostly by their ids. Each call of rows() builds the command table anew, so it follows the
// interface language, calendars and search results set at that moment, and reads the sentence
// against the fixture's clock. Tests that depend on the wording of commands therefore hold an
// InterfaceLanguage scope while they ask for rows.
class PaletteRows : public BehaviourFixture {
protected:
    std::unique_ptr<AppState> m_state = makeState();
    // The tests only list rows and run no command, so the actions do nothing.
    PaletteActions m_actions{[](const std::optional<ParsedEvent>&) {}, [](const CalendarEvent&) {}, [] {},
                             [] {}};

    // One calendar adds one command to the table, which the blank-query test counts.
    PaletteRows() {
        m_state->calendars =
            QList<CalendarInfo>{googleCalendar(QStringLiteral("me@example.com"), QStringLiteral("primary"))};
    }

    QList<PaletteRow> rows(const QString& query) {
        return paletteRows(*m_state, paletteCommands(*m_state, m_actions), query, m_clock.now());
    }
    static QStringList ids(const QList<PaletteRow>& rows) {
        QStringList result;
        for (const PaletteRow& row : rows) {
            result.append(row.id());
        }
        return result;
    }
    // The score the new-event command gets for the query, and where its row stands.
    std::pair<std::optional<int>, qsizetype> newEventScore(const QString& query) {
        // The command is taken by its place in the table, and the check of its id guards that
        // assumption.
        const QList<AppCommand> table = paletteCommands(*m_state, m_actions);
        const AppCommand& command = table.first();
        EXPECT_EQ(command.id, QStringLiteral("new-event"));
        const QString text = commandSearchText(command.title, command.subtitle, command.keywords);
        // The score is computed directly from the command's search text, the position from the
        // finished rows. A position of 0 is the top, and -1 means that the command was not listed.
        return {fuzzyScore(query, text), ids(rows(query)).indexOf(QStringLiteral("new-event"))};
    }
};

TEST_F(PaletteRows, NewEventScoresByLanguageAndTier) {
    {
        const InterfaceLanguage english(QStringLiteral("en"));
        EXPECT_EQ(newEventScore(QStringLiteral("new")), std::make_pair(std::optional(1000), qsizetype(0)));
        // Only through the in-order tier: n, w, e, v.
        const auto [score, position] = newEventScore(QStringLiteral("nwev"));
        const QString text =
            QStringLiteral("new event… opens the full editor new event create yotei 予定作成");
        // The text has 60 characters, so the score is 100 - 60 = 40. That is far below the 1000
        // for a text that begins with the query, yet the row still comes first.
        EXPECT_EQ(score, 100 - characterCount(text));
        EXPECT_EQ(position, 0);
    }
    {
        const InterfaceLanguage japanese(QStringLiteral("ja"));
        // Found inside the keywords, behind the Japanese title.
        const QString text =
            QStringLiteral("新しい予定を作成… 詳細エディタを開く new event create yotei 予定作成");
        // Here the text has 47 characters, which gives 500 - 47 = 453: a match inside the text
        // ranks between the other two tiers, and a longer text scores less.
        EXPECT_EQ(newEventScore(QStringLiteral("new")).first, 500 - characterCount(text));
    }
}

TEST_F(PaletteRows, UpperCaseQueriesMatchAsLowerCase) {
    const InterfaceLanguage english(QStringLiteral("en"));
    // value(0) gives an empty string when there are no rows, so a missing match fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(ids(rows(QStringLiteral("SYNC"))).value(0), QStringLiteral("sync"));
}

TEST_F(PaletteRows, ABlankQueryListsEveryCommandInTableOrderAndNothingElse) {
    // A result is waiting in the state, so the test also shows that a blank query leaves it out.
    m_state->searchResults = QList<CalendarEvent>{eventAt("e1", "Tokyo", m_clock.now())};
    const QStringList table = [this] {
        QStringList result;
        for (const AppCommand& command : paletteCommands(*m_state, m_actions)) {
            result.append(command.id);
        }
        return result;
    }();
    EXPECT_EQ(table.size(), 23);  // 22 fixed, one calendar
    // Space, tab and the ideographic space U+3000 count as blank, just like no text at all.
    for (const char* query : {"", "  \t\u3000"}) {
        EXPECT_EQ(ids(rows(QString::fromUtf8(query))), table);
    }
}

TEST_F(PaletteRows, ADateTimeWholeDayOrRepeatMakesTheEventRow) {
    const InterfaceLanguage japanese(QStringLiteral("ja"));
    const struct {
        const char* query;
        bool proposal;
        const char* title;
    } cases[] = {
        {"会議", false, ""},  {"明日10時 会議", true, "会議"}, {"毎週 ヨガ", true, "ヨガ"},
        {"@渋谷", false, ""}, {"ランチ 終日", true, "ランチ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const QList<PaletteRow> list = rows(QString::fromUtf8(c.query));
        // A query without a proposal may give no rows at all. Where one is expected, an empty list
        // stops the test before first() is used.
        ASSERT_FALSE(list.isEmpty() && c.proposal);
        const ParsedEvent* parsed = list.isEmpty() ? nullptr : list.first().proposal();
        EXPECT_EQ(parsed != nullptr, c.proposal);
        if (parsed) {
            EXPECT_EQ(parsed->title, QString::fromUtf8(c.title));
            EXPECT_EQ(list.first().id(), QStringLiteral("__event__"));
        }
    }
    // The sentence is read against the moment of the call.
    const ParsedEvent first = *rows(QStringLiteral("明日10時 会議")).first().proposal();
    // 明日 is counted from the clock, so the same words read a day later start a day later. The
    // earlier proposal was copied out of its temporary list, so it can still be compared.
    m_clock.set(m_clock.now().addDays(1));
    EXPECT_EQ(rows(QStringLiteral("明日10時 会議")).first().proposal()->start, first.start.addDays(1));
}

TEST_F(PaletteRows, SearchResultsFollowTheEventRowWithDistinctIdentities) {
    const InterfaceLanguage english(QStringLiteral("en"));
    // Both events share the id "same" and differ only in their calendar, so the row id must
    // include the calendar to tell them apart.
    m_state->searchResults = QList<CalendarEvent>{
        eventAt("same", "Standup", m_clock.now()),
        eventAt("same", "Standup", m_clock.now(), QStringLiteral("me@example.com"), QStringLiteral("team")),
    };
    const QStringList list = ids(rows(QStringLiteral("tomorrow standup")));
    // Commands may follow, so only the first three rows are compared.
    ASSERT_GE(list.size(), 3);
    EXPECT_EQ(list.mid(0, 3), (QStringList{"__event__", "ev::me@example.com::primary::same",
                                           "ev::me@example.com::team::same"}));
}

TEST_F(PaletteRows, TheYearViewIsFoundByItsLabelOnlyInEnglish) {
    const auto viewIds = [this](const char* query) {
        QStringList found;
        for (const QString& id : ids(rows(QString::fromLatin1(query)))) {
            if (id.startsWith(QStringLiteral("view-"))) {
                found.append(id);
            }
        }
        // Sorted because the ranking of the views is not at issue, only which of them are found.
        found.sort();
        return found;
    };
    const QStringList all{"view-予定リスト", "view-年", "view-日", "view-月", "view-週"};
    {
        const InterfaceLanguage japanese(QStringLiteral("ja"));
        EXPECT_TRUE(viewIds("year").isEmpty());
        // In Japanese "month" finds all five views but "year" finds none, and in English "year"
        // finds the year view alone. The ids keep their Japanese names in both languages.
        EXPECT_EQ(viewIds("month"), all);
    }
    {
        const InterfaceLanguage english(QStringLiteral("en"));
        EXPECT_EQ(viewIds("year"), QStringList{"view-年"});
    }
}

}  // namespace

}  // namespace palette_rows_test
