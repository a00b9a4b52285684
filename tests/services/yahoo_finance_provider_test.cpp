// The quote client against two fake chart hosts and a fake CSV service: the order of the answers, the
// fallbacks from host to host to the CSV service, the fields of a quote and the addresses asked for.
#include "services/chart_api.h"
#include "services/feed_errors.h"
#include "services/feed_providers.h"
#include "support/await_task.h"
#include "support/fake_feed_servers.h"
#include "support/locale_scopes.h"

#include <gtest/gtest.h>

namespace yahoo_finance_provider_test {

namespace {

using Quote = FakeChartServer::Quote;

// Members are built in the order they are declared, and the endpoint scopes read url() while they
// are built, so the three servers must stay above them. Destruction runs the other way round, so
// the scopes go before the servers they point to. GoogleTest makes a new fixture for each test, so
// quotes, scripts and recorded requests do not carry over.
class YahooFinanceProviderTest : public ::testing::Test {
protected:
    FakeChartServer m_primary;
    FakeChartServer m_secondary;
    FakeCsvQuoteServer m_csv;
    ScopedEndpoint m_primaryRoot{"DAYMOSAIC_STOCK_QUOTES_PRIMARY_URL", m_primary.url()};
    ScopedEndpoint m_secondaryRoot{"DAYMOSAIC_STOCK_QUOTES_SECONDARY_URL", m_secondary.url()};
    ScopedEndpoint m_csvRoot{"DAYMOSAIC_STOCK_QUOTES_CSV_URL", m_csv.url()};
    // Expected names such as "Apple" and "Microsoft" are compared literally, under this one
    // interface language.
    InterfaceLanguage m_english{QStringLiteral("en")};

