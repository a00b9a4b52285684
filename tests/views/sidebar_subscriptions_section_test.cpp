// The sidebar's subscriptions over a real state: the suggested feed until its exact address is
// subscribed, the subscribe sheet's trimming and drafts, switching a feed off and unsubscribing.
#include "views/sidebar/sidebar_subscriptions_section.h"

#include "services/subscription_feed_fetcher.h"
#include "sidebar_state_fixture.h"
#include "support/await_task.h"
#include "support/event_builder.h"
#include "views/sidebar/sidebar_action_button.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace sidebar_subscriptions_section_test {

namespace {

// Answers every feed at once (the section never waits for a feed), with no events but those of `held`
// for its name; the feeds named in `failing` fail.
class EmptyFeeds final : public SubscriptionFeedFetcher {
public:
    QSet<QString> failing;
    QHash<QString, QList<CalendarEvent>> held;

    QCoro::Task<SubscriptionFetch> fetchSubscription(CalendarSubscription subscription,
                                                     FeedValidators) override {
        if (failing.contains(subscription.name)) {
            co_return SubscriptionFetch{
                SubscriptionFetch::Outcome::failed, {}, {}, QStringLiteral("HTTP 500")};
        }
        SubscriptionFetch fetched{SubscriptionFetch::Outcome::read, {}, {}, {}};
        fetched.feed.isCalendar = true;
        fetched.feed.events = held.value(subscription.name);
        co_return fetched;
    }
};

class SubscriptionsSectionTest : public SidebarStateFixture {
protected:
    EmptyFeeds m_feeds;
    std::unique_ptr<SidebarSubscriptionsSection> m_section;

    void SetUp() override {
        AppStateServices withFeeds = services();
        withFeeds.subscriptionFeeds = &m_feeds;
        m_state = std::make_unique<AppState>(withFeeds);
        m_section = std::make_unique<SidebarSubscriptionsSection>(*m_state);
        m_section->resize(260, 300);
        m_section->show();
    }
    void TearDown() override {
        m_section.reset();
        drainEvents();
    }

    [[nodiscard]] const BuiltInSubscription& holidays() const { return builtInSubscriptions().first(); }
    [[nodiscard]] QStringList rowNames() const {
        QStringList names;
        for (const SubscriptionRow* row : m_section->rows()) {
            names.append(row->subscription().name);
        }
        return names;
    }
    SidebarSubscribeSheet* openSheet() {
        QTest::mouseClick(m_section->subscribeButton(), Qt::LeftButton);
        SidebarSubscribeSheet* sheet = m_section->addSheet();
        EXPECT_NE(sheet, nullptr);
        return sheet;
    }
    static void retype(QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        field->insert(text);  // as pasted: any spaces and tabs go in
    }
};

TEST_F(SubscriptionsSectionTest, TheSuggestedFeedUntilItsExactAddressIsSubscribed) {
    EXPECT_EQ(m_section->header()->text(), "Subscribed calendars");
    EXPECT_EQ(m_section->subscribeButton()->text(), "Subscribe by URL");
    ASSERT_EQ(m_section->presetRows().size(), 1);
    EXPECT_EQ(m_section->presetRows().first()->text(), "Add " + holidays().name);
    EXPECT_TRUE(m_section->rows().isEmpty());

    QString webcal = holidays().urlString;
    webcal.replace(QStringLiteral("https://"), QStringLiteral("webcal://"));
    for (const QString& other : {webcal, holidays().urlString.toUpper()}) {
        m_state->addSubscription(QStringLiteral("Look-alike"), other, QStringLiteral("#000000"));
        EXPECT_EQ(m_section->presetRows().size(), 1) << other.toStdString();
    }

    QTest::mouseClick(m_section->presetRows().first(), Qt::LeftButton);
    EXPECT_TRUE(m_section->presetRows().isEmpty());
    EXPECT_EQ(rowNames(), (QStringList{"Look-alike", "Look-alike", holidays().name}));
    const CalendarSubscription& added = m_state->subscriptions->last();
    EXPECT_EQ(added.urlString, holidays().urlString);
    EXPECT_EQ(added.colorHex, "#EA4335");
    EXPECT_TRUE(added.enabled);
}

TEST_F(SubscriptionsSectionTest, TheSheetTrimsSpacesAndTabsAndAddsInBlue) {
    SidebarSubscribeSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    const struct {
        QString name;
        QString url;
        bool enabled;
    } cases[] = {
        {QStringLiteral("\u3000"), QStringLiteral("abc"), false},
        {QStringLiteral("J1"), QStringLiteral("\t \t"), false},
        {QStringLiteral("J1"), QStringLiteral("abc"), true},
        {QStringLiteral("\u3000J1 League\t"), QStringLiteral(" webcal://example.com/j1.ics\t"), true},
    };
    for (const auto& c : cases) {
        retype(sheet->nameField(), c.name);
        retype(sheet->urlField(), c.url);
        EXPECT_EQ(sheet->addButton()->isEnabled(), c.enabled) << c.name.toStdString() << c.url.toStdString();
    }
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);

    ASSERT_EQ(m_state->subscriptions->size(), 1);
    const CalendarSubscription& added = m_state->subscriptions->first();
    EXPECT_EQ(added.name, "J1 League");
    EXPECT_EQ(added.urlString, "webcal://example.com/j1.ics") << "stored as typed, without the blanks";
    EXPECT_EQ(added.colorHex, "#0B84FF");
    EXPECT_FALSE(m_section->isShowingAddSheet());
    EXPECT_TRUE(m_section->draftName().isEmpty());
    EXPECT_TRUE(m_section->draftURL().isEmpty());

