/*
 * Assembles the tray popup from its sections and keeps its content, height and position right.
 * reloadAll() refreshes everything that depends on the state or the clock; between openings, state
 * signals reach the event list and the stocks through two separate NextTurnReload members. Both
 * reloads end in fitHeight(), which resizes only a visible window. popUp() therefore reloads, fits
 * and positions the window itself before showing it, and leaves m_reloadedForPopUp set so that
 * showEvent() does not repeat the work. showEvent() also starts a sync when the data is stale.
 */
#include "views/menu_bar_window.h"

#include "foundation/app_language.h"
#include "foundation/clock.h"
#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"
#include "logic/menu_bar_sections.h"
#include "services/speech_dictation.h"
#include "state/app_state.h"
#include "views/menu_bar/menu_bar_event_row.h"
#include "views/menu_bar/menu_bar_mini_month.h"
#include "views/menu_bar/menu_bar_quick_add.h"
#include "views/menu_bar/menu_bar_stocks.h"
#include "views/menu_bar/menu_bar_summary.h"
#include "views/style/app_font.h"
#include "views/style/busy_indicator.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/plain_widgets.h"
#include "views/style/symbol_icons.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 320;
constexpr double kLoadingScale = 0.6;

// Makes a button with an icon alone; its text or tooltip comes from retitle(), so that it can
// change with the language.
QToolButton* footerButton(const char* name, const char* symbol, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(symbolIcon(QLatin1String(symbol)));
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// Ownership of `dictation` passes on to the quick add section, and the hooks are moved into the
// window. The window calls the hooks without testing them, so each must hold a function: calling
// an empty std::function throws.
MenuBarWindow::MenuBarWindow(AppState& state, Hooks hooks, std::unique_ptr<SpeechDictation> dictation,
                             QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      m_state(state),
      m_hooks(std::move(hooks)),
      m_summary(new MenuBarSummary(state, this)),
      m_stocksDivider(midToneLine(this)),
      m_stocks(new MenuBarStocks(state, this)),
      m_quickAdd(new MenuBarQuickAdd(state, std::move(dictation), this)),
      m_miniMonth(new MenuBarMiniMonth(
          state,
          [this] {
              m_hooks.openCalendar();
              hide();
          },
          this)),
      m_nextEventTitle(new QLabel(this)),
      m_loading(new BusyIndicator(kLoadingScale, this)),
      m_noEvents(new QLabel(this)),
      m_list(new QScrollArea(this)),
      m_openCalendar(footerButton("openCalendar", "calendar", this)),
      m_refresh(footerButton("refresh", "arrow.clockwise", this)),
      m_settings(footerButton("settings", "gearshape", this)),
      m_quit(footerButton("quit", "power", this)),
      m_listReloads(*this, [this] { reloadList(); }),
      m_stockReloads(*this, [this] { reloadStocks(); }) {
    setObjectName(QStringLiteral("menuBarWindow"));
    setFixedWidth(kWidth);

    m_stocksDivider->setObjectName(QStringLiteral("stocksDivider"));
    m_nextEventTitle->setObjectName(QStringLiteral("nextEventTitle"));
    m_nextEventTitle->setFont(AppFont::pixelFont(13, QFont::DemiBold));
    m_loading->setObjectName(QStringLiteral("loadingIndicator"));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 12, 14, 8);
    header->addWidget(m_nextEventTitle);
    header->addStretch(1);
    header->addWidget(m_loading);

    m_noEvents->setObjectName(QStringLiteral("noEvents"));
    m_noEvents->setFont(AppFont::pixelFont(12));
    m_noEvents->setContentsMargins(14, 14, 14, 14);

    auto* rows = new QWidget(m_list);
    rows->setObjectName(QStringLiteral("eventRows"));
    auto* rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, kMenuBarListInset, 0, kMenuBarListInset);
    rowColumn->setSpacing(kMenuBarRowSpacing);
    // The rows are made once and reused: reloadList() fills the first ones and hides the rest, so
    // a reload neither creates nor deletes widgets.
    for (int index = 0; index < kMenuBarEventRows; ++index) {
        auto* row = new MenuBarEventRow(rows);
        rowColumn->addWidget(row);
        m_rows.append(row);
    }
    // Takes up spare height below the rows, so a few rows stay at the top instead of spreading
    // out.
    rowColumn->addStretch(1);
    m_list->setObjectName(QStringLiteral("eventList"));
    m_list->setWidget(rows);
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the background filling of the widget on. Set
    // earlier, it would be undone and the rows would cover the window's own background.
    rows->setAutoFillBackground(false);

    m_openCalendar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(14, 10, 14, 10);
    footer->setSpacing(12);
    footer->addWidget(m_openCalendar);
    footer->addStretch(1);
    footer->addWidget(m_refresh);
    footer->addWidget(m_settings);
    footer->addWidget(m_quit);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_summary);
    // This divider is a member, unlike the other lines, because reloadStocks() hides it together
    // with the quotes.
    column->addWidget(m_stocksDivider);
    column->addWidget(m_stocks);
    column->addWidget(midToneLine(this));
    column->addWidget(m_quickAdd);
    column->addWidget(midToneLine(this));
    column->addWidget(m_miniMonth);
    column->addWidget(midToneLine(this));
    column->addLayout(header);
    column->addWidget(midToneLine(this));
    column->addWidget(m_noEvents);
    column->addWidget(m_list);
    column->addWidget(midToneLine(this));
    column->addLayout(footer);

    connect(m_openCalendar, &QToolButton::clicked, this, [this] {
        m_hooks.openCalendar();
        hide();
    });
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        // The state is a parameter and not a capture: a coroutine keeps copies of its parameters
        // in its frame, while captures live in the lambda object, which is gone after this
        // statement. A capture would dangle once the coroutine resumes after a suspension. Nothing
        // awaits the task here.
        [](QPointer<AppState> state) -> QCoro::Task<> {
            if (state) {
                co_await state->refresh(true);
            }
        }(QPointer<AppState>(&m_state));
    });
    connect(m_settings, &QToolButton::clicked, this, [this] {
        // A popup holds mouse and keyboard input while it is open, so it is closed before the
        // settings hook runs.
        hide();
        m_hooks.openSettings();
    });
    connect(m_quit, &QToolButton::clicked, this, [this] { m_hooks.quit(); });
    connect(&m_state, &AppState::statusChanged, this,
            [this] { m_loading->setVisible(m_state.isLoading.value()); });
    // The list and the stocks follow different signals, so new events do not rebuild the quotes
    // and new feeds do not rebuild the event rows.
    m_listReloads.follow(m_state, {&AppState::eventsChanged, &AppState::appearanceChanged});
    m_stockReloads.follow(
        m_state, {&AppState::feedsChanged, &AppState::settingsChanged, &AppState::appearanceChanged});
    LanguageTexts::follow(this, [this] {
        // The fixed texts change at once; the rows are only scheduled, so several changes need not
        // each rebuild the list.
        retitle();
        m_listReloads.schedule();
    });
    retitle();
    reloadAll();
}

