/*
 * Lets the user set conditions for a meeting, finds the free slots in the calendar that meet them
 * and copies these as plain text. A change in the form goes through setConfig into m_config and
 * starts a search, which waits for the events, stores the result in m_slots and redraws. The
 * drawing steps are chained: retitle sets the texts and calls restyle, restyle sets fonts and
 * colours and calls render, and render shows what m_loading, m_slots and m_copied say. Searches
 * may overlap, so each takes a number and gives up once a newer one has started. The constructor
 * must build the layouts before the first retitle; the first search waits until the dialog is
 * shown.
 */
#include "views/slot_finder_view.h"

#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/date_texts.h"
#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "views/plain_text_clipboard.h"
#include "views/style/app_font.h"
#include "views/style/busy_indicator.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/prominent_button.h"
#include "views/style/state_view_style.h"
#include "views/style/symbol_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kFinderWidth = 720;
constexpr int kFinderHeight = 620;
// The form keeps this width; the remaining 460 pixels, less the divider, go to the results.
constexpr int kFormWidth = 260;
constexpr std::chrono::milliseconds kCopiedFor{2000};

// The values the menus offer. A setting that is not among them stays in force, but its menu then
// shows no choice.
const int kFinderDurations[] = {15, 30, 45, 60, 90, 120};
const int kFinderDayCounts[] = {3, 7, 14, 30};
const int kBuffers[] = {0, 10, 15, 30};

// The heading of one form section. The texts are UTF-16 literals, which retitle turns into strings
// for the current language; the symbol name is Latin-1 text that restyle draws.
struct Section {
    const char16_t* japanese;
    const char16_t* english;
    const char* symbol;
};

// The order ties three places together: buildForm pairs entry i with control i, and retitle and
// restyle use the same i for the labels made there. A section added or moved here needs the same
// change in the controls array of buildForm.
const Section kSections[] = {
    {u"所要時間", u"Duration", "clock"},
    {u"対象期間", u"Date range", "calendar"},
    {u"時間帯", u"Hours", "sun.max"},
    {u"曜日", u"Days", "calendar.day.timeline.left"},
    {u"前後の余白", u"Buffer around events", "arrow.left.and.right"},
};

// Makes a line without a colour of its own. The opacity is kept as a dynamic property, which
// restyle uses both to recognise dividers and to work out their colour, so a line made without it
// would be left out there.
QFrame* divider(Qt::Orientation orientation, qreal opacity, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setProperty("dividerOpacity", opacity);
    return line;
}

// Pads the hour to two digits, so 9 becomes "09:00" and 14 becomes "14:00".
QString hourText(int hour) {
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

// Fills a menu with values and their labels, keeping its current value (or none) and sending nothing.
void refill(QComboBox* menu, const QList<std::pair<int, QString>>& choices, int current) {
    const QSignalBlocker blocker(menu);
    menu->clear();
    for (const auto& [value, label] : choices) {
        menu->addItem(label, value);
    }
    // findData returns -1 for a value that is not offered, and index -1 leaves the menu without a
    // choice. With 20 minutes set and 15, 30 and 45 listed, nothing is selected, and the setting
    // itself is not touched.
    menu->setCurrentIndex(menu->findData(current));
}

}  // namespace

