// The General tab's frame and its left column: display, new events, weather, stocks, time zone,
// notifications and the morning summary.
#include "views/settings/general_pane.h"

#include "logic/text_scale.h"
#include "logic/time_grid_geometry.h"
#include "state/app_state.h"
#include "views/segmented_picker.h"
#include "views/settings/pane_widgets.h"
#include "views/stocks/stock_symbols_editor_view.h"
#include "views/style/app_font.h"
#include "views/style/language_texts.h"
#include "views/style/plain_widgets.h"
#include "views/style/symbol_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// What the hour height's Default button writes. It is a local constant, while the step and the two
// limits come from TimeGridGeometry, so a change to those limits has to keep 96 between them.
constexpr double kDefaultHourHeight = 96;
// Shared by the text size and hour height labels, so that both value columns are laid out alike.
constexpr int kValueWidth = 52;

// Auto-raise draws the frame only while the pointer is over the button. The caller still has to
// connect it and put it in a layout; the parent owns it.
QToolButton* symbolButton(const char* objectName, const char* symbol, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(symbolIcon(QLatin1String(symbol)));
    button->setAutoRaise(true);
    return button;
}

// Starts empty: refreshLeftColumn() writes the text. The width floor and the centring keep the
// buttons on either side from moving when the value goes from two digits to three.
QLabel* valueLabel(const char* objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    setWidthAtLeast(label, kValueWidth);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// This size policy takes the width from the minimum contents length and not from the longest row,
// so a long time zone name cannot stretch the column.
QComboBox* comboBox(const char* objectName, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(objectName));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

// A row whose text changes language with the pane.
void addTextRow(QComboBox* combo, int value, const QString& ja, const QString& en) {
    // Read before the row is added, so it is the index the new row will get: with three rows
    // present, the new one is row 3. The row goes in with an empty text and its value as item
    // data, and LanguageTexts supplies the words for that index.
    const int index = combo->count();
    combo->addItem(QString(), value);
    LanguageTexts::itemText(combo, index, ja, en);
}

// Shows the row of `value`, or no row when none holds it.
void selectData(QComboBox* combo, const QVariant& value) {
    // Holds back the combo box's signals while the row changes, so showing a stored value is not
    // taken for a choice.
    const QSignalBlocker blocker(combo);
    // findData gives -1 when no row holds the value, and index -1 leaves the box blank. A stored
    // duration of 20 minutes, for example, shows nothing and stays stored until the user picks a
    // row.
    combo->setCurrentIndex(combo->findData(value));
}

}  // namespace

// The order matters: both columns must be built before the first refresh(), because refreshing
// goes through widget pointers that are null until then.
GeneralPane::GeneralPane(AppState& state, QWidget* parent) : SettingsPane(state, parent) {
    setObjectName(QStringLiteral("general"));
    // Single shot, so one pause in typing leads to one commitCustomFeed() and not to one every 800
    // ms.
    m_feedTyping.setSingleShot(true);
    m_feedTyping.setInterval(kFeedTypingPauseMs);
    connect(&m_feedTyping, &QTimer::timeout, this, &GeneralPane::commitCustomFeed);

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(20, 16, 20, 16);
    columns->setSpacing(20);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    buildLeftColumn(left);
    buildRightColumn(right);
    // Added after the sections, so the spare height gathers below them and the shorter column
    // stays at the top.
    left->addStretch(1);
    right->addStretch(1);

    // The braced list compiles only while the three signals share one signature; a signal with
    // other arguments needs its own connect.
    for (auto changed :
         {&AppState::settingsChanged, &AppState::appearanceChanged, &AppState::accountsChanged}) {
        connect(&m_state, changed, this, &GeneralPane::refresh);
    }
    // Fills the controls for the first time, since building them sets no values. The class is
    // final, so this virtual call in the constructor reaches the override meant here.
    refresh();
}

const QStringList& GeneralPane::timeZoneIdentifiers() {
    // The lambda runs on the first call only, and the list then lives until the process ends, so
    // the returned reference stays valid. Zones added to the system later do not appear before a
    // restart.
    static const QStringList identifiers = [] {
        QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
        std::sort(ids.begin(), ids.end());  // bytewise: code-point order for these ASCII names
        QStringList names;
        names.reserve(ids.size());
        for (const QByteArray& id : ids) {
            names.append(QString::fromLatin1(id));
        }
        return names;
    }();
    return identifiers;
}

