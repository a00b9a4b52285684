// The tray window over a real state object with a fake event loader and a settable clock: the next
// events or the notice, the quotes only while shown and loaded, outside texts shown as they are, the
// day's summary, a day opened from the month, and the colours of today and of the event bars.
#include "views/menu_bar_window.h"

#include "logic/app_theme.h"
#include "services/speech_dictation.h"
#include "state/behaviour_fakes.h"
#include "support/chevron_picture.h"
#include "support/event_builder.h"
#include "support/fake_speech.h"
#include "support/locale_scopes.h"
#include "support/named_child.h"
#include "support/temp_home.h"
#include "views/menu_bar/menu_bar_event_row.h"
#include "views/menu_bar/menu_bar_mini_month.h"
#include "views/menu_bar/menu_bar_stocks.h"
#include "views/style/app_font.h"
#include "views/style/app_palette.h"
#include "views/style/named_colors.h"

#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

namespace menu_bar_window_test {

namespace {

class MenuBarWindowTest : public BehaviourFixture {
protected:
    TempHome m_home;
    InterfaceLanguage m_language{QStringLiteral("en")};
    std::unique_ptr<AppState> m_state = makeState();
    QStringList m_hookCalls;
    std::unique_ptr<MenuBarWindow> m_window;

    void open(ColorScheme scheme = ColorScheme::light) {
        m_window = std::make_unique<MenuBarWindow>(
            *m_state,
            MenuBarWindow::Hooks{[this] { m_hookCalls.append(QStringLiteral("calendar")); },
                                 [this] { m_hookCalls.append(QStringLiteral("settings")); },
                                 [this] { m_hookCalls.append(QStringLiteral("quit")); }},
            std::make_unique<SpeechDictation>(
                std::make_unique<FakeSpeechRecognizer>(std::make_shared<FakeSpeechRecognizer::Script>()),
                std::make_unique<FakeAudioInput>(std::make_shared<FakeAudioInput::Script>())));
        m_window->setPalette(appPalette(scheme));
        m_window->popUp(QPoint(200, 0));
        drainEvents();
    }
    void setEvents(const QList<CalendarEvent>& events) {
        m_state->events = events;
        m_state->rebuildDayIndex();
        drainEvents();
    }
    template <typename T>
    [[nodiscard]] T& child(const char* name) const {
        return *namedChild<T>(*m_window, name);
    }
    [[nodiscard]] QDateTime today(int hour, int minute = 0) const {
        return at("Asia/Tokyo", 2026, 4, 15, hour, minute);
    }
};

TEST_F(MenuBarWindowTest, ListsTheNextEightEventsOrTheNotice) {
    setEvents({eventAt(QStringLiteral("past"), QStringLiteral("Breakfast"), today(7))});
    open();
    EXPECT_TRUE(child<QLabel>("noEvents").isVisible());
    EXPECT_EQ(child<QLabel>("noEvents").text(), QStringLiteral("No events"));
    EXPECT_FALSE(child<QScrollArea>("eventList").isVisible());
    EXPECT_TRUE(m_window->findChild<QWidget*>(QStringLiteral("openCalendar"))->isVisible());

    // Twenty later events arrive while the window is open: the first eight by start.
    QList<CalendarEvent> events;
    for (int i = 20; i >= 1; --i) {
        events.append(
            eventAt(QString::number(i), QStringLiteral("Event %1").arg(i), today(12).addSecs(1800 * i)));
    }
    setEvents(events);
    const QList<MenuBarEventRow*> rows = m_window->shownRows();
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows.first()->event().id, QStringLiteral("1"));
    EXPECT_EQ(rows.last()->event().id, QStringLiteral("8"));
    EXPECT_EQ(rows.first()->timeText(), QStringLiteral("12:30\u202FPM"));
    EXPECT_EQ(rows.first()->countdownText(), QStringLiteral("in 30 min"));
    EXPECT_FALSE(child<QLabel>("noEvents").isVisible());
    EXPECT_EQ(child<QScrollArea>("eventList").height(), 320);

