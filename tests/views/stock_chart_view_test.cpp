// The chart sheet over a fake chart host: the stored period and type, loading and its outcomes, the
// header's quote, the drawn chart and its colours, and the ways out.
#include "views/stocks/stock_chart_view.h"
#include "state/behaviour_fakes.h"
#include "support/fake_feed_servers.h"
#include "support/locale_scopes.h"
#include "support/patience.h"
#include "views/segmented_picker.h"
#include "views/style/named_colors.h"

#include <QAreaSeries>
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace stock_chart_view_test {

namespace {

using History = FakeChartServer::History;

// Points the chart sheet at two local fake hosts, lets it load a price history, and checks both
// the requests that arrived and the chart that was drawn. A test first fills the primary host with
// a history for its symbol, then opens a view and waits for it to leave the loading state. Stored
// settings go in before the view opens, and picker clicks afterwards are checked against both the
// preferences and the request log. Header tests assign quotes to the state directly, without the
// hosts.
QChartView& chartViewOf(const StockChartView& view) {
    auto* chart = qobject_cast<QChartView*>(view.chartCanvas());
    EXPECT_NE(chart, nullptr) << "a chart was drawn";
    return *chart;
}
// Time of the first candle in seconds; history() places each later one 86400 seconds, a day, after
// the one before.
constexpr qint64 t0 = 1776211200;

// Builds a host's answer from closing prices. Where opens is shorter than closes, the candle opens
// at its own close and so counts as unchanged. The delay travels with the history and makes the
// host answer late.
History history(const QList<double>& closes, const QList<double>& opens = {}, int delayMs = 0) {
    History result;
    QList<std::optional<double>> closeList;
    QList<std::optional<double>> openList;
    QList<std::optional<double>> highs;
    QList<std::optional<double>> lows;
    for (qsizetype i = 0; i < closes.size(); ++i) {
        result.timestamps.append(t0 + i * 86400);
        closeList.append(closes[i]);
        const double open = i < opens.size() ? opens[i] : closes[i];
        openList.append(open);
        // High and low lie one beyond the body so that each candle has a wick: open 101 and close
        // 100 give a high of 102 and a low of 99.
        highs.append(std::max(open, closes[i]) + 1);
        lows.append(std::min(open, closes[i]) - 1);
    }
    result.close = closeList;
    result.open = openList;
    result.high = highs;
    result.low = lows;
    result.delayMs = delayMs;
    return result;
}

class StockChartViewTest : public BehaviourFixture {
protected:
    // The order of these members matters. The servers must exist before their addresses are handed
    // to the endpoints, and the endpoints and language are set before the state is made. The
    // secondary host never gets a history, so a symbol missing from the primary is unknown on
    // both.
    FakeChartServer m_chart;
    FakeChartServer m_secondary;
    ScopedEndpoint m_primaryRoot{"DAYMOSAIC_STOCK_QUOTES_PRIMARY_URL", m_chart.url()};
    ScopedEndpoint m_secondaryRoot{"DAYMOSAIC_STOCK_QUOTES_SECONDARY_URL", m_secondary.url()};
    InterfaceLanguage m_english{QStringLiteral("en")};
    std::unique_ptr<AppState> m_state = makeState();
    int m_dismissed = 0;

    // The view is given a size but not shown; tests that check visibility call show() themselves.
    // The caller owns the view, and the callback counts dismissals in the fixture.
    std::unique_ptr<StockChartView> open(const QString& symbol = QStringLiteral("^N225")) {
        auto view = std::make_unique<StockChartView>(*m_state, symbol, [this] { ++m_dismissed; });
        view->resize(720, 520);
        return view;
    }
    // Any end of loading counts, a failure or too little data included, so a true result does not
    // yet mean that a chart was drawn.
    static bool settle(const StockChartView& view) {
        return QTest::qWaitFor([&view] { return view.area() != StockChartView::Area::loading; },
                               kTestPatienceMs);
    }
    // Lists the primary host's requests in order of arrival as "range/interval", for example
    // "5y/1wk".
    [[nodiscard]] QStringList askedRanges() const {
        QStringList asked;
        for (const RecordedRequest& request : m_chart.requests()) {
            asked.append(request.query.queryItemValue("range") + "/" +
                         request.query.queryItemValue("interval"));
        }
        return asked;
    }
    [[nodiscard]] QString text(const QWidget& view, const char* name) const {
        return view.findChild<QLabel*>(QLatin1String(name))->text();
    }
};

TEST_F(StockChartViewTest, OpensWithTheStoredPeriodAndCandles) {
    // The state already exists at this point, so the sheet has to pick these settings up when it
    // opens. The chart type is stored under its Japanese name whatever the interface language.
    m_store.setValue(QStringLiteral("stockChartRange"), QStringLiteral("5y"));
    m_store.setValue(QStringLiteral("stockChartType"), QStringLiteral("ローソク足"));
    // Paired as open to close, the candles run 101 to 100, 100 to 104, 104 to 104 and 103 to 99:
    // falling, rising, unchanged, falling. That is the red, green, green, red expected below.
    m_chart.histories.insert(QStringLiteral("^N225"), history({100, 104, 104, 99}, {101, 100, 104, 103}));
    const auto view = open();
    EXPECT_EQ(view->area(), StockChartView::Area::loading);
    ASSERT_TRUE(settle(*view));
    EXPECT_EQ(askedRanges(), QStringList{QStringLiteral("5y/1wk")});
    EXPECT_EQ(view->rangePicker().selectedTag(), QStringLiteral("5y"));
    EXPECT_EQ(view->typePicker().selectedTag(), QStringLiteral("ローソク足"));
    ASSERT_EQ(view->area(), StockChartView::Area::chart);

    const QList<QAbstractSeries*> series = chartViewOf(*view).chart()->series();
    ASSERT_EQ(series.size(), 1);
    auto* candles = qobject_cast<QCandlestickSeries*>(series.first());
    ASSERT_NE(candles, nullptr);
    // Equal bounds pin the candle width at 12, so it does not change with the number of candles.
    EXPECT_EQ(candles->minimumColumnWidth(), 12);
    EXPECT_EQ(candles->maximumColumnWidth(), 12);
    // Wick and outline in the candle's colour; an unchanged candle (104 to 104) counts as rising.
    const QColor green = namedColor(NamedColor::systemGreen, view.get());
    const QColor red = namedColor(NamedColor::systemRed, view.get());
    QList<QColor> pens;
    for (const QCandlestickSet* set : candles->sets()) {
        pens.append(set->pen().color());
    }
    EXPECT_EQ(pens, (QList<QColor>{red, green, green, red}));
}

TEST_F(StockChartViewTest, AnUnknownStoredPeriodLoadsOneMonthAndAnEnglishTypeReadsAsLine) {
    // "2y" is not a period the picker offers. The load falls back to one month, but the picker
    // shows no selection instead of pretending that one month was chosen.
    m_store.setValue(QStringLiteral("stockChartRange"), QStringLiteral("2y"));
    m_store.setValue(QStringLiteral("stockChartType"), QStringLiteral("Candles"));
    m_chart.histories.insert(QStringLiteral("^N225"), history({100, 120, 150}));
    const auto view = open();
    ASSERT_TRUE(settle(*view));
    EXPECT_EQ(askedRanges(), QStringList{QStringLiteral("1mo/1d")});
    EXPECT_EQ(view->rangePicker().selectedTag(), std::nullopt);
    EXPECT_EQ(view->chartType(), StockChartType::line);
    const QList<QAbstractSeries*> series = chartViewOf(*view).chart()->series();
    // A line chart consists of two series, the filled area first and the line second; a candle
    // chart has one. Other tests use this count to tell the two apart.
    ASSERT_EQ(series.size(), 2);
    EXPECT_NE(qobject_cast<QAreaSeries*>(series[0]), nullptr);
    auto* line = qobject_cast<QLineSeries*>(series[1]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->count(), 3);
    EXPECT_EQ(line->pen().color(), namedColor(NamedColor::systemGreen, view.get()));
}

TEST_F(StockChartViewTest, SwitchingTheTypeRedrawsWithoutAskingAgain) {
    // The 300 ms delay keeps the first load pending while the type is switched.
    m_chart.histories.insert(QStringLiteral("^N225"), history({100, 90}, {}, 300));
    const auto view = open();
    // While the first load is under way: the type changes, nothing more is asked.
    view->typePicker().button(1)->click();
    EXPECT_EQ(m_state->preferences().value(QStringLiteral("stockChartType")),
              QVariant(QStringLiteral("ローソク足")));
    ASSERT_TRUE(settle(*view));
    EXPECT_NE(qobject_cast<QCandlestickSeries*>(chartViewOf(*view).chart()->series().first()), nullptr);
    view->typePicker().button(0)->click();
    EXPECT_EQ(chartViewOf(*view).chart()->series().size(), 2);
    // Gives a stray request time to reach the host before the requests are counted.
    QTest::qWait(50);
    EXPECT_EQ(m_chart.requests().size(), 1);
}

TEST_F(StockChartViewTest, OnlyTheLoadOfTheLatestPeriodIsShown) {
    m_chart.histories.insert(QStringLiteral("^N225"), history({1, 2, 3}, {}, 400));  // the first, slow answer
    const auto view = open();
    // The slow request must have reached the host before the history is replaced, or the first
    // load would get the new answer.
    ASSERT_TRUE(m_chart.waitForRequests(1));
    m_chart.histories.insert(QStringLiteral("^N225"), history({5, 6}));
    view->rangePicker().button(4)->click();  // "1Y"
    EXPECT_EQ(m_state->preferences().value(QStringLiteral("stockChartRange")),
              QVariant(QStringLiteral("1y")));
    ASSERT_TRUE(settle(*view));
    // Two points belong to the one-year answer and three to the slow one-month answer, so the
    // count shows which load won.
    EXPECT_EQ(view->points().size(), 2);
    // Longer than the slow answer's 400 ms, so it has arrived and been ignored by the time of the
    // next check.
    QTest::qWait(500);  // the slow answer to the earlier period has come meanwhile
    EXPECT_EQ(view->points().size(), 2);
    EXPECT_EQ(askedRanges(), (QStringList{QStringLiteral("1mo/1d"), QStringLiteral("1y/1d")}));
    // The same period again asks nothing.
    view->rangePicker().button(4)->click();
    EXPECT_EQ(m_chart.requests().size(), 2);
}

TEST_F(StockChartViewTest, FailuresAndShortHistoriesShowText) {
    // Unknown on both hosts.
    auto view = open(QStringLiteral("NOPE"));
    ASSERT_TRUE(settle(*view));
    EXPECT_EQ(view->area(), StockChartView::Area::failed);
    EXPECT_EQ(text(*view, "failedText"), QStringLiteral("The chart could not be loaded"));

    // One candle: "No data", and no image.
    m_chart.histories.insert(QStringLiteral("AAPL"), history({190}));
    view = open(QStringLiteral("AAPL"));
    ASSERT_TRUE(settle(*view));
    EXPECT_EQ(view->area(), StockChartView::Area::noData);
    EXPECT_EQ(view->points().size(), 1);
    EXPECT_EQ(text(*view, "noData"), QStringLiteral("No data"));
}

TEST_F(StockChartViewTest, TheHeaderFollowsTheStatesQuote) {
    m_chart.histories.insert(QStringLiteral("AAPL"), history({1, 2}));
    const auto view = open(QStringLiteral("AAPL"));
    view->show();
    ASSERT_TRUE(settle(*view));
    // The name is there before any quote has arrived, so it cannot come from the quote.
    EXPECT_EQ(text(*view, "name"), QStringLiteral("Apple"));
    EXPECT_EQ(text(*view, "symbol"), QStringLiteral("AAPL"));
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("price"))->isVisible()) << "no quote yet";

    struct Case {
        double price;
        std::optional<double> previousClose;
        const char* change;  // nothing: no change shown
        const char* arrow;
        NamedColor color;
    };
    // The change is measured against the previous close: 105 against 100 is +5.00%. An equal price
    // counts as rising. With a previous close of 0 or none there is no percentage to work out, so
    // the change is hidden and the colour given in those rows is not compared.
    for (const Case& c : {Case{105, 100, "+5.00%", "arrowtriangle.up.fill", NamedColor::systemGreen},
                          Case{95, 100, "-5.00%", "arrowtriangle.down.fill", NamedColor::systemRed},
                          Case{100, 100, "+0.00%", "arrowtriangle.up.fill", NamedColor::systemGreen},
                          Case{100, 0, nullptr, nullptr, NamedColor::label},
                          Case{100, std::nullopt, nullptr, nullptr, NamedColor::label}}) {
        // Another symbol's quote comes first, so taking the first entry instead of matching the
        // symbol would show a price of 1. The header is read straight after the assignment,
        // without running the event loop, so it has to update at once.
        m_state->stocks = QList<StockQuote>{
            {QStringLiteral("MSFT"), QStringLiteral("Microsoft"), 1, 1, "USD"},
            {QStringLiteral("AAPL"), QStringLiteral("Apple"), c.price, c.previousClose, "USD"}};
        const QWidget* change = view->findChild<QWidget*>(QStringLiteral("change"));
        EXPECT_EQ(text(*view, "price"), QStringLiteral("%1.00").arg(c.price));
        ASSERT_EQ(change->isVisible(), c.change != nullptr) << c.price;
        if (c.change) {
            const QLabel* changeText = view->findChild<QLabel*>(QStringLiteral("changeText"));
            EXPECT_EQ(changeText->text(), QLatin1String(c.change));
            EXPECT_EQ(changeText->palette().color(QPalette::WindowText), namedColor(c.color, view.get()));
            EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("changeArrow"))->property("symbol").toString(),
                      QLatin1String(c.arrow));
        }
    }
}

