// The price history against two fake chart hosts: the candles read from an answer, the fallback to the
// second host, and `empty` whatever went wrong on both.
#include "services/stock_chart_fetcher.h"
#include "services/feed_errors.h"
#include "support/await_task.h"
#include "support/fake_feed_servers.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace stock_chart_fetcher_test {

namespace {

using History = FakeChartServer::History;
// Tests StockChartFetcher against two fake chart servers, handed over in the order primary,
// secondary. Each server answers from its histories by symbol, or with `scripted` once that is
// set. The fixture's history() waits for the candles, and failureOf() turns a thrown
// StockQuoteError into its kind. Timestamps beyond the range of dates are tested on decodeHistory
// directly, without a server.
constexpr qint64 t0 = 1776211200;  // 2026-04-15 00:00 UTC

class StockChartFetcherTest : public ::testing::Test {
protected:
    FakeChartServer m_primary;
    FakeChartServer m_secondary;

    // Range and interval are fixed at 5d and 30m, which is what the expected request target ends
    // in. Only the silent hosts need a shorter time-out than the default.
    QList<StockPoint> history(const QString& symbol,
                              std::chrono::milliseconds timeout = std::chrono::seconds(12)) {
        return awaitTask(StockChartFetcher::history(symbol, QStringLiteral("5d"), QStringLiteral("30m"),
                                                    {m_primary.url(), m_secondary.url()}, timeout));
    }
    // Any other exception type passes through and fails the test. When nothing is thrown,
    // ADD_FAILURE reports it, and badResponse is returned only because a value is needed.
    static StockQuoteError::Kind failureOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const StockQuoteError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "no StockQuoteError";
        return StockQuoteError::Kind::badResponse;
    }
};

QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

TEST_F(StockChartFetcherTest, AsksWithTheEscapedSymbolRangeAndInterval) {
    // The lists of a History are timestamps, open, high, low and close, in that order. Empty
    // braces stand for a price list without values.
    m_primary.histories.insert(QStringLiteral("^N225"),
                               History{{t0, t0 + 1800}, {}, {}, {}, QList<std::optional<double>>{1, 2}});
    history(QStringLiteral("^N225"));
    ASSERT_EQ(m_primary.requests().size(), 1);
    EXPECT_EQ(m_primary.requests().first().target,
              QByteArray("/v8/finance/chart/%5EN225?range=5d&interval=30m"));
    EXPECT_EQ(m_primary.requests().first().header("User-Agent"),
              QByteArray("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15"));
    // The first host gave candles, so the second is not asked at all.
    EXPECT_TRUE(m_secondary.requests().isEmpty());
}

// The close decides whether a candle exists, and each other price falls back to it one by one. In
// "a short open list", index 0 has the open 9 and takes 10 for high and low; index 1 has no open,
// so all four prices are 11. Surplus closes or timestamps without a partner are left out.
TEST_F(StockChartFetcherTest, CandlesWithoutACloseAreDroppedAndMissingPricesAreTheClose) {
    struct Case {
        const char* name;
        History history;
        QList<StockPoint> expected;
    };
    const Case cases[] = {
        {"a null close",
         {{t0, t0 + 60, t0 + 120}, {}, {}, {}, QList<std::optional<double>>{10, std::nullopt, 12}},
         {{at(t0), 10, 10, 10, 10}, {at(t0 + 120), 12, 12, 12, 12}}},
        {"a short open list, no high or low",
         {{t0, t0 + 60}, QList<std::optional<double>>{9}, {}, {}, QList<std::optional<double>>{10, 11}},
         {{at(t0), 9, 10, 10, 10}, {at(t0 + 60), 11, 11, 11, 11}}},
        {"a null open, full high and low",
         {{t0},
          QList<std::optional<double>>{std::nullopt},
          QList<std::optional<double>>{15},
          QList<std::optional<double>>{5},
          QList<std::optional<double>>{10}},
         {{at(t0), 10, 15, 5, 10}}},
        {"more closes than timestamps",
         {{t0}, {}, {}, {}, QList<std::optional<double>>{1, 2, 3}},
         {{at(t0), 1, 1, 1, 1}}},
        {"fewer closes than timestamps",
         {{t0, t0 + 60, t0 + 120}, {}, {}, {}, QList<std::optional<double>>{1, 2}},
         {{at(t0), 1, 1, 1, 1}, {at(t0 + 60), 2, 2, 2, 2}}},
    };
    for (const Case& c : cases) {
        // Replaces the previous case under the same symbol. The second host knows no "X", so it
        // cannot cover up a wrong reading of the first host's answer.
        m_primary.histories.insert(QStringLiteral("X"), c.history);
        EXPECT_EQ(history(QStringLiteral("X")), c.expected) << c.name;
    }
}