    QList<StockQuote> quotes(const QStringList& symbols) {
        // The temporary provider lives until the end of the full expression, so it outlasts the
        // awaited task. Storing the task in one statement and awaiting it in the next would
        // destroy the provider first.
        return awaitTask(YahooFinanceProvider().quotes(symbols));
    }
    // Keeps order and duplicates, because both are part of what the tests compare.
    static QStringList symbolsOf(const QList<StockQuote>& quotes) {
        QStringList symbols;
        for (const StockQuote& quote : quotes) {
            symbols.append(quote.symbol);
        }
        return symbols;
    }
};

TEST_F(YahooFinanceProviderTest, AnswersFollowTheListWhateverOrderTheyArriveIn) {
    m_primary.quotes.insert(QStringLiteral("AAPL"), Quote{190.5, 188});
    // By position: price, the chart's previous close, the plain previous close, the short name and
    // the currency. The two empty braces leave out the plain close and the short name.
    m_primary.quotes.insert(QStringLiteral("^N225"), Quote{38000, 37500, {}, {}, QStringLiteral("JPY"), 300});
    // "XYZ" is unknown everywhere: 404 from both hosts, "N/D" from the CSV service.
    const QList<StockQuote> found =
        quotes({QStringLiteral("AAPL"), QStringLiteral("^N225"), QStringLiteral("XYZ")});
    // The symbol nobody knows is left out without a placeholder or an exception, and the other two
    // quotes survive it.
    EXPECT_EQ(symbolsOf(found), (QStringList{QStringLiteral("AAPL"), QStringLiteral("^N225")}));
    // The fallback is per symbol: AAPL and ^N225 stop at the primary host, and only the unanswered
    // one moves on.
    EXPECT_EQ(m_secondary.askedSymbols(), QStringList{QStringLiteral("XYZ")});
    // An assertion that ends the test, because first() must not be called on an empty list.
    ASSERT_EQ(m_csv.requests().size(), 1);
    EXPECT_EQ(m_csv.requests().first().query.queryItemValue("s"), QStringLiteral("xyz.us"));

    // Duplicates give duplicates; no symbol, no request.
    EXPECT_EQ(symbolsOf(quotes({QStringLiteral("AAPL"), QStringLiteral("AAPL")})),
              (QStringList{QStringLiteral("AAPL"), QStringLiteral("AAPL")}));
    // The log already holds the requests from above, so the empty list is checked against this
    // count and not against zero.
    const qsizetype asked = m_primary.requests().size();
    EXPECT_TRUE(quotes({}).isEmpty());
    EXPECT_EQ(m_primary.requests().size(), asked);
}

TEST_F(YahooFinanceProviderTest, AFailingPrimaryHostGivesWayToTheSecondary) {
    m_primary.scripted = ScriptedResponse{500, "{\"chart\":{\"result\":null}}"};
    m_secondary.quotes.insert(QStringLiteral("MSFT"), Quote{420.25, 415});
    const QList<StockQuote> found = quotes({QStringLiteral("MSFT")});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().price, 420.25);
    // One failure is enough to move on: the primary host is not tried a second time.
    EXPECT_EQ(m_primary.requests().size(), 1);
    EXPECT_EQ(m_secondary.requests().size(), 1);
    // The chain stops at the first host that answers, so the CSV service is not reached.
    EXPECT_TRUE(m_csv.requests().isEmpty());
    // The finance services see a browser.
    EXPECT_EQ(m_secondary.requests().first().header("User-Agent"),
              QByteArray("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15"));
    EXPECT_EQ(m_secondary.requests().first().target,
              QByteArray("/v8/finance/chart/MSFT?range=1d&interval=1d"));
}

// Asks one host directly through chartQuote, so that no fallback can cover up a wrong reading of
// the answer.
TEST_F(YahooFinanceProviderTest, QuoteFieldsComeFromThePresetsThenTheAnswer) {
    struct Case {
        const char* name;
        const char* symbol;
        Quote quote;
        StockQuote expected;
    };
    // The chart's close comes first, then the plain one, then none: 188 beats 187, 187 stands in
    // when 188 is left out, and Quote{190} has no close. Quote{190} also shows that a currency not
    // given reads as USD, so the last case has to pass std::nullopt to get the empty currency.
    const Case cases[] = {
        {"a preset name wins over the short name",
         "AAPL",
         Quote{190, 188, 187, QStringLiteral("Apple Inc.")},
         {"AAPL", "Apple", 190, 188, "USD"}},
        {"the previous close when the chart gives none",
         "AAPL",
         Quote{190, {}, 187},
         {"AAPL", "Apple", 190, 187, "USD"}},
        {"no close at all", "AAPL", Quote{190}, {"AAPL", "Apple", 190, std::nullopt, "USD"}},
        {"the short name outside the table",
         "^FCHI",
         Quote{8000, 7900, {}, QStringLiteral("CAC 40")},
         {"^FCHI", "CAC 40", 8000, 7900, "USD"}},
        {"the symbol without a short name, no currency",
         "DOGE-USD",
         Quote{0.15, {}, {}, {}, std::nullopt},
         {"DOGE-USD", "DOGE-USD", 0.15, std::nullopt, ""}},
    };
    for (const Case& c : cases) {
        // AAPL comes up three times, so each insert has to replace the quote of the case before.
        m_primary.quotes.insert(QString::fromLatin1(c.symbol), c.quote);
        const StockQuote quote =
            awaitTask(YahooFinanceProvider().chartQuote(QString::fromLatin1(c.symbol), m_primary.url()));
        EXPECT_EQ(quote, c.expected) << c.name;
    }
    // An answer without a price has no quote.
    m_primary.quotes.insert(QStringLiteral("EMPTY"), Quote{});
    // Without the ADD_FAILURE a call that returns normally would pass unnoticed. An exception of
    // another type leaves the test body and is reported by GoogleTest.
    try {
        awaitTask(YahooFinanceProvider().chartQuote(QStringLiteral("EMPTY"), m_primary.url()));
        ADD_FAILURE() << "a quote without a price";
    } catch (const StockQuoteError& error) {
        EXPECT_EQ(error.kind(), StockQuoteError::Kind::empty);
    }
}

// Checked twice: first the escaping function alone, then the path that reaches the server after
// QUrl has handled it.
TEST_F(YahooFinanceProviderTest, SymbolsAreEscapedForThePath) {
    // Letters, digits, "-" and "." stay as they are, and so does the Japanese name. "_" and "~"
    // are escaped here although a URL would allow them.
    for (const auto& [symbol, escaped] :
         {std::pair{"^N225", "%5EN225"}, std::pair{"USDJPY=X", "USDJPY%3DX"}, std::pair{"7203.T", "7203.T"},
          std::pair{"BTC-USD", "BTC-USD"}, std::pair{"A_B", "A%5FB"}, std::pair{"A~B", "A%7EB"},
          std::pair{"A B", "A%20B"}, std::pair{"トヨタ", "トヨタ"}, std::pair{"A/B", "A%2FB"}}) {
        // Both sides are read as UTF-8 because one pair is not ASCII; fromLatin1 would garble it.
        EXPECT_EQ(escapedChartSymbol(QString::fromUtf8(symbol)), QString::fromUtf8(escaped)) << symbol;
    }
    // What goes over the wire: QUrl writes %5F and %7E as "_" and "~", which mean the same.
    quotes(
        {QStringLiteral("^N225"), QStringLiteral("USDJPY=X"), QStringLiteral("A_B"), QStringLiteral("A~B")});
    // The primary host knows none of these symbols, but it still records each request, and the
    // paths are all this part needs.
    QList<QByteArray> targets;
    for (const RecordedRequest& request : m_primary.requests()) {
        targets.append(request.target.left(request.target.indexOf('?')));
    }
    // Sorting takes the arrival order out of the comparison. The expected list is in byte order:
    // "%" before "A", "A_B" before "A~B", and "U" last.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (QList<QByteArray>{"/v8/finance/chart/%5EN225", "/v8/finance/chart/A_B",
                                          "/v8/finance/chart/A~B", "/v8/finance/chart/USDJPY%3DX"}));
}

