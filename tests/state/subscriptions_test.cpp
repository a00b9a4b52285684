// iCalendar subscriptions in the state: stored list, refresh of the enabled feeds from a fake feed server,
// the merge into the published events, and overlapping refreshes.
#include "behaviour_fakes.h"
#include "foundation/app_paths.h"
#include "platform/lifecycle_events.h"
#include "services/subscription_feed_cache.h"
#include "services/subscription_feed_fetcher.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/patience.h"
#include "support/sync_log_messages.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace subscriptions_test {

namespace {

const QByteArray kHolidays =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
    "BEGIN:VEVENT\r\nUID:newyear\r\nDTSTART;VALUE=DATE:20260101\r\nSUMMARY:New Year\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:showa\r\nDTSTART:20260429T030000Z\r\nDTEND:20260429T040000Z\r\n"
    "SUMMARY:Showa Day\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

ScriptedResponse feedAnswer(int delayMs = 0) {
    ScriptedResponse response;
    response.body = kHolidays;
    response.contentType = "text/calendar";
    response.delayMs = delayMs;
    return response;
}

// The real fetcher, counting the fetches under way so that a test ends only once they are over.
class CountingFeedFetcher final : public SubscriptionFeedFetcher {
public:
    int running = 0;

    QCoro::Task<SubscriptionFetch> fetchSubscription(CalendarSubscription subscription,
                                                     FeedValidators previous) override {
        ++running;
        SubscriptionFetch fetched =
            co_await SubscriptionFeedFetcher::fetchSubscription(std::move(subscription), std::move(previous));
        --running;
        co_return fetched;
    }
};

class SubscriptionsTest : public BehaviourFixture {
protected:
    TempHome m_home;
    FakeHttpServer m_server;
    CountingFeedFetcher m_feeds;
    LifecycleEvents m_lifecycle;
    std::unique_ptr<AppState> m_state;

    void SetUp() override {
        AppStateServices withFeeds = services();
        withFeeds.subscriptionFeeds = &m_feeds;
        withFeeds.lifecycle = &m_lifecycle;
        m_state = std::make_unique<AppState>(withFeeds);
        m_server.on("GET", QStringLiteral("/holidays.ics"), feedAnswer());
    }
    void TearDown() override {
        QCoreApplication::processEvents();  // refresh tasks queued by the last operation start
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_feeds.running == 0; }, kTestPatienceMs));
    }

    [[nodiscard]] QString feedURL(const QString& path = QStringLiteral("/holidays.ics")) const {
        return m_server.url(path);
    }
    [[nodiscard]] QJsonArray stored() const {
        const std::optional<QVariant> value = m_store.value(QStringLiteral("calendarSubscriptions"));
        EXPECT_TRUE(value && value->typeId() == QMetaType::QByteArray);
        return value ? QJsonDocument::fromJson(value->toByteArray()).array() : QJsonArray();
    }
    [[nodiscard]] QStringList summaries() const {
        QStringList list;
        for (const CalendarEvent& event : m_state->events.value()) {
            list.append(event.summary);
        }
        return list;
    }
    // A new state object over the same home, as the next start makes it: its subscriptions loaded and
    // fetched.
    void startAgain() {
        AppStateServices withFeeds = services();
        withFeeds.subscriptionFeeds = &m_feeds;
        m_state = std::make_unique<AppState>(withFeeds);
        m_state->loadSubscriptions();
        awaitTask(m_state->refreshSubscriptions());
    }
    // Runs the event loop until the refresh task the operation started has published.
    void waitForEvents(qsizetype count) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_state->events->size() == count; }, kTestPatienceMs))
            << summaries().join(u',').toStdString();
    }
};