MenuBarWindow::~MenuBarWindow() = default;

// Holds every text that the window sets itself. It runs once in the constructor and again on each
// change of language, so a new label or tooltip belongs here and not at its construction.
void MenuBarWindow::retitle() {
    m_nextEventTitle->setText(L(QStringLiteral("次の予定"), QStringLiteral("Next event")));
    m_noEvents->setText(L(QStringLiteral("予定はありません"), QStringLiteral("No events")));
    m_openCalendar->setText(L(QStringLiteral("カレンダーを開く"), QStringLiteral("Open Calendar")));
    m_refresh->setToolTip(L(QStringLiteral("更新"), QStringLiteral("Refresh")));
    m_settings->setToolTip(L(QStringLiteral("設定"), QStringLiteral("Settings")));
    m_quit->setToolTip(L(QStringLiteral("終了"), QStringLiteral("Quit")));
    // A window of its own: it takes the language's direction as the main window does.
    setLayoutDirection(isRightToLeftLanguage(LocaleSettings::shared().code()) ? Qt::RightToLeft
                                                                              : Qt::LeftToRight);
}

// Asks isHidden(), which reports the flag set by reloadList(), and not isVisible(), which is false
// for all children while the window is closed. The answer is thus the same before and after the
// window is shown.
QList<MenuBarEventRow*> MenuBarWindow::shownRows() const {
    QList<MenuBarEventRow*> shown;
    if (!m_list->isHidden()) {
        for (MenuBarEventRow* row : m_rows) {
            if (!row->isHidden()) {
                shown.append(row);
            }
        }
    }
    return shown;
}

// Matches the pool of rows to the upcoming events. With two events, rows 0 and 1 are filled and
// the others hidden; with none, the list gives way to the "No events" label. The same `now`
// selects the events and fills the rows, so both agree on what is upcoming.
void MenuBarWindow::reloadList() {
    m_listReloads.reloaded();
    const QDateTime now = Clock::shared().now();
    const QList<CalendarEvent> upcoming = upcomingEvents(m_state.events.value(), now);
    const int shown = int(std::min<qsizetype>(kMenuBarEventRows, upcoming.size()));
    for (int index = 0; index < m_rows.size(); ++index) {
        if (index < shown) {
            m_rows[index]->setEvent(upcoming[index], now);
        }
        m_rows[index]->setHidden(index >= shown);
    }
    followTextColor(m_noEvents, TextTone::muted);
    m_noEvents->setHidden(shown > 0);
    m_list->setHidden(shown == 0);
    // Remembered for fitToContent(), which has to work out the full list height again after it may
    // have cut it for a low screen.
    m_shownRows = shown;
    m_list->setFixedHeight(menuBarEventListHeight(shown, MenuBarEventRow::rowHeight()));
    fitHeight();
}