// Creates the widgets and connects them, leaving their values to refreshLeftColumn(). Call it
// once, from the constructor. Check boxes and combo boxes are connected through clicked and
// activated, which only user actions emit, so a refresh does not write settings back.
void GeneralPane::buildLeftColumn(QVBoxLayout* column) {
    // Display.
    QFormLayout* display =
        section(column, "displaySection", QStringLiteral("表示"), QStringLiteral("Display"));
    // The tags are what picked() delivers and what refreshLeftColumn() selects by, so they must
    // match in all three places. The order counts too: button 0 gets the Monday text and button 1
    // the Sunday text.
    m_weekStart = new SegmentedPicker(
        {{QString(), QStringLiteral("monday")}, {QString(), QStringLiteral("sunday")}}, this);
    m_weekStart->setObjectName(QStringLiteral("weekStart"));
    LanguageTexts::text(m_weekStart->button(0), QStringLiteral("月曜"), QStringLiteral("Monday"));
    LanguageTexts::text(m_weekStart->button(1), QStringLiteral("日曜"), QStringLiteral("Sunday"));
    connect(m_weekStart, &SegmentedPicker::picked, this,
            [this](const QString& tag) { m_state.chooseWeekStart(tag == QLatin1String("monday")); });
    display->addRow(rowLabel(QStringLiteral("週の始まり"), QStringLiteral("First day of week")), m_weekStart);

    auto* textSize = new QHBoxLayout;
    // The stretch comes first and pushes the controls to the right edge of the row.
    textSize->addStretch(1);
    QToolButton* smaller = symbolButton("smallerText", "textformat.size.smaller", this);
    m_textSizeValue = valueLabel("textSizeValue", this);
    QToolButton* larger = symbolButton("largerText", "textformat.size.larger", this);
    auto* textDefault = new QPushButton(this);
    textDefault->setObjectName(QStringLiteral("textSizeDefault"));
    LanguageTexts::text(textDefault, QStringLiteral("標準"), QStringLiteral("Default"));
    for (QWidget* widget : std::initializer_list<QWidget*>{smaller, m_textSizeValue, larger, textDefault}) {
        textSize->addWidget(widget);
    }
    connect(smaller, &QToolButton::clicked, this, [this] { m_state.stepFontScale(-TextScale::kStep); });
    connect(larger, &QToolButton::clicked, this, [this] { m_state.stepFontScale(TextScale::kStep); });
    // Sets the standard scale directly instead of stepping towards it, so one click is enough from
    // any size.
    connect(textDefault, &QPushButton::clicked, this, [this] { m_state.fontScale = TextScale::kStandard; });
    display->addRow(rowLabel(QStringLiteral("文字サイズ"), QStringLiteral("Text size")), textSize);

    auto* hourHeight = new QHBoxLayout;
    hourHeight->addStretch(1);
    m_hourHeightMinus = symbolButton("hourHeightMinus", "minus.magnifyingglass", this);
    m_hourHeightValue = valueLabel("hourHeightValue", this);
    m_hourHeightPlus = symbolButton("hourHeightPlus", "plus.magnifyingglass", this);
    auto* hourDefault = new QPushButton(this);
    hourDefault->setObjectName(QStringLiteral("hourHeightDefault"));
    LanguageTexts::text(hourDefault, QStringLiteral("標準"), QStringLiteral("Default"));
    for (QWidget* widget : std::initializer_list<QWidget*>{m_hourHeightMinus, m_hourHeightValue,
                                                           m_hourHeightPlus, hourDefault}) {
        hourHeight->addWidget(widget);
    }
    connect(m_hourHeightMinus, &QToolButton::clicked, this,
            [this] { m_state.stepHourHeight(-TimeGridGeometry::kHourHeightStep); });
    connect(m_hourHeightPlus, &QToolButton::clicked, this,
            [this] { m_state.stepHourHeight(TimeGridGeometry::kHourHeightStep); });
    connect(hourDefault, &QPushButton::clicked, this, [this] { m_state.hourHeight = kDefaultHourHeight; });
    display->addRow(rowLabel(QStringLiteral("時間の高さ"), QStringLiteral("Hour height")), hourHeight);

    // New event.
    QFormLayout* newEvent =
        section(column, "newEventSection", QStringLiteral("新しい予定"), QStringLiteral("New Event"));
    // Each row carries its length in minutes as item data; the text is only for reading. Choosing
    // “1 hour 30 minutes” stores 90.
    m_eventDuration = comboBox("eventDuration", this);
    const auto durationRow = [this](int minutes, const QString& ja, const QString& en) {
        addTextRow(m_eventDuration, minutes, ja, en);
    };
    durationRow(15, QStringLiteral("15分"), QStringLiteral("15 minutes"));
    durationRow(30, QStringLiteral("30分"), QStringLiteral("30 minutes"));
    durationRow(45, QStringLiteral("45分"), QStringLiteral("45 minutes"));
    durationRow(60, QStringLiteral("1時間"), QStringLiteral("1 hour"));
    durationRow(90, QStringLiteral("1時間30分"), QStringLiteral("1 hour 30 minutes"));
    durationRow(120, QStringLiteral("2時間"), QStringLiteral("2 hours"));
    durationRow(180, QStringLiteral("3時間"), QStringLiteral("3 hours"));
    // activated fires for a choice by the user and not for setCurrentIndex, so only a real choice
    // reaches the setting.
    connect(m_eventDuration, &QComboBox::activated, this, [this](int index) {
        m_state.defaultEventDurationMinutes = m_eventDuration->itemData(index).toInt();
    });
    newEvent->addRow(rowLabel(QStringLiteral("予定の長さ"), QStringLiteral("Event duration")),
                     m_eventDuration);
    // clang-format off
    newEvent->addRow(caption("eventDurationFootnote",
        QStringLiteral("新しい予定で開始時刻を決めると、終了時刻をこの長さで自動的にセットします。終了時刻を自分で変えたあとは、その長さのまま開始時刻に追従します。"),
        QStringLiteral("When you set a start time for a new event, the end time is set automatically using this length. Once you change the end time yourself, that length is kept as the start time moves.")));
    // clang-format on

    // Weather.
    QFormLayout* weather =
        section(column, "weatherSection", QStringLiteral("天気予報"), QStringLiteral("Weather"));
    m_showWeather = new QCheckBox(this);
    m_showWeather->setObjectName(QStringLiteral("showWeather"));
    LanguageTexts::text(m_showWeather, QStringLiteral("天気を表示"), QStringLiteral("Show weather"));
    // clicked and not toggled: setChecked() in refreshLeftColumn() emits toggled on a change,
    // which would write the setting again.
    connect(m_showWeather, &QCheckBox::clicked, this, [this](bool on) { m_state.showWeather = on; });
    weather->addRow(m_showWeather);
    // clang-format off
    weather->addRow(caption("weatherFootnote",
        QStringLiteral("現在地の天気をツールバーと日/週ビューに表示します。位置情報の利用を許可すると現在地、拒否時は東京の天気を表示します。"),
        QStringLiteral("Shows the weather for your location in the toolbar and in the day and week views. Allow location access to use your current location; otherwise Tokyo is shown.")));
    // clang-format on

    // Stocks.
    QFormLayout* stocks = section(column, "stocksSection", QStringLiteral("株価"), QStringLiteral("Stocks"));
    m_showStocks = new QCheckBox(this);
    m_showStocks->setObjectName(QStringLiteral("showStocks"));
    LanguageTexts::text(m_showStocks, QStringLiteral("株価を表示"), QStringLiteral("Show stocks"));
    connect(m_showStocks, &QCheckBox::clicked, this, [this](bool on) { m_state.showStocks = on; });
    stocks->addRow(m_showStocks);
    auto* editSymbols = new QPushButton(this);
    editSymbols->setObjectName(QStringLiteral("editSymbols"));
    LanguageTexts::text(editSymbols, QStringLiteral("銘柄を編集…"), QStringLiteral("Edit Symbols…"));
    connect(editSymbols, &QPushButton::clicked, this, [this] { setShowStockPicker(true); });
    stocks->addRow(editSymbols);
    // clang-format off
    stocks->addRow(caption("stocksFootnote",
        QStringLiteral("日経平均・S&P500・為替（ドル円）・ビットコインなどを、ツールバーとメニューバーをクリックで開くパネルに表示します。Yahoo Finance から取得（無料・登録不要）。"),
        QStringLiteral("Shows the Nikkei 225, S&P 500, USD/JPY, Bitcoin and more in the toolbar and in the panel that opens from the menu bar. Data comes from Yahoo Finance (free, no sign-up).")));
    // clang-format on

    // Time zone: the identifiers as they stand, in every language.
    QFormLayout* zone =
        section(column, "timeZoneSection", QStringLiteral("タイムゾーン"), QStringLiteral("Time zone"));
    m_timeZone = comboBox("timeZone", this);
    // These rows have no item data, so the zone is stored and looked up by its text. Translating
    // or shortening the texts would break both directions.
    m_timeZone->addItems(timeZoneIdentifiers());
    m_timeZone->setMaxVisibleItems(20);
    connect(m_timeZone, &QComboBox::activated, this,
            [this](int index) { m_state.setAppTimeZone(m_timeZone->itemText(index)); });
    zone->addRow(rowLabel(QStringLiteral("タイムゾーン"), QStringLiteral("Time zone")), m_timeZone);

    // Notifications.
    QFormLayout* notifications =
        section(column, "notificationsSection", QStringLiteral("通知"), QStringLiteral("Notifications"));
    // The data is the lead in minutes, with -1 for off. Zero is a real choice, a notification at
    // the start time, so code reading this value must not treat 0 as off.
    m_notificationLead = comboBox("notificationLead", this);
    const auto leadRow = [this](int minutes, const QString& ja, const QString& en) {
        addTextRow(m_notificationLead, minutes, ja, en);
    };
    leadRow(-1, QStringLiteral("オフ"), QStringLiteral("Off"));
    leadRow(0, QStringLiteral("開始時"), QStringLiteral("At start time"));
    leadRow(5, QStringLiteral("5分前"), QStringLiteral("5 minutes before"));
    leadRow(10, QStringLiteral("10分前"), QStringLiteral("10 minutes before"));
    leadRow(15, QStringLiteral("15分前"), QStringLiteral("15 minutes before"));
    leadRow(30, QStringLiteral("30分前"), QStringLiteral("30 minutes before"));
    leadRow(60, QStringLiteral("1時間前"), QStringLiteral("1 hour before"));
    // Goes through setNotificationLead() because activated also fires when the current row is
    // chosen again.
    connect(m_notificationLead, &QComboBox::activated, this,
            [this](int index) { setNotificationLead(m_notificationLead->itemData(index).toInt()); });
    notifications->addRow(rowLabel(QStringLiteral("予定の通知"), QStringLiteral("Event notification")),
                          m_notificationLead);
    notifications->addRow(caption(
        "notificationsFootnote", QStringLiteral("時間指定のある予定に、デスクトップの通知でお知らせします。"),
        QStringLiteral("Sends a desktop notification for events that have a set time.")));

    // Today's summary.
    m_summaryForm = section(column, "dailySummarySection", QStringLiteral("今日のサマリー"),
                            QStringLiteral("Today’s Summary"));
    m_dailySummary = new QCheckBox(this);
    m_dailySummary->setObjectName(QStringLiteral("dailySummary"));
    LanguageTexts::text(m_dailySummary, QStringLiteral("朝のダイジェスト通知を出す"),
                        QStringLiteral("Show a morning digest notification"));
    connect(m_dailySummary, &QCheckBox::clicked, this, [this](bool on) { m_state.dailySummaryEnabled = on; });
    m_summaryForm->addRow(m_dailySummary);
    m_dailySummaryTime = new QTimeEdit(this);
    m_dailySummaryTime->setObjectName(QStringLiteral("dailySummaryTime"));
    m_dailySummaryTime->setDisplayFormat(QStringLiteral("HH:mm"));
    // The hour first, then the minute: the summary is scheduled again after each.
    connect(m_dailySummaryTime, &QTimeEdit::timeChanged, this, [this](QTime time) {
        m_state.dailySummaryHour = time.hour();
        m_state.dailySummaryMinute = time.minute();
    });
    m_summaryForm->addRow(rowLabel(QStringLiteral("通知時刻"), QStringLiteral("Notification time")),
                          m_dailySummaryTime);
    // clang-format off
    m_summaryForm->addRow(caption("dailySummaryFootnote",
        QStringLiteral("毎朝、今日の予定件数・最初の予定・タスク・天気を1つの通知にまとめてお知らせします。メニューバーの先頭にも常に表示されます。"),
        QStringLiteral("Each morning one notification sums up how many events you have today, your first event, your tasks and the weather. The same summary always appears at the top of the menu bar.")));
    // clang-format on
}