TEST_F(SubscriptionsTest, AddingStoresTheSubscriptionAndMergesItsEventsAfterTheOthers) {
    // An event of another source at the very start of a feed event stays first.
    const QDateTime showa = at("Asia/Tokyo", 2026, 4, 29, 12);
    m_state->events = QList<CalendarEvent>{
        eventAt(QStringLiteral("g1"), QStringLiteral("Lunch"), showa),
        eventAt(QStringLiteral("g2"), QStringLiteral("Early"), at("Asia/Tokyo", 2025, 12, 31, 9))};

    m_state->addSubscription(QStringLiteral("祝日"), feedURL(), QStringLiteral("#0B84FF"));

    ASSERT_EQ(m_state->subscriptions->size(), 1);
    const CalendarSubscription& added = m_state->subscriptions->first();
    EXPECT_TRUE(added.enabled);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(added.id)
            .hasMatch())
        << added.id.toStdString();
    const QJsonArray array = stored();
    ASSERT_EQ(array.size(), 1);
    const QJsonObject object = array.first().toObject();
    const QStringList keys = object.keys();
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()),
              (QSet<QString>{"id", "name", "urlString", "colorHex", "enabled"}));
    EXPECT_EQ(object.value("name").toString(), QStringLiteral("祝日"));
    EXPECT_EQ(object.value("urlString").toString(), feedURL());
    EXPECT_TRUE(object.value("enabled").toBool());
    // The operation returns before anything is fetched.
    EXPECT_TRUE(m_server.requests().isEmpty());

    waitForEvents(4);
    EXPECT_EQ(summaries(), (QStringList{"Early", "New Year", "Lunch", "Showa Day"}));
    EXPECT_EQ(m_state->subscriptionEvents.size(), 2);
    EXPECT_EQ(m_state->events->at(3).calendarId, QStringLiteral("sub::") + added.id);
    // The day index is rebuilt in the same step; a feed event is never the next event.
    EXPECT_EQ(m_state->eventsOnDay(showa).size(), 2);
    ASSERT_TRUE(m_state->nextEvent->has_value());
    EXPECT_EQ(m_state->nextEvent.value()->summary, QStringLiteral("Lunch"));
}

TEST_F(SubscriptionsTest, SwitchingOffOrRemovingTakesTheEventsAwayWithoutFetching) {
    m_state->addSubscription(QStringLiteral("Holidays"), feedURL(), QStringLiteral("#0B84FF"));
    waitForEvents(2);
    const QString id = m_state->subscriptions->first().id;
    const qsizetype fetched = m_server.requests().size();

    m_state->toggleSubscription(id);
    EXPECT_FALSE(m_state->subscriptions->first().enabled);
    EXPECT_FALSE(stored().first().toObject().value("enabled").toBool());
    waitForEvents(0);
    EXPECT_TRUE(m_state->subscriptionEvents.isEmpty());
    EXPECT_EQ(m_server.requests().size(), fetched);

    m_state->toggleSubscription(id);
    waitForEvents(2);
    m_state->removeSubscription(id);
    EXPECT_TRUE(m_state->subscriptions->isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    waitForEvents(0);
}

TEST_F(SubscriptionsTest, UnknownIdentifiers) {
    m_state->addSubscription(QStringLiteral("Holidays"), feedURL(), QStringLiteral("#0B84FF"));
    waitForEvents(2);
    m_store.setValue(QStringLiteral("calendarSubscriptions"), QByteArray("[]"));  // marks a later save

    // A switch of nothing saves nothing and refreshes nothing.
    m_state->toggleSubscription(QStringLiteral("missing"));
    EXPECT_EQ(m_store.value(QStringLiteral("calendarSubscriptions"))->toByteArray(), QByteArray("[]"));

    // Removing nothing still saves the unchanged list and refreshes.
    const qsizetype fetched = m_server.requests().size();
    m_state->removeSubscription(QStringLiteral("missing"));
    EXPECT_EQ(stored().size(), 1);
    EXPECT_TRUE(m_server.waitForRequests(static_cast<int>(fetched) + 1));
}

TEST_F(SubscriptionsTest, OnlyTheNewestRefreshPublishes) {
    m_server.on("GET", QStringLiteral("/slow.ics"), feedAnswer(400));
    m_state->addSubscription(QStringLiteral("Slow"), feedURL(QStringLiteral("/slow.ics")),
                             QStringLiteral("#0B84FF"));
    const QString id = m_state->subscriptions->first().id;
    ASSERT_TRUE(m_server.waitForRequests(1));

    // Switched off while its fetch is still under way: the finished fetch must not bring the feed back.
    m_state->toggleSubscription(id);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_feeds.running == 0; }, kTestPatienceMs))
        << "the switched-off feed's fetch has ended";
    EXPECT_TRUE(m_state->events->isEmpty()) << summaries().join(u',').toStdString();
    EXPECT_TRUE(m_state->subscriptionEvents.isEmpty());
}

