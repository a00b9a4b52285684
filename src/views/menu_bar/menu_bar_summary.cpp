/*
 * Fills the top of the tray window from AppState and the clock: a sun with a greeting, the
 * weather, and a line that sums up the day. The constructor lays the labels out once; after that
 * reload() rewrites their texts, colours and pixmaps, and showWeather() does the weather part.
 * Changes of state, language and palette go through m_reloads, whose callback is reload(). The
 * window calls reload() directly as well, so it has to give a complete result whatever the labels
 * held before.
 */
#include "views/menu_bar/menu_bar_summary.h"

#include "foundation/clock.h"
#include "logic/menu_bar_sections.h"
#include "logic/month_grid.h"
#include "logic/rounding.h"
#include "logic/weather_symbols.h"
#include "state/app_state.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kSummarySymbolSize = 16;

// Plain text is set explicitly because a QLabel otherwise guesses the format and could render
// markup found in its text.
QLabel* plainLabel(const char* name, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// A value that roundedToInt() cannot turn into an int gives an empty text instead of a lone degree
// sign.
QString temperatureText(double value) {
    const std::optional<int> whole = roundedToInt(value);
    return whole ? QString::number(*whole) + QStringLiteral("°") : QString();
}

}  // namespace

MenuBarSummary::MenuBarSummary(AppState& state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_sun(new QLabel(this)),
      m_greeting(plainLabel("greeting", AppFont::pixelFont(13, QFont::DemiBold), this)),
      m_weatherSymbol(new QLabel(this)),
      m_temperature(plainLabel("temperature", AppFont::pixelFont(13, QFont::DemiBold), this)),
      m_highLow(plainLabel("highLow", AppFont::pixelFont(11), this)),
      m_dayLine(plainLabel("dayLine", AppFont::pixelFont(12), this)),
      m_reloads(*this, [this] { reload(); }) {
    setObjectName(QStringLiteral("menuBarSummary"));
    m_sun->setObjectName(QStringLiteral("sunSymbol"));
    m_weatherSymbol->setObjectName(QStringLiteral("weatherSymbol"));
    m_dayLine->setWordWrap(true);

    auto* weather = new QHBoxLayout;
    weather->setSpacing(4);
    weather->addWidget(m_weatherSymbol);
    weather->addWidget(m_temperature);
    weather->addWidget(m_highLow);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(m_sun);
    header->addWidget(m_greeting);
    header->addStretch(1);
    header->addLayout(weather);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 8);
    column->setSpacing(4);
    column->addLayout(header);
    column->addWidget(m_dayLine);

    // m_reloads is handed `this` and a callback into it, and is the last member: the labels exist
    // before it and it is destroyed before m_state and the label pointers go.
    m_reloads.follow(m_state, {&AppState::eventsChanged, &AppState::remindersChanged, &AppState::feedsChanged,
                               &AppState::settingsChanged, &AppState::appearanceChanged});
    LanguageTexts::follow(&m_reloads, [this] { m_reloads.schedule(); });
    reload();
}

void MenuBarSummary::reload() {
    m_reloads.reloaded();
    // One moment serves the greeting, the weather and the day line, so they cannot fall on
    // different sides of midnight within one reload.
    const QDateTime now = Clock::shared().now();
    // A pixmap keeps the colours and pixel ratio it was made with, so it is made again on every
    // reload to match the present palette and screen.
    m_sun->setPixmap(multicolorSymbolPixmap(QStringLiteral("sun.horizon.fill"), kSummarySymbolSize,
                                            mutedTextColor(this), devicePixelRatioF()));
    m_greeting->setText(menuBarGreeting(now));
    showWeather(now);
    followTextColor(m_dayLine, TextTone::muted);
    m_dayLine->setText(menuBarDayLine(m_state.summaryEvents(now).size(), m_state.summaryTaskCount(now),
                                      m_state.summaryTimedEvents(now)));
}

// Chooses between two sources for the same labels: the current weather with today's high and low,
// or the daily forecast for `now` as a range. With neither, the symbol, the temperature and the
// high and low are hidden.
void MenuBarSummary::showWeather(const QDateTime& now) {
    const std::optional<WeatherInfo>& weather = m_state.weather.value();
    std::optional<QString> symbol;
    QString temperature;
    QString highLow;
    if (m_state.showWeather.value() && weather) {
        symbol = weatherSymbolName(weather->currentCode);
        temperature = temperatureText(weather->currentTemp);
        // A day missing from the forecast leaves the high and low empty, while the current
        // temperature still shows.
        if (const auto today = weather->daily.constFind(weather->todayKey); today != weather->daily.cend()) {
            const std::optional<int> high = roundedToInt(today->tempMax);
            const std::optional<int> low = roundedToInt(today->tempMin);
            // Both or none: 24 and 15 give "↑24° ↓15°", but a single usable value shows nothing.
            if (high && low) {
                highLow = QStringLiteral("↑%1° ↓%2°").arg(*high).arg(*low);
            }
        }
        // Set on each reload because the branch below puts a smaller, lighter font on the same
        // label.
        m_temperature->setFont(AppFont::pixelFont(13, QFont::DemiBold));
        followTextColor(m_temperature, NamedColor::label);
    } else if (const std::optional<DailyWeather> day = m_state.dailyWeather(now)) {
        // The forecast is loaded for the tray's own label although the window shows no weather.
        symbol = weatherSymbolName(day->code);
        temperature = temperatureRangeText(day->tempMax, day->tempMin).value_or(QString());
        m_temperature->setFont(AppFont::pixelFont(12));
        followTextColor(m_temperature, TextTone::muted);
    }
    m_weatherSymbol->setVisible(symbol.has_value());
    if (symbol) {
        m_weatherSymbol->setPixmap(
            multicolorSymbolPixmap(*symbol, kSummarySymbolSize, mutedTextColor(this), devicePixelRatioF()));
    }
    m_temperature->setText(temperature);
    // Visibility follows the symbol and not the text, so a range that could not be formed leaves
    // an empty label beside the symbol.
    m_temperature->setVisible(symbol.has_value());
    followTextColor(m_highLow, TextTone::muted);
    m_highLow->setText(highLow);
    m_highLow->setVisible(!highLow.isEmpty());
}

void MenuBarSummary::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_reloads.shown();
}

void MenuBarSummary::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_reloads.hidden();
}

void MenuBarSummary::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The sun and weather pixmaps hold the old muted colour until they are made again. The
        // reload is scheduled rather than run inside the event.
        m_reloads.schedule();
    }
}