TEST_F(StockChartViewTest, CloseAndEscapeDismiss) {
    m_chart.histories.insert(QStringLiteral("^N225"), history({1, 2}));
    const auto view = open();
    view->show();
    ASSERT_TRUE(settle(*view));
    // One view takes all three ways out, and each adds one to the count, even after the first has
    // closed the sheet.
    view->findChild<QPushButton*>(QStringLiteral("close"))->click();
    EXPECT_EQ(m_dismissed, 1);
    // Escape from a control inside the sheet, and from the sheet itself.
    QTest::keyClick(view->rangePicker().button(0), Qt::Key_Escape);
    EXPECT_EQ(m_dismissed, 2);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(m_dismissed, 3);
}

// The line is drawn in green when the history ends at or above its start, in red below.
TEST_F(StockChartViewTest, TheLineIsDrawnInTheColourOfTheTrend) {
    for (const bool rising : {true, false}) {
        // Only the first and last closes decide. The rising history dips to 90 but ends level at
        // 100; the falling one peaks at 110 but ends at 99.5, just under its start.
        m_chart.histories.insert(QStringLiteral("^N225"),
                                 rising ? history({100, 90, 110, 100}) : history({100, 110, 90, 99.5}));
        const auto view = open();
        view->show();
        ASSERT_TRUE(settle(*view));
        QTest::qWait(20);
        const QImage picture = chartViewOf(*view).grab().toImage();
        const QColor wanted =
            namedColor(rising ? NamedColor::systemGreen : NamedColor::systemRed, view.get());
        const QColor other = namedColor(rising ? NamedColor::systemRed : NamedColor::systemGreen, view.get());
        // Two colours match when their channel differences add up to less than 30. Differences of
        // 10, 10 and 9 still match; three of 10 do not. This lets slightly blended pixels count.
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                       std::abs(a.blue() - b.blue()) <
                   30;
        };
        int wantedPixels = 0;
        int otherPixels = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                wantedPixels += near(pixel, wanted) ? 1 : 0;
                otherPixels += near(pixel, other) ? 1 : 0;
            }
        }
        // The count must be well above a few chance pixels, while a single pixel of the opposite
        // colour is already a failure.
        EXPECT_GT(wantedPixels, 200) << (rising ? "rising" : "falling");
        EXPECT_EQ(otherPixels, 0) << (rising ? "rising" : "falling");
        EXPECT_EQ(view->lineColor(), wanted);
        if (rising) {
            // Leaves a picture of the rising chart in the working directory for looking at;
            // nothing reads it back here.
            picture.save(QStringLiteral("stock-chart-line.png"));
        }
    }
}

}  // namespace

}  // namespace stock_chart_view_test