    // The same address again is a second subscription.
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->nameField(), QStringLiteral("J1 again"));
    QTest::keyClicks(sheet->urlField(), QStringLiteral("webcal://example.com/j1.ics"));
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    ASSERT_EQ(m_section->rows().size(), 2);
    EXPECT_NE(m_state->subscriptions->at(0).id, m_state->subscriptions->at(1).id);
}

TEST_F(SubscriptionsSectionTest, DraftsSurviveARepublishedListAndEscapeButNotCancel) {
    SidebarSubscribeSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Half"));
    QTest::keyClicks(sheet->urlField(), QStringLiteral("https://example.com/h"));
    m_state->addSubscription(QStringLiteral("Other"), QStringLiteral("https://example.com/o"),
                             QStringLiteral("#000000"));
    EXPECT_EQ(sheet->nameField()->text(), "Half");
    EXPECT_EQ(m_section->draftURL(), "https://example.com/h");

    QTest::keyClick(sheet->urlField(), Qt::Key_Escape);
    EXPECT_FALSE(m_section->isShowingAddSheet());
    EXPECT_EQ(m_section->draftName(), "Half");
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->nameField()->text(), "Half");
    EXPECT_EQ(sheet->urlField()->text(), "https://example.com/h");
    EXPECT_TRUE(sheet->addButton()->isEnabled());

    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(m_section->isShowingAddSheet());
    EXPECT_TRUE(m_section->draftName().isEmpty());
    EXPECT_EQ(m_state->subscriptions->size(), 1);
}

TEST_F(SubscriptionsSectionTest, AClickSwitchesAFeedOffAndUnsubscribeRemovesItAtOnce) {
    m_state->addSubscription(QStringLiteral("Sports"), QStringLiteral("https://example.com/s"),
                             QStringLiteral("#FF0000"));
    ASSERT_EQ(m_section->rows().size(), 1);
    SubscriptionRow* row = m_section->rows().first();
    row->resize(200, row->sizeHint().height());
    const QPoint swatchCentre(8, row->height() / 2);
    EXPECT_EQ(row->grab().toImage().pixelColor(swatchCentre), QColor(Qt::red));

    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(190, row->height() / 2));
    EXPECT_FALSE(m_state->subscriptions->first().enabled);
    ASSERT_EQ(m_section->rows().first(), row) << "the row is updated in place";
    EXPECT_NE(row->grab().toImage().pixelColor(swatchCentre), QColor(Qt::red)) << "a hollow swatch";
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_TRUE(m_state->subscriptions->first().enabled);

    EXPECT_EQ(row->unsubscribeAction()->text(), "Unsubscribe");
    row->unsubscribeAction()->trigger();
    EXPECT_TRUE(m_state->subscriptions->isEmpty());
    EXPECT_TRUE(m_section->rows().isEmpty());
    EXPECT_EQ(m_section->presetRows().size(), 1);
}

TEST_F(SubscriptionsSectionTest, AFeedWhoseFetchFailedIsMarkedUntilItIsFetched) {
    m_feeds.failing = {QStringLiteral("Gone")};
    m_state->addSubscription(QStringLiteral("Gone"), QStringLiteral("https://example.com/gone.ics"),
                             QStringLiteral("#FF0000"));
    m_state->addSubscription(QStringLiteral("Fine"), QStringLiteral("https://example.com/fine.ics"),
                             QStringLiteral("#00FF00"));
    // The first fetch runs in the background.
    ASSERT_TRUE(QTest::qWaitFor([this] {
        drainEvents();
        return !m_state->failedSubscriptions->isEmpty();
    }));
    ASSERT_EQ(rowNames(), (QStringList{"Gone", "Fine"}));
    const SubscriptionRow* gone = m_section->rows().at(0);
    EXPECT_TRUE(gone->isFailed());
    EXPECT_EQ(gone->toolTip(), QStringLiteral("Could not be fetched.")) << "never read: no events to show";
    EXPECT_FALSE(m_section->rows().at(1)->isFailed());
    EXPECT_TRUE(m_section->rows().at(1)->toolTip().isEmpty());

    m_feeds.failing.clear();
    awaitTask(m_state->refreshSubscriptions());
    EXPECT_FALSE(gone->isFailed());
    EXPECT_TRUE(gone->toolTip().isEmpty());

    // A feed read with no events has none to show while it fails.
    m_feeds.failing = {QStringLiteral("Gone")};
    awaitTask(m_state->refreshSubscriptions());
    EXPECT_TRUE(gone->isFailed());
    EXPECT_EQ(gone->toolTip(), QStringLiteral("Could not be fetched."));

    m_feeds.failing.clear();
    const QString calendar = QStringLiteral("sub::") + m_state->subscriptions->first().id;
    m_feeds.held.insert(QStringLiteral("Gone"),
                        {eventAt(QStringLiteral("sub::a"), QStringLiteral("Open day"), juneInTokyo(10, 9),
                                 QStringLiteral("subscription"), calendar)});
    awaitTask(m_state->refreshSubscriptions());
    m_feeds.failing = {QStringLiteral("Gone")};
    awaitTask(m_state->refreshSubscriptions());
    EXPECT_TRUE(gone->isFailed());
    EXPECT_EQ(gone->toolTip(), QStringLiteral("Could not be fetched. Showing the events read last time."));
}

}  // namespace

}  // namespace sidebar_subscriptions_section_test