void MenuBarWindow::reloadStocks() {
    m_stockReloads.reloaded();
    const bool wanted = MenuBarStocks::isWanted(m_state);
    // Quotes that are not wanted are hidden without being rebuilt; they are reloaded when they are
    // wanted again, before they are unhidden.
    if (wanted) {
        m_stocks->reload();
    }
    m_stocksDivider->setHidden(!wanted);
    m_stocks->setHidden(!wanted);
    fitHeight();
}

// Brings every section that depends on the state or the clock up to date. On a hidden window the
// two fitHeight() calls inside do nothing, so a caller that is about to show it has to fit it as
// popUp() does.
void MenuBarWindow::reloadAll() {
    m_summary->reload();
    reloadStocks();
    m_miniMonth->reload();
    m_loading->setVisible(m_state.isLoading.value());
    reloadList();
}

void MenuBarWindow::fitHeight() {
    // The window takes the height of its content; its width stays.
    if (isVisible()) {
        fitToContent();
    }
}

// The size of the content, within the screen's height: on a low screen the event list gives up rows (it
// scrolls) so that the footer never covers one. adjustSize() would stop at two thirds of the screen and
// squeeze the footer over the list.
void MenuBarWindow::fitToContent() {
    const int rowHeight = MenuBarEventRow::rowHeight();
    const int listHeight = menuBarEventListHeight(m_shownRows, rowHeight);
    // Back to the full height first: a cut left from an earlier fit would otherwise enter the size
    // hint, and the list could never grow again.
    m_list->setFixedHeight(listHeight);
    const QScreen* shownOn = screen();
    // Without a screen there is no limit to respect, so the largest widget size stands in for the
    // room.
    const int room = shownOn ? shownOn->availableGeometry().height() : QWIDGETSIZE_MAX;
    QSize wanted = sizeHint();
    if (wanted.height() > room && !m_list->isHidden()) {
        const int oneRow = menuBarEventListHeight(1, rowHeight);
        // Takes the excess out of the list alone. If the content wants 900, the screen has 800 and
        // the list is 300 high, the list becomes 200. It never goes below the height for one row.
        m_list->setFixedHeight(std::max(oneRow, listHeight - (wanted.height() - room)));
        wanted = sizeHint();
    }
    // The height is still capped here, for content that does not fit even with the list at one row
    // or hidden.
    resize(wanted.width(), std::min(wanted.height(), room));
}

// The order matters: the reload settles which sections and rows show, the fit turns that into a
// size, and the position is computed from that size. The window is centred under the anchor before
// it is moved inside the screen.
void MenuBarWindow::popUp(const QPoint& anchor) {
    reloadAll();
    m_reloadedForPopUp = true;
    fitToContent();
    QRect frame(QPoint(anchor.x() - width() / 2, anchor.y()), size());
    // An anchor that lies on no screen falls back to the primary one; with no screen at all the
    // position stays unclamped.
    if (const QScreen* screen = QGuiApplication::screenAt(anchor) ? QGuiApplication::screenAt(anchor)
                                                                  : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // A tray at the bottom of the screen: open upwards.
        if (frame.bottom() > area.bottom()) {
            frame.moveBottom(anchor.y());
        }
        // std::clamp needs an upper bound not below the lower one. For a 320 wide window on an
        // area from 0 to 299 the upper bound would be -21; std::max lifts it to 0, and the window
        // starts at the left edge.
        frame.moveLeft(
            std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
        frame.moveTop(
            std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    }
    move(frame.topLeft());
    show();
    raise();
}

void MenuBarWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Countdowns, today and the greeting follow the clock; popUp has just read them.
    if (!m_reloadedForPopUp) {
        reloadAll();
    }
    // Cleared after use, so that a later show() that does not come from popUp() reloads again.
    m_reloadedForPopUp = false;
    // As with the refresh button, the pointer is a parameter so that it outlives the lambda.
    [](QPointer<AppState> state) -> QCoro::Task<> {
        if (state) {
            co_await state->syncIfStale(10.0);
        }
    }(QPointer<AppState>(&m_state));
}

void MenuBarWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Both helpers are told that the window is off screen. The next showing goes through
    // reloadAll(), which calls reloaded() on both.
    m_listReloads.hidden();
    m_stockReloads.hidden();
}