// Builds the fixed widgets once; texts, fonts and colours come from the retitle call at the end.
// No search starts here, since showEvent does that.
SlotFinderView::SlotFinderView(AppState& state, std::function<void()> onDismiss, QWidget* parent)
    : QDialog(parent),
      m_state(state),
      m_onDismiss(std::move(onDismiss)),
      m_symbol(new QLabel(this)),
      m_title(new QLabel(this)),
      m_subtitle(new QLabel(this)),
      m_durationMenu(new QComboBox(this)),
      m_daysMenu(new QComboBox(this)),
      m_startHourMenu(new QComboBox(this)),
      m_endHourMenu(new QComboBox(this)),
      m_hoursSeparator(new QLabel(this)),
      m_weekdaysOnly(new QCheckBox(this)),
      m_bufferMenu(new QComboBox(this)),
      m_spinner(new BusyIndicator(0.8, this)),
      m_status(new QLabel(this)),
      m_limitNote(new QLabel(this)),
      m_results(new QStackedWidget(this)),
      m_emptySymbol(new QLabel(this)),
      m_emptyTitle(new QLabel(this)),
      m_emptyHint(new QLabel(this)),
      m_list(new QWidget(this)),
      m_footerNote(new QLabel(this)),
      m_close(new QPushButton(this)),
      m_copy(new QPushButton(this)) {
    setObjectName(QStringLiteral("slotFinder"));
    setModal(true);
    setFixedSize(kFinderWidth, kFinderHeight);
    m_copiedReset.setSingleShot(true);
    m_copiedReset.setInterval(kCopiedFor);
    // Ends the "Copied" state of the button. The timer runs once per start; copy starts it, and a
    // new search stops it.
    connect(&m_copiedReset, &QTimer::timeout, this, [this] {
        m_copied = false;
        render();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 16);
    header->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addWidget(m_symbol);
    header->addLayout(titles);
    header->addStretch(1);
    layout->addLayout(header);
    layout->addWidget(divider(Qt::Horizontal, 1.0, this));

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* formArea = new QScrollArea(this);
    formArea->setObjectName(QStringLiteral("slotForm"));
    formArea->setFixedWidth(kFormWidth);
    formArea->setFrameShape(QFrame::NoFrame);
    // Lets the form follow the width of the viewport instead of keeping its own size hint.
    formArea->setWidgetResizable(true);
    formArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    formArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget(formArea);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(20, 20, 20, 20);
    formColumn->setSpacing(18);
    buildForm(formColumn);
    formColumn->addStretch(1);
    formArea->setWidget(form);
    body->addWidget(formArea);
    body->addWidget(divider(Qt::Vertical, 0.3, this));

    auto* results = new QVBoxLayout;
    results->setSpacing(0);
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(18, 12, 18, 12);
    statusRow->setSpacing(8);
    m_spinner->setObjectName(QStringLiteral("slotSpinner"));
    m_status->setObjectName(QStringLiteral("slotStatus"));
    m_limitNote->setObjectName(QStringLiteral("slotLimitNote"));
    m_results->setObjectName(QStringLiteral("slotResults"));
    statusRow->addWidget(m_spinner);
    statusRow->addWidget(m_status);
    statusRow->addWidget(m_limitNote);
    statusRow->addStretch(1);
    results->addLayout(statusRow);
    results->addWidget(divider(Qt::Horizontal, 0.3, this));

    auto* empty = new QWidget(m_results);
    empty->setObjectName(QStringLiteral("slotEmptyNotice"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(8);
    emptyColumn->addStretch(1);
    for (QLabel* label : {m_emptySymbol, m_emptyTitle, m_emptyHint}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        emptyColumn->addWidget(label);
    }
    emptyColumn->addStretch(1);
    auto* listArea = new QScrollArea(m_results);
    listArea->setObjectName(QStringLiteral("slotListArea"));
    listArea->setFrameShape(QFrame::NoFrame);
    listArea->setWidgetResizable(true);
    m_list->setObjectName(QStringLiteral("slotList"));
    listArea->setWidget(m_list);
    auto* listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(18, 8, 18, 8);
    listColumn->setSpacing(2);
    // The order of these two pages matters: render selects them by number, 0 for the empty notice
    // and 1 for the list.
    m_results->addWidget(empty);
    m_results->addWidget(listArea);
    results->addWidget(m_results, 1);
    body->addLayout(results, 1);
    layout->addLayout(body, 1);
    layout->addWidget(divider(Qt::Horizontal, 1.0, this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 14, 20, 14);
    footer->setSpacing(10);
    m_footerNote->setWordWrap(true);
    m_close->setObjectName(QStringLiteral("closeSlotFinder"));
    m_copy->setObjectName(QStringLiteral("copySlots"));
    // Enter in the dialog presses this button, unless another button that can act as the default
    // has the focus.
    m_copy->setDefault(true);
    footer->addWidget(m_footerNote, 1);
    footer->addWidget(m_close);
    footer->addWidget(m_copy);
    layout->addLayout(footer);

    // Escape and closing the window also end in the virtual reject, so the dismissal callback is
    // handled there and not in this connection.
    connect(m_close, &QPushButton::clicked, this, &SlotFinderView::reject);
    connect(m_copy, &QPushButton::clicked, this, &SlotFinderView::copy);
    LanguageTexts::follow(this, [this] { retitle(); });
    connect(&m_state, &AppState::appearanceChanged, this, &SlotFinderView::restyle);
    // The first fill of the widgets. It has to come after buildForm and after m_list has its
    // layout, because retitle indexes the section labels and, by way of restyle and render,
    // renderList works on that layout.
    retitle();
}

// Lays out the five sections and connects their controls. The section labels are appended in the
// order of kSections, and retitle and restyle find them again by that index.
void SlotFinderView::buildForm(QVBoxLayout* column) {
    // Names the menu and hands it back, so that it can be set up in the middle of a layout call.
    // The size follows the contents because the labels change with the language.
    const auto menuNamed = [](QComboBox* menu, const char* name) {
        menu->setObjectName(QLatin1String(name));
        menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return menu;
    };
    auto* hours = new QWidget(this);
    auto* hoursRow = new QHBoxLayout(hours);
    hoursRow->setContentsMargins(0, 0, 0, 0);
    hoursRow->setSpacing(6);
    hoursRow->addWidget(menuNamed(m_startHourMenu, "startHourMenu"));
    hoursRow->addWidget(m_hoursSeparator);
    hoursRow->addWidget(menuNamed(m_endHourMenu, "endHourMenu"));
    hoursRow->addStretch(1);
    m_weekdaysOnly->setObjectName(QStringLiteral("weekdaysOnly"));
    // One control for each entry of kSections, in the same order. The loop below runs to the
    // length of kSections, so a section without a control here would read past the end of this
    // array.
    QWidget* const controls[] = {menuNamed(m_durationMenu, "durationMenu"), menuNamed(m_daysMenu, "daysMenu"),
                                 hours, m_weekdaysOnly, menuNamed(m_bufferMenu, "bufferMenu")};
    for (qsizetype index = 0; index < std::ssize(kSections); ++index) {
        auto* section = new QVBoxLayout;
        section->setSpacing(7);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(5);
        auto* symbol = new QLabel(this);
        auto* title = new QLabel(this);
        titleRow->addWidget(symbol);
        titleRow->addWidget(title);
        titleRow->addStretch(1);
        section->addLayout(titleRow);
        section->addWidget(controls[index], 0, Qt::AlignLeft);
        column->addLayout(section);
        m_sectionSymbols.append(symbol);
        m_sectionTitles.append(title);
    }

    // Turns a small edit into a slot. The edit is made on a copy, because setConfig compares the
    // new settings with m_config: changing m_config directly would make the two equal, and no
    // search would start.
    const auto changed = [this](auto apply) {
        return [this, apply] {
            SlotFinderConfig config = m_config;
            apply(config);
            setConfig(config);
        };
    };
    // activated comes from the user's choice and not from refilling a menu. It also comes when the
    // current entry is picked again, which setConfig then ignores as no change.
    connect(m_durationMenu, &QComboBox::activated, this, changed([this](SlotFinderConfig& c) {
                c.durationMinutes = m_durationMenu->currentData().toInt();
            }));
    connect(m_daysMenu, &QComboBox::activated, this,
            changed([this](SlotFinderConfig& c) { c.days = m_daysMenu->currentData().toInt(); }));
    connect(m_startHourMenu, &QComboBox::activated, this, changed([this](SlotFinderConfig& c) {
                c.workStartHour = m_startHourMenu->currentData().toInt();
            }));
    connect(m_endHourMenu, &QComboBox::activated, this,
            changed([this](SlotFinderConfig& c) { c.workEndHour = m_endHourMenu->currentData().toInt(); }));
    // Unlike activated, toggled is also sent when code changes the box, which is why fillMenus
    // blocks signals around setChecked.
    connect(m_weekdaysOnly, &QCheckBox::toggled, this,
            changed([this](SlotFinderConfig& c) { c.weekdaysOnly = m_weekdaysOnly->isChecked(); }));
    connect(m_bufferMenu, &QComboBox::activated, this,
            changed([this](SlotFinderConfig& c) { c.bufferMinutes = m_bufferMenu->currentData().toInt(); }));
}

// Rebuilds the menus from m_config, as their labels depend on the language. The choices survive
// because each menu looks up its value again after the refill.
void SlotFinderView::fillMenus() {
    QList<std::pair<int, QString>> durations;
    for (const int minutes : kFinderDurations) {
        durations.append({minutes, slotDurationText(minutes)});
    }
    refill(m_durationMenu, durations, m_config.durationMinutes);
    QList<std::pair<int, QString>> dayCounts;
    for (const int days : kFinderDayCounts) {
        dayCounts.append(
            {days, formatPrintf(Lplural(QStringLiteral("今日から%d日"), QStringLiteral("%d day from today"),
                                        QStringLiteral("%d days from today"), days),
                                {days})});
    }
    refill(m_daysMenu, dayCounts, m_config.days);
    QList<std::pair<int, QString>> starts;
    // Start hours end at 22 so that at least one end hour is left: a start at 22:00 still offers
    // 23:00.
    for (int hour = 0; hour <= 22; ++hour) {
        starts.append({hour, hourText(hour)});
    }
    refill(m_startHourMenu, starts, m_config.workStartHour);
    fillEndHourMenu();
    QList<std::pair<int, QString>> buffers;
    for (const int minutes : kBuffers) {
        buffers.append({minutes, minutes == 0
                                     ? L(QStringLiteral("なし"), QStringLiteral("None"))
                                     : Lf(QStringLiteral("%d分"), QStringLiteral("%d min"), minutes)});
    }
    refill(m_bufferMenu, buffers, m_config.bufferMinutes);
    // Without the blocker, a changed check mark would send toggled and pass through setConfig
    // while the menus are being filled.
    const QSignalBlocker blocker(m_weekdaysOnly);
    m_weekdaysOnly->setChecked(m_config.weekdaysOnly);
}

// The end hours after the start hour; an end hour left before a raised start hour stays in the
// settings, unlisted, and finds nothing until the user picks a new one.
void SlotFinderView::fillEndHourMenu() {
    QList<std::pair<int, QString>> ends;
    // The end must be at least one hour after the start. A start of 20 lists 21:00, 22:00 and
    // 23:00; if the end was 18, none of them is selected.
    for (int hour = m_config.workStartHour + 1; hour <= 23; ++hour) {
        ends.append({hour, hourText(hour)});
    }
    refill(m_endHourMenu, ends, m_config.workEndHour);
}

// Runs at construction and after a language change. The status line, the day labels and the copy
// button are not set here but follow through restyle and render, from the slots already found, so
// no new search is needed.
void SlotFinderView::retitle() {
    setWindowTitle(L(QStringLiteral("日程調整（空き時間を共有）"),
                     QStringLiteral("Find a time (share your open slots)")));
    m_title->setText(windowTitle());
    m_subtitle->setText(L(QStringLiteral("既存の予定を避けた空き枠を作って、そのまま相手に送れます"),
                          QStringLiteral("Builds open slots around your existing events so you can send them "
                                         "straight to someone")));
    for (qsizetype index = 0; index < std::ssize(kSections); ++index) {
        m_sectionTitles[index]->setText(
            L(QString::fromUtf16(kSections[index].japanese), QString::fromUtf16(kSections[index].english)));
    }
    m_hoursSeparator->setText(L(QStringLiteral("〜"), QStringLiteral("–")));
    m_weekdaysOnly->setText(
        L(QStringLiteral("平日のみ（土日を除く）"), QStringLiteral("Weekdays only (no weekends)")));
    m_emptyTitle->setText(L(QStringLiteral("この条件では空きが見つかりませんでした"),
                            QStringLiteral("No open slots match these settings")));
    m_emptyHint->setText(L(QStringLiteral("期間を延ばす・時間帯を広げるとヒットしやすくなります"),
                           QStringLiteral("Try a longer date range or wider hours")));
    m_footerNote->setText(
        L(QStringLiteral("送信先の環境を問わず、テキストとして貼り付けて共有できます"),
          QStringLiteral("Paste it as plain text anywhere, whatever the other person uses")));
    m_close->setText(L(QStringLiteral("閉じる"), QStringLiteral("Close")));
    // Comes before restyle, so that the final drawing step sees menus that already have their new
    // labels.
    fillMenus();
    restyle();
}

// The accent colour of the chosen theme, or the palette's highlight colour for a theme that has
// none.
QColor SlotFinderView::accent() const {
    const std::optional<QColor> themed = AppTheme::themeForId(m_state.themeId.value()).accent;
    return themed ? *themed : palette().color(QPalette::Highlight);
}

// Applies the font scale, theme and palette, then calls render. The symbols are pixmaps with a
// fixed colour, size and pixel ratio, so a change to one of these means drawing them again.
void SlotFinderView::restyle() {
    const double scale = viewStyleOf(m_state).fontScale;
    const QColor muted = mutedTextColor(this);
    const QColor accentColor = accent();
    const qreal ratio = devicePixelRatioF();
    m_symbol->setPixmap(
        symbolPixmap(QStringLiteral("calendar.badge.clock"), qRound(18 * scale), accentColor, ratio));
    m_title->setFont(AppFont::pixelFont(16 * scale, QFont::DemiBold));
    m_subtitle->setFont(AppFont::pixelFont(11 * scale));
    setTextColor(m_subtitle, muted);
    for (qsizetype index = 0; index < m_sectionTitles.size(); ++index) {
        m_sectionSymbols[index]->setPixmap(
            symbolPixmap(QLatin1String(kSections[index].symbol), qRound(12 * scale), muted, ratio));
        m_sectionTitles[index]->setFont(AppFont::pixelFont(12 * scale, QFont::DemiBold));
        setTextColor(m_sectionTitles[index], muted);
    }
    setTextColor(m_hoursSeparator, muted);
    m_weekdaysOnly->setFont(AppFont::pixelFont(13 * scale));
    // The status line has two looks: small and muted while searching, larger and bold once it
    // gives the number of slots. As the look depends on m_loading, search calls restyle and not
    // just render when that flag changes.
    m_status->setFont(
        AppFont::pixelFont((m_loading ? 12 : 13) * scale, m_loading ? QFont::Normal : QFont::DemiBold));
    setTextColor(m_status, m_loading ? muted : palette().color(QPalette::WindowText));
    m_limitNote->setFont(AppFont::pixelFont(11 * scale));
    setTextColor(m_limitNote, muted);
    m_emptySymbol->setPixmap(
        symbolPixmap(QStringLiteral("calendar.badge.exclamationmark"), qRound(28 * scale), muted, ratio));
    m_emptyTitle->setFont(AppFont::pixelFont(13 * scale));
    m_emptyHint->setFont(AppFont::pixelFont(11 * scale));
    setTextColor(m_emptyHint, faintTextColor(this));
    m_footerNote->setFont(AppFont::pixelFont(11 * scale));
    setTextColor(m_footerNote, muted);
    // QLabel and QScrollArea are frames too, so the search by type finds far more than the
    // dividers; the property tells them apart.
    for (QFrame* line : findChildren<QFrame*>()) {
        if (line->property("dividerOpacity").isValid()) {
            QColor color = namedColor(NamedColor::separator, this);
            // The divider's opacity scales the alpha of the named colour: 0.5 with an opacity of
            // 0.3 gives 0.15. The colour is fetched afresh for each line, so repeated calls do not
            // make it fainter.
            color.setAlphaF(color.alphaF() * line->property("dividerOpacity").toReal());
            setTextColor(line, color);
        }
    }
    makeProminent(m_copy, accentColor);
    render();
}

void SlotFinderView::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // restyle sets colours itself and could cause another palette change; the flag keeps such a
    // nested event from starting it again without end.
    if (event->type() == QEvent::PaletteChange && !m_restyling) {
        m_restyling = true;
        restyle();
        m_restyling = false;
    }
}

void SlotFinderView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // exchange returns the old value, so the search starts on the first show and not when the
    // dialog is hidden and shown again.
    if (!std::exchange(m_appeared, true)) {
        startSearch();
    }
}

void SlotFinderView::reject() {
    QDialog::reject();
    // The callback runs after the dialog has closed, and at most once, even if reject is called
    // again. An empty callback is allowed.
    if (!std::exchange(m_dismissed, true) && m_onDismiss) {
        m_onDismiss();
    }
}

// Takes new settings and searches again; equal settings cause no search. The controls already show
// what the user picked, so the one menu to rebuild is that of the end hours, whose entries depend
// on the start hour.
void SlotFinderView::setConfig(const SlotFinderConfig& config) {
    if (config == m_config) {
        return;
    }
    // Has to be worked out before m_config is overwritten, or the two hours would be equal.
    const bool startMoved = config.workStartHour != m_config.workStartHour;
    m_config = config;
    if (startMoved) {
        fillEndHourMenu();
    }
    startSearch();
}

void SlotFinderView::startSearch() {
    // The coroutine runs at once up to its first wait. Dropping the returned task does not cancel
    // it, so search itself must cope with a closed dialog and with newer searches.
    search();
}

// Fetches the events and computes the slots, with the newest search winning. If search 4 starts
// while 3 still waits, 3 finds the number changed when its events arrive and leaves without
// touching m_slots or m_loading; 4 then ends the loading state.
QCoro::Task<> SlotFinderView::search() {
    // The dialog may be destroyed during the wait. This pointer then becomes null, and it lives in
    // the coroutine, so it can still be read.
    const QPointer<SlotFinderView> self(this);
    const quint64 run = ++m_newestSearch;
    // m_slots keeps the previous result during the search, which is why render and renderList look
    // at m_loading before they use it.
    m_loading = true;
    // A confirmation for the old list must not stay on the button; with the timer stopped, it
    // cannot fire into the new search.
    m_copied = false;
    m_copiedReset.stop();
    restyle();

    // The time is read once, before the wait, so that the fetched range and the search for free
    // slots start from the same moment, even if midnight passes in between.
    const QDateTime now = Clock::shared().now();
    const AppCalendar calendar = AppCalendar::current();
    // Today counts as the first day: 7 days from 3 March fetch 3 to 9 March, which is today plus
    // 6. A day count below 1 is raised to 1 and fetches today alone.
    const QDate today = calendar.dateOf(now);
    // The fetch's last day is inclusive.
    const QList<CalendarEvent> events =
        (co_await m_state.fetchEventsInRange(today, today.addDays(std::max(m_config.days, 1) - 1))).events;
    // The order of the tests matters: the counter is a member and can be read only while the
    // dialog exists.
    if (!self || run != m_newestSearch) {
        co_return;
    }
    // m_config still holds the settings used for the fetch, because a change made through
    // setConfig would have started a newer search and ended this one above.
    m_slots = findFreeSlots(events, now, m_config, calendar, LocaleSettings::shared().code());
    m_loading = false;
    restyle();
}

// Copies the slots as text and confirms it on the button. If there is no text, the clipboard and
// the button stay as they are.
void SlotFinderView::copy() {
    const QString text = slotProposalText(m_slots, m_config.durationMinutes);
    if (text.isEmpty()) {
        return;
    }
    copyPlainText(text);
    m_copied = true;
    // Starting a running timer begins its interval again, so a second click keeps the confirmation
    // for another full two seconds.
    m_copiedReset.start();
    render();
}

// Brings the widgets in line with the current state and changes none of that state, so it can be
// called at any time once the layouts exist.
void SlotFinderView::render() {
    m_spinner->setVisible(m_loading);
    // Reaching the limit is enough for the note: with a limit of 40 it shows at 40 slots, even if
    // there were no more to find, and not at 39.
    m_limitNote->setVisible(!m_loading && m_slots.size() >= m_config.maxSlots);
    if (m_loading) {
        m_status->setText(
            L(QStringLiteral("空き時間を計算中…"), QStringLiteral("Working out your open time…")));
    } else {
        const auto count = static_cast<int>(m_slots.size());
        m_status->setText(formatPrintf(Lplural(QStringLiteral("%d件の候補"), QStringLiteral("%d slot"),
                                               QStringLiteral("%d slots"), count),
                                       {count}));
        m_limitNote->setText(Lf(QStringLiteral("（上限%d件まで表示）"), QStringLiteral("(showing up to %d)"),
                                m_config.maxSlots));
    }
    // The empty notice needs a finished search without slots. During a search the list page is
    // shown, so the notice does not claim too early that nothing was found.
    m_results->setCurrentIndex(m_slots.isEmpty() && !m_loading ? 0 : 1);
    renderList();
    m_copy->setEnabled(!m_slots.isEmpty() && !m_loading);
    m_copy->setIcon(symbolIcon(m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc")));
    m_copy->setText(m_copied ? L(QStringLiteral("コピーしました"), QStringLiteral("Copied"))
                             : L(QStringLiteral("候補をコピー"), QStringLiteral("Copy the slots")));
}

// Rebuilds the rows from m_slots each time, so fonts, colours and day labels are up to date
// without tracking single rows.
void SlotFinderView::renderList() {
    // The cast relies on the constructor, which gives m_list a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(m_list->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        // takeAt hands over the layout item but not its widget, which still belongs to m_list, so
        // both are deleted. The stretch at the end has no widget, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
    if (m_loading) {
        // The list area stays empty while a search runs.
        column->addStretch(1);
        return;
    }
    const double scale = viewStyleOf(m_state).fontScale;
    const DateFormatter& dayFormat = cachedDateFormatter(QStringLiteral("MMMdE"));
    // Day groups in the order their labels first appear; slots keep their order within a group.
    QList<std::pair<QString, QList<TimeInterval>>> groups;
    for (const TimeInterval& slot : m_slots) {
        const QString label = dayFormat.format(slot.start);
        // A plain search through the list keeps the days in order of time; a map sorted by label
        // would put "Fri" before "Thu".
        auto group =
            std::find_if(groups.begin(), groups.end(), [&label](const auto& g) { return g.first == label; });
        if (group == groups.end()) {
            groups.append({label, {}});
            // Appending may move the list's storage, so the iterator is taken again and points to
            // the new group.
            group = groups.end() - 1;
        }
        group->second.append(slot);
    }
    const QColor accentColor = accent();
    for (const auto& [label, slots] : groups) {
        auto* day = new QLabel(label, m_list);
        day->setObjectName(QStringLiteral("slotDay"));
        day->setFont(AppFont::pixelFont(12 * scale, QFont::DemiBold));
        day->setContentsMargins(0, 10, 0, 2);
        setTextColor(day, accentColor);
        column->addWidget(day);
        for (const TimeInterval& slot : slots) {
            // The labels belong to m_list and live until the next call clears the column.
            auto* row = new QLabel(timeRangeText(slot.start, slot.end), m_list);
            row->setObjectName(QStringLiteral("slotRow"));
            row->setFont(AppFont::pixelFont(14 * scale));
            row->setContentsMargins(8, 0, 0, 0);
            column->addWidget(row);
        }
    }
    // Takes up the spare height, so that a few rows stay together at the top.
    column->addStretch(1);
}
