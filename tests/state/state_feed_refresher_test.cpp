// The weather and quote refreshes of the state over scripted providers and a scripted locator: when
// they ask at all, the fallback place, failures keeping what was shown, and only the newest refresh
// (or a switch-off after it) having the last word.
#include "state/state_feed_refresher.h"
#include "behaviour_fakes.h"

#include <QSignalSpy>

namespace state_feed_refresher_test {

namespace {

// A locator answering `answer`, after `gate` opens when one is set.
class ScriptedLocator final : public LocationOnce {
public:
    std::optional<Coordinate> answer;
    std::shared_ptr<Gate> gate;
    int asked = 0;

    QCoro::Task<std::optional<Coordinate>> current() override {
        ++asked;
        const std::shared_ptr<Gate> waitFor = gate;
        const std::optional<Coordinate> result = answer;
        if (waitFor) {
            co_await waitFor->wait();
        }
        co_return result;
    }
};

// The next scripted item, or an empty one when the script has run out.
template <typename T>
T takeNext(std::deque<T>& script) {
    if (script.empty()) {
        return T();
    }
    T next = std::move(script.front());
    script.pop_front();
    return next;
}

// Forecasts by order of asking: each call takes the next scripted answer (an info, or a failure) and
// the next gate, when there are any.
class ScriptedWeatherProvider final : public WeatherProvider {
public:
    std::deque<std::optional<WeatherInfo>> answers;  // nothing: the call fails
    std::deque<std::shared_ptr<Gate>> gates;
    QList<Coordinate> asked;

    QCoro::Task<WeatherInfo> forecast(Coordinate where) override {
        asked.append(where);
        const std::optional<WeatherInfo> answer = takeNext(answers);
        if (const std::shared_ptr<Gate> gate = takeNext(gates)) {
            co_await gate->wait();
        }
        if (!answer) {
            throw AppError(QStringLiteral("失敗"), QStringLiteral("failed"));
        }
        co_return *answer;
    }
};

class ScriptedStockProvider final : public StockProvider {
public:
    std::deque<QList<StockQuote>> answers;  // an empty list: every symbol failed
    std::deque<std::shared_ptr<Gate>> gates;
    QList<QStringList> asked;
    bool throws = false;

    QCoro::Task<QList<StockQuote>> quotes(QStringList symbols) override {
        asked.append(symbols);
        const QList<StockQuote> answer = takeNext(answers);
        if (const std::shared_ptr<Gate> gate = takeNext(gates)) {
            co_await gate->wait();
        }
        if (throws) {
            throw AppError(QStringLiteral("失敗"), QStringLiteral("failed"));
        }
        co_return answer;
    }
};

WeatherInfo forecastWithTemperature(double temperature) {
    WeatherInfo info;
    info.currentTemp = temperature;
    info.todayKey = at("Asia/Tokyo", 2026, 4, 15, 0);
    return info;
}

StockQuote quote(const char* symbol, double price) {
    return {QString::fromLatin1(symbol), QString::fromLatin1(symbol), price, std::nullopt, QString()};
}

class StateFeedRefresherTest : public BehaviourFixture {
protected:
    StateFeedRefresher m_feeds;
    std::unique_ptr<AppState> m_state;
    ScriptedLocator* m_locator = nullptr;
    ScriptedWeatherProvider* m_weather = nullptr;
    ScriptedStockProvider* m_stocks = nullptr;