TEST_F(StockChartFetcherTest, TheSecondHostAnswersWhenTheFirstHasNoCandles) {
    // A well-formed answer whose closes are all null yields no candles, and that counts as a
    // failure of this host.
    m_primary.histories.insert(
        QStringLiteral("AAPL"),
        History{{t0, t0 + 60}, {}, {}, {}, QList<std::optional<double>>{std::nullopt, std::nullopt}});
    m_secondary.histories.insert(QStringLiteral("AAPL"),
                                 History{{t0}, {}, {}, {}, QList<std::optional<double>>{190}});
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(history(QStringLiteral("AAPL")), (QList<StockPoint>{{at(t0), 190, 190, 190, 190}}));

    // The first host fails outright: the same.
    m_primary.scripted = ScriptedResponse{429, "Too Many Requests", "text/plain"};
    EXPECT_EQ(history(QStringLiteral("AAPL")).size(), 1);
}

TEST_F(StockChartFetcherTest, BothHostsFailingGiveEmptyWhateverWentWrong) {
    // Unknown symbol (404 on both).
    EXPECT_EQ(failureOf([&] { history(QStringLiteral("NOPE")); }), StockQuoteError::Kind::empty);
    // A body that is no chart record, and no closes at all.
    m_primary.scripted = ScriptedResponse{200, "<html></html>", "text/html"};
    m_secondary.histories.insert(QStringLiteral("AAPL"), History{{t0}, {}, {}, {}, std::nullopt});
    EXPECT_EQ(failureOf([&] { history(QStringLiteral("AAPL")); }), StockQuoteError::Kind::empty);
    // Both hosts silent: their time-outs end in `empty`, not in a time-out error.
    m_primary.scripted = ScriptedResponse{200, {}, "application/json", {}, 0, true};
    m_secondary.scripted = ScriptedResponse{200, {}, "application/json", {}, 0, true};
    // 150 ms replaces the default of 12 seconds, which the test would otherwise have to sit out on
    // silent hosts.
    EXPECT_EQ(failureOf([&] { history(QStringLiteral("AAPL"), std::chrono::milliseconds(150)); }),
              StockQuoteError::Kind::empty);
    EXPECT_EQ(m_primary.requests().size(), 3);
    // The second host was asked in all three rounds, so a time-out on the first does not end the
    // attempt. Three requests each also means that no host is asked twice in a round.
    EXPECT_EQ(m_secondary.requests().size(), 3);
}

TEST(StockChartHistory, ATimestampOutOfEveryDatesRangeIsRefused) {
    // Builds the smallest usable answer: one timestamp and one close of 5, with the other prices
    // left to the close.
    const auto answer = [](const QByteArray& timestamp) {
        return R"({"chart":{"result":[{"timestamp":[)" + timestamp +
               R"(],"indicators":{"quote":[{"close":[5]}]}}]}})";
    };
    EXPECT_EQ(StockChartFetcher::decodeHistory(answer("1776211200")),
              (QList<StockPoint>{{at(t0), 5, 5, 5, 5}}));
    // The first two values do not fit a 64-bit integer, whose limit is about 9.2e18. The third
    // does fit, but it is 10000-01-01 00:00 UTC, one second after the last four-digit year.
    for (const QByteArray& timestamp :
         {QByteArray("1.7e136"), QByteArray("-1e19"), QByteArray("253402300800")}) {
        EXPECT_THROW((void)StockChartFetcher::decodeHistory(answer(timestamp)), FeedDecodingError)
            << timestamp.constData();
    }
}

}  // namespace

}  // namespace stock_chart_fetcher_test