// The guarded pointer doubles as the open flag: it turns null once the sheet is deleted, also when
// the user closes it, so no closing handler is needed. Asking for the state already in force does
// nothing, which prevents a second sheet.
void GeneralPane::setShowStockPicker(bool show) {
    if (show == showStockPicker()) {
        return;
    }
    if (!show) {
        // Closing also deletes the sheet, through the attribute set below. The deletion waits for
        // the event loop, and the flag reads as open until then.
        m_stockPicker->close();
        return;
    }
    m_stockPicker = new StockSymbolsEditorView(m_state, this);
    m_stockPicker->setObjectName(QStringLiteral("stockPicker"));
    m_stockPicker->setAttribute(Qt::WA_DeleteOnClose);
    m_stockPicker->setWindowModality(Qt::WindowModal);
    // Returns at once instead of waiting for the sheet to close. The pane is the sheet's parent,
    // so a sheet still open goes away with the pane.
    m_stockPicker->open();
}

void GeneralPane::setNotificationLead(int lead) {
    // An unchanged value is not written, which spares a needless rescheduling of the alerts.
    if (lead == m_state.notificationLead.value()) {
        return;
    }
    m_state.notificationLead = lead;  // its hook reschedules the alerts
}

// Reads every setting shown in the left column again, whichever signal came, so a new control
// needs a line in its column's refresh and no connection of its own.
void GeneralPane::refresh() {
    refreshLeftColumn();
    refreshRightColumn();
}

