// Event search in the state: results at once from what is at hand, then from the corpus of 180 days
// before to 360 days after today, fetched per set of visible calendars and again once it is stale.
#include "behaviour_fakes.h"

#include <functional>

namespace search_test {

namespace {

QStringList ids(const QList<CalendarEvent>& events) {
    QStringList result;
    for (const CalendarEvent& e : events) {
        result.append(e.id);
    }
    return result;
}

class Search : public BehaviourFixture {
protected:
    std::unique_ptr<AppState> m_state = makeState();

    Search() {
        m_state->calendars =
            QList<CalendarInfo>{googleCalendar(QStringLiteral("me@example.com"), QStringLiteral("primary"))};
        const QDateTime now = m_clock.now();
        m_state->events = QList<CalendarEvent>{eventAt("loaded", "Tokyo office", now.addSecs(3600))};
        m_refresher.corpus = {eventAt("far", "Tokyo trip", now.addDays(100)),
                              eventAt("near", "Tokyo dinner", now.addDays(-2)),
                              eventAt("other", "Osaka", now.addDays(1))};
    }
};

TEST_F(Search, ResultsComeAtOnceFromTheLoadedEventsThenFromTheCorpus) {
    m_state->search(QStringLiteral(" tokyo\u3000"));

    EXPECT_EQ(m_state->searchQuery, QStringLiteral("tokyo"));
    EXPECT_EQ(ids(m_state->searchResults.value()), QStringList{"loaded"});
    EXPECT_TRUE(m_refresher.ranges.isEmpty());  // the corpus is fetched by the task, after the call

    drainEvents();

    EXPECT_EQ(ids(m_state->searchResults.value()), (QStringList{"near", "far"}));
    EXPECT_EQ(ids(m_state->searchCorpus), (QStringList{"far", "near", "other"}));
    EXPECT_EQ(m_state->searchCorpusKey, QStringLiteral("me@example.com::primary"));

    // The corpus is current: the next search uses it at once and fetches nothing.
    m_state->search(QStringLiteral("osaka"));
    EXPECT_EQ(ids(m_state->searchResults.value()), QStringList{"other"});
    drainEvents();
    EXPECT_EQ(m_refresher.ranges.size(), 1);
}

TEST_F(Search, AQueryOfBlanksClearsTheResultsAndFetchesNothing) {
    m_state->search(QStringLiteral("tokyo"));
    drainEvents();
    m_refresher.ranges.clear();
    m_state->searchCorpusKey = std::nullopt;  // a fetch would be due

    m_state->search(QStringLiteral(" \t\u3000"));
    drainEvents();

    EXPECT_EQ(m_state->searchQuery, QString());
    EXPECT_TRUE(m_state->searchResults->isEmpty());
    EXPECT_TRUE(m_refresher.ranges.isEmpty());
}

TEST_F(Search, TheCorpusCoversCalendarDaysAroundToday) {
    const struct {
        const char* zone;
        QDateTime now;
        QDate first;
        QDate last;
    } cases[] = {
        {"Asia/Tokyo", at("Asia/Tokyo", 2026, 4, 15, 12), QDate(2025, 10, 17), QDate(2027, 4, 10)},
        // Half past midnight in summer: 180 days of 24 hours would end on the evening of 1 January.
        {"Europe/Berlin", at("Europe/Berlin", 2026, 7, 1, 0, 30), QDate(2026, 1, 2), QDate(2027, 6, 26)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const AppZone zone(QString::fromLatin1(c.zone));
        m_clock.set(c.now);
        m_refresher.ranges.clear();
        m_state->searchCorpus.clear();
        m_state->searchCorpusKey = std::nullopt;

        awaitTask(m_state->rebuildSearchCorpus());

        EXPECT_EQ(m_refresher.ranges, (QList<CorpusEventRefresher::Range>{{c.first, c.last}}));
    }
}

TEST_F(Search, TheCorpusIsFetchedAgainOnlyWhenTheVisibleCalendarsChange) {
    awaitTask(m_state->rebuildSearchCorpus());
    awaitTask(m_state->rebuildSearchCorpus());
    m_state->startRefresh(false);  // navigation
    drainEvents();
    awaitTask(m_state->rebuildSearchCorpus());
    EXPECT_EQ(m_refresher.ranges.size(), 1);

    m_state->calendars.modify([](QList<CalendarInfo>& list) {
        list.append(googleCalendar(QStringLiteral("me@example.com"), QStringLiteral("team")));
    });
    awaitTask(m_state->rebuildSearchCorpus());
    EXPECT_EQ(m_refresher.ranges.size(), 2);
    EXPECT_EQ(m_state->searchCorpusKey, QStringLiteral("me@example.com::primary,me@example.com::team"));
}

// A corpus that cannot stand for the calendars is used while the next search fetches it again.
TEST_F(Search, AnEmptyIncompleteOrStaleCorpusIsFetchedAgainByTheNextSearch) {
    const QDateTime now = m_clock.now();
    const struct {
        const char* name;
        std::function<void()> setUp;  // the fetch that leaves such a corpus
    } cases[] = {
        {"nothing found (offline at start)", [this] { m_refresher.corpus.clear(); }},
        {"a calendar failed",
         [this] { m_refresher.failingCalendarKeys = {QStringLiteral("me@example.com::primary")}; }},
        {"a forced refresh after the application's own write", [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_state = makeState();
        m_state->calendars =
            QList<CalendarInfo>{googleCalendar(QStringLiteral("me@example.com"), QStringLiteral("primary"))};
        m_refresher.ranges.clear();
        m_refresher.failingCalendarKeys.clear();
        m_refresher.corpus = {eventAt("near", "Tokyo dinner", now.addDays(-2))};
        c.setUp();
        awaitTask(m_state->rebuildSearchCorpus());
        if (m_refresher.failingCalendarKeys.isEmpty() && !m_refresher.corpus.isEmpty()) {
            awaitTask(m_state->rebuildSearchCorpus());
            ASSERT_EQ(m_refresher.ranges.size(), 1) << "held until the write";
            m_state->startRefresh(true);
            drainEvents();
        }

        // The calendar answers again, with an event written meanwhile.
        m_refresher.failingCalendarKeys.clear();
        m_refresher.corpus = {eventAt("near", "Tokyo dinner", now.addDays(-2)),
                              eventAt("new", "Tokyo lunch", now.addDays(20))};
        m_state->search(QStringLiteral("tokyo"));
        drainEvents();
        EXPECT_EQ(m_refresher.ranges.size(), 2);
        EXPECT_EQ(ids(m_state->searchResults.value()), (QStringList{"near", "new"}));

        // Now whole and current: held.
        m_state->search(QStringLiteral("lunch"));
        drainEvents();
        EXPECT_EQ(m_refresher.ranges.size(), 2);
        EXPECT_EQ(ids(m_state->searchResults.value()), QStringList{"new"});
    }
}

// A change while the corpus is being fetched may have come too late for it: it is fetched again.
TEST_F(Search, ACorpusOvertakenByAChangeDuringItsFetchIsFetchedAgain) {
    auto gate = std::make_shared<Gate>();
    m_refresher.rangeGates = {gate};
    auto fetch = m_state->rebuildSearchCorpus();
    m_state->markSearchCorpusStale();
    gate->open();
    awaitTask(std::move(fetch));
    EXPECT_EQ(ids(m_state->searchCorpus), (QStringList{"far", "near", "other"})) << "used meanwhile";

    awaitTask(m_state->rebuildSearchCorpus());
    awaitTask(m_state->rebuildSearchCorpus());
    EXPECT_EQ(m_refresher.ranges.size(), 2);
}

// Each keystroke searches; one fetch of the corpus runs at a time.
TEST_F(Search, TypingWhileTheCorpusLoadsStartsOneFetch) {
    for (const bool emptyCorpus : {false, true}) {
        SCOPED_TRACE(emptyCorpus ? "empty corpus" : "corpus with events");
        m_state = makeState();
        m_state->calendars =
            QList<CalendarInfo>{googleCalendar(QStringLiteral("me@example.com"), QStringLiteral("primary"))};
        m_refresher.ranges.clear();
        if (emptyCorpus) {
            m_refresher.corpus.clear();
        }
        auto gate = std::make_shared<Gate>();
        m_refresher.rangeGates = {gate};

        for (const char* typed : {"t", "to", "tok", "toky", "tokyo"}) {
            m_state->search(QString::fromLatin1(typed));
            drainEvents();
        }
        EXPECT_EQ(m_refresher.ranges.size(), 1);

        gate->open();
        drainEvents();
        // The fetch shows the matches of the query typed by the time it ended.
        EXPECT_EQ(ids(m_state->searchResults.value()),
                  emptyCorpus ? QStringList() : (QStringList{"near", "far"}));
        EXPECT_EQ(m_state->searchCorpusKey, QStringLiteral("me@example.com::primary"));

        // A corpus with events is held; an empty one is fetched again by each search that finds it so.
        m_state->search(QStringLiteral("osaka"));
        m_state->search(QStringLiteral("tokyo"));
        drainEvents();
        EXPECT_EQ(m_refresher.ranges.size(), emptyCorpus ? 3 : 1);
    }
}

// The key is taken before the fetch: calendars shown during the fetch make the next search fetch again.
TEST_F(Search, TheCorpusKeepsTheKeyOfTheCalendarsItWasFetchedFor) {
    auto gate = std::make_shared<Gate>();
    m_refresher.rangeGates.push_back(gate);
    auto fetch = m_state->rebuildSearchCorpus();
    m_state->calendars.modify([](QList<CalendarInfo>& list) {
        list.append(googleCalendar(QStringLiteral("me@example.com"), QStringLiteral("team")));
    });
    gate->open();
    awaitTask(std::move(fetch));

    EXPECT_EQ(m_state->searchCorpusKey, QStringLiteral("me@example.com::primary"));
    awaitTask(m_state->rebuildSearchCorpus());
    EXPECT_EQ(m_refresher.ranges.size(), 2);
}

// A corpus fetched for calendars no longer shown is not taken for the current ones: the next search
// fetches again, and the older fetch ending later does not undo the newer results.
TEST_F(Search, ACorpusOfOtherCalendarsIsFetchedAgain) {
    auto firstFetch = std::make_shared<Gate>();
    auto secondFetch = std::make_shared<Gate>();
    m_refresher.rangeGates = {firstFetch, secondFetch};

    m_state->search(QStringLiteral("tok"));
    drainEvents();
    m_state->calendars.modify([](QList<CalendarInfo>& list) {
        list.append(googleCalendar(QStringLiteral("me@example.com"), QStringLiteral("team")));
    });
    m_state->search(QStringLiteral("tokyo"));
    drainEvents();
    ASSERT_EQ(m_refresher.ranges.size(), 2);

    secondFetch->open();
    EXPECT_EQ(ids(m_state->searchResults.value()), (QStringList{"near", "far"}));
    m_refresher.corpus.clear();
    firstFetch->open();
    drainEvents();
    EXPECT_EQ(m_state->searchCorpusKey, QStringLiteral("me@example.com::primary,me@example.com::team"));
}

TEST_F(Search, TheCorpusKeyNamesTheVisibleCalendarsSorted) {
    m_state->calendars = QList<CalendarInfo>{
        googleCalendar(QStringLiteral("zed@example.com"), QStringLiteral("primary")),
        googleCalendar(QStringLiteral("amy@example.com"), QStringLiteral("work")),
        googleCalendar(QStringLiteral("amy@example.com"), QStringLiteral("off"), false),
        googleCalendar(QStringLiteral("amy@example.com"), QStringLiteral("Home")),
        googleCalendar(QStringLiteral("hidden@example.com"), QStringLiteral("primary")),
    };
    m_state->hiddenAccounts = QSet<QString>{QStringLiteral("hidden@example.com")};

    EXPECT_EQ(m_state->searchCorpusKeyText(),
              QStringLiteral("amy@example.com::Home,amy@example.com::work,zed@example.com::primary"));
}

}  // namespace

}  // namespace search_test