    // The countdowns count from the moment of each opening.
    m_window->hide();
    m_clock.advance(20 * 60);
    m_window->popUp(QPoint(200, 0));
    drainEvents();
    EXPECT_EQ(m_window->shownRows().first()->countdownText(), QStringLiteral("in 10 min"));
}

// The list is as high as its rows, measured from their fonts: one event shows whole without a scroll bar in
// every face and language, and eight fill the largest height and scroll.
TEST_F(MenuBarWindowTest, TheListFitsItsRowsInEveryFaceAndLanguage) {
    const auto resetFace = qScopeGuard([] { AppFont::resetCurrentFamilyIdForTesting(); });
    QList<CalendarEvent> events;
    for (int i = 1; i <= 8; ++i) {
        events.append(
            eventAt(QString::number(i), QStringLiteral("Review %1").arg(i), today(12).addSecs(1800 * i)));
    }
    for (const char* face : {"system", "rounded", "mincho", "klee"}) {
        AppFont::setCurrentFamilyId(QString::fromLatin1(face));
        for (const char* language : {"ja", "en", "ar"}) {
            LocaleSettings::shared().setSelection(QString::fromLatin1(language));
            setEvents(events.mid(0, 1));
            open();
            const QScrollArea& list = child<QScrollArea>("eventList");
            ASSERT_EQ(m_window->shownRows().size(), 1) << face << " " << language;
            const MenuBarEventRow& row = *m_window->shownRows().first();
            EXPECT_GT(row.height(), 0);
            EXPECT_FALSE(list.verticalScrollBar()->isVisible()) << face << " " << language;
            EXPECT_LE(row.geometry().bottom() + 1, list.viewport()->height()) << face << " " << language;

            setEvents(events);
            EXPECT_EQ(list.height(), 320) << face << " " << language;
            EXPECT_TRUE(list.verticalScrollBar()->isVisible()) << face << " " << language;
        }
    }
}

TEST_F(MenuBarWindowTest, QuotesShowOnlyWhileSwitchedOnAndLoaded) {
    StockQuote quote;
    quote.symbol = QStringLiteral("X");
    quote.name = QStringLiteral("<b>x</b>");
    quote.price = 101.5;
    quote.previousClose = 100;
    struct Case {
        bool showStocks;
        bool loaded;
    };
    open();
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        m_state->showStocks = c.showStocks;
        m_state->stocks = c.loaded ? QList<StockQuote>{quote, quote} : QList<StockQuote>{};
        drainEvents();
        const bool shown = c.showStocks && c.loaded;
        EXPECT_EQ(child<QWidget>("menuBarStocks").isVisible(), shown) << c.showStocks << c.loaded;
        EXPECT_EQ(child<QWidget>("stocksDivider").isVisible(), shown) << c.showStocks << c.loaded;
    }
    const auto rows = child<MenuBarStocks>("menuBarStocks").rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.first()->quote().name, QStringLiteral("<b>x</b>"));
}

TEST_F(MenuBarWindowTest, TheSummaryCountsEachTaskOnceAndShowsOutsideTextsAsTheyAre) {
    CalendarEvent first = eventAt(QStringLiteral("e"), QStringLiteral("<b>x</b>"), today(9));
    first.location = QStringLiteral("<img src=\"y\">");
    CalendarEvent holiday = eventAt(QStringLiteral("h"), QStringLiteral("Holiday"), today(8),
                                    QStringLiteral("subscription"), QStringLiteral("sub::1"));
    setEvents({first, holiday});
    m_state->remindersAuthorized = true;
    // Due earlier today (so overdue as well), due later today, overdue since yesterday.
    m_state->reminders =
        QList<ReminderItem>{dueTask(QStringLiteral("a"), today(9)), dueTask(QStringLiteral("b"), today(18)),
                            dueTask(QStringLiteral("c"), today(9).addDays(-1))};
    WeatherInfo weather;
    weather.currentTemp = 20.5;
    weather.todayKey = QDateTime(QDate(2026, 4, 15), QTime(0, 0), QTimeZone("Asia/Tokyo"));
    weather.daily.insert(weather.todayKey, DailyWeather{weather.todayKey, 3, 25.4, -0.5, 0, 0});
    m_state->weather = weather;
    open();

    QLabel& line = child<QLabel>("dayLine");
    EXPECT_EQ(line.textFormat(), Qt::PlainText);
    EXPECT_EQ(line.text(),
              QStringLiteral("1 event today・3 tasks. First up: 9:00\u202FAM <b>x</b>（<img src=\"y\">）"));
    EXPECT_EQ(child<QLabel>("greeting").text(), QStringLiteral("Good afternoon"));
    EXPECT_EQ(child<QLabel>("temperature").text(), QStringLiteral("21°"));
    EXPECT_EQ(child<QLabel>("highLow").text(), QStringLiteral("↑25° ↓-1°"));

    // Without the weather in the window, the day's forecast loaded for the tray's label.
    m_state->showWeather = false;
    m_state->weather = weather;
    drainEvents();
    EXPECT_EQ(child<QLabel>("temperature").text(), QStringLiteral("25°/-1°"));
    EXPECT_FALSE(child<QLabel>("highLow").isVisible());
}

