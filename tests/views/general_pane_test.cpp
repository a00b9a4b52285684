// The General tab over a state object with recording subsystems: the step buttons, pickers that write
// only a real change, the summary time, the menu-bar symbol, travel modes, the quick-entry key, the news
// rows and the custom news address, and the display of several accounts.
#include "views/settings/general_pane.h"

#include "logic/news_catalog.h"
#include "services/travel_time_service.h"
#include "state/behaviour_fakes.h"
#include "support/locale_scopes.h"
#include "support/named_child.h"
#include "support/patience.h"
#include "support/recording_notifications.h"
#include "views/segmented_picker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace general_pane_test {

namespace {

// Operates the settings pane through its named controls and checks what reaches the state, the
// store and the recording services behind it. `open` fills the store, builds the state over the
// fakes and then the pane over the state; after that a test clicks or chooses and reads the
// result. Work that a change starts may run only on a later turn of the event loop, so tests call
// `drainEvents` before they look at recorded calls, and before clearing a record that should start
// empty. Many checks run in the other direction: the test assigns to the state and the pane has to
// follow.
class RouteAvailability final : public TravelTimeService {
public:
    // Set before `open`, since the tests build a new pane to see the other value. Only transit
    // depends on it; the other modes report a route either way.
    bool transit = false;
    QCoro::Task<std::optional<Coordinate>> geocode(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<double>> travelTime(QString, QString, TravelMode) override {
        co_return std::nullopt;
    }
    [[nodiscard]] bool hasRoute(TravelMode mode) const override {
        return mode != TravelMode::transit || transit;
    }
};

// The news fetches the state starts, by the address set when each starts; each answers only once the
// test opens `slowFeed`, as a slow feed does.
class NewsRequests final : public FeedRefresher {
public:
    QStringList addresses;
    // Holds every fetch until the test opens it, so `addresses` tells which fetches were started,
    // whether or not they have finished.
    Gate slowFeed;
    QCoro::Task<> refreshWeather(AppState&) override { co_return; }
    QCoro::Task<> refreshStocks(AppState&) override { co_return; }
    QCoro::Task<> refreshNews(AppState& state) override {
        // Read before the wait, so a later change of the address cannot alter what this fetch is
        // recorded with.
        addresses.append(state.newsFeedURL.value());
        co_await slowFeed.wait();
    }
    QCoro::Task<> loadNewsPreviews(AppState&) override { co_return; }
    QCoro::Task<> loadNewsPreview(AppState&, QString) override { co_return; }
};

// The fakes are declared before the state and the pane. Members are destroyed in reverse order, so
// the pane goes first, then the state it refers to, and the services the state points at go last.
class GeneralPaneTest : public BehaviourFixture {
protected:
    InterfaceLanguage m_english{QStringLiteral("en")};
    RouteAvailability m_routes;
    RecordingNotifications m_notifications;
    NewsRequests m_news;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<GeneralPane> m_pane;

    ~GeneralPaneTest() override { m_news.slowFeed.open(); }  // fetches still waiting end with the test