void GeneralPane::refreshLeftColumn() {
    m_weekStart->setSelectedTag(m_state.weekStartsMonday.value() ? QStringLiteral("monday")
                                                                 : QStringLiteral("sunday"));
    // Rounded, because the product can fall just below the whole number: 1.15 times 100 comes out
    // slightly under 115, and cutting it off would show 114%.
    m_textSizeValue->setText(QString::number(std::lround(m_state.fontScale.value() * 100)) +
                             QLatin1Char('%'));
    const double hourHeight = m_state.hourHeight.value();
    // The cast drops any fraction, so 96.5 shows as 96pt.
    m_hourHeightValue->setText(QString::number(static_cast<qint64>(hourHeight)) + QStringLiteral("pt"));
    // Strict comparisons: at exactly the minimum the minus button is off, and at exactly the
    // maximum the plus button is off.
    m_hourHeightMinus->setEnabled(hourHeight > TimeGridGeometry::kMinimumHourHeight);
    m_hourHeightPlus->setEnabled(hourHeight < TimeGridGeometry::kMaximumHourHeight);
    selectData(m_eventDuration, m_state.defaultEventDurationMinutes.value());
    m_showWeather->setChecked(m_state.showWeather.value());
    m_showStocks->setChecked(m_state.showStocks.value());
    {
        const QSignalBlocker blocker(m_timeZone);
        // An identifier that is not in the list gives -1 and a blank box; the stored zone is left
        // as it is.
        m_timeZone->setCurrentIndex(
            m_timeZone->findText(m_state.timeZoneIdentifier.value(), Qt::MatchExactly));
    }
    selectData(m_notificationLead, m_state.notificationLead.value());
    const bool summary = m_state.dailySummaryEnabled.value();
    m_dailySummary->setChecked(summary);
    // Hides the label together with the field. The stored time is untouched, so turning the
    // summary on again brings the same time back.
    m_summaryForm->setRowVisible(m_dailySummaryTime, summary);
    // Needed here because timeChanged, unlike clicked, also fires when code sets the time. Without
    // the blocker a refresh would write hour and minute back and schedule the summary again. It
    // lasts to the end of the function.
    const QSignalBlocker blocker(m_dailySummaryTime);
    // An hour or minute out of range makes an invalid QTime, which setTime ignores, so the field
    // keeps the time it showed before.
    m_dailySummaryTime->setTime(QTime(m_state.dailySummaryHour.value(), m_state.dailySummaryMinute.value()));
}
