/*
 * Keeps a system tray icon, its tooltip and its context menu in step with the application state.
 * State changes, language changes and a timer all lead to refresh, which builds a label from the
 * state and touches the tray only if it differs from the one last shown. Clicks and menu entries
 * go out through the hooks, which are called without a check, so the one behind each used entry
 * must be set.
 */
#include "app/tray_item.h"

#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "views/style/day_icon.h"
#include "views/style/language_texts.h"
#include "views/style/symbol_icons.h"

#include <QCursor>

namespace {

// The countdown and the day can lag behind the clock by up to about this long when nothing else
// calls refresh.
constexpr int kTickMs = 60'000;

// A tooltip is shown as rich text whenever it looks like markup, and an event's title is anyone's text (the
// sender of an invitation chooses it): every line is escaped and the whole is marked as rich text, so that
// the title shows as written, an escaped "&" included.
QString toolTipMarkup(const QString& text) {
    // Split before escaping, and joined afterwards, so that the line-break tags added here are not
    // escaped along with the text.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line = line.toHtmlEscaped();
    }
    return QStringLiteral("<qt>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</qt>");
}

}  // namespace

TrayItem::TrayItem(AppState& state, Hooks hooks, QObject* parent)
    : QObject(parent),
      m_state(state),
      m_hooks(std::move(hooks)),
      m_openWindow(m_menu.addAction(QString())),
      m_openMain(m_menu.addAction(QString())),
      m_openSettings(m_menu.addAction(QString())),
      m_quit(nullptr) {
    // Quit is added in the body rather than in the initializer list so that it lands below the
    // separator.
    m_menu.addSeparator();
    m_quit = m_menu.addAction(QString());
    // The visible texts change with the language; these names stay fixed, so an action can be
    // found by name in either language.
    m_openWindow->setObjectName(QStringLiteral("trayMenuBarWindow"));
    m_openMain->setObjectName(QStringLiteral("trayMainWindow"));
    m_openSettings->setObjectName(QStringLiteral("traySettings"));
    m_quit->setObjectName(QStringLiteral("trayQuit"));
    // A menu entry has no place of its own to hand over, so the pointer's position serves as the
    // anchor.
    connect(m_openWindow, &QAction::triggered, this, [this] { m_hooks.toggleMenuBarWindow(QCursor::pos()); });
    connect(m_openMain, &QAction::triggered, this, [this] { m_hooks.showMainWindow(); });
    connect(m_openSettings, &QAction::triggered, this, [this] { m_hooks.showSettings(); });
    connect(m_quit, &QAction::triggered, this, [this] { m_hooks.quit(); });
    m_trayIcon.setContextMenu(&m_menu);
    connect(&m_trayIcon, &QSystemTrayIcon::activated, this, &TrayItem::onActivated);

    connect(&m_state, &AppState::changed, this, &TrayItem::refresh);
    LanguageTexts::follow(this, [this] {
        retitle();
        refresh();
    });
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &TrayItem::refresh);
    m_tick.start();
    retitle();
    refresh();
    // Shown only after refresh has set an icon and a tooltip.
    m_trayIcon.show();
}

MenuBarLabel TrayItem::label() const {
    // Read once, so the countdown and the day of the month come from the same moment even around
    // midnight.
    const QDateTime now = Clock::shared().now();
    MenuBarLabelInput input;
    input.iconSetting = m_state.menuBarIconRaw.value();
    input.weather = m_state.weather.value();
    input.showsNextEvent = m_state.menuBarShowsNextEvent.value();
    input.nextEvent = m_state.nextEvent.value();
    input.showsStocks = m_state.menuBarShowsStocks.value();
    input.quote = m_state.menuBarStockQuote();
    input.now = now;
    input.dayOfMonth = AppCalendar::current().dateOf(now).day();
    return makeMenuBarLabel(input);
}

void TrayItem::refresh() {
    // On the first call m_shown is empty and equals no label, so the icon and tooltip are set at
    // least once.
    MenuBarLabel current = label();
    // The state announces many changes that leave the label as it is (every load, every setting).
    if (m_shown == current) {
        return;
    }
    // The icon is either a day number or a weather symbol. std::get throws for any other
    // alternative, so a new kind of icon needs its own branch here.
    if (const auto* day = std::get_if<MenuBarLabel::DayImage>(&current.icon)) {
        m_trayIcon.setIcon(makeDayIcon(day->day));
    } else {
        m_trayIcon.setIcon(symbolIcon(std::get<MenuBarLabel::WeatherSymbol>(current.icon).symbolName));
    }
    const QString text = current.tooltipText();
    m_trayIcon.setToolTip(text.isEmpty() ? QStringLiteral("Daymosaic") : toolTipMarkup(text));
    // Moved from only now, because the icon and the tooltip above are still read from `current`.
    m_shown = std::move(current);
}

void TrayItem::retitle() {
    m_openWindow->setText(L(QStringLiteral("メニューバーウインドウ"), QStringLiteral("Menu Bar Window")));
    m_openMain->setText(L(QStringLiteral("カレンダーを開く"), QStringLiteral("Open Calendar")));
    m_openSettings->setText(L(QStringLiteral("設定…"), QStringLiteral("Settings…")));
    m_quit->setText(L(QStringLiteral("終了"), QStringLiteral("Quit")));
}

void TrayItem::onActivated(QSystemTrayIcon::ActivationReason reason) {
    // Trigger is the plain click; double clicks, middle clicks and context-menu requests are
    // ignored here.
    if (reason != QSystemTrayIcon::Trigger) {
        return;
    }
    const QRect geometry = m_trayIcon.geometry();
    // The anchor is the middle of the icon's bottom edge: an icon at x 100, y 0 of 24 by 24 pixels
    // gives (111, 23). Some trays report no geometry, and then the pointer's position is used.
    m_hooks.toggleMenuBarWindow(geometry.isValid() ? QPoint(geometry.center().x(), geometry.bottom())
                                                   : QCursor::pos());
}