TEST_F(MenuBarWindowTest, ADayClickedInTheMonthOpensItInTheDayView) {
    for (const CalendarViewMode mode : {CalendarViewMode::month, CalendarViewMode::day}) {
        m_state->switchViewMode(mode);
        drainEvents();
        m_hookCalls.clear();
        open();
        m_refresher.refreshes.clear();  // the first opening's sync
        MenuBarMiniMonth& month = m_window->miniMonth();
        const QDateTime anchor = month.monthAnchor();
        const int cell = mode == CalendarViewMode::month ? 41 : 40;  // dimmed days of May
        const QDateTime day = month.days().at(cell);
        const qsizetype history = m_state->navHistory.size();
        QTest::mouseClick(&month, Qt::LeftButton, {}, month.cellRect(cell).center());
        drainEvents();
        EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::day);
        EXPECT_EQ(m_state->anchorDate.value(), day);
        EXPECT_EQ(m_state->selectedDate.value(), day);
        EXPECT_EQ(m_state->navHistory.size(), history + 1) << "a history entry for the new day";
        EXPECT_EQ(m_state->navHistory.last().anchorDate, day);
        EXPECT_EQ(m_refresher.refreshes, QList<bool>{false}) << "the new period loads";
        EXPECT_EQ(m_hookCalls, QStringList{QStringLiteral("calendar")});
        EXPECT_FALSE(m_window->isVisible());
        EXPECT_EQ(month.monthAnchor(), anchor) << "the month stays";
    }
}

// In Arabic (and Hebrew) the tray window is laid out right to left as the main window is: its month starts
// each week at the right and its arrows point the way they move (the earlier months lie to the right). A
// switch back to a left-to-right language turns both back.
TEST_F(MenuBarWindowTest, ARightToLeftLanguageMirrorsTheMonthAndTurnsItsArrows) {
    const auto glyph = [this](const char* name) {
        return namedChild<QToolButton>(m_window->miniMonth(), name)->icon().pixmap(QSize(12, 12)).toImage();
    };
    open();
    const QImage previous = glyph("previousMonth");
    const QImage next = glyph("nextMonth");
    ASSERT_NE(previous, next);
    ASSERT_LT(m_window->miniMonth().cellRect(0).center().x(), m_window->miniMonth().width() / 2);

    LocaleSettings::shared().setSelection(QStringLiteral("ar"));
    drainEvents();
    EXPECT_EQ(m_window->layoutDirection(), Qt::RightToLeft);
    MenuBarMiniMonth& month = m_window->miniMonth();
    EXPECT_GT(month.cellRect(0).center().x(), month.width() / 2) << "the week's first day at the right";
    EXPECT_LT(month.cellRect(6).center().x(), month.width() / 2);
    EXPECT_EQ(glyph("previousMonth"), next);
    EXPECT_EQ(glyph("nextMonth"), previous);
    const QDateTime first = month.days().first();
    QTest::mouseClick(&month, Qt::LeftButton, {}, month.cellRect(0).center());
    drainEvents();
    EXPECT_EQ(m_state->anchorDate.value(), first);

    LocaleSettings::shared().setSelection(QStringLiteral("en"));
    open();
    EXPECT_EQ(m_window->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(glyph("previousMonth"), previous);
}

// The month arrows as the user sees them: each points the way it moves, at rest and under the pointer, in
// the language the window was made in and after a switch of language while the window was closed (the
// application turning right to left with Arabic and Hebrew). Right to left the earlier months lie to the
// right.
TEST_F(MenuBarWindowTest, TheMonthArrowsPointTheWayTheyMoveAfterEachSwitchOfLanguage) {
    const auto restoreDirection = qScopeGuard(
        [direction = QGuiApplication::layoutDirection()] { QGuiApplication::setLayoutDirection(direction); });
    struct Case {
        const char* language;
        Qt::LayoutDirection direction;
    };
    open();
    for (const Case c : {Case{"ar", Qt::RightToLeft}, Case{"ja", Qt::LeftToRight},
                         Case{"he", Qt::RightToLeft}, Case{"en", Qt::LeftToRight}}) {
        m_window->hide();
        QGuiApplication::setLayoutDirection(c.direction);  // as the application follows the language
        LocaleSettings::shared().setSelection(QString::fromLatin1(c.language));
        drainEvents();
        m_window->popUp(QPoint(200, 0));
        drainEvents();
        MenuBarMiniMonth& month = m_window->miniMonth();
        auto* previous = namedChild<QToolButton>(month, "previousMonth");
        auto* next = namedChild<QToolButton>(month, "nextMonth");
        const bool rightToLeft = c.direction == Qt::RightToLeft;
        ASSERT_EQ(previous->x() > next->x(), rightToLeft) << c.language;
        const Pointing back = rightToLeft ? Pointing::right : Pointing::left;
        const Pointing ahead = rightToLeft ? Pointing::left : Pointing::right;
        EXPECT_EQ(chevronPointing(previous->grab().toImage()), back) << c.language << ": previous at rest";
        EXPECT_EQ(chevronPointing(next->grab().toImage()), ahead) << c.language << ": next at rest";
        for (QToolButton* arrow : {previous, next}) {
            QTest::mouseMove(arrow, arrow->rect().center());
            drainEvents();
            ASSERT_TRUE(arrow->underMouse()) << c.language;
            EXPECT_EQ(chevronPointing(arrow->grab().toImage()), arrow == previous ? back : ahead)
                << c.language << " under the pointer: " << arrow->objectName().toStdString();
        }
        QTest::mouseMove(&month, month.cellRect(20).center());
    }
}

// The event rows read from the leading edge as the month above them does: left to right the colour bar at
// the left with the texts after it, right to left the bar at the right and the texts ending beside it. Each
// language is switched to while the window exists, as a user does.
TEST_F(MenuBarWindowTest, EventRowsReadFromTheLeadingEdge) {
    CalendarEvent review = eventAt(QStringLiteral("r"), QStringLiteral("Review"), today(15));
    review.colorHex = QStringLiteral("#D50000");
    setEvents({review});
    open();
    const auto isBar = [](const QColor& c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; };
    struct Case {
        const char* language;
        bool rightToLeft;
    };
    for (const Case c : {Case{"ar", true}, Case{"ja", false}, Case{"he", true}, Case{"en", false}}) {
        LocaleSettings::shared().setSelection(QString::fromLatin1(c.language));
        drainEvents();
        ASSERT_EQ(m_window->shownRows().size(), 1) << c.language;
        MenuBarEventRow& row = *m_window->shownRows().first();
        ASSERT_EQ(row.isRightToLeft(), c.rightToLeft) << c.language;
        const QImage image = row.grab().toImage();
        const int middle = image.height() / 2;
        // The bar: 4 wide, 14 in from the leading edge.
        const auto fromLeading = [&](int x) { return c.rightToLeft ? image.width() - 1 - x : x; };
        EXPECT_TRUE(isBar(image.pixelColor(fromLeading(16), middle))) << c.language;
        EXPECT_FALSE(isBar(image.pixelColor(image.width() - 1 - fromLeading(16), middle))) << c.language;

        // The texts' ink (anything but the plain background and the bar) begins 10 after the bar.
        const QColor plain = image.pixelColor(fromLeading(2), 2);
        int leadingInk = image.width();
        int trailingInk = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 20; x < image.width() - 20; ++x) {
                const QColor pixel = image.pixelColor(fromLeading(x), y);
                if (pixel != plain && !isBar(pixel)) {
                    leadingInk = std::min(leadingInk, x);
                    trailingInk = std::max(trailingInk, x);
                }
            }
        }
        EXPECT_GE(leadingInk, 26) << c.language;
        EXPECT_LE(leadingInk, 32) << c.language << ": the texts start beside the bar";
        EXPECT_LT(trailingInk, image.width() - 60) << c.language << ": and end well before the far edge";
    }
}

