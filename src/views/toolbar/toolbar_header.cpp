/*
 * Builds the calendar's toolbar once and then keeps it in step with the application state. Clicks
 * go to the state or to the host's hooks, and the state's change signal brings the result back
 * through follow(), which updates the title, buttons, feeds and icons. A language change runs
 * retranslate() before follow(). relayout() spreads the same widgets over one or two rows, and
 * runs when the width crosses the one-row limit or the calendar-set menu comes or goes.
 */
#include "views/toolbar/toolbar_header.h"

#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"
#include "logic/period_title.h"
#include "logic/toolbar_widgets.h"
#include "state/app_state.h"
#include "views/calendar_set_menu.h"
#include "views/segmented_picker.h"
#include "views/style/app_font.h"
#include "views/style/busy_indicator.h"
#include "views/style/following_text_color.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/state_view_style.h"
#include "views/style/symbol_icons.h"
#include "views/toolbar/shrinking_title_label.h"
#include "views/toolbar/stocks_widget.h"
#include "views/toolbar/weather_chip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kHeaderRowSpacing = 12;
constexpr int kRowsSpacing = 4;
constexpr int kPairSpacing = 6;
constexpr int kFlexibleSpaceMinimum = 8;
constexpr QSize kToolbarSymbolSize(20, 18);
constexpr int kToolIconSize = 16;
constexpr int kPickerMinimumWidth = 240;
constexpr int kPickerMaximumWidth = 320;

// Qt reads a single "&" in button and menu texts as a shortcut mark and hides it. Doubling it
// keeps the character visible: "R&D" becomes "R&&D".
QString escapedMnemonic(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

ToolbarHeader::ToolbarHeader(AppState& state, ToolbarHooks hooks, QWidget* parent)
    : QWidget(parent), m_state(state), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("toolbarHeader"));
    // The width comes from the window, never from the content.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_rows = new QVBoxLayout(this);
    // Keeps the layout from forcing its own minimum size on the header, which would let the
    // content dictate the width after all.
    m_rows->setSizeConstraint(QLayout::SetNoConstraint);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(kRowsSpacing);
    m_firstRow = new QHBoxLayout;
    m_secondRow = new QHBoxLayout;
    for (QHBoxLayout* row : {m_firstRow, m_secondRow}) {
        row->setSpacing(kHeaderRowSpacing);
        m_rows->addLayout(row);
    }

    m_navigation = makeNavigationGroup();
    m_title = new ShrinkingTitleLabel(this);
    m_title->setObjectName(QStringLiteral("periodTitle"));
    m_loading = new BusyIndicator(0.6, this);
    m_loading->setObjectName(QStringLiteral("loadingIndicator"));
    m_stocks = new StocksWidget([this](const QString& symbol) { m_state.chartSymbol = symbol; }, this);
    m_weather = new WeatherChip(this);

    // Made without an icon, because paintIcons() draws the heart from the liked state.
    m_like = makeToolButton("likeBackground", {});
    connect(m_like, &QToolButton::clicked, this, [this] { m_state.likeCurrentBackground(); });
    m_refresh = makeToolButton("refreshBackground", QStringLiteral("shuffle"));
    m_refreshSpinner = new BusyIndicator(0.8, m_refresh);
    m_refreshSpinner->setObjectName(QStringLiteral("refreshSpinner"));
    // The spinner sits in a layout inside the button, so it stays centred where the icon is
    // otherwise drawn.
    auto* spinnerPlace = new QHBoxLayout(m_refresh);
    spinnerPlace->setContentsMargins(0, 0, 0, 0);
    spinnerPlace->addWidget(m_refreshSpinner, 0, Qt::AlignCenter);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        // The coroutine takes its target as a parameter and captures nothing. Parameters are kept
        // in the coroutine's own frame, while captures would vanish with this temporary lambda at
        // the first suspension.
        [](QPointer<AppState> target) -> QCoro::Task<> {
            if (target) {
                co_await target->refreshAutoBackground(true);
            }
        }(QPointer<AppState>(&m_state));
    });
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("backgroundNotice"));
    // Plain text keeps the label from interpreting a translation as markup.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setFont(AppFont::pixelFont(11));  // fixed: not scaled with the text
    followTextColor(m_notice, TextTone::muted);

    m_import = makeToolButton("importDocument", QStringLiteral("square.and.arrow.down"));
    connect(m_import, &QToolButton::clicked, this, [this] { m_state.openImportSheet(); });
    m_findATime = makeToolButton("findATime", QStringLiteral("person.badge.clock"));
    connect(m_findATime, &QToolButton::clicked, this, [this] { m_hooks.openSlotFinder(); });
    m_webCalendar = makeToolButton("webCalendar", QStringLiteral("calendar.badge.clock"));
    connect(m_webCalendar, &QToolButton::clicked, this, [this] { m_hooks.openInGoogleCalendar(); });

    // The raw value of each mode serves as the segment's tag, so a pick can be turned back into a
    // mode.
    QList<SegmentedPicker::Segment> segments;
    for (CalendarViewMode mode : allCalendarViewModes()) {
        segments.append({label(mode), toRaw(mode)});
    }
    m_picker = new SegmentedPicker(segments, this);
    m_picker->setObjectName(QStringLiteral("viewModePicker"));
    m_picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The segment shown as chosen follows the state; a choice only asks for the switch.
    connect(m_picker, &SegmentedPicker::picked, this, [this](const QString& tag) {
        if (const std::optional<CalendarViewMode> mode = fromRaw<CalendarViewMode>(tag)) {
            m_state.switchViewMode(*mode);
        }
        // Set back from the state in every case, so a tag that names no mode, or a switch that did
        // not happen, leaves the picker on the real mode.
        m_picker->setSelectedTag(toRaw(m_state.viewMode.value()));
    });

    m_newEvent = makeToolButton("newEvent", {});
    // Overrides the setting of makeToolButton() for this one button, whose look comes from the
    // style sheet in paintIcons().
    m_newEvent->setAutoRaise(true);
    connect(m_newEvent, &QToolButton::clicked, this,
            [this] { m_hooks.presentNewEventEditor(m_state.selectedDate.value()); });

    // These calls touch nearly every widget, so they come after all of them are made. follow() may
    // also create the calendar-set menu, and the closing relayout() places everything even when it
    // did not.
    retranslate();
    pointArrows();
    follow();
    relayout();
    connect(&m_state, &AppState::changed, this, &ToolbarHeader::follow);
    // The period title is written in follow() and not in retranslate(), so a language change needs
    // both.
    connect(&LocaleSettings::shared(), &LocaleSettings::changed, this, [this] {
        retranslate();
        follow();
    });
}

