/*
 * Checks how the menu bar label is put together from plain input: an icon, the next event's text
 * and a stock's movement. Small builders make the weather, event and quote values and a base input
 * with the event and stock parts off; the tests switch on what they examine, pass the input to
 * makeMenuBarLabel() and compare the parts or the tooltip. The event text is also checked directly
 * through nextEventText(). Moments are counted from one fixed UTC instant, so results do not
 * depend on the clock. The fixture holds the interface language, because the countdown wording
 * depends on it.
 */
#include "logic/menu_bar_label.h"

#include "support/locale_scopes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace menu_bar_label_test {

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 4, 15), QTime(12, 0), Qt::UTC);

WeatherInfo weatherOf(double temperature, int code) {
    WeatherInfo weather;
    weather.currentTemp = temperature;
    weather.currentCode = code;
    return weather;
}

// A negative offset gives a running event: -60 starts a minute before kNow and ends 59 minutes
// after it.
CalendarEvent eventTitled(const QString& title, qint64 startsInSeconds) {
    CalendarEvent event;
    event.id = QStringLiteral("e1");
    event.summary = title;
    event.start = kNow.addSecs(startsInSeconds);
    event.end = event.start.addSecs(3600);
    return event;
}

StockQuote quoteOf(const char* symbol, double price, std::optional<double> previousClose) {
    return {QString::fromUtf8(symbol), QString::fromUtf8(symbol), price, previousClose,
            QStringLiteral("USD")};
}

MenuBarLabelInput baseInput() {
    MenuBarLabelInput input;
    input.iconSetting = QStringLiteral("date");
    input.showsNextEvent = false;
    input.showsStocks = false;
    input.now = kNow;
    // Given separately from now and not derived from it, so a test can change the day without
    // moving the time past midnight.
    input.dayOfMonth = 15;
    return input;
}

using Icon = std::variant<MenuBarLabel::DayImage, MenuBarLabel::WeatherSymbol>;

// Returning the variant lets one table hold both kinds of icon and compare them directly with the
// label's.
Icon dayImage(int day) {
    return MenuBarLabel::DayImage{day};
}
Icon weatherSymbol(const char* symbol, const char* temperature) {
    return MenuBarLabel::WeatherSymbol{QString::fromUtf8(symbol), QString::fromUtf8(temperature)};
}

class MenuBarLabelTest : public ::testing::Test {
protected:
    InterfaceLanguage m_language{QStringLiteral("en")};
};

TEST_F(MenuBarLabelTest, IconPart) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Temperatures are rounded to whole degrees with halves away from zero: 22.5 gives 23 and -0.5
    // gives -1, while -0.4 gives 0 without a minus sign. A reading that is not finite or is too
    // large (200 passes, 250 does not) falls back to the day image, as does weather that has not
    // arrived. The setting is matched exactly, so "Weather" counts as unknown and shows the day.
    const struct {
        const char* name;
        const char* setting;
        std::optional<WeatherInfo> weather;
        Icon icon;
    } cases[] = {
        {"date", "date", weatherOf(20, 0), dayImage(15)},
        {"weather before the first result", "weather", std::nullopt, dayImage(15)},
        {"weather", "weather", weatherOf(22.5, 2), weatherSymbol("cloud.sun.fill", "23°")},
        {"a half below zero rounds away from zero", "weather", weatherOf(-0.5, 0),
         weatherSymbol("sun.max.fill", "-1°")},
        {"nearly zero", "weather", weatherOf(0.4, 3), weatherSymbol("cloud.fill", "0°")},
        {"a little below zero", "weather", weatherOf(-0.4, 3), weatherSymbol("cloud.fill", "0°")},
        {"frost", "weather", weatherOf(-4, 71), weatherSymbol("cloud.snow.fill", "-4°")},
        {"the hottest sane reading", "weather", weatherOf(200, 0), weatherSymbol("sun.max.fill", "200°")},
        {"not a number", "weather", weatherOf(nan, 0), dayImage(15)},
        {"infinite", "weather", weatherOf(infinity, 0), dayImage(15)},
        {"minus infinite", "weather", weatherOf(-infinity, 0), dayImage(15)},
        {"beyond any sane range", "weather", weatherOf(250, 0), dayImage(15)},
        {"far beyond a whole number", "weather", weatherOf(-1e300, 0), dayImage(15)},
        {"another capitalisation", "Weather", weatherOf(20, 0), dayImage(15)},
        {"an unknown setting", "moon", weatherOf(20, 0), dayImage(15)},
    };
    for (const auto& c : cases) {
        MenuBarLabelInput input = baseInput();
        input.iconSetting = QString::fromLatin1(c.setting);
        input.weather = c.weather;
        const MenuBarLabel label = makeMenuBarLabel(input);
        EXPECT_EQ(label.icon, c.icon) << c.name;
        EXPECT_EQ(label.eventText, std::nullopt) << c.name;
        EXPECT_EQ(label.stock, std::nullopt) << c.name;
    }
}

