/*
 * Builds a price chart sheet whose header follows the shared quotes and whose chart area follows a
 * history load. Picking a period stores it and starts a load; picking a type stores it and draws
 * again from the points at hand. Both paths end in showArea(), which derives the visible page from
 * the loading flag, the error text and the points, so these must be set before it is called. The
 * period and the type are read back from the preferences whenever they are needed, not kept in
 * members. A load counter keeps late answers from replacing newer ones.
 */
#include "views/stocks/stock_chart_view.h"

#include "foundation/text_chooser.h"
#include "logic/stock_presets.h"
#include "platform/optional_engines.h"
#include "platform/preferences_store.h"
#include "services/stock_chart_fetcher.h"
#include "state/app_state.h"
#include "views/segmented_picker.h"
#include "views/stocks/stock_chart_colors.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <exception>

namespace {

const QString kRangeKey = QStringLiteral("stockChartRange");
const QString kTypeKey = QStringLiteral("stockChartType");
const QString kDefaultRange = QStringLiteral("1mo");

// Used both when a history fails to load and when the chart engine is not available.
QString chartFailedText() {
    return L(QStringLiteral("チャートを取得できませんでした"),
             QStringLiteral("The chart could not be loaded"));
}

QString noDataText() {
    return L(QStringLiteral("データがありません"), QStringLiteral("No data"));
}

QLabel* textLabel(const QString& text, double size, QFont::Weight weight, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setFont(AppFont::pixelFont(size, weight));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The page of the chart area for each state, in the order of StockChartView::Area.
enum ChartPage { loadingPage, failedPage, noDataPage, chartPage };

}  // namespace

StockChartView::StockChartView(AppState& state, QString symbol, std::function<void()> onDismiss,
                               QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_symbol(std::move(symbol)),
      m_onDismiss(std::move(onDismiss)),
      m_ranges(StockChartGeometry::ranges()) {
    setObjectName(QStringLiteral("stockChart"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    // Name, symbol, and the quote when the state has one.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    // A symbol outside the presets has no name of its own, so the symbol itself stands in the
    // name's place as well.
    const QString name = stockPresets().value(m_symbol, m_symbol);
    header->addWidget(textLabel(name, 19, QFont::DemiBold, "name"), 0, Qt::AlignBottom);
    QLabel* symbolLabel = textLabel(m_symbol, 12, QFont::Normal, "symbol");
    followTextColor(symbolLabel, TextTone::muted);
    header->addWidget(symbolLabel, 0, Qt::AlignBottom);
    header->addStretch(1);
    // Price and change start empty; updateHeader() fills them or hides them, at the end of the
    // constructor and on each feedsChanged.
    m_price = textLabel(QString(), 19, QFont::DemiBold, "price");
    header->addWidget(m_price, 0, Qt::AlignBottom);
    m_change = new QWidget;
    m_change->setObjectName(QStringLiteral("change"));
    auto* changeRow = new QHBoxLayout(m_change);
    changeRow->setContentsMargins(0, 0, 0, 0);
    changeRow->setSpacing(2);
    m_changeArrow = new QLabel;
    m_changeArrow->setObjectName(QStringLiteral("changeArrow"));
    changeRow->addWidget(m_changeArrow, 0, Qt::AlignVCenter);
    m_changeText = textLabel(QString(), 14, QFont::DemiBold, "changeText");
    changeRow->addWidget(m_changeText, 0, Qt::AlignVCenter);
    header->addWidget(m_change, 0, Qt::AlignBottom);
    column->addLayout(header);

    // Period and chart type.
    auto* controls = new QHBoxLayout;
    controls->setSpacing(12);
    QList<SegmentedPicker::Segment> periods;
    for (const StockChartRange& range : m_ranges) {
        // The label is what the user reads, while the range is the tag that picked() hands to
        // setRangeKey() and that goes into the preferences.
        periods.append({range.label, range.range});
    }
    m_rangePicker = new SegmentedPicker(periods);
    m_rangePicker->setObjectName(QStringLiteral("rangePicker"));
    m_rangePicker->setSelectedTag(rangeKey());
    controls->addWidget(m_rangePicker);
    m_typePicker = new SegmentedPicker({{label(StockChartType::line), toRaw(StockChartType::line)},
                                        {label(StockChartType::candle), toRaw(StockChartType::candle)}});
    m_typePicker->setObjectName(QStringLiteral("typePicker"));
    for (qsizetype i = 0; i < m_rangePicker->count(); ++i) {
        // The labels in m_ranges were made at construction, so the text function asks ranges()
        // again to get the label in the current language. The index is captured by value because
        // the function outlives this loop.
        LanguageTexts::text(m_rangePicker->button(i),
                            [i] { return StockChartGeometry::ranges().value(i).label; });
    }
    LanguageTexts::text(m_typePicker->button(0), [] { return label(StockChartType::line); });
    LanguageTexts::text(m_typePicker->button(1), [] { return label(StockChartType::candle); });
    m_typePicker->setSelectedTag(toRaw(chartType()));
    controls->addWidget(m_typePicker);
    controls->addStretch(1);
    column->addLayout(controls);

    // The chart area: progress, failure, no data or the chart.
    m_chartArea = new QStackedWidget;
    m_chartArea->setObjectName(QStringLiteral("chartArea"));
    auto* progress = new QProgressBar;
    // A range from 0 to 0 makes QProgressBar show a busy animation, as the progress of a load is
    // not known.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(160);
    auto* progressPage = new QWidget;
    auto* progressLayout = new QVBoxLayout(progressPage);
    progressLayout->addWidget(progress, 0, Qt::AlignCenter);
    // The pages are found by index, so they must be added in the order of ChartPage: progress,
    // failure, no data, chart. Adding one in between without changing both ChartPage and Area
    // would make showArea() and area() name the wrong page.
    m_chartArea->addWidget(progressPage);

    auto* failedPageWidget = new QWidget;
    auto* failedLayout = new QVBoxLayout(failedPageWidget);
    failedLayout->setSpacing(6);
    failedLayout->addStretch(1);
    auto* downtrend = new QLabel;
    downtrend->setObjectName(QStringLiteral("downtrend"));
    showFollowingSymbol(downtrend, QStringLiteral("chart.line.downtrend.xyaxis"), 28, TextTone::muted);
    failedLayout->addWidget(downtrend, 0, Qt::AlignHCenter);
    // The text stays empty here because showArea() sets the message each time it turns to this
    // page.
    m_failedText = textLabel(QString(), 13, QFont::Normal, "failedText");
    followTextColor(m_failedText, TextTone::muted);
    failedLayout->addWidget(m_failedText, 0, Qt::AlignHCenter);
    failedLayout->addStretch(1);
    m_chartArea->addWidget(failedPageWidget);

    QLabel* noData = textLabel(QString(), 13, QFont::Normal, "noData");
    LanguageTexts::text(noData, [] { return noDataText(); });
    noData->setAlignment(Qt::AlignCenter);
    followTextColor(noData, TextTone::muted);
    m_chartArea->addWidget(noData);

    // The canvas comes from the chart engine, opened when the first chart is drawn.
    m_chartPage = new QWidget;
    m_chartPage->setObjectName(QStringLiteral("chartPage"));
    auto* chartLayout = new QVBoxLayout(m_chartPage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    m_chartArea->addWidget(m_chartPage);
    m_chartArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(m_chartArea, 1);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    m_close = LanguageTexts::pushButton(QStringLiteral("閉じる"), QStringLiteral("Close"), nullptr);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setMinimumHeight(30);
    closeRow->addWidget(m_close);
    column->addLayout(closeRow);

    // The pickers got their first selection above, before these connections, so building the view
    // neither writes a preference nor starts a second load.
    connect(m_close, &QPushButton::clicked, this, [this] { m_onDismiss(); });
    connect(m_rangePicker, &SegmentedPicker::picked, this, &StockChartView::setRangeKey);
    connect(m_typePicker, &SegmentedPicker::picked, this, [this](const QString& raw) {
        // A tag that names no chart type falls back to the line chart, as chartType() does for a
        // stored value.
        setChartType(fromRaw<StockChartType>(raw).value_or(StockChartType::line));
    });
    connect(&m_state, &AppState::feedsChanged, this, &StockChartView::updateHeader);

    updateHeader();
    // Comes last because it calls showArea() at once, which needs the stacked pages to exist.
    loadHistory();
}

StockChartView::~StockChartView() = default;

// Escape closes the sheet, from wherever the focus is inside it.
void StockChartView::keyPressEvent(QKeyEvent* event) {
    // Only a plain Escape counts; with a modifier held it goes on to QWidget like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_onDismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString StockChartView::rangeKey() const {
    const std::optional<QVariant> stored = m_state.preferences().value(kRangeKey);
    // A value of another type is treated like a missing one, so it gives the default period. A
    // string is returned unchecked; loadHistory() passes it through rangeToLoad() to get the range
    // that is really loaded.
    if (stored && stored->typeId() == QMetaType::QString) {
        return stored->toString();
    }
    return kDefaultRange;
}

StockChartType StockChartView::chartType() const {
    const std::optional<QVariant> stored = m_state.preferences().value(kTypeKey);
    if (stored && stored->typeId() == QMetaType::QString) {
        return fromRaw<StockChartType>(stored->toString()).value_or(StockChartType::line);
    }
    return StockChartType::line;
}

StockChartView::Area StockChartView::area() const {
    // Works by a plain cast, since Area and ChartPage list the same states in the same order.
    return Area(m_chartArea->currentIndex());
}

QColor StockChartView::lineColor() const {
    // Without an answer from the geometry there is no direction to show, so the palette's
    // highlight colour is used instead of green or red.
    const std::optional<bool> rises = StockChartGeometry::rises(m_points);
    if (!rises) {
        return palette().color(QPalette::Highlight);
    }
    return namedColor(*rises ? NamedColor::systemGreen : NamedColor::systemRed, this);
}

void StockChartView::setRangeKey(const QString& rangeKey) {
    // Compares with the stored key, so picking the current period again does not load the same
    // history twice. The new key must be stored before loadHistory(), which reads it back through
    // rangeKey().
    if (rangeKey == this->rangeKey()) {
        return;
    }
    m_state.preferences().setValue(kRangeKey, rangeKey);
    loadHistory();
}

void StockChartView::setChartType(StockChartType type) {
    m_state.preferences().setValue(kTypeKey, toRaw(type));
    m_typePicker->setSelectedTag(toRaw(type));
    // No load is needed, as both types are drawn from the same points. During a load this only
    // keeps the progress page, and the new type takes effect when the load ends, because
    // showArea() reads chartType() as it draws.
    showArea();
}

void StockChartView::loadHistory() {
    // The flag is raised and the old message cleared before showArea(), so the progress page
    // replaces the previous chart or failure at once. The old points stay in m_points until a new
    // history arrives.
    m_loading = true;
    m_errorText = std::nullopt;
    showArea();
    const StockChartRange range = StockChartGeometry::rangeToLoad(m_ranges, rangeKey());
    // Each load remembers its own number. If load 1 is still waiting when the user picks another
    // period, the counter becomes 2; the answer to load 1 then finds 1 != 2 and is dropped,
    // whichever finishes first.
    const quint64 generation = ++m_loadGeneration;
    // Everything the coroutine needs is passed as a parameter, because parameters are moved into
    // its frame. Captures would live in the lambda object, which is gone at the end of this
    // statement while the coroutine still waits. The QPointer turns null if the view is deleted
    // meanwhile.
    [](QPointer<StockChartView> view, quint64 generation, QString symbol,
       StockChartRange range) -> QCoro::Task<> {
        std::optional<QList<StockPoint>> loaded;
        try {
            // A failure is turned into an empty optional rather than handled in the catch, so that
            // success and failure both pass the check below before anything touches the view.
            loaded = co_await StockChartFetcher::history(symbol, range.range, range.interval);
        } catch (const std::exception&) {
            loaded = std::nullopt;
        }
        // Gone, or the period changed meanwhile: a newer load speaks.
        if (!view || view->m_loadGeneration != generation) {
            co_return;
        }
        if (loaded) {
            view->m_points = *loaded;
            // An empty history sets a message and so appears on the failed page with the no-data
            // wording. The separate no-data page is reached by a history with a single point.
            if (loaded->isEmpty()) {
                view->m_errorText = noDataText();
            }
        } else {
            view->m_errorText = chartFailedText();
        }
        view->m_loading = false;
        view->showArea();
    }(this, generation, m_symbol, range);
}

void StockChartView::showArea() {
    // The order of the checks matters: a running load hides everything else, and a message hides
    // the points, which may still be those of an earlier period.
    if (m_loading) {
        m_chartArea->setCurrentIndex(loadingPage);
        return;
    }
    if (m_errorText) {
        m_failedText->setText(*m_errorText);
        m_chartArea->setCurrentIndex(failedPage);
        return;
    }
    // One point has no course to draw, so a chart needs at least two.
    if (m_points.size() < 2) {
        m_chartArea->setCurrentIndex(noDataPage);
        return;
    }
    const StockChartColors colors{namedColor(NamedColor::systemGreen, this),
                                  namedColor(NamedColor::systemRed, this), mutedTextColor(this),
                                  namedColor(NamedColor::separator, this)};
    const OptionalEngines::Charts* charts = OptionalEngines::charts();
    if (!charts) {
        // Only the label is set, not m_errorText, so the next showArea(), for example after a
        // change of type, asks for the engine again.
        m_failedText->setText(chartFailedText());
        m_chartArea->setCurrentIndex(failedPage);
        return;
    }
    // The canvas is made once and reused by later draws; adding it to the layout gives it to
    // m_chartPage as its parent.
    if (!m_chartCanvas) {
        m_chartCanvas = charts->makeCanvas();
        m_chartCanvas->setObjectName(QStringLiteral("chart"));
        m_chartPage->layout()->addWidget(m_chartCanvas);
    }
    charts->showChart(m_chartCanvas, m_points, chartType(), colors);
    m_chartArea->setCurrentIndex(chartPage);
}

void StockChartView::updateHeader() {
    std::optional<StockQuote> quote;
    for (const StockQuote& candidate : m_state.stocks.value()) {
        if (candidate.symbol == m_symbol) {
            quote = candidate;
            break;
        }
    }
    m_price->setVisible(quote.has_value());
    m_price->setText(quote ? quote->priceText() : QString());
    const std::optional<StockChartGeometry::Change> change =
        quote ? StockChartGeometry::change(quote->price, quote->previousClose) : std::nullopt;
    m_change->setVisible(change.has_value());
    // The arrow and text keep their last values here, which does not show because their container
    // has just been hidden.
    if (!change) {
        return;
    }
    const QString arrow =
        change->up ? QStringLiteral("arrowtriangle.up.fill") : QStringLiteral("arrowtriangle.down.fill");
    const NamedColor color = change->up ? NamedColor::systemGreen : NamedColor::systemRed;
    showFollowingSymbol(m_changeArrow, arrow, 10, color);
    m_changeArrow->setProperty("symbol", arrow);
    m_changeText->setText(change->text);
    followTextColor(m_changeText, color);
}