TEST_F(MenuBarWindowTest, TodayOnTheAccentAndReadableBarsInLightAndDark) {
    CalendarEvent pale = eventAt(QStringLiteral("p"), QStringLiteral("Pale"), today(15));
    pale.colorHex = QStringLiteral("#FFF59D");
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        setEvents({pale});
        open(scheme);
        const char* name = scheme == ColorScheme::light ? "light" : "dark";

        MenuBarMiniMonth& month = m_window->miniMonth();
        const qsizetype todayIndex = month.days().indexOf(AppCalendar::current().startOfDay(m_clock.now()));
        ASSERT_GE(todayIndex, 0);
        const QImage monthImage = month.grab().toImage();
        const QRect cell = month.cellRect(int(todayIndex));
        // Inside the circle, clear of the digits.
        const QColor circle = monthImage.pixelColor(cell.center().x() + 8, cell.top() + 9);
        const QColor accent = namedColor(NamedColor::controlAccent, scheme);
        EXPECT_LT(std::abs(circle.red() - accent.red()) + std::abs(circle.green() - accent.green()) +
                      std::abs(circle.blue() - accent.blue()),
                  30)
            << name << " " << circle.name().toStdString();

        MenuBarEventRow& row = *m_window->shownRows().first();
        const QImage rowImage = row.grab().toImage();
        const QColor bar = rowImage.pixelColor(16, rowImage.height() / 2);
        EXPECT_GE(AppTheme::contrastRatio(bar, MenuBarEventRow::referenceBackground(scheme)), 3.0)
            << name << " " << bar.name().toStdString();
        EXPECT_GE(AppTheme::contrastRatio(MenuBarEventRow::countdownColor(pale, scheme),
                                          MenuBarEventRow::referenceBackground(scheme)),
                  4.5)
            << name;
        m_window.reset();
    }
}

}  // namespace

}  // namespace menu_bar_window_test