// Gathers the history buttons, Today and the period steps in one fixed-size widget, so relayout()
// can move them as a single item.
QWidget* ToolbarHeader::makeNavigationGroup() {
    auto* group = new QWidget(this);
    group->setObjectName(QStringLiteral("navigationControls"));
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kHeaderRowSpacing);

    auto* history = new QHBoxLayout;
    history->setSpacing(kPairSpacing);
    m_back = makeHistoryButton(true);
    m_forward = makeHistoryButton(false);
    history->addWidget(m_back);
    history->addWidget(m_forward);
    layout->addLayout(history);

    m_today = new QPushButton(group);
    m_today->setObjectName(QStringLiteral("today"));
    connect(m_today, &QPushButton::clicked, this, [this] { m_state.goToToday(); });
    layout->addWidget(m_today);

    auto* steps = new QHBoxLayout;
    steps->setSpacing(kPairSpacing);
    m_previous = makeToolButton("previousPeriod", {});
    m_next = makeToolButton("nextPeriod", {});
    for (QToolButton* step : {m_previous, m_next}) {
        // makeToolButton() gives its buttons the header as parent; these two belong to the group
        // instead.
        step->setParent(group);
        step->setIconSize(kToolbarSymbolSize);
        steps->addWidget(step);
    }
    connect(m_previous, &QToolButton::clicked, this, [this] { m_state.stepPeriod(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_state.stepPeriod(1); });
    layout->addLayout(steps);
    return group;
}

