// The tray item shows the label of the moment (icon and tooltip) and its menu reaches every window; the
// small window brings stale events up to date when it comes on screen.
#include "app/tray_item.h"

#include "foundation/date_formatting.h"
#include "state/behaviour_fakes.h"
#include "support/locale_scopes.h"
#include "support/temp_home.h"
#include "views/menu_bar_window.h"
#include "views/style/day_icon.h"

#include <QAction>
#include <QTextDocument>
#include <QToolButton>

namespace tray_and_small_window_test {

namespace {

// What the tooltip shows: Qt takes a text that looks like markup as rich text.
QString shownText(const QString& toolTip) {
    // Plain text goes back untouched, since setHtml would fold its line breaks into spaces and the
    // weather check below looks for one.
    if (!Qt::mightBeRichText(toolTip)) {
        return toolTip;
    }
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

class TrayTest : public BehaviourFixture {
protected:
    TempHome m_home;
    std::unique_ptr<AppState> m_state = makeState();
    QStringList m_hookCalls;

    // Hooks is filled by position, so the order here decides which menu entry logs which name. The
    // lambdas hold this, so a tray must not outlive the fixture.
    [[nodiscard]] TrayItem::Hooks hooks() {
        return {[this](const QPoint&) { m_hookCalls.append(QStringLiteral("menuBarWindow")); },
                [this] { m_hookCalls.append(QStringLiteral("main")); },
                [this] { m_hookCalls.append(QStringLiteral("settings")); },
                [this] { m_hookCalls.append(QStringLiteral("quit")); }};
    }
};

TEST_F(TrayTest, ShowsTheLabelOfTheMomentAndFollowsTheState) {
    InterfaceLanguage english(QStringLiteral("en"));
    TrayItem tray(*m_state, hooks());
    // The day comes from the fake clock in the app's calendar, not from the system date. Equal
    // cache keys mean shared icon contents, so the next check needs makeDayIcon to give the same
    // icon for the same day each time.
    const int today = AppCalendar::current().dateOf(m_clock.now()).day();
    EXPECT_EQ(tray.trayIcon().icon().cacheKey(), makeDayIcon(today).cacheKey());
    EXPECT_EQ(tray.trayIcon().toolTip(), QStringLiteral("Daymosaic"));

    CalendarEvent next =
        eventAt(QStringLiteral("e1"), QStringLiteral("Design review"), m_clock.now().addSecs(600));
    // The assignment alone updates the tooltip; no refresh is called before the check. The start
    // is 600 seconds ahead, hence 10 min.
    m_state->nextEvent = next;
    EXPECT_EQ(shownText(tray.trayIcon().toolTip()), QStringLiteral("Design review · in 10 min"));
    // The countdown moves on with the clock at the next tick.
    m_clock.advance(300);
    // Moving the fake clock assigns nothing to the state, so refresh stands in for the tick: 600 -
    // 300 = 300 seconds, or 5 min.
    tray.refresh();
    EXPECT_EQ(shownText(tray.trayIcon().toolTip()), QStringLiteral("Design review · in 5 min"));

    // A title with markup in it (an invitation's sender chooses it) shows as written.
    for (const QString& title : {QStringLiteral("<b>R&D</b>"), QStringLiteral("<img src=x>&amp;"),
                                 QStringLiteral("Q&A &lt;tea&gt;")}) {
        next.summary = title;
        m_state->nextEvent = next;
        // The last title already holds entities, which in unescaped rich text would become angle
        // brackets.
        EXPECT_EQ(shownText(tray.trayIcon().toolTip()), title + QStringLiteral(" · in 5 min"))
            << tray.trayIcon().toolTip().toStdString();
    }

    m_state->menuBarIconRaw = QStringLiteral("weather");
    WeatherInfo weather;
    weather.currentTemp = 22.5;
    weather.currentCode = 3;
    m_state->weather = weather;
    EXPECT_NE(tray.trayIcon().icon().cacheKey(), makeDayIcon(today).cacheKey());
    // 22.5 rounds up to 23. nextEvent is still set, so only the start of the tooltip is checked.
    EXPECT_TRUE(shownText(tray.trayIcon().toolTip()).startsWith(QStringLiteral("23°\n")))
        << tray.trayIcon().toolTip().toStdString();
}

TEST_F(TrayTest, TheContextMenuReachesEveryWindow) {
    TrayItem tray(*m_state, hooks());
    for (const char* name : {"trayMenuBarWindow", "trayMainWindow", "traySettings", "trayQuit"}) {
        QAction* action = tray.contextMenu().findChild<QAction*>(QLatin1String(name));
        if (!action) {
            // findChild sees only actions the menu owns; one that is merely added to it has
            // another parent and is found through actions().
            for (QAction* candidate : tray.contextMenu().actions()) {
                action = candidate->objectName() == QLatin1String(name) ? candidate : action;
            }
        }
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    EXPECT_EQ(m_hookCalls, (QStringList{"menuBarWindow", "main", "settings", "quit"}));
}

TEST_F(TrayTest, TheSmallWindowSyncsStaleEventsWhenShownAndItsButtonsAct) {
    QStringList calls;
    MenuBarWindow window(*m_state, {[&calls] { calls.append(QStringLiteral("calendar")); },
                                    [&calls] { calls.append(QStringLiteral("settings")); },
                                    [&calls] { calls.append(QStringLiteral("quit")); }});
    window.popUp(QPoint(200, 0));
    drainEvents();
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{true}) << "the first sync is a full load";
    window.hide();
    m_clock.advance(5);
    window.popUp(QPoint(200, 0));
    drainEvents();
    EXPECT_EQ(m_refresher.refreshes.size(), 1) << "five seconds later nothing is due";

    // The clock has not moved since the last check, so this second full load shows that the button
    // does not wait for events to go stale.
    window.findChild<QToolButton*>(QStringLiteral("refresh"))->click();
    drainEvents();
    EXPECT_EQ(m_refresher.refreshes, (QList<bool>{true, true}));
    for (const char* name : {"openCalendar", "settings", "quit"}) {
        window.findChild<QToolButton*>(QLatin1String(name))->click();
    }
    // Exactly three entries: the refresh click above ran none of these hooks.
    EXPECT_EQ(calls, (QStringList{"calendar", "settings", "quit"}));
}

}  // namespace

}  // namespace tray_and_small_window_test