    // The stored values are written before the state is made, so that it starts with them. Opening
    // a second time in one test needs `m_pane.reset()` first: the state is replaced before the
    // pane, and the old pane would be left with a reference to a destroyed state.
    void open(const QVariantMap& stored = {}) {
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            m_store.setValue(it.key(), it.value());
        }
        AppStateServices all = services();
        all.travelTime = &m_routes;
        all.notifications = &m_notifications;
        all.feeds = &m_news;
        m_state = std::make_unique<AppState>(all);
        m_pane = std::make_unique<GeneralPane>(*m_state);
        m_pane->resize(1040, 1120);
        m_pane->show();
    }
    template <typename T = QWidget>
    T* child(const char* name) const {
        return namedChild<T>(*m_pane, name);
    }
    QString text(const char* label) const { return child<QLabel>(label)->text(); }
    void click(const char* name) const { child<QAbstractButton>(name)->click(); }
    // Chooses a row the way the user does: the combo box announces it as activated.
    void choose(const char* combo, int index) const {
        // setCurrentIndex does not emit `activated`, which Qt keeps for the user's own choice, so
        // it is emitted by hand. It is sent even when the row was already current, which is how a
        // test picks the value that is set.
        QComboBox* box = child<QComboBox>(combo);
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    // Asks whether the row would show if the pane did, counting hidden parents in between. The
    // answer does not depend on the window being on screen.
    bool rowShown(const char* name) const { return child(name)->isVisibleTo(m_pane.get()); }
};

TEST_F(GeneralPaneTest, TextSizeStepsWithinItsBoundsAndShowsStoredValuesAsTheyAre) {
    open();
    QStringList shown;
    // From 100% three presses reach the lower bound of 70%; the last two must change nothing.
    for (int press = 0; press < 5; ++press) {
        click("smallerText");
        shown.append(text("textSizeValue"));
    }
    EXPECT_EQ(shown, (QStringList{"90%", "80%", "70%", "70%", "70%"}));
    shown.clear();
    // From 70% the thirteenth press reaches 200%, at index 12 of the list, and the fourteenth must
    // stay there.
    for (int press = 0; press < 14; ++press) {
        click("largerText");
        shown.append(text("textSizeValue"));
    }
    EXPECT_EQ(shown.mid(0, 3), (QStringList{"80%", "90%", "100%"}));
    EXPECT_EQ(shown.mid(12), (QStringList{"200%", "200%"}));
    click("textSizeDefault");
    EXPECT_EQ(m_state->fontScale.value(), 1.0);
    EXPECT_EQ(text("textSizeValue"), QStringLiteral("100%"));

    // A text size stored out of range shows as it is until a step brings it back.
    m_state->fontScale = 2.5;
    // The label shows what is stored, 250%, without pulling it into the range.
    EXPECT_EQ(text("textSizeValue"), QStringLiteral("250%"));
    // One step up from 2.5 lands on the upper bound of 2.0, but one step down gives 2.4, still
    // above the bound: only a step in the direction of the bound it has passed is cut to it.
    click("largerText");
    EXPECT_EQ(m_state->fontScale.value(), 2.0);
    m_state->fontScale = 2.5;
    click("smallerText");
    EXPECT_DOUBLE_EQ(m_state->fontScale.value(), 2.4);
}

TEST_F(GeneralPaneTest, HourHeightStepsByEightAndDisablesItsButtonsAtTheBounds) {
    // One stored height with the state of both buttons and the result of each. The step is 8
    // between 40 and 160. So 44 goes down to 40 and not to 36, 164 can only go down, to 156, and
    // 96.7 keeps its fraction in the store while the label shows 96. For a disabled button the
    // result column repeats the stored value and is not checked.
    struct Case {
        double stored;
        bool minusEnabled;
        bool plusEnabled;
        double afterMinus;
        double afterPlus;
        const char* shown;
    };
    const Case cases[] = {
        {40, false, true, 40, 48, "40pt"},     {48, true, true, 40, 56, "48pt"},
        {160, true, false, 152, 160, "160pt"}, {44, true, true, 40, 52, "44pt"},
        {164, true, false, 156, 164, "164pt"}, {96.7, true, true, 88.7, 104.7, "96pt"},
    };
    open();
    for (const Case& c : cases) {
        m_state->hourHeight = c.stored;
        EXPECT_EQ(text("hourHeightValue"), QLatin1String(c.shown));
        EXPECT_EQ(child("hourHeightMinus")->isEnabled(), c.minusEnabled) << c.stored;
        EXPECT_EQ(child("hourHeightPlus")->isEnabled(), c.plusEnabled) << c.stored;
        if (c.minusEnabled) {
            click("hourHeightMinus");
            EXPECT_DOUBLE_EQ(m_state->hourHeight.value(), c.afterMinus) << c.stored;
        }
        // Puts the height back, so that plus starts from the stored value and not from what minus
        // left behind.
        m_state->hourHeight = c.stored;
        if (c.plusEnabled) {
            click("hourHeightPlus");
            EXPECT_DOUBLE_EQ(m_state->hourHeight.value(), c.afterPlus) << c.stored;
        }
    }
    click("hourHeightDefault");
    EXPECT_EQ(m_state->hourHeight.value(), 96.0);
    EXPECT_EQ(text("hourHeightValue"), QStringLiteral("96pt"));
}

TEST_F(GeneralPaneTest, ChoosingWhatIsSetWritesNothingAndStartsNoRefresh) {
    // Fixes the application's zone, so that choosing Asia/Tokyo below is choosing what is already
    // set.
    const AppZone zone(QStringLiteral("Asia/Tokyo"));
    open();
    m_state->accounts = QList<GoogleAccount>{account(QStringLiteral("a@example.com"))};
    // Taken after the account is assigned, so the account does not count as a change. The spy on
    // the next line starts here for the same reason.
    const QVariantMap before = snapshot(m_store);
    QSignalSpy settings(m_state.get(), &AppState::settingsChanged);

    m_pane->findChild<SegmentedPicker*>(QStringLiteral("weekStart"))->button(0)->click();  // Monday, as set
    choose("timeZone", child<QComboBox>("timeZone")->findText(QStringLiteral("Asia/Tokyo")));
    choose("notificationLead", child<QComboBox>("notificationLead")->findData(10));
    click("displayAll");
    // Lets work that was wrongly put off to a later turn show itself before the records are found
    // empty.
    drainEvents();
    EXPECT_EQ(settings.count(), 0);
    EXPECT_EQ(snapshot(m_store), before);
    EXPECT_TRUE(m_refresher.refreshes.isEmpty());
    EXPECT_TRUE(m_notifications.rescheduledCounts().isEmpty());

    // Each real change stores and starts its one piece of work.
    m_pane->findChild<SegmentedPicker*>(QStringLiteral("weekStart"))->button(1)->click();
    drainEvents();
    EXPECT_FALSE(m_state->weekStartsMonday.value());
    EXPECT_EQ(m_refresher.refreshes, (QList<bool>{false}));
    // One event, so that the recorded pair has something to count: {1, 30} is one event with the
    // new lead of 30 minutes.
    m_state->events =
        QList<CalendarEvent>{eventAt(QStringLiteral("e1"), QStringLiteral("Standup"), m_clock.now())};
    choose("notificationLead", child<QComboBox>("notificationLead")->findData(30));
    drainEvents();
    EXPECT_EQ(m_state->notificationLead.value(), 30);
    EXPECT_EQ(m_notifications.rescheduledCounts(), (QList<std::pair<qsizetype, int>>{{1, 30}}));
    click("displaySingle");
    // The second click chooses the mode already set and must start nothing. The list of refreshes
    // has not been cleared, so its two entries are the one for the week start and the one for this
    // switch.
    click("displaySingle");
    drainEvents();
    EXPECT_EQ(m_state->accountDisplayMode.value(), AccountDisplayMode::single);
    EXPECT_EQ(m_refresher.refreshes, (QList<bool>{false, false})) << "one refresh for the one switch";
}

TEST_F(GeneralPaneTest, TimeZonesAreListedByCodePointAndChosenThroughTheState) {
    const AppZone zone(QStringLiteral("Asia/Tokyo"));
    open();
    QComboBox* zones = child<QComboBox>("timeZone");
    QStringList listed;
    for (int i = 0; i < zones->count(); ++i) {
        listed.append(zones->itemText(i));
    }
    // Keeps the comparison below from passing on an empty or nearly empty list.
    ASSERT_GT(listed.size(), 300);
    QStringList expected = listed;
    // Compares the names byte by byte, independent of the language's sorting rules. The next check
    // is one instance of it: "Etc" comes before "Eur" because t precedes u.
    std::sort(expected.begin(), expected.end(),
              [](const QString& a, const QString& b) { return a.toLatin1() < b.toLatin1(); });
    EXPECT_EQ(listed, expected);
    EXPECT_LT(listed.indexOf(QStringLiteral("Etc/UTC")), listed.indexOf(QStringLiteral("Europe/Berlin")));
    EXPECT_EQ(zones->currentText(), QStringLiteral("Asia/Tokyo"));

    choose("timeZone", zones->findText(QStringLiteral("Europe/Berlin")));
    drainEvents();
    EXPECT_EQ(m_state->timeZoneIdentifier.value(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(m_refresher.refreshes, (QList<bool>{true}));

    // A zone the list does not hold shows no row.
    m_state->timeZoneIdentifier = QStringLiteral("Mars/Olympus_Mons");
    EXPECT_EQ(zones->currentIndex(), -1);
}

TEST_F(GeneralPaneTest, StoredValuesWithoutARowShowNoSelectionAndStayAsTheyAre) {
    // Four values that no row or button stands for. The pane must neither round them to a
    // neighbour nor write a default over them merely by being opened.
    open({{QStringLiteral("defaultEventDurationMinutes"), 50},
          {QStringLiteral("notificationLead"), 7},
          {QStringLiteral("menuBarIcon"), QStringLiteral("stocks")},
          {QStringLiteral("travelModeRaw"), QStringLiteral("bicycle")}});
    EXPECT_EQ(child<QComboBox>("eventDuration")->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>("notificationLead")->currentIndex(), -1);
    EXPECT_FALSE(child<QRadioButton>("menuBarIconDate")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("menuBarIconWeather")->isChecked());
    // An unknown travel mode shows Driving and is not rewritten.
    auto* modes = m_pane->findChild<SegmentedPicker*>(QStringLiteral("travelMode"));
    EXPECT_EQ(modes->selectedTag(), QStringLiteral("automobile"));
    EXPECT_EQ(m_state->defaultEventDurationMinutes.value(), 50);
    EXPECT_EQ(m_state->notificationLead.value(), 7);
    EXPECT_EQ(m_state->travelModeRaw.value(), QStringLiteral("bicycle"));

    // Choosing from an empty selection has to work as usual, and the first real choice replaces
    // the odd value.
    choose("eventDuration", child<QComboBox>("eventDuration")->findData(90));
    EXPECT_EQ(m_state->defaultEventDurationMinutes.value(), 90);
    modes->button(1)->click();
    EXPECT_EQ(m_state->travelModeRaw.value(), QStringLiteral("walking"));
    click("menuBarIconWeather");
    EXPECT_EQ(m_state->menuBarIconRaw.value(), QStringLiteral("weather"));
}

TEST_F(GeneralPaneTest, TheSummaryTimeShowsWithTheSummaryAndStoresHourThenMinute) {
    open();
    EXPECT_FALSE(rowShown("dailySummaryTime"));
    click("dailySummary");
    EXPECT_TRUE(m_state->dailySummaryEnabled.value());
    ASSERT_TRUE(rowShown("dailySummaryTime"));
    EXPECT_EQ(child<QTimeEdit>("dailySummaryTime")->time(), QTime(8, 0));
    // Flushes the work started by switching the summary on, so that the cleared list below records
    // only the change of time.
    drainEvents();
    m_subsystems.calls.clear();
    QList<QTime> stored;
    // Runs on each change and notes the pair as stored at that moment, which makes the order of
    // the two assignments visible.
    QObject::connect(m_state.get(), &AppState::settingsChanged, m_pane.get(), [&] {
        stored.append(QTime(m_state->dailySummaryHour.value(), m_state->dailySummaryMinute.value()));
    });
    child<QTimeEdit>("dailySummaryTime")->setTime(QTime(7, 30));
    drainEvents();
    // From 8:00 the hour is stored first, giving 7:00 for a moment, and then the minute, giving
    // 7:30. Swapping the two would give 8:30 in between.
    EXPECT_EQ(stored, (QList<QTime>{QTime(7, 0), QTime(7, 30)}));
    // Each assignment starts its own scheduling, but both run after the second one and so read
    // 7:30. No call with the passing 7:00 is among these two.
    EXPECT_EQ(m_subsystems.calls.count(QStringLiteral("scheduleDailySummary 7:30")), 2)
        << "one per assignment";
    EXPECT_EQ(m_state->dailySummaryHour.value(), 7);
    EXPECT_EQ(m_state->dailySummaryMinute.value(), 30);
}

TEST_F(GeneralPaneTest, TheSymbolEditorOpensAsThisPanesOwnSheetAndStoresNothing) {
    open();
    const QVariantMap before = snapshot(m_store);
    click("editSymbols");
    ASSERT_TRUE(m_pane->showStockPicker());
    EXPECT_TRUE(m_pane->stockPicker()->isVisible());
    EXPECT_EQ(snapshot(m_store), before);
    m_pane->stockPicker()->findChild<QAbstractButton*>(QStringLiteral("done"))->click();
    // Waited for, as the sheet may need turns of the event loop to close after its button is
    // clicked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_pane->showStockPicker(); }, kTestPatienceMs));
    EXPECT_EQ(snapshot(m_store), before);
}

TEST_F(GeneralPaneTest, TheMenuBarSymbolShowsTheFirstSymbolUntilOneIsChosen) {
    // Two symbols, one with a preset name and one without, so both ways of labelling a row are
    // covered.
    open({{QStringLiteral("stockSymbols"), QStringLiteral("AAPL,ZZZZ")}});
    EXPECT_FALSE(rowShown("menuBarSymbol"));
    click("menuBarShowsStocks");
    ASSERT_TRUE(rowShown("menuBarSymbol"));
    QComboBox* symbols = child<QComboBox>("menuBarSymbol");
    EXPECT_EQ(symbols->currentText(), QStringLiteral("Apple"));
    EXPECT_EQ(symbols->itemText(1), QStringLiteral("ZZZZ")) << "a symbol without a preset shows as it stands";
    // Showing the first symbol is only a fallback of the display. The state goes on holding no
    // choice until the user makes one.
    EXPECT_EQ(m_state->menuBarStockSymbol.value(), std::nullopt);
    choose("menuBarSymbol", 1);
    EXPECT_EQ(m_state->menuBarStockSymbol.value(), QStringLiteral("ZZZZ"));
    // A choice that is not among the two listed symbols clears the selection; the fallback to the
    // first symbol is for no choice at all.
    m_state->menuBarStockSymbol = std::optional<QString>(QStringLiteral("MSFT"));
    EXPECT_EQ(symbols->currentIndex(), -1);
}

TEST_F(GeneralPaneTest, TransitFollowsWhetherTheRouteServiceHasTransitRoutes) {
    m_routes.transit = false;
    open({{QStringLiteral("travelModeRaw"), QStringLiteral("transit")}});
    QToolButton* transit = m_pane->findChild<SegmentedPicker*>(QStringLiteral("travelMode"))->button(2);
    EXPECT_FALSE(transit->isEnabled());
    EXPECT_EQ(transit->toolTip(), QStringLiteral("No transit routes available"));
    // Disabled and selected at once: the missing routes prevent choosing transit, but a value
    // already stored is shown truthfully.
    EXPECT_TRUE(transit->isChecked()) << "a stored transit still shows";
    // The pane goes before `open` replaces the state it refers to.
    m_pane.reset();
    m_routes.transit = true;
    open();
    transit = m_pane->findChild<SegmentedPicker*>(QStringLiteral("travelMode"))->button(2);
    EXPECT_TRUE(transit->isEnabled());
    EXPECT_TRUE(transit->toolTip().isEmpty());
    transit->click();
    EXPECT_EQ(m_state->travelModeRaw.value(), QStringLiteral("transit"));
}

TEST_F(GeneralPaneTest, TheQuickEntryCaptionTellsWhatBecameOfTheKey) {
    open();
    struct Case {
        HotKeyRegistrar::Grab::Outcome outcome;
        const char* caption;
    };
    const Case cases[] = {
        {HotKeyRegistrar::Grab::Outcome::grabbed, "Available"},
        {HotKeyRegistrar::Grab::Outcome::refused, "Taken by another application"},
        {HotKeyRegistrar::Grab::Outcome::unavailable, "Not possible on this desktop"},
    };
    for (const Case& c : cases) {
        // Switched off before each case, so that the click below is a real switch to on and asks
        // for the key again.
        m_state->globalQuickEntryEnabled = false;
        EXPECT_TRUE(child("hotKeyStatus")->isHidden()) << "no caption while off";
        // The registrar's answer has to be set before the click, since the key is requested while
        // the switch is turned on.
        m_subsystems.registrar->nextOutcome = c.outcome;
        click("globalQuickEntry");
        // The setting stays on even when the key is refused or unavailable; only the caption tells
        // the difference.
        EXPECT_TRUE(m_state->globalQuickEntryEnabled.value());
        EXPECT_EQ(text("hotKeyStatus"), QLatin1String(c.caption));
        EXPECT_FALSE(child("hotKeyStatus")->isHidden());
    }
}

TEST_F(GeneralPaneTest, TheNewsRowsFollowTheNewsSwitchAndLeaveTheirSettings) {
    open({{QStringLiteral("newsFeedURL"), QStringLiteral("https://feeds.example.com/a.xml")}});
    // All four rows appear and disappear together with the switch. The footnote is not among them
    // and shows while the news is off.
    const QStringList rows{"newsFeed", "customFeed", "newsSimple", "newsPreviewScale"};
    for (const QString& row : rows) {
        EXPECT_FALSE(rowShown(row.toLatin1().constData())) << row.toStdString();
    }
    EXPECT_FALSE(child("newsFootnote")->isHidden());
    click("showNews");
    for (const QString& row : rows) {
        EXPECT_TRUE(rowShown(row.toLatin1().constData())) << row.toStdString();
    }
    EXPECT_EQ(child<QLineEdit>("customFeed")->text(), QStringLiteral("https://feeds.example.com/a.xml"));
    EXPECT_EQ(text("newsPreviewScaleValue"), QStringLiteral("1.5×"));
    click("newsDetailed");
    EXPECT_TRUE(m_state->newsListDetailed.value());
    // The same switch again, now turning the news off. The address and the detailed list must
    // remain stored, ready for the next time it is turned on.
    click("showNews");
    EXPECT_EQ(m_state->newsFeedURL.value(), QStringLiteral("https://feeds.example.com/a.xml"));
    EXPECT_TRUE(m_state->newsListDetailed.value());
}

TEST_F(GeneralPaneTest, TheCustomAddressIsFetchedWhenTypingEndsNeverAPrefix) {
    open({{QStringLiteral("showNews"), true}});
    QLineEdit* field = child<QLineEdit>("customFeed");
    field->setFocus();
    // Selects the text already there, so the first key replaces it and the typed pieces form the
    // whole address.
    field->selectAll();
    // The burst is typed within one turn of the event loop, so that no stall of a busy machine between
    // two keys passes for a pause: the pause's timer can only fire once the loop runs again.
    const QString stored = m_state->newsFeedURL.value();
    for (const QString& piece :
         {QStringLiteral("https://"), QStringLiteral("a.example"), QStringLiteral("/rss")}) {
        QTest::keyClicks(field, piece);
        EXPECT_EQ(m_state->newsFeedURL.value(), stored) << "not while typing, after " << piece.toStdString();
    }
    // Each key restarts the pause, so a turn of the loop right after the last one stores nothing either.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_state->newsFeedURL.value(), stored) << "not at once after the last key";
    QTest::keyClick(field, Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(m_state->newsFeedURL.value(), QStringLiteral("https://a.example/rss"));
    // A prefix stored on the way would have started a fetch of its own.
    EXPECT_EQ(m_news.addresses, QStringList{QStringLiteral("https://a.example/rss")});

    // A pause in typing stores it too, once; leaving the field then stores nothing more.
    QTest::keyClicks(field, QStringLiteral("2"));
    // Here the real pause timer has to fire, so the test waits for the stored value instead of for
    // a fixed time.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_state->newsFeedURL.value() == QStringLiteral("https://a.example/rss2"); },
        kTestPatienceMs));
    // Return ends editing with the text already stored by the pause. The address must not be
    // fetched again, so two entries are expected below and not three.
    QTest::keyClick(field, Qt::Key_Return);
    drainEvents();
    m_news.slowFeed.open();
    EXPECT_EQ(m_news.addresses, (QStringList{QStringLiteral("https://a.example/rss"),
                                             QStringLiteral("https://a.example/rss2")}));

    // Emptying the field stores the empty address.
    field->clear();
    // clear() changes the text without finishing the edit, so the signal for leaving the field is
    // sent by hand.
    Q_EMIT field->editingFinished();
    EXPECT_EQ(m_state->newsFeedURL.value(), QString());
}

TEST_F(GeneralPaneTest, TheFeedPickerHasACustomRowOnlyForAnAddressOfItsOwn) {
    const QString preset = NewsCatalog::presets().at(2).url;
    struct Case {
        QString stored;
        bool customRow;
        QString selected;
    };
    // The stored address, whether a Custom row exists for it, and the row shown. An address from
    // the catalogue has its own row. An empty address is no preset either, so it too gets the
    // Custom row.
    const QList<Case> cases{
        {defaultNewsFeedURL(), false, QStringLiteral("Google News (your region)")},
        {preset, false, NewsCatalog::presets().at(2).name},
        {QStringLiteral("https://feeds.example.com/mine.xml"), true, QStringLiteral("Custom")},
        {QString(), true, QStringLiteral("Custom")},
    };
    open({{QStringLiteral("showNews"), true}});
    QComboBox* feeds = child<QComboBox>("newsFeed");
    // The same combo box goes through all the cases, so the Custom row has to be added when an
    // address needs it.
    for (const Case& c : cases) {
        m_state->newsFeedURL = c.stored;
        EXPECT_EQ(feeds->findText(QStringLiteral("Custom")) >= 0, c.customRow) << c.stored.toStdString();
        EXPECT_EQ(feeds->currentText(), c.selected) << c.stored.toStdString();
        // The data of the selected row is the stored address itself, also in the Custom row, which
        // gets it from the state.
        EXPECT_EQ(feeds->currentData().toString(), c.stored);
    }
    // Headers cannot be chosen.
    EXPECT_FALSE(feeds->model()->index(0, 0).flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(feeds->itemText(0), QStringLiteral("Your region (automatic)"));
    // The assignments above may have started fetches of their own; they are run out and forgotten,
    // so that only the fetch for the chosen row is compared.
    drainEvents();
    m_news.addresses.clear();
    choose("newsFeed", feeds->findData(preset));
    drainEvents();
    EXPECT_EQ(m_state->newsFeedURL.value(), preset);
    EXPECT_EQ(m_news.addresses, QStringList{preset});
}

TEST_F(GeneralPaneTest, AGuideRowOpensItsSheetAndOnlyTheSheetStoresAnAddress) {
    const QString preset = NewsCatalog::presets().first().url;
    // Starts from a preset, so there is a definite row the picker has to return to after a guide
    // row is chosen.
    open({{QStringLiteral("showNews"), true}, {QStringLiteral("newsFeedURL"), preset}});
    QComboBox* feeds = child<QComboBox>("newsFeed");
    const NewsCatalog::FeedGuide& guide = NewsCatalog::feedGuides().first();
    const QVariantMap before = snapshot(m_store);
    // A guide row carries the guide's key as its data, not an address. Choosing it must open the
    // sheet and must not store the key as a feed.
    choose("newsFeed", feeds->findData(guide.key));
    ASSERT_EQ(m_pane->newsGuide(), guide);
    ASSERT_NE(m_pane->guideSheet(), nullptr);
    EXPECT_TRUE(m_pane->guideSheet()->isVisible());
    EXPECT_EQ(snapshot(m_store), before);
    EXPECT_EQ(feeds->currentData().toString(), preset) << "the picker goes on showing the stored feed";

    m_pane->guideSheet()->closeButton()->click();
    // The guide is cleared as soon as the button is clicked, while the sheet itself may go a
    // little later and is therefore waited for.
    EXPECT_EQ(m_pane->newsGuide(), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pane->guideSheet() == nullptr; }, kTestPatienceMs));
    EXPECT_EQ(snapshot(m_store), before);

    choose("newsFeed", feeds->findData(guide.key));
    ASSERT_NE(m_pane->guideSheet(), nullptr);
    // The sheet's first button stores the guide's first feed and closes the sheet, the one way in
    // this test by which an address changes.
    m_pane->guideSheet()->useButton(0)->click();
    EXPECT_EQ(m_state->newsFeedURL.value(), guide.feeds.first().url);
    EXPECT_EQ(m_pane->newsGuide(), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pane->guideSheet() == nullptr; }, kTestPatienceMs));
    EXPECT_EQ(feeds->currentText(), QStringLiteral("Custom"))
        << "a guide's feed is an address of the user's own";
}

