// What a new state object holds, what it reads from the store, and that it starts and writes nothing.
#include "foundation/app_paths.h"
#include "foundation/clock.h"
#include "state_fakes.h"
#include "support/settable_clock.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimeZone>

namespace app_state_init_test {

namespace {

// StateFixture supplies makeState() and the fakes that count calls. Its members are built before
// m_home and m_clock, and these two exist before a test body runs, so the first makeState() in a
// test already finds them in place.
class InitialiserTest : public StateFixture {
protected:
    TempHome m_home;
    // A fixed instant lets the date checks ask for exact equality. No test hands the clock to
    // makeState(), yet the dates of a new state must equal m_clock.now().
    SettableClock m_clock{QDateTime(QDate(2024, 6, 3), QTime(9, 30), Qt::UTC)};
};

TEST_F(InitialiserTest, AnEmptyStoreGivesTheInitialState) {
    const auto state = makeState();

    // These two start true while the flags below start false, so they are kept out of the array.
    EXPECT_TRUE(state->eventKitNotDetermined.value());
    EXPECT_TRUE(state->remindersNotDetermined.value());
    const bool flags[] = {
        state->didLoadCalendars,
        state->showImportSheet,
        state->importing,
        state->eventKitAuthorized,
        state->calendarAccessDenied,
        state->remindersAuthorized,
        state->isNavigating,
        state->canGoBack,
        state->canGoForward,
        state->showCommandPalette,
        state->hasAutoBackground,
        state->currentBackgroundLiked,
        state->backgroundLoading,
        state->zoomConfigured,
        state->isLoading,
        state->isOffline,
    };
    for (const bool flag : flags) {
        EXPECT_FALSE(flag);
    }

    EXPECT_EQ(state->viewMode.value(), CalendarViewMode::month);
    EXPECT_EQ(state->anchorDate.value(), m_clock.now());
    EXPECT_EQ(state->selectedDate.value(), m_clock.now());
    // The history begins with the starting view as its sole entry and navIndex pointing at it,
    // which agrees with canGoBack and canGoForward both being false above.
    EXPECT_EQ(state->navHistory, (QList<AppState::NavState>{{CalendarViewMode::month, m_clock.now()}}));
    EXPECT_EQ(state->navIndex, 0);
    EXPECT_TRUE(state->sidebarAccountOrder->isEmpty());
    // The epoch is what a missing time reads as. A stored time of the wrong kind gives the same
    // result in SidebarOrderHoldingANumberReadsEmpty.
    EXPECT_EQ(state->lastAutoRefresh, QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()));
    EXPECT_TRUE(state->lastAutoBucket.isEmpty());
    for (const QDateTime& sync : {state->lastEventSync, state->lastFullSync, state->lastWeatherSync,
                                  state->lastStockSync, state->lastNewsSync}) {
        // Validity needs its own check because an invalid QDate reports year 0, which would pass
        // the year check below.
        EXPECT_TRUE(sync.isValid());
        EXPECT_LT(sync.date().year(), 1000) << "a refresh of every kind is due at once";
    }
    EXPECT_EQ(state->newEventRequest.value(), 0);
    EXPECT_TRUE(state->accounts->isEmpty());
    EXPECT_TRUE(state->calendars->isEmpty());
    EXPECT_TRUE(state->calendarSets->isEmpty());
    EXPECT_FALSE(state->errorMessage->has_value());

    // No avatar: absent, and the data folder exists afterwards.
    EXPECT_FALSE(state->userAvatar->has_value());
    EXPECT_TRUE(QDir(AppPaths::appSupportDirectory()).exists());