TEST_F(MenuBarLabelTest, NextEventText) {
    const QString twentyTwo = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV");
    // One character to a reader, but five code points and eight UTF-16 units: three emoji of two
    // units each and two joiners. Counting units could cut inside it.
    const QString family = QStringLiteral("👨\u200D👩\u200D👧");
    // The limit is 22 characters of title, with the ellipsis and the countdown added after them.
    // In the mixed case 21 letters and two families make 23, so the first family stays whole and
    // the second goes.
    const struct {
        const char* name;
        QString title;
        qint64 startsIn;
        QString text;
    } cases[] = {
        {"short title, five minutes ahead", QStringLiteral("Standup"), 300,
         QStringLiteral("Standup · in 5 min")},
        {"22 characters are shown whole", twentyTwo, 3 * 3600, twentyTwo + QStringLiteral(" · in 3 hr")},
        {"23 characters are cut to 22", twentyTwo + QStringLiteral("W"), 30,
         twentyTwo + QStringLiteral("… · Starting soon")},
        {"characters, not code units", QString(21, QLatin1Char('x')) + family + family, -60,
         QString(21, QLatin1Char('x')) + family + QStringLiteral("… · In progress")},
        {"22 emoji are whole", family.repeated(22), 90 * 60,
         family.repeated(22) + QStringLiteral(" · in 1 hr 30 min")},
        {"Japanese", QStringLiteral("定例ミーティング（営業部・マーケティング部合同）"), 2 * 86400,
         QStringLiteral("定例ミーティング（営業部・マーケティング部合…") + QStringLiteral(" · in 2 days")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nextEventText(eventTitled(c.title, c.startsIn), kNow), c.text) << c.name;
    }
}

TEST_F(MenuBarLabelTest, NextEventCountdownInJapanese) {
    // Declared inside the body, so it is made after the fixture's English setting and destroyed
    // before it.
    InterfaceLanguage japanese(QStringLiteral("ja"));
    EXPECT_EQ(nextEventText(eventTitled(QStringLiteral("会議"), 300), kNow),
              QStringLiteral("会議 · あと5分"));
}

TEST_F(MenuBarLabelTest, NextEventPartNeedsTheSettingAndAnEvent) {
    MenuBarLabelInput input = baseInput();
    input.nextEvent = eventTitled(QStringLiteral("Standup"), 300);
    // The event is present but the setting is still off, so nothing is shown; the last check is
    // the reverse, setting on and no event.
    EXPECT_EQ(makeMenuBarLabel(input).eventText, std::nullopt);
    input.showsNextEvent = true;
    EXPECT_EQ(makeMenuBarLabel(input).eventText, QStringLiteral("Standup · in 5 min"));
    input.nextEvent.reset();
    EXPECT_EQ(makeMenuBarLabel(input).eventText, std::nullopt);
}