// Neither chart host is given a quote, so each symbol falls through both of them.
TEST_F(YahooFinanceProviderTest, TheCsvServiceIsTheLastResort) {
    // The fake is keyed by the CSV form of a symbol, not by the one the caller uses: AAPL is
    // "aapl.us" and ^N225 is "^nkx".
    m_csv.closes.insert(QStringLiteral("aapl.us"), 181.18);
    m_csv.closes.insert(QStringLiteral("^nkx"), 38123.5);
    const QList<StockQuote> found =
        quotes({QStringLiteral("AAPL"), QStringLiteral("^N225"), QStringLiteral("SOL-USD")});
    ASSERT_EQ(found.size(), 2);
    // A CSV quote has a price but no previous close and no currency. The symbol is the one asked
    // for, not "aapl.us", and the name still comes from the presets.
    EXPECT_EQ(found[0], (StockQuote{"AAPL", "Apple", 181.18, std::nullopt, ""}));
    EXPECT_EQ(found[1].price, 38123.5);
    // SOL-USD has no CSV form: the service is not asked for it.
    QStringList asked;
    for (const RecordedRequest& request : m_csv.requests()) {
        // Fully decoded, so the comparison holds whether or not "^" was percent-encoded on the
        // way.
        asked.append(request.query.queryItemValue("s", QUrl::FullyDecoded));
        EXPECT_EQ(request.query.queryItemValue("f"), QStringLiteral("sd2t2ohlcv"));
        EXPECT_EQ(request.query.queryItemValue("e"), QStringLiteral("csv"));
    }
    // "^" sorts before "a" by character code, which gives the order expected below.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (QStringList{QStringLiteral("^nkx"), QStringLiteral("aapl.us")}));
}

TEST_F(YahooFinanceProviderTest, ACsvSymbolIsOneQueryValue) {
    // "&" and "#" in a typed symbol must not add query items or cut the query short.
    m_csv.closes.insert(QStringLiteral("a&f#b.us"), 12.5);
    const StockQuote quote = awaitTask(YahooFinanceProvider().csvQuote(QStringLiteral("A&F#B")));
    EXPECT_EQ(quote.price, 12.5);
    ASSERT_EQ(m_csv.requests().size(), 1);
    const QUrlQuery& query = m_csv.requests().first().query;
    // The three items are s, f and e. Put into the address unescaped, "a&f#b.us" would end s at
    // "a", start a second f and lose everything after "#" as a fragment.
    EXPECT_EQ(query.queryItems().size(), 3);
    EXPECT_EQ(query.queryItemValue("s", QUrl::FullyDecoded), QStringLiteral("a&f#b.us"));
    EXPECT_EQ(query.queryItemValue("f"), QStringLiteral("sd2t2ohlcv"));
}