    void makeStateWith(const QVariantMap& stored = {}) {
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
            m_store.setValue(it.key(), it.value());
        }
        m_state = makeState();
        auto locator = std::make_unique<ScriptedLocator>();
        m_locator = locator.get();
        m_state->locator = std::move(locator);
        auto weather = std::make_unique<ScriptedWeatherProvider>();
        m_weather = weather.get();
        m_state->weatherProvider = std::move(weather);
        auto stocks = std::make_unique<ScriptedStockProvider>();
        m_stocks = stocks.get();
        m_state->stockProvider = std::move(stocks);
    }
    void refreshWeather() { awaitTask(m_feeds.refreshWeather(*m_state)); }
    void refreshStocks() { awaitTask(m_feeds.refreshStocks(*m_state)); }
};

TEST_F(StateFeedRefresherTest, WeatherIsFetchedWhenTheWindowOrTheMenuBarShowsIt) {
    struct Case {
        bool showWeather;
        const char* icon;
        bool fetched;
    };
    for (const Case& c : {Case{true, "date", true}, Case{false, "date", false}, Case{false, "weather", true},
                          Case{true, "weather", true}, Case{false, "Weather", false}}) {
        makeStateWith({{QStringLiteral("showWeather"), c.showWeather},
                       {QStringLiteral("menuBarIcon"), QString::fromLatin1(c.icon)}});
        m_weather->answers.push_back(forecastWithTemperature(20));
        refreshWeather();
        const std::string name = std::string(c.showWeather ? "shown, " : "hidden, ") + c.icon;
        EXPECT_EQ(m_locator->asked, c.fetched ? 1 : 0) << name;
        EXPECT_EQ(m_weather->asked.size(), c.fetched ? 1 : 0) << name;
        EXPECT_EQ(m_state->weather->has_value(), c.fetched) << name;
    }
}

TEST_F(StateFeedRefresherTest, TheFallbackPlaceIsTokyoAndOnlyItSetsTheFlag) {
    makeStateWith();
    m_weather->answers.push_back(forecastWithTemperature(20));
    refreshWeather();
    ASSERT_EQ(m_weather->asked.size(), 1);
    EXPECT_EQ(m_weather->asked.first(), (Coordinate{35.6785, 139.6823}));
    ASSERT_TRUE(m_state->weather->has_value());
    EXPECT_TRUE(m_state->weather.value()->locationFallback);

    m_locator->answer = Coordinate{43.06, 141.35};
    m_weather->answers.push_back(forecastWithTemperature(12));
    refreshWeather();
    EXPECT_EQ(m_weather->asked.last(), (Coordinate{43.06, 141.35}));
    EXPECT_EQ(m_state->weather.value()->currentTemp, 12);
    EXPECT_FALSE(m_state->weather.value()->locationFallback);
}

TEST_F(StateFeedRefresherTest, AFailedFetchKeepsTheEarlierWeather) {
    makeStateWith();
    m_locator->answer = Coordinate{1, 2};
    m_weather->answers.push_back(forecastWithTemperature(20));
    m_weather->answers.push_back(std::nullopt);
    refreshWeather();
    QSignalSpy published(m_state.get(), &AppState::feedsChanged);
    refreshWeather();
    EXPECT_EQ(m_weather->asked.size(), 2);
    EXPECT_EQ(m_state->weather.value()->currentTemp, 20);
    EXPECT_EQ(published.count(), 0);
}

TEST_F(StateFeedRefresherTest, OnlyTheNewestWeatherRefreshPublishes) {
    makeStateWith();
    // The older refresh is still waiting for its forecast when the newer one finishes.
    auto older = std::make_shared<Gate>();
    auto newer = std::make_shared<Gate>();
    m_weather->answers = {forecastWithTemperature(10), forecastWithTemperature(30)};
    m_weather->gates = {older, newer};
    QCoro::Task<> first = m_feeds.refreshWeather(*m_state);
    QCoro::Task<> second = m_feeds.refreshWeather(*m_state);
    ASSERT_TRUE(older->hasWaiter() && newer->hasWaiter());
    newer->open();
    older->open();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(m_state->weather.value()->currentTemp, 30);

    // Switching the weather off empties it; a refresh started before brings nothing back, also one
    // still waiting for the place.
    auto late = std::make_shared<Gate>();
    m_weather->answers = {forecastWithTemperature(40)};
    m_weather->gates = {late};
    QCoro::Task<> fetching = m_feeds.refreshWeather(*m_state);
    m_locator->gate = std::make_shared<Gate>();
    m_weather->answers.push_back(forecastWithTemperature(50));
    QCoro::Task<> locating = m_feeds.refreshWeather(*m_state);
    m_state->showWeather = false;
    EXPECT_FALSE(m_state->weather->has_value());
    late->open();
    m_locator->gate->open();
    awaitTask(std::move(fetching));
    awaitTask(std::move(locating));
    EXPECT_FALSE(m_state->weather->has_value());
    EXPECT_EQ(m_weather->asked.size(), 3) << "the refresh outdated while locating asks for no forecast";
}

TEST_F(StateFeedRefresherTest, QuotesAreFetchedWhileShownAnywhereAndEmptiedOtherwise) {
    // Neither place shows quotes: emptied without a request, and nothing published when already empty.
    makeStateWith();
    m_state->stocks = QList<StockQuote>{quote("AAPL", 1), quote("MSFT", 2), quote("^N225", 3)};
    refreshStocks();
    EXPECT_TRUE(m_state->stocks->isEmpty());
    QSignalSpy published(m_state.get(), &AppState::feedsChanged);
    refreshStocks();
    EXPECT_EQ(published.count(), 0);
    EXPECT_TRUE(m_stocks->asked.isEmpty());

    // The menu bar alone is enough; the list is asked for as stored, duplicates and all.
    makeStateWith(
        {{QStringLiteral("menuBarShowsStocks"), true}, {QStringLiteral("stockSymbols"), "AAPL,AAPL"}});
    m_stocks->answers.push_back({quote("AAPL", 190), quote("AAPL", 190)});
    refreshStocks();
    EXPECT_EQ(m_stocks->asked, (QList<QStringList>{{QStringLiteral("AAPL"), QStringLiteral("AAPL")}}));
    EXPECT_EQ(m_state->stocks->size(), 2);

    // No symbol left: emptied, nothing asked.
    m_state->stockSymbols = QStringList();
    refreshStocks();
    EXPECT_TRUE(m_state->stocks->isEmpty());
    EXPECT_EQ(m_stocks->asked.size(), 1);
}

TEST_F(StateFeedRefresherTest, WhenEverySymbolFailsTheQuotesOfListedSymbolsStay) {
    makeStateWith(
        {{QStringLiteral("showStocks"), true}, {QStringLiteral("stockSymbols"), "AAPL,^N225,MSFT"}});
    m_stocks->answers.push_back({quote("AAPL", 190), quote("^N225", 38000), quote("MSFT", 420)});
    refreshStocks();
    ASSERT_EQ(m_state->stocks->size(), 3);

    // Same list, all failing: everything stays, nothing is published.
    QSignalSpy published(m_state.get(), &AppState::feedsChanged);
    refreshStocks();
    EXPECT_EQ(m_state->stocks->size(), 3);
    EXPECT_EQ(published.count(), 0);

    // A changed list whose symbols all fail: the removed symbol's quote goes, the others stay.
    m_state->stockSymbols =
        QStringList{QStringLiteral("MSFT"), QStringLiteral("AAPL"), QStringLiteral("NEW")};
    refreshStocks();
    EXPECT_EQ(m_state->stocks.value(), (QList<StockQuote>{quote("AAPL", 190), quote("MSFT", 420)}));

    // A provider that throws changes nothing either.
    m_stocks->throws = true;
    refreshStocks();
    EXPECT_EQ(m_state->stocks->size(), 2);
}

TEST_F(StateFeedRefresherTest, AQuoteRefreshOutdatedBySwitchingQuotesOffPublishesNothing) {
    makeStateWith({{QStringLiteral("showStocks"), true}, {QStringLiteral("stockSymbols"), "AAPL"}});
    auto gate = std::make_shared<Gate>();
    m_stocks->answers.push_back({quote("AAPL", 190)});
    m_stocks->gates.push_back(gate);
    QCoro::Task<> refreshing = m_feeds.refreshStocks(*m_state);
    m_state->showStocks = false;
    gate->open();
    awaitTask(std::move(refreshing));
    EXPECT_TRUE(m_state->stocks->isEmpty());

    // Between two refreshes under way, the one started last wins whichever ends first.
    m_state->showStocks = true;
    auto first = std::make_shared<Gate>();
    auto second = std::make_shared<Gate>();
    m_stocks->answers = {{quote("AAPL", 1)}, {quote("AAPL", 2)}};
    m_stocks->gates = {first, second};
    QCoro::Task<> older = m_feeds.refreshStocks(*m_state);
    QCoro::Task<> newer = m_feeds.refreshStocks(*m_state);
    second->open();
    first->open();
    awaitTask(std::move(older));
    awaitTask(std::move(newer));
    EXPECT_EQ(m_state->stocks.value(), QList<StockQuote>{quote("AAPL", 2)});
}

TEST(FeedRefresherShared, TheStateFeedsAreTheDefault) {
    EXPECT_NE(dynamic_cast<StateFeedRefresher*>(&FeedRefresher::shared()), nullptr);
}

}  // namespace

}  // namespace state_feed_refresher_test