TEST_F(SubscriptionsTest, AFeedThatFailsShowsNothingAndLeavesTheOthers) {
    m_state->addSubscription(QStringLiteral("Holidays"), feedURL(), QStringLiteral("#0B84FF"));
    m_state->addSubscription(QStringLiteral("Gone"), feedURL(QStringLiteral("/gone.ics")),
                             QStringLiteral("#FF0000"));
    m_state->addSubscription(QStringLiteral("Local file"), QStringLiteral("file:///etc/hostname"),
                             QStringLiteral("#FF0000"));
    waitForEvents(2);
    EXPECT_EQ(summaries(), (QStringList{"New Year", "Showa Day"}));
    EXPECT_FALSE(m_state->errorMessage->has_value());
}

TEST_F(SubscriptionsTest, HasSubscriptionComparesTheAddressTextAsStored) {
    m_state->addSubscription(QStringLiteral("Holidays"), QStringLiteral("https://example.com/h.ics"),
                             QStringLiteral("#0B84FF"));
    m_state->toggleSubscription(m_state->subscriptions->first().id);
    EXPECT_TRUE(m_state->hasSubscription(QStringLiteral("https://example.com/h.ics")));
    EXPECT_FALSE(m_state->hasSubscription(QStringLiteral("webcal://example.com/h.ics")));
    EXPECT_FALSE(m_state->hasSubscription(QStringLiteral(" https://example.com/h.ics")));
}

TEST_F(SubscriptionsTest, LoadingKeepsWhatItCannotReadForTheNextSave) {
    const QByteArray storedList =
        R"([{"id":"A","name":"Holidays","urlString":"https://example.com/h.ics","colorHex":"#0B84FF","enabled":true},)"
        R"({"id":"B","name":"No switch","urlString":"https://example.com/b.ics","colorHex":"#0B84FF"}])";
    m_store.setValue(QStringLiteral("calendarSubscriptions"), storedList);
    m_state->loadSubscriptions();
    ASSERT_EQ(m_state->subscriptions->size(), 1);
    EXPECT_EQ(m_state->subscriptions->first().id, QStringLiteral("A"));

    m_state->removeSubscription(QStringLiteral("A"));
    const QJsonArray array = stored();
    ASSERT_EQ(array.size(), 1);
    EXPECT_EQ(array.first().toObject().value("id").toString(), QStringLiteral("B"));
}

TEST_F(SubscriptionsTest, SeriesArePlacedInTheVisibleWindowAtEveryMerge) {
    ScriptedResponse series = feedAnswer();
    series.body =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
        "BEGIN:VEVENT\r\nUID:weekly\r\nDTSTART;TZID=Asia/Tokyo:20250106T090000\r\nDTEND;TZID=Asia/Tokyo:"
        "20250106T100000\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Weekly\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:ticker\r\nDTSTART:20250101T000000Z\r\nRRULE:FREQ=MINUTELY\r\nSUMMARY:Ticker\r\n"
        "END:VEVENT\r\n"
        "END:VCALENDAR\r\n";
    m_server.on("GET", QStringLiteral("/series-5d2b.ics"), series);
    const auto cutLines = [] {
        return syncLogMessages().filter(QStringLiteral("購読「Series 5d2b」の繰り返し予定「Ticker」")).size();
    };
    const int cutBefore = cutLines();
    m_state->addSubscription(QStringLiteral("Series 5d2b"), feedURL(QStringLiteral("/series-5d2b.ics")),
                             QStringLiteral("#0B84FF"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_state->events->isEmpty(); }, kTestPatienceMs));
    const auto mondayAtNine = [this](int year, int month, int day) {
        const QDateTime start = at("Asia/Tokyo", year, month, day, 9);
        return std::any_of(m_state->events->begin(), m_state->events->end(), [&](const CalendarEvent& event) {
            return event.summary == u"Weekly" && event.start == start &&
                   event.id == QStringLiteral("sub::weekly#%1").arg(start.toSecsSinceEpoch());
        });
    };
    EXPECT_TRUE(mondayAtNine(2026, 4, 13));
    EXPECT_FALSE(mondayAtNine(2028, 4, 10)) << "beyond the window";
    const qsizetype tickers =
        std::count_if(m_state->events->begin(), m_state->events->end(),
                      [](const CalendarEvent& event) { return event.summary == u"Ticker"; });
    EXPECT_EQ(tickers, qsizetype(kMaximumOccurrencesPerSeries));

    // Another year, merged again without a download; the cut is logged once for the feed.
    const qsizetype fetched = m_server.requests().size();
    m_state->anchorDate = at("Asia/Tokyo", 2028, 4, 1);
    m_state->mergeSubscriptionEvents();
    EXPECT_TRUE(mondayAtNine(2028, 4, 10));
    EXPECT_EQ(m_server.requests().size(), fetched);
    EXPECT_EQ(cutLines(), cutBefore + 1);
}