// A click steps once; pressing and holding opens the entries in that direction, nearest first. A
// disabled button does neither.
QToolButton* ToolbarHeader::makeHistoryButton(bool back) {
    auto* button = new QToolButton(this);
    button->setObjectName(back ? QStringLiteral("historyBack") : QStringLiteral("historyForward"));
    button->setAutoRaise(true);
    button->setIconSize(kToolbarSymbolSize);
    // With a delayed popup a short click still emits clicked(), and holding the button down opens
    // the menu.
    button->setPopupMode(QToolButton::DelayedPopup);
    // Hides the small arrow Qt draws on a button that has a menu.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    // The entries are filled in just before the menu opens, so it shows the history as it is then
    // and needs no updating in between.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, back] { fillHistoryMenu(menu, back); });
    connect(button, &QToolButton::clicked, this, [this, back] {
        if (back) {
            m_state.goBack();
        } else {
            m_state.goForward();
        }
    });
    return button;
}

void ToolbarHeader::fillHistoryMenu(QMenu* menu, bool back) {
    // Clearing also deletes the previous rows, which the menu owns, along with their connections.
    menu->clear();
    for (const AppState::HistoryEntry& entry : back ? m_state.backHistory() : m_state.forwardHistory()) {
        QAction* row = menu->addAction(escapedMnemonic(entry.label));
        connect(row, &QAction::triggered, this,
                [this, index = entry.index] { m_state.goToHistoryEntry(index); });
    }
}

// Makes an icon-only button owned by the header. An empty symbol leaves the icon unset, for
// buttons whose icon is drawn later or depends on the layout direction.
QToolButton* ToolbarHeader::makeToolButton(const char* name, const QString& symbol) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(kToolIconSize, kToolIconSize));
    if (!symbol.isEmpty()) {
        button->setIcon(symbolIcon(symbol));
    }
    return button;
}

void ToolbarHeader::setToolbarWidth(double width) {
    const bool oneRow = toolbarFitsOneRow(width);
    // The rows are rebuilt only when the form changes, not at every step of a window resize.
    if (oneRow != m_oneRow) {
        m_oneRow = oneRow;
        relayout();
    }
}