    // Defaults stay in memory: reading a missing key must not create it in the store.
    EXPECT_TRUE(m_store.keys().isEmpty()) << "the initialiser writes nothing";
    EXPECT_TRUE(m_refresher.idle()) << "the initialiser starts nothing";
    EXPECT_EQ(m_oauth.allAccountsCalls, 0);
    EXPECT_TRUE(m_api.listRequests.isEmpty());
    EXPECT_EQ(m_eventKit.calendarsCalls, 0);
    EXPECT_EQ(state->refreshTimer, nullptr);
    EXPECT_TRUE(state->lifecycleObservers.isEmpty());
}

TEST_F(InitialiserTest, AFilledStoreIsReadAndLeftExactlyAsItWas) {
    // Some values are stored in a form other than the one expected back: hourHeight is an integer
    // but reads as 120.0, dailySummaryHour is the double 7.0 but reads as 7, and the space after
    // the comma in the symbols is trimmed away.
    const QVariantMap filled{
        {"showSystemCalendars", true},
        {"showReminders", false},
        {"defaultAccount", "b@example.com"},
        {"menuBarIcon", "weather"},
        {"stockSymbols", "AAPL, MSFT"},
        {"fontScale", 1.25},
        {"hourHeight", qlonglong(120)},
        {"accountDisplayMode", "アカウントを切り替えて表示"},
        {"hiddenAccounts", QVariantList{"a@example.com", "c@example.com"}},
        {"notificationLead", qlonglong(5)},
        {"dailySummaryHour", 7.0},
        {"themeId", "nord"},
        {"likedBackgroundTags", QVariantList{"beach"}},
        {"includeInternetAccounts", true},
        {"sidebarAccountOrder", QVariantList{"b@example.com", "On My Mac"}},
        {"lastAutoRefresh", 1717400000.5},
        {"lastAutoBucket", "morning"},
        {"calendarSets", QByteArray(R"([{"id":"s1","name":"Work","symbol":"briefcase","calendarKeys":[]}])")},
        {"someoneElsesKey", "kept"},
    };
    for (auto it = filled.begin(); it != filled.end(); ++it) {
        ASSERT_TRUE(m_store.setValue(it.key(), it.value())) << it.key().toStdString();
    }
    // QImage::save creates no folders, so the folder of avatarURL() must exist at this point,
    // before this test has built a state object.
    QImage avatar(4, 4, QImage::Format_ARGB32);
    avatar.fill(Qt::red);
    ASSERT_TRUE(avatar.save(AppState::avatarURL(), "PNG"));
    // Taken after filling and before construction. A constructor that saved the symbols back in
    // their joined form would turn "AAPL, MSFT" into "AAPL,MSFT" and fail the comparison at the
    // end.
    const QVariantMap before = snapshot(m_store);

    const auto state = makeState();

    EXPECT_TRUE(state->showSystemCalendars.value());
    EXPECT_FALSE(state->showReminders.value());
    EXPECT_EQ(state->defaultAccount.value(), "b@example.com");
    EXPECT_EQ(state->menuBarIconRaw.value(), "weather");
    EXPECT_EQ(state->stockSymbols.value(), (QStringList{"AAPL", "MSFT"}));
    EXPECT_EQ(state->fontScale.value(), 1.25);
    EXPECT_EQ(state->hourHeight.value(), 120.0);
    EXPECT_EQ(state->accountDisplayMode.value(), AccountDisplayMode::single);
    EXPECT_EQ(state->hiddenAccounts.value(), (QSet<QString>{"a@example.com", "c@example.com"}));
    EXPECT_EQ(state->notificationLead.value(), 5);
    EXPECT_EQ(state->dailySummaryHour.value(), 7);
    EXPECT_EQ(state->themeId.value(), "nord");
    EXPECT_EQ(state->likedBackgroundTags.value(), QStringList{"beach"});
    EXPECT_TRUE(state->includeInternetAccounts.value());
    EXPECT_EQ(state->sidebarAccountOrder.value(), (QStringList{"b@example.com", "On My Mac"}));
    // The stored number counts seconds with a fraction: 1717400000.5 seconds are 1717400000500
    // milliseconds, so the half second must survive the reading.
    EXPECT_EQ(state->lastAutoRefresh, QDateTime::fromMSecsSinceEpoch(1717400000500, QTimeZone::utc()));
    EXPECT_EQ(state->lastAutoBucket, "morning");
    // This must stop the test on failure, because value() on an empty optional in the next line
    // would throw.
    ASSERT_TRUE(state->userAvatar->has_value());
    EXPECT_EQ(state->userAvatar->value().size(), QSize(4, 4));
    // Calendar sets wait for the start-up sequence.
    EXPECT_TRUE(state->calendarSets->isEmpty());

    EXPECT_EQ(snapshot(m_store), before);
    EXPECT_TRUE(m_refresher.idle());
    EXPECT_TRUE(m_api.listRequests.isEmpty());
}

// Stored settings are read at construction. The second object keeps "nord" after the first saves
// "solarized-light" to the shared store, while an object built afterwards reads the new value.
TEST_F(InitialiserTest, TwoObjectsReadTheSameStoreAndStayIndependent) {
    m_store.setValue("themeId", "nord");
    const auto first = makeState();
    const auto second = makeState();
    first->themeId = QStringLiteral("solarized-light");
    first->calendars = QList<CalendarInfo>{googleCalendar("a@example.com", "primary")};
    EXPECT_EQ(second->themeId.value(), "nord");
    EXPECT_TRUE(second->calendars->isEmpty());
    EXPECT_EQ(makeState()->themeId.value(), "solarized-light");
    EXPECT_TRUE(m_refresher.idle());
}

// A value of the wrong kind is dropped whole, not repaired: one number empties the entire list
// although its other entry is a text, digits held as text are not parsed as a time, and a list is
// not taken for a bucket name.
TEST_F(InitialiserTest, SidebarOrderHoldingANumberReadsEmpty) {
    m_store.setValue("sidebarAccountOrder", QVariantList{"a@example.com", qlonglong(3)});
    m_store.setValue("lastAutoRefresh", "1717400000");
    m_store.setValue("lastAutoBucket", QVariantList{"night"});
    const auto state = makeState();
    EXPECT_TRUE(state->sidebarAccountOrder->isEmpty());
    EXPECT_EQ(state->lastAutoRefresh, QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()));
    EXPECT_TRUE(state->lastAutoBucket.isEmpty());
}

TEST_F(InitialiserTest, AnUnreadableAvatarIsAbsent) {
    QFile file(AppState::avatarURL());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    // Closing flushes the bytes, so the state object finds a file that exists but does not decode
    // as an image.
    file.close();
    EXPECT_FALSE(makeState()->userAvatar->has_value());
}

TEST_F(InitialiserTest, ADetachedRefreshOutlivingTheStateDoesNotTouchIt) {
    auto state = makeState();
    // The drain that follows lets the refresh reach the fake refresher while the state is still
    // alive.
    state->startRefresh(true);
    drainEvents();
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{true});
    // Draining again after the state is destroyed gives leftover work a chance to run. The list
    // must still hold just the one entry from before.
    state.reset();
    drainEvents();
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{true});
}

}  // namespace

}  // namespace app_state_init_test