TEST_F(SubscriptionsTest, ARefreshThatBringsNothingNewPublishesNothing) {
    // A single event and a weekly series beside the events of another source.
    const QByteArray weekly =
        "BEGIN:VEVENT\r\nUID:weekly\r\nDTSTART;TZID=Asia/Tokyo:20260105T090000\r\nDTEND;TZID=Asia/Tokyo:"
        "20260105T100000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Weekly\r\nEND:VEVENT\r\n";
    const auto feedWith = [](const QByteArray& events) {
        ScriptedResponse response = feedAnswer();
        response.body = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n";
        return response;
    };
    const QByteArray single =
        "BEGIN:VEVENT\r\nUID:single\r\nDTSTART;VALUE=DATE:20260107\r\nSUMMARY:Single\r\nEND:VEVENT\r\n";
    m_server.on("GET", QStringLiteral("/mixed.ics"), feedWith(weekly + single));
    m_state->anchorDate = at("Asia/Tokyo", 2026, 1, 10);
    m_state->events = QList<CalendarEvent>{
        eventAt(QStringLiteral("g1"), QStringLiteral("Lunch"), at("Asia/Tokyo", 2026, 1, 6, 12))};
    m_state->addSubscription(QStringLiteral("Mixed"), feedURL(QStringLiteral("/mixed.ics")),
                             QStringLiteral("#0B84FF"));
    waitForEvents(5);
    const QStringList merged = summaries();
    ASSERT_EQ(merged, (QStringList{"Weekly", "Lunch", "Single", "Weekly", "Weekly"}));

    QSignalSpy published(m_state.get(), &AppState::eventsChanged);
    awaitTask(m_state->refreshSubscriptions());
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(summaries(), merged);

    // A changed occurrence, a changed single event and a feed that lost its series are each published.
    const QList<QPair<QByteArray, QStringList>> changes{
        {QByteArray(weekly).replace("COUNT=3", "COUNT=2") + single,
         QStringList{"Weekly", "Lunch", "Single", "Weekly"}},
        {QByteArray(weekly).replace("COUNT=3", "COUNT=2") + QByteArray(single).replace("Single", "Moved"),
         QStringList{"Weekly", "Lunch", "Moved", "Weekly"}},
        {single, QStringList{"Lunch", "Single"}},
    };
    for (const auto& [body, expected] : changes) {
        m_server.on("GET", QStringLiteral("/mixed.ics"), feedWith(body));
        published.clear();
        awaitTask(m_state->refreshSubscriptions());
        EXPECT_GT(published.count(), 0) << body.toStdString();
        EXPECT_EQ(summaries(), expected) << body.toStdString();
    }
}