TEST_F(MenuBarLabelTest, StockPart) {
    const char* const up = "arrowtriangle.up.fill";
    const char* const down = "arrowtriangle.down.fill";
    // The percentage is the change against the previous close: (38000 - 38380) / 38380 = -0.99%.
    // Without a close, or with one of 0, which cannot be divided by, the price itself is shown;
    // over a close of 0 a negative price still points down. No change counts as up. Symbols are
    // cut to six characters, so BTC-USD becomes BTC-US.
    const struct {
        const char* name;
        StockQuote quote;
        const char* arrow;
        bool isUp;
        const char* text;
    } cases[] = {
        {"rising", quoteOf("AAPL", 101.25, 100), up, true, "AAPL +1.25%"},
        {"falling", quoteOf("AAPL", 99.6, 100), down, false, "AAPL -0.40%"},
        {"unchanged", quoteOf("AAPL", 100, 100), up, true, "AAPL +0.00%"},
        {"no previous close shows the price", quoteOf("AAPL", 190.5, std::nullopt), up, true, "AAPL 190.50"},
        {"a previous close of 0 shows the price", quoteOf("BTC-USD", 64321.7, 0), up, true, "BTC-US 64,322"},
        {"a negative price over a close of 0", quoteOf("CL=F", -37.63, 0), down, false, "CL=F -37.63"},
        {"long symbols are cut to six characters", quoteOf("USDJPY=X", 151.5, 150), up, true,
         "USDJPY +1.00%"},
        {"six characters stay whole", quoteOf("^N225", 38000, 38380), down, false, "^N225 -0.99%"},
    };
    for (const auto& c : cases) {
        MenuBarLabelInput input = baseInput();
        input.showsStocks = true;
        input.quote = c.quote;
        const MenuBarLabel label = makeMenuBarLabel(input);
        // Stops the test here on failure, since the lines below dereference the stock part.
        ASSERT_TRUE(label.stock.has_value()) << c.name;
        EXPECT_EQ(label.stock->arrowSymbolName, QString::fromLatin1(c.arrow)) << c.name;
        EXPECT_EQ(label.stock->up, c.isUp) << c.name;
        EXPECT_EQ(label.stock->text, QString::fromUtf8(c.text)) << c.name;
    }
}

TEST_F(MenuBarLabelTest, StockPartNeedsTheSettingAndAQuote) {
    MenuBarLabelInput input = baseInput();
    input.quote = quoteOf("AAPL", 100, 100);
    EXPECT_EQ(makeMenuBarLabel(input).stock, std::nullopt);
    input.showsStocks = true;
    input.quote.reset();
    EXPECT_EQ(makeMenuBarLabel(input).stock, std::nullopt);
}

TEST_F(MenuBarLabelTest, TooltipJoinsTheTextPartsInTheLabelsOrder) {
    MenuBarLabelInput input = baseInput();
    EXPECT_EQ(makeMenuBarLabel(input).tooltipText(), QString());  // the day image alone

    input.iconSetting = QStringLiteral("weather");
    input.weather = weatherOf(22.5, 61);
    input.showsNextEvent = true;
    input.nextEvent = eventTitled(QStringLiteral("Standup"), 300);
    input.showsStocks = true;
    input.quote = quoteOf("AAPL", 101.25, 100);
    const MenuBarLabel label = makeMenuBarLabel(input);
    EXPECT_EQ(label.icon, weatherSymbol("cloud.rain.fill", "23°"));
    // The parts are joined by line breaks in the order icon, event, stock; the temperature stands
    // for the weather icon.
    EXPECT_EQ(label.tooltipText(), QStringLiteral("23°\nStandup · in 5 min\nAAPL +1.25%"));

    input.iconSetting = QStringLiteral("date");
    // The day image has no text and must not leave an empty first line.
    EXPECT_EQ(makeMenuBarLabel(input).tooltipText(), QStringLiteral("Standup · in 5 min\nAAPL +1.25%"));
}

TEST_F(MenuBarLabelTest, TheCountdownFollowsTheMomentGiven) {
    MenuBarLabelInput input = baseInput();
    input.showsNextEvent = true;
    input.nextEvent = eventTitled(QStringLiteral("Standup"), 600);
    EXPECT_EQ(makeMenuBarLabel(input).eventText, QStringLiteral("Standup · in 10 min"));
    // 660 seconds on, the event that was due at 600 has been running for one minute. The text must
    // follow this value and not the system clock.
    input.now = kNow.addSecs(660);
    input.dayOfMonth = 16;
    const MenuBarLabel later = makeMenuBarLabel(input);
    EXPECT_EQ(later.eventText, QStringLiteral("Standup · In progress"));
    EXPECT_EQ(later.icon, dayImage(16));
}

}  // namespace

}  // namespace menu_bar_label_test