// Both forms place the same widgets: the rows are emptied and filled again in the form's order.
void ToolbarHeader::relayout() {
    for (QHBoxLayout* row : {m_firstRow, m_secondRow}) {
        while (QLayoutItem* item = row->takeAt(0)) {
            delete item;  // the layout's wrapper or spacer; the widget stays
        }
    }
    // A spacer of at least 8 that takes up the spare width and pushes what follows to the far end.
    const auto flexibleSpace = [](QHBoxLayout* row) {
        row->addItem(new QSpacerItem(kFlexibleSpaceMinimum, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    };
    // The casts give the list a single element type, which a braced list in a range-for needs.
    for (QWidget* item : {m_navigation, static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_loading)}) {
        m_firstRow->addWidget(item);
    }
    flexibleSpace(m_firstRow);
    m_firstRow->addWidget(m_stocks);
    m_firstRow->addWidget(m_weather);

    // In the one-row form everything else continues behind the weather chip; otherwise it starts
    // the second row.
    QHBoxLayout* rest = m_oneRow ? m_firstRow : m_secondRow;
    for (QWidget* item :
         {static_cast<QWidget*>(m_like), static_cast<QWidget*>(m_refresh), static_cast<QWidget*>(m_notice)}) {
        rest->addWidget(item);
    }
    if (m_setMenu) {
        rest->addWidget(m_setMenu);
    }
    for (QToolButton* tool : {m_import, m_findATime, m_webCalendar}) {
        rest->addWidget(tool);
    }
    // The single row already has its flexible space before the stocks. The second row needs its
    // own, so that the picker and New Event sit at its far end.
    if (!m_oneRow) {
        flexibleSpace(rest);
    }
    rest->addWidget(m_picker);
    rest->addWidget(m_newEvent);
    // Drops the cached sizes of the old arrangement, then asks the parent for a new height, since
    // the number of filled rows may have changed.
    m_rows->invalidate();
    updateGeometry();
}

// Runs after any change of the state and rewrites everything from current values, so it can be
// called at any time and as often as needed.
void ToolbarHeader::follow() {
    m_title->setText(periodTitleText(m_state.viewMode.value(), m_state.anchorDate.value(),
                                     m_state.weekStartsMonday.value()));
    m_loading->setVisible(m_state.isLoading.value());
    m_picker->setSelectedTag(toRaw(m_state.viewMode.value()));
    m_back->setEnabled(m_state.canGoBack.value());
    m_forward->setEnabled(m_state.canGoForward.value());
    // The scale is stored before followFeeds(), which passes it on to the stocks and the weather
    // chip.
    if (m_fontScale != m_state.fontScale.value()) {
        m_fontScale = m_state.fontScale.value();
        applyFonts();
    }
    followFeeds();
    followBackgroundControls();
    followCalendarSetMenu();
}

void ToolbarHeader::followFeeds() {
    const std::optional<WeatherInfo>& weather = m_state.weather.value();
    // The order of the conditions matters: the weather is dereferenced only once it is known to
    // exist, and the result of setWeather() has the last word on whether the chip shows.
    m_weather->setVisible(m_state.showWeather.value() && weather &&
                          m_weather->setWeather(*weather, m_fontScale));
    // Stocks that are switched off are passed as an empty list, so one test of isEmpty() hides the
    // row both then and when no quote is left to show.
    m_stocks->setQuotes(m_state.showStocks.value() ? m_state.stocks.value() : QList<StockQuote>(),
                        m_fontScale);
    m_stocks->setVisible(!m_stocks->isEmpty());
}

void ToolbarHeader::followBackgroundControls() {
    const bool travel = m_state.travelModeEnabled.value();
    const bool loading = m_state.backgroundLoading.value();
    m_like->setVisible(travel);
    m_refresh->setVisible(travel);
    // The notice needs both conditions, while the two buttons follow travel mode alone.
    m_notice->setVisible(travel && loading);
    m_refresh->setEnabled(!loading);
    // True just when the spinner is out of step with the loading state. isHidden() is used because
    // isVisible() is also false while the header itself is off screen. The icon is removed during
    // loading so that the spinner is not drawn over it.
    if (m_refreshSpinner->isHidden() == loading) {
        m_refreshSpinner->setVisible(loading);
        m_refresh->setIcon(loading ? QIcon() : symbolIcon(QStringLiteral("shuffle")));
    }
    paintIcons(false);
}

// The calendar-set menu exists while there are two calendars or more, made fresh each time it appears.
void ToolbarHeader::followCalendarSetMenu() {
    const bool wanted = m_state.calendars->size() >= 2;
    // Acts when the threshold of two is crossed: going from one calendar to two creates the menu,
    // going from two to three changes nothing.
    if (wanted == bool(m_setMenu)) {
        return;
    }
    if (wanted) {
        m_setMenu = new CalendarSetMenu(m_state, this);
    } else {
        // deleteLater() leaves the widget alive until the event loop runs again, so it is hidden
        // at once. The pointer is cleared before relayout(), which would otherwise put the dying
        // menu back into a row.
        m_setMenu->hide();
        m_setMenu->deleteLater();
        m_setMenu = nullptr;
    }
    relayout();
    if (m_setMenu) {
        m_setMenu->show();  // at once, not on the layout's later turn
    }
}

void ToolbarHeader::applyFonts() {
    // The title is 24 pixels at scale 1 and 30 at scale 1.25.
    m_title->setTitleFont(AppFont::pixelFont(24 * m_fontScale, QFont::Bold));
}

// The like button's heart (pink and filled once liked, else an outline in the muted colour) and the accent
// fill of New Event, drawn again only when they change or the palette does.
void ToolbarHeader::paintIcons(bool paletteChanged) {
    const bool liked = m_state.currentBackgroundLiked.value();
    const QColor accent = themeAccentColor(m_state, this);
    // follow() comes through here on every state change, so unchanged icons and the costly style
    // sheet are skipped. The palette flag gets past this test because the muted heart colour can
    // change while the liked state and accent stay the same.
    if (!paletteChanged && m_paintedLiked == liked && m_paintedAccent == accent) {
        return;
    }
    m_paintedLiked = liked;
    m_paintedAccent = accent;
    const QColor heart = liked ? namedColor(NamedColor::systemPink, this) : mutedTextColor(this);
    // The pixmaps are rendered for the screen's pixel ratio, so they stay sharp on high-density
    // displays.
    const qreal ratio = devicePixelRatioF();
    m_like->setIcon(QIcon(symbolPixmap(liked ? QStringLiteral("heart.fill") : QStringLiteral("heart"),
                                       kToolIconSize, heart, ratio)));
    m_newEvent->setIcon(QIcon(symbolPixmap(QStringLiteral("plus"), kToolIconSize, Qt::white, ratio)));
    m_newEvent->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: none; border-radius: 5px; padding: 4px 10px; }"
                       "QToolButton:pressed { background: %2; }")
            .arg(styleSheetColor(accent), styleSheetColor(accent.darker(120))));
}