// The timer fetches each feed again once an hour has passed since the last fetch, conditionally: an
// unchanged feed answers 304 and keeps its events, a changed one replaces them.
TEST_F(SubscriptionsTest, TheTimerFetchesTheFeedsAgainHourlyWithTheirValidators) {
    QByteArray body = kHolidays;
    QByteArray tag = "\"v1\"";
    m_server.setHandler([&](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
        ScriptedResponse response = feedAnswer();
        response.headers = {{"ETag", tag}};
        if (request.header("if-none-match") == tag) {
            response.status = 304;
            response.body.clear();
        } else {
            response.body = body;
        }
        return response;
    });
    m_state->addSubscription(QStringLiteral("Holidays"), feedURL(), QStringLiteral("#0B84FF"));
    waitForEvents(2);
    ASSERT_EQ(m_server.requests().size(), 1);

    m_clock.advance(59 * 60);
    awaitTask(m_state->refreshTick());
    EXPECT_EQ(m_server.requests().size(), 1) << "within the hour";

    m_clock.advance(60);
    awaitTask(m_state->refreshTick());
    ASSERT_EQ(m_server.requests().size(), 2);
    EXPECT_EQ(m_server.requests().last().header("if-none-match"), tag);
    EXPECT_EQ(summaries(), (QStringList{"New Year", "Showa Day"})) << "unchanged: kept";
    EXPECT_TRUE(m_state->failedSubscriptions->isEmpty());

    body.replace("Showa Day", "Showa");
    tag = "\"v2\"";
    m_clock.advance(3600);
    awaitTask(m_state->refreshTick());
    ASSERT_EQ(m_server.requests().size(), 3);
    EXPECT_EQ(summaries(), (QStringList{"New Year", "Showa"}));
}

// A feed that cannot be fetched keeps the events it gave last and is marked failed until it answers.
TEST_F(SubscriptionsTest, AFeedThatFailsLaterKeepsItsEventsAndIsMarkedFailed) {
    m_state->addSubscription(QStringLiteral("Holidays"), feedURL(), QStringLiteral("#0B84FF"));
    waitForEvents(2);
    const QString id = m_state->subscriptions->first().id;

    for (const ScriptedResponse& failure :
         {ScriptedResponse{.status = 503}, ScriptedResponse{.dropConnection = true}}) {
        m_server.on("GET", QStringLiteral("/holidays.ics"), failure);
        awaitTask(m_state->refreshSubscriptions());
        EXPECT_EQ(summaries(), (QStringList{"New Year", "Showa Day"}));
        EXPECT_EQ(m_state->failedSubscriptions.value(), QSet<QString>{id});
    }
    EXPECT_TRUE(
        syncLogMessages().contains(QStringLiteral("購読「Holidays」を取得できませんでした: HTTP 503")));

    m_server.on("GET", QStringLiteral("/holidays.ics"), feedAnswer());
    awaitTask(m_state->refreshSubscriptions());
    EXPECT_TRUE(m_state->failedSubscriptions->isEmpty());
    EXPECT_EQ(summaries(), (QStringList{"New Year", "Showa Day"}));
}