TEST_F(YahooFinanceProviderTest, CsvAnswersAreReadByTheirSecondLine) {
    // A case without a price expects an exception of the kind in failure; a case with a price
    // ignores that member.
    struct Case {
        const char* name;
        ScriptedResponse answer;
        std::optional<double> price;
        StockQuoteError::Kind failure = StockQuoteError::Kind::empty;
    };
    // The price is the seventh field, Close: in "MSFT.US,d,t,1,2,3,4.5,6" that is 4.5. The line
    // without enough fields stops after six. In the 503 case the body would parse, so the status
    // alone decides. Bytes that are not UTF-8 are a bad response, while an absent or unreadable
    // price is an empty one.
    const Case cases[] = {
        {"header and line",
         {200,
          "Symbol,Date,Time,Open,High,Low,Close,Volume\nMSFT.US,2026-04-14,22:00:09,181.99,182.76,180.17,181."
          "18,100\n",
          "text/csv"},
         181.18},
        {"carriage returns", {200, "h\r\nMSFT.US,d,t,1,2,3,4.5,6\r\n", "text/csv"}, 4.5},
        {"empty lines are skipped", {200, "\n\nh\n\nMSFT.US,d,t,1,2,3,7,8", "text/csv"}, 7},
        {"a single line",
         {200, "MSFT.US,2026-04-14,22:00:09,181.99,182.76,180.17,181.18,100\n", "text/csv"},
         {}},
        {"too few fields", {200, "h\nMSFT.US,d,t,1,2,3\n", "text/csv"}, {}},
        {"no number", {200, "h\nMSFT.US,N/D,N/D,N/D,N/D,N/D,N/D,N/D\n", "text/csv"}, {}},
        {"not UTF-8",
         {200, "h\nMSFT.US,d,t,1,2,3,\xff\xfe,8\n", "text/csv"},
         {},
         StockQuoteError::Kind::badResponse},
        {"an error status",
         {503, "h\nMSFT.US,d,t,1,2,3,4,5\n", "text/csv"},
         {},
         StockQuoteError::Kind::badResponse},
    };
    for (const Case& c : cases) {
        m_csv.scripted = c.answer;
        try {
            const StockQuote quote = awaitTask(YahooFinanceProvider().csvQuote(QStringLiteral("MSFT")));
            // Ends the test before *c.price is read from an empty optional, should a quote come
            // back where a failure is expected.
            ASSERT_TRUE(c.price.has_value()) << c.name << " gave a quote";
            EXPECT_EQ(quote, (StockQuote{"MSFT", "Microsoft", *c.price, std::nullopt, ""})) << c.name;
        } catch (const StockQuoteError& error) {
            EXPECT_FALSE(c.price.has_value()) << c.name;
            EXPECT_EQ(error.kind(), c.failure) << c.name;
        }
    }
    // Takes the last case's 503 away, since that would give the same error kind as the one
    // expected below.
    m_csv.scripted.reset();
    try {
        awaitTask(YahooFinanceProvider().csvQuote(QStringLiteral("^FTSE")));
        ADD_FAILURE() << "a symbol without a CSV form was asked for";
    } catch (const StockQuoteError& error) {
        // A symbol that cannot be translated counts as badResponse, not as empty.
        EXPECT_EQ(error.kind(), StockQuoteError::Kind::badResponse);
    }
}

TEST(CsvQuoteSymbol, TableThenTokyoThenPlainTickers) {
    // ETH-USD and USDJPY=X translate through the table, not by their shape: SOL-USD and GBPUSD=X
    // look alike and have no CSV form. A ".T" ending becomes ".jp" for letters as well as digits,
    // and a plain ticker is put in lower case and gets ".us".
    for (const auto& [symbol, csv] :
         {std::pair{"^N225", "^nkx"}, std::pair{"^GSPC", "^spx"}, std::pair{"USDJPY=X", "usdjpy"},
          std::pair{"ETH-USD", "ethusd"}, std::pair{"7203.T", "7203.jp"}, std::pair{"abc.T", "abc.jp"},
          std::pair{"MSFT", "msft.us"}, std::pair{"AAPL", "aapl.us"}}) {
        EXPECT_EQ(csvQuoteSymbol(QString::fromLatin1(symbol)), QString::fromLatin1(csv)) << symbol;
    }
    // These get std::nullopt and not a guess such as "brk.b.us", which would ask the service for a
    // different symbol.
    for (const char* none : {"SOL-USD", "^FTSE", "BRK.B", "GBPUSD=X"}) {
        EXPECT_EQ(csvQuoteSymbol(QString::fromLatin1(none)), std::nullopt) << none;
    }
}

}  // namespace

}  // namespace yahoo_finance_provider_test