void ToolbarHeader::retranslate() {
    m_back->setToolTip(
        L(QStringLiteral("戻る（長押しで履歴）"), QStringLiteral("Back (press and hold for history)")));
    m_forward->setToolTip(
        L(QStringLiteral("進む（長押しで履歴）"), QStringLiteral("Forward (press and hold for history)")));
    m_today->setText(escapedMnemonic(L(QStringLiteral("今日"), QStringLiteral("Today"))));
    int segmentsWidth = 0;
    // The buttons are matched to the modes by position, which works because the constructor added
    // the segments in the order of the same list.
    for (qsizetype i = 0; i < m_picker->count(); ++i) {
        m_picker->button(i)->setText(escapedMnemonic(label(allCalendarViewModes().at(i))));
        m_picker->button(i)->ensurePolished();  // measured in the picker's style
        segmentsWidth += m_picker->button(i)->sizeHint().width();
    }
    // Between 240 and 320 wide, but never so narrow that a segment's label is cut (labels of some
    // languages and fonts need a little more than 320).
    m_picker->setMinimumWidth(std::max(segmentsWidth, kPickerMinimumWidth));
    m_picker->setMaximumWidth(std::max(segmentsWidth, kPickerMaximumWidth));
    m_like->setToolTip(
        L(QStringLiteral("この背景をいいね（好みを学習して近い雰囲気を優先）"),
          QStringLiteral("Like this background (Daymosaic learns your taste and favors similar looks)")));
    m_refresh->setToolTip(L(QStringLiteral("おすすめ背景を今すぐ更新"),
                            QStringLiteral("Refresh the recommended background now")));
    m_notice->setText(L(QStringLiteral("背景を探しています…"), QStringLiteral("Looking for a background…")));
    m_import->setToolTip(
        L(QStringLiteral("書類・Webから予定をインポート（PDF・Word・Excel・画像・URL）"),
          QStringLiteral("Import events from a document or web page (PDF, Word, Excel, images, URL)")));
    m_findATime->setToolTip(L(QStringLiteral("日程調整（空き時間を共有）"),
                              QStringLiteral("Find a time (share your open slots)")));
    m_webCalendar->setToolTip(
        L(QStringLiteral("Googleカレンダーを表示"), QStringLiteral("Open Google Calendar")));
    m_newEvent->setToolTip(L(QStringLiteral("新しい予定"), QStringLiteral("New Event")));
    // These two compose their own texts, so they are told about the language change separately.
    m_stocks->retranslate();
    m_weather->retranslate();
}

// Back, forward, previous and next point the way they move: right to left, the earlier periods and
// pages lie to the right.
void ToolbarHeader::pointArrows() {
    // Runs again when the layout direction changes, because the icons are chosen here and do not
    // mirror themselves.
    const Qt::LayoutDirection direction = layoutDirection();
    m_back->setIcon(symbolIcon(directionalSymbol(QStringLiteral("arrow.left"), direction)));
    m_forward->setIcon(symbolIcon(directionalSymbol(QStringLiteral("arrow.right"), direction)));
    m_previous->setIcon(symbolIcon(directionalSymbol(QStringLiteral("chevron.left"), direction)));
    m_next->setIcon(symbolIcon(directionalSymbol(QStringLiteral("chevron.right"), direction)));
}

void ToolbarHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The muted colour depends on the palette, so the notice gets it anew, and the icons are
        // redrawn even if nothing else changed.
        followTextColor(m_notice, TextTone::muted);
        paintIcons(true);
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        pointArrows();
    }
}