// What a fetch read is kept across a start: a new state whose feed server refuses or does not answer
// shows the events read before the start, marked, until the server answers again. A removed subscription
// leaves nothing behind, and a feed never read shows nothing.
TEST_F(SubscriptionsTest, AStartWithoutTheFeedShowsTheEventsReadBeforeIt) {
    m_state->addSubscription(QStringLiteral("Holidays"), feedURL(), QStringLiteral("#0B84FF"));
    waitForEvents(2);
    const QString id = m_state->subscriptions->first().id;
    m_feeds.setTransferTimeout(std::chrono::milliseconds(300));

    for (const ScriptedResponse& failure :
         {ScriptedResponse{.status = 503}, ScriptedResponse{.hang = true}}) {
        SCOPED_TRACE(failure.hang ? "no answer" : "503");
        m_server.on("GET", QStringLiteral("/holidays.ics"), failure);
        startAgain();
        EXPECT_EQ(summaries(), (QStringList{"New Year", "Showa Day"}));
        EXPECT_EQ(m_state->failedSubscriptions.value(), QSet<QString>{id});
        EXPECT_TRUE(m_state->showsSubscriptionReadBefore(id));
    }

    // The server back, with a changed feed: it replaces what was kept, for this run and the next start.
    QByteArray changed = kHolidays;
    changed.replace("Showa Day", "Showa");
    ScriptedResponse answer = feedAnswer();
    answer.body = changed;
    m_server.on("GET", QStringLiteral("/holidays.ics"), answer);
    awaitTask(m_state->refreshSubscriptions());
    EXPECT_TRUE(m_state->failedSubscriptions->isEmpty());
    EXPECT_EQ(summaries(), (QStringList{"New Year", "Showa"}));
    m_server.on("GET", QStringLiteral("/holidays.ics"), ScriptedResponse{.status = 503});
    startAgain();
    EXPECT_EQ(summaries(), (QStringList{"New Year", "Showa"}));

    // Removed: what was kept goes. Subscribed again while the server refuses: a feed never read shows
    // nothing, and its mark does not speak of events read before.
    m_state->removeSubscription(id);
    EXPECT_FALSE(SubscriptionFeedCache::load(id).has_value());
    m_state->addSubscription(QStringLiteral("Holidays"), feedURL(), QStringLiteral("#0B84FF"));
    const QString again = m_state->subscriptions->first().id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_state->failedSubscriptions.value() == QSet<QString>{again}; },
                                kTestPatienceMs));
    EXPECT_TRUE(summaries().isEmpty()) << summaries().join(u',').toStdString();
    EXPECT_FALSE(m_state->showsSubscriptionReadBefore(again));
}

// An answer that is no calendar (a sign-in page behind a redirect, a maintenance page, a page sent as
// a "soft 404") is a failed fetch: the events read before stay, marked, and so does the copy kept for the
// next start, which shows them while the server cannot be reached. A calendar that really emptied is taken.
TEST_F(SubscriptionsTest, AnAnswerThatIsNoCalendarKeepsTheEventsReadBefore) {
    m_state->addSubscription(QStringLiteral("Holidays"), feedURL(), QStringLiteral("#0B84FF"));
    waitForEvents(2);
    const QString id = m_state->subscriptions->first().id;

    const QByteArray signIn =
        "<!DOCTYPE html><html><head><title>Sign in</title></head>"
        "<body><form method=post>...</form></body></html>";
    ScriptedResponse signInPage{.body = signIn, .contentType = "text/html; charset=utf-8"};
    m_server.on("GET", QStringLiteral("/login"), signInPage);
    ScriptedResponse redirect{.status = 302, .body = {}, .contentType = "text/html"};
    redirect.headers = {{"Location", m_server.url(QStringLiteral("/login")).toUtf8()}};
    struct Case {
        const char* what;
        ScriptedResponse answer;
        QString logged;
    };
    const QList<Case> cases{
        {"sign-in page after a redirect", redirect, QStringLiteral("HTTP 200, text/html; charset=utf-8")},
        {"maintenance page", signInPage, QStringLiteral("HTTP 200, text/html; charset=utf-8")},
        {"soft 404 as text", ScriptedResponse{.body = "Not Found", .contentType = "text/plain"},
         QStringLiteral("HTTP 200, text/plain")},
        {"empty body", ScriptedResponse{.body = {}, .contentType = "text/calendar"},
         QStringLiteral("HTTP 200, text/calendar")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.on("GET", QStringLiteral("/holidays.ics"), c.answer);
        awaitTask(m_state->refreshSubscriptions());
        EXPECT_EQ(summaries(), (QStringList{"New Year", "Showa Day"}));
        EXPECT_EQ(m_state->failedSubscriptions.value(), QSet<QString>{id});
        EXPECT_TRUE(m_state->showsSubscriptionReadBefore(id));
        EXPECT_TRUE(syncLogMessages().contains(QStringLiteral("購読「Holidays」を取得できませんでした: ") +
                                               QStringLiteral("カレンダーではない応答です (") + c.logged +
                                               u')'))
            << syncLogMessages().join(u'\n').toStdString();
        const std::optional<QString> kept = SubscriptionFeedCache::load(id);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->toUtf8(), kHolidays);
    }

    // The next start, while the server refuses: the events read before the page came, marked.
    m_server.on("GET", QStringLiteral("/holidays.ics"), ScriptedResponse{.dropConnection = true});
    startAgain();
    EXPECT_EQ(summaries(), (QStringList{"New Year", "Showa Day"}));
    EXPECT_EQ(m_state->failedSubscriptions.value(), QSet<QString>{id});
    EXPECT_TRUE(m_state->showsSubscriptionReadBefore(id));

    // A calendar with no events left is what the feed now holds.
    m_server.on("GET", QStringLiteral("/holidays.ics"),
                ScriptedResponse{.body = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n",
                                 .contentType = "text/calendar"});
    awaitTask(m_state->refreshSubscriptions());
    EXPECT_TRUE(summaries().isEmpty()) << summaries().join(u',').toStdString();
    EXPECT_TRUE(m_state->failedSubscriptions->isEmpty());
}