TEST_F(GeneralPaneTest, TheAccountToShowListsTheAccountsInSingleMode) {
    open();
    EXPECT_FALSE(rowShown("viewingAccount"));
    click("displaySingle");
    ASSERT_TRUE(rowShown("viewingAccount"));
    EXPECT_EQ(child<QComboBox>("viewingAccount")->count(), 0) << "no account: no rows, no selection";
    // Assigned with the pane already open, so the empty list of accounts has to fill in place.
    m_state->accounts = QList<GoogleAccount>{account(QStringLiteral("a@example.com")),
                                             account(QStringLiteral("b@example.com"))};
    QComboBox* accounts = child<QComboBox>("viewingAccount");
    EXPECT_EQ(accounts->currentText(), QStringLiteral("a@example.com"));
    // The first account is shown, yet none is stored: as with the menu-bar symbol, the display
    // falls back without making the choice for the user.
    EXPECT_EQ(m_state->viewingAccount.value(), std::nullopt);
    drainEvents();  // the reload of the switch to single mode
    m_refresher.refreshes.clear();
    choose("viewingAccount", 1);
    drainEvents();
    EXPECT_EQ(m_state->viewingAccount.value(), QStringLiteral("b@example.com"));
    EXPECT_EQ(m_refresher.refreshes, (QList<bool>{false}));
    // An account that is no longer listed clears the selection, so the first account is not passed
    // off as the one chosen.
    m_state->viewingAccount = std::optional<QString>(QStringLiteral("gone@example.com"));
    EXPECT_EQ(accounts->currentIndex(), -1);
}

TEST_F(GeneralPaneTest, TextsChangeLanguageInPlace) {
    open();
    m_state->defaultEventDurationMinutes = 90;
    EXPECT_EQ(child<QComboBox>("eventDuration")->currentText(), QStringLiteral("1 hour 30 minutes"));
    // The pane is not built again; the texts already on screen, rows of combo boxes included, must
    // change by themselves. The selected 90 minutes stay selected and only their wording differs.
    LocaleSettings::shared().setSelection(QStringLiteral("ja"));
    EXPECT_EQ(child<QComboBox>("eventDuration")->currentText(), QStringLiteral("1時間30分"));
    EXPECT_EQ(child<QAbstractButton>("editSymbols")->text(), QStringLiteral("銘柄を編集…"));
    EXPECT_EQ(m_pane->findChild<SegmentedPicker*>(QStringLiteral("weekStart"))->button(1)->text(),
              QStringLiteral("日曜"));
}

}  // namespace

}  // namespace general_pane_test