// A subscription removed while its feed is still on its way leaves nothing in the cache folder.
TEST_F(SubscriptionsTest, ARemovalDuringItsFetchLeavesNoCopyBehind) {
    ScriptedResponse held = feedAnswer();
    held.held = true;
    m_server.on("GET", QStringLiteral("/holidays.ics"), held);
    m_state->addSubscription(QStringLiteral("Holidays"), feedURL(), QStringLiteral("#0B84FF"));
    const QString id = m_state->subscriptions->first().id;
    ASSERT_TRUE(m_server.waitForRequests(1));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_server.heldCount() == 1; }, kTestPatienceMs));

    m_state->removeSubscription(id);
    m_server.releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_feeds.running == 0; }, kTestPatienceMs));
    QCoreApplication::processEvents();
    EXPECT_FALSE(SubscriptionFeedCache::load(id).has_value());
    const QDir folder(AppPaths::cacheDirectory() + QStringLiteral("/subscriptions"));
    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty())
        << folder.entryList(QDir::Files).join(u',').toStdString();
    EXPECT_TRUE(summaries().isEmpty());
}

// A kept copy damaged on disk (zeros after a crash) holds no events: a start without the feed shows none
// and says only that the feed was not fetched.
TEST_F(SubscriptionsTest, ADamagedKeptCopyIsNotShownAsEventsReadBefore) {
    m_state->addSubscription(QStringLiteral("Holidays"), feedURL(), QStringLiteral("#0B84FF"));
    waitForEvents(2);
    const QString id = m_state->subscriptions->first().id;
    const QDir folder(AppPaths::cacheDirectory() + QStringLiteral("/subscriptions"));
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile copy(folder.filePath(files.first()));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write(QByteArray(kHolidays.size(), '\0'));
    copy.close();

    m_server.on("GET", QStringLiteral("/holidays.ics"), ScriptedResponse{.status = 503});
    startAgain();
    EXPECT_TRUE(summaries().isEmpty()) << summaries().join(u',').toStdString();
    EXPECT_EQ(m_state->failedSubscriptions.value(), QSet<QString>{id});
    EXPECT_FALSE(m_state->showsSubscriptionReadBefore(id));
}

// Started without a network: the feed is fetched again on wake and when the network is back.
TEST_F(SubscriptionsTest, FeedsAreFetchedAgainOnWakeAndWhenTheNetworkIsBack) {
    m_server.on("GET", QStringLiteral("/holidays.ics"), ScriptedResponse{.dropConnection = true});
    m_state->isOffline = true;
    m_state->addSubscription(QStringLiteral("Holidays"), feedURL(), QStringLiteral("#0B84FF"));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !m_state->failedSubscriptions->isEmpty(); }, kTestPatienceMs));
    EXPECT_TRUE(m_state->events->isEmpty());
    m_state->installLifecycleObservers();

    const int before = static_cast<int>(m_server.requests().size());
    Q_EMIT m_lifecycle.woke();
    EXPECT_TRUE(m_server.waitForRequests(before + 1));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_feeds.running == 0; }, kTestPatienceMs));

    m_server.on("GET", QStringLiteral("/holidays.ics"), feedAnswer());
    m_state->isOffline = false;
    waitForEvents(2);
    EXPECT_TRUE(m_state->failedSubscriptions->isEmpty());
}

}  // namespace

}  // namespace subscriptions_test
