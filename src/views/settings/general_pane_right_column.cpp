// The General tab's right column: menu bar, travel time, quick entry, news and several accounts.
#include "foundation/text_chooser.h"
#include "logic/stock_presets.h"
#include "models/travel_mode.h"
#include "platform/url_opener.h"
#include "services/quick_entry_controller.h"
#include "services/travel_time_service.h"
#include "state/app_state.h"
#include "views/segmented_picker.h"
#include "views/settings/general_pane.h"
#include "views/settings/pane_widgets.h"
#include "views/style/language_texts.h"
#include "views/style/plain_widgets.h"
#include "views/style/symbol_icons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The slider works in hundredths of the preview scale.
constexpr int kPreviewSliderSteps = 100;
// Times kPreviewSliderSteps this gives the slider whole positions from 100 to 350: scale 1.0 sits
// at 100 and scale 3.5 at 350.
constexpr double kSmallestPreviewScale = 1.0;
constexpr double kLargestPreviewScale = 3.5;

// Radio buttons one under the other, with ids 0, 1, ... in order.
QButtonGroup* radioGroup(QWidget* owner, QWidget*& box, const QList<const char*>& objectNames) {
    // The new container comes back through `box`, so the caller can put it into a form row. It
    // owns the radio buttons, while `owner` owns the group.
    box = new QWidget(owner);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(owner);
    int id = 0;
    for (const char* name : objectNames) {
        auto* radio = new QRadioButton(box);
        radio->setObjectName(QLatin1String(name));
        layout->addWidget(radio);
        // The ids follow the order of `objectNames`. The click handlers and checkRadio() count on
        // that order, so moving a name changes what its button means.
        group->addButton(radio, id++);
    }
    return group;
}

// Checks the button of `id`, or none when there is no such button.
void checkRadio(QButtonGroup* group, int id) {
    // An unknown id, such as the -1 passed for an unrecognised menu bar icon, gives null here and
    // leads to the clearing below.
    QAbstractButton* button = group->button(id);
    if (button) {
        // Checking in code does not send idClicked, so showing a stored value does not write it
        // back to the state.
        button->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the buttons are cleared and restored afterwards.
    group->setExclusive(false);
    for (QAbstractButton* each : group->buttons()) {
        each->setChecked(false);
    }
    group->setExclusive(true);
}

// Replaces the combo box's rows when they differ from `rows` (text, value), then shows `selected`.
void showRows(QComboBox* combo, const QList<std::pair<QString, QString>>& rows, const QString& selected) {
    // Clearing and refilling move the current index. Blocking keeps those passing values from
    // being announced as changes.
    const QSignalBlocker blocker(combo);
    // Different counts make `same` false before the loop starts, so rows[i] stays within range.
    bool same = combo->count() == rows.size();
    for (int i = 0; same && i < combo->count(); ++i) {
        same = combo->itemText(i) == rows[i].first && combo->itemData(i).toString() == rows[i].second;
    }
    // Equal rows are left as they are, and a refresh then only moves the selection.
    if (!same) {
        combo->clear();
        for (const auto& [text, value] : rows) {
            combo->addItem(text, value);
        }
    }
    // Index -1 shows no selection. findData() also gives -1 for a value that is not among the
    // rows, so a stored symbol that has left the list leaves the box blank.
    combo->setCurrentIndex(selected.isEmpty() ? -1 : combo->findData(selected));
}

}  // namespace

// Creates the widgets and connects them to the state, but leaves their stored values to
// refreshRightColumn(), which uses these members and so has to run later. The handlers for check
// boxes, radio groups, combo boxes and text fields use signals that Qt sends for user actions
// only, so filling the widgets from the state does not write back. The preview slider is the
// exception: its valueChanged also fires when code sets it, and refreshRightColumn() blocks it for
// that reason.
void GeneralPane::buildRightColumn(QVBoxLayout* column) {
    // Menu bar.
    m_menuBarForm =
        section(column, "menuBarSection", QStringLiteral("メニューバー"), QStringLiteral("Menu Bar"));
    QWidget* iconBox = nullptr;
    m_menuBarIcon = radioGroup(this, iconBox, {"menuBarIconDate", "menuBarIconWeather"});
    LanguageTexts::text(m_menuBarIcon->button(0), QStringLiteral("今日の日付（カレンダー型アイコン）"),
                        QStringLiteral("Today’s date (calendar icon)"));
    LanguageTexts::text(m_menuBarIcon->button(1), QStringLiteral("天気（アイコン＋気温）"),
                        QStringLiteral("Weather (icon and temperature)"));
    connect(m_menuBarIcon, &QButtonGroup::idClicked, this, [this](int id) {
        // Button 0 is the date and button 1 the weather. refreshRightColumn() compares the stored
        // text with these same two words, so both places have to change together.
        m_state.menuBarIconRaw = id == 0 ? QStringLiteral("date") : QStringLiteral("weather");
    });
    m_menuBarForm->addRow(rowLabel(QStringLiteral("アイコン"), QStringLiteral("Icon")), iconBox);
    m_menuBarNextEvent = new QCheckBox(this);
    m_menuBarNextEvent->setObjectName(QStringLiteral("menuBarShowsNextEvent"));
    LanguageTexts::text(m_menuBarNextEvent, QStringLiteral("次の予定"), QStringLiteral("Next event"));
    connect(m_menuBarNextEvent, &QCheckBox::clicked, this,
            [this](bool on) { m_state.menuBarShowsNextEvent = on; });
    m_menuBarForm->addRow(m_menuBarNextEvent);
    m_menuBarStocks = new QCheckBox(this);
    m_menuBarStocks->setObjectName(QStringLiteral("menuBarShowsStocks"));
    LanguageTexts::text(m_menuBarStocks, QStringLiteral("株価"), QStringLiteral("Stocks"));
    connect(m_menuBarStocks, &QCheckBox::clicked, this, [this](bool on) { m_state.menuBarShowsStocks = on; });
    m_menuBarForm->addRow(m_menuBarStocks);
    m_menuBarSymbol = new QComboBox(this);
    m_menuBarSymbol->setObjectName(QStringLiteral("menuBarSymbol"));
    connect(m_menuBarSymbol, &QComboBox::activated, this, [this](int index) {
        // The item data holds the symbol itself, while the visible text may be a preset's name. As
        // long as no symbol has been stored, refreshRightColumn() shows the first one of the list.
        m_state.menuBarStockSymbol = std::optional<QString>(m_menuBarSymbol->itemData(index).toString());
    });
    m_menuBarForm->addRow(
        rowLabel(QStringLiteral("メニューバーに出す銘柄"), QStringLiteral("Symbol in the menu bar")),
        m_menuBarSymbol);
    // clang-format off
    m_menuBarForm->addRow(caption("menuBarFootnote",
        QStringLiteral("アイコンは今日の日付か天気のどちらか一方です。日付はカレンダー型アイコンの中に今日の日にちが数字で出ます。株価はここでオンにしたときだけメニューバーに出ます。"),
        QStringLiteral("The icon is either today’s date or the weather. The date appears as a calendar icon with today’s day number inside. Stocks appear in the menu bar only when turned on here.")));
    // clang-format on

    // Travel time.
    QFormLayout* travel =
        section(column, "travelSection", QStringLiteral("移動時間"), QStringLiteral("Travel time"));
    m_travelHomeBase = new QLineEdit(this);
    m_travelHomeBase->setObjectName(QStringLiteral("travelHomeBase"));
    // Room for an address: when the row's long label leaves less, the form puts the field below it.
    m_travelHomeBase->setMinimumWidth(200);
    // Stores the address at each keystroke. The state then equals the field's text, so a refresh
    // during typing does not touch the field.
    connect(m_travelHomeBase, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.travelHomeBase = text; });
    travel->addRow(
        rowLabel(QStringLiteral("自宅/拠点の住所（自動移動時間の出発地）"),
                 QStringLiteral("Home or base address (starting point for automatic travel time)")),
        m_travelHomeBase);
    QList<SegmentedPicker::Segment> modes;
    for (const TravelMode mode : allTravelModes()) {
        // The segments start without a title. LanguageTexts supplies it below, in both languages.
        modes.append({QString(), toRaw(mode)});
    }
    m_travelMode = new SegmentedPicker(modes, this);
    m_travelMode->setObjectName(QStringLiteral("travelMode"));
    // Matched to the picker's buttons by position, not by mode. allTravelModes() therefore has to
    // give driving, walking and transit in this order, and the use of button 2 for transit below
    // depends on it too.
    const QList<std::pair<const char*, std::pair<QString, QString>>> modeTexts{
        {"car.fill", {QStringLiteral("車"), QStringLiteral("Driving")}},
        {"figure.walk", {QStringLiteral("徒歩"), QStringLiteral("Walking")}},
        {"tram.fill", {QStringLiteral("公共交通"), QStringLiteral("Transit")}},
    };
    for (int i = 0; i < modeTexts.size(); ++i) {
        QToolButton* button = m_travelMode->button(i);
        button->setIcon(symbolIcon(QLatin1String(modeTexts[i].first)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        LanguageTexts::text(button, modeTexts[i].second.first, modeTexts[i].second.second);
    }
    QToolButton* transit = m_travelMode->button(2);
    // Asked once, while the column is built. refreshRightColumn() sets the selected mode but not
    // whether this button is enabled.
    transit->setEnabled(m_state.travelTime().hasRoute(TravelMode::transit));
    if (!transit->isEnabled()) {
        // The tooltip tells the user why the segment cannot be clicked, so it is set only on a
        // disabled button.
        LanguageTexts::toolTip(transit, QStringLiteral("公共交通の経路は調べられません"),
                               QStringLiteral("No transit routes available"));
    }
    connect(m_travelMode, &SegmentedPicker::picked, this,
            [this](const QString& raw) { m_state.travelModeRaw = raw; });
    travel->addRow(rowLabel(QStringLiteral("移動手段"), QStringLiteral("Travel mode")), m_travelMode);
    m_leaveNotifications = new QCheckBox(this);
    m_leaveNotifications->setObjectName(QStringLiteral("leaveNotifications"));
    LanguageTexts::text(m_leaveNotifications, QStringLiteral("「そろそろ出発」通知を出す"),
                        QStringLiteral("Show “time to leave” notifications"));
    connect(m_leaveNotifications, &QCheckBox::clicked, this,
            [this](bool on) { m_state.leaveNotificationsEnabled = on; });
    travel->addRow(m_leaveNotifications);
    // clang-format off
    travel->addRow(caption("travelFootnote",
        QStringLiteral("場所のある予定に、直前の予定または自宅/拠点からの実際の所要時間（経路サービス）を計算し、出発すべき時刻に通知します。予定エディタの移動時間で「自動（実測）」も選べます。"),
        QStringLiteral("For events with a location, Daymosaic uses the route service to work out the real travel time from your previous event or from your home or base, and tells you when to leave. You can also choose “Automatic (measured)” in the travel time row of the event editor.")));
    // clang-format on
    auto* routeRow = new QHBoxLayout;
    QLabel* notice = caption("routeNotice");
    notice->setText(kRouteDataNotice);
    // Keeps the notice on one line, with the report button directly beside it.
    notice->setWordWrap(false);
    QPushButton* report = PaneWidgets::borderlessButton(this, QStringLiteral("reportMapError"), QString());
    LanguageTexts::text(report, QStringLiteral("地図の誤りを報告"), QStringLiteral("Report a map error"));
    connect(report, &QPushButton::clicked, this, [] { openWebLink(kRouteCorrectionsURL); });
    routeRow->addWidget(notice);
    routeRow->addWidget(report);
    routeRow->addStretch(1);
    travel->addRow(routeRow);

    // Quick entry.
    QFormLayout* quickEntry =
        section(column, "quickEntrySection", QStringLiteral("クイック入力"), QStringLiteral("Quick Entry"));
    auto* quickRow = new QHBoxLayout;
    m_quickEntry = new QCheckBox(this);
    m_quickEntry->setObjectName(QStringLiteral("globalQuickEntry"));
    LanguageTexts::text(m_quickEntry, QStringLiteral("システム全体のクイック入力を有効にする"),
                        QStringLiteral("Enable system-wide quick entry"));
    connect(m_quickEntry, &QCheckBox::clicked, this,
            [this](bool on) { m_state.globalQuickEntryEnabled = on; });
    // Stays without text here. refreshQuickEntryStatus() fills it, or hides it when there is
    // nothing to report.
    m_hotKeyStatus = caption("hotKeyStatus");
    m_hotKeyStatus->setWordWrap(false);
    quickRow->addWidget(m_quickEntry);
    quickRow->addWidget(m_hotKeyStatus);
    quickRow->addStretch(1);
    quickEntry->addRow(quickRow);
    // clang-format off
    quickEntry->addRow(caption("quickEntryFootnote",
        QStringLiteral("どのアプリを使っていても Ctrl+Alt+Space で入力パネルを開き、自然言語や音声で予定・タスクを登録できます。"),
        QStringLiteral("Press Ctrl+Alt+Space in any app to open the entry panel and add events or tasks with plain language or your voice.")));
    // clang-format on

    // News.
    m_newsForm = section(column, "newsSection", QStringLiteral("ニュース"), QStringLiteral("News"));
    m_showNews = new QCheckBox(this);
    m_showNews->setObjectName(QStringLiteral("showNews"));
    LanguageTexts::text(m_showNews, QStringLiteral("左メニューにニュースを表示"),
                        QStringLiteral("Show news in the sidebar"));
    connect(m_showNews, &QCheckBox::clicked, this, [this](bool on) { m_state.showNews = on; });
    m_newsForm->addRow(m_showNews);
    m_newsFeed = new QComboBox(this);
    m_newsFeed->setObjectName(QStringLiteral("newsFeed"));
    // Goes through selectNewsFeed() and not straight to the state, because some rows carry the key
    // of a guide instead of a feed address.
    connect(m_newsFeed, &QComboBox::activated, this,
            [this](int index) { selectNewsFeed(m_newsFeed->itemData(index).toString()); });
    m_newsForm->addRow(rowLabel(QStringLiteral("フィード"), QStringLiteral("Feed")), m_newsFeed);
    m_customFeed = new QLineEdit(this);
    m_customFeed->setObjectName(QStringLiteral("customFeed"));
    // Typing does not store the address at once, as a half-typed one would become the feed. It
    // starts m_feedTyping, and while that is active refreshRightColumn() leaves the field's text
    // alone.
    connect(m_customFeed, &QLineEdit::textEdited, this, [this] { m_feedTyping.start(); });
    // Return or loss of focus stores the text immediately, without waiting for m_feedTyping.
    connect(m_customFeed, &QLineEdit::editingFinished, this, &GeneralPane::commitCustomFeed);
    m_newsForm->addRow(
        rowLabel(QStringLiteral("カスタムRSSのURL（任意）"), QStringLiteral("Custom RSS URL (optional)")),
        m_customFeed);
    // The container goes into a member, unlike the local one of the icon choice, because
    // refreshRightColumn() needs it to hide this row when news is off.
    m_newsListStyle = radioGroup(this, m_listStyle, {"newsSimple", "newsDetailed"});
    LanguageTexts::text(m_newsListStyle->button(0), QStringLiteral("シンプル（タイトルのみ）"),
                        QStringLiteral("Simple (titles only)"));
    LanguageTexts::text(m_newsListStyle->button(1), QStringLiteral("詳細（タイトル＋サムネ＋概要）"),
                        QStringLiteral("Detailed (title, thumbnail, summary)"));
    connect(m_newsListStyle, &QButtonGroup::idClicked, this,
            [this](int id) { m_state.newsListDetailed = id == 1; });
    m_newsForm->addRow(rowLabel(QStringLiteral("表示スタイル"), QStringLiteral("List style")), m_listStyle);
    // Slider and value label share one widget, so the form can show or hide them as a single row.
    m_previewRow = new QWidget(this);
    auto* previewLayout = new QHBoxLayout(m_previewRow);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_previewScale = new QSlider(Qt::Horizontal, m_previewRow);
    m_previewScale->setObjectName(QStringLiteral("newsPreviewScale"));
    m_previewScale->setRange(static_cast<int>(kSmallestPreviewScale * kPreviewSliderSteps),
                             static_cast<int>(kLargestPreviewScale * kPreviewSliderSteps));
    // Position 230 is stored as 2.3. The cast to double matters, since dividing two integers would
    // drop the fraction and store 2.
    connect(m_previewScale, &QSlider::valueChanged, this,
            [this](int value) { m_state.newsPreviewScale = double(value) / kPreviewSliderSteps; });
    m_previewScaleValue = new QLabel(m_previewRow);
    m_previewScaleValue->setObjectName(QStringLiteral("newsPreviewScaleValue"));
    setWidthAtLeast(m_previewScaleValue, 44);
    m_previewScaleValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    previewLayout->addWidget(m_previewScale, 1);
    previewLayout->addWidget(m_previewScaleValue);
    m_newsForm->addRow(rowLabel(QStringLiteral("プレビューの大きさ"), QStringLiteral("Preview size")),
                       m_previewRow);
    // clang-format off
    m_newsForm->addRow(caption("newsFootnote",
        QStringLiteral("無料のRSS（BBC・NYT・Googleニュース等）から最新の見出しを左メニュー下部に表示します。見出しをクリックするとブラウザで開きます。マウスを乗せると記事のプレビューが出ます。Yahoo!ニュース等は「自分で追加」から設定できます。"),
        QStringLiteral("Shows the latest headlines from free RSS feeds (BBC, NYT, Google News and others) at the bottom of the sidebar. Click a headline to open it in your browser, or point at it for a preview. Feeds such as Yahoo! News can be set up from “Add your own”.")));
    // clang-format on

    // Several accounts.
    m_accountsForm = section(column, "accountDisplaySection", QStringLiteral("複数アカウント"),
                             QStringLiteral("Multiple Accounts"));
    QWidget* modeBox = nullptr;
    m_displayMode = radioGroup(this, modeBox, {"displayAll", "displaySingle"});
    LanguageTexts::text(m_displayMode->button(0), QStringLiteral("全アカウントを同時表示"),
                        QStringLiteral("Show all accounts together"));
    LanguageTexts::text(m_displayMode->button(1), QStringLiteral("アカウントを切り替えて表示"),
                        QStringLiteral("Show one account at a time"));
    // The group's ids reach setAccountDisplayMode() directly: 0 for all accounts together, 1 for
    // one at a time.
    connect(m_displayMode, &QButtonGroup::idClicked, this, &GeneralPane::setAccountDisplayMode);
    m_accountsForm->addRow(rowLabel(QStringLiteral("表示方法"), QStringLiteral("Display method")), modeBox);
    m_viewingAccount = new QComboBox(this);
    m_viewingAccount->setObjectName(QStringLiteral("viewingAccount"));
    connect(m_viewingAccount, &QComboBox::activated, this, [this](int index) {
        // The item data is the account's email, as filled in by refreshRightColumn().
        m_state.selectViewingAccount(m_viewingAccount->itemData(index).toString());
    });
    m_accountsForm->addRow(rowLabel(QStringLiteral("表示するアカウント"), QStringLiteral("Account to show")),
                           m_viewingAccount);
}

// Handles both kinds of picker value. A guide key opens instructions and leaves the stored feed
// unchanged, while any other value is taken as the address of a feed and stored.
void GeneralPane::selectNewsFeed(const QString& value) {
    if (value.startsWith(QLatin1String("guide:"))) {
        const NewsCatalog::FeedGuide* guide = NewsCatalog::feedGuide(value);
        // A key without a matching guide gives no guide, which closes a sheet that is still open
        // and opens none.
        setNewsGuide(guide ? std::optional(*guide) : std::nullopt);
        refreshFeedPicker();  // the feed stored before stays selected
        return;
    }
    // Ends pending typing, so that a half-typed custom address does not replace the feed just
    // chosen. It also lets refreshRightColumn() put the chosen address into the custom field.
    m_feedTyping.stop();
    m_state.newsFeedURL = value;
}

// Opens the sheet for `guide`, or closes the current one when there is none. m_newsGuide records
// which guide is showing, and the sheet's callbacks return here to clear it.
void GeneralPane::setNewsGuide(std::optional<NewsCatalog::FeedGuide> guide) {
    // Ends the recursion on closing: the sheet's dismissal calls this method again, finds both
    // values empty and stops.
    if (!guide && !m_newsGuide) {
        return;
    }
    // Updated before close(), because closing can call back into this method. With no new guide,
    // the nested call then sees that the guide is already gone.
    m_newsGuide = std::move(guide);
    if (m_guideSheet) {
        m_guideSheet->close();  // its dismissal comes back here with nothing to do
    }
    if (!m_newsGuide) {
        return;
    }
    // The first callback receives an address the user accepted in the sheet, stores it and closes.
    // The second only closes and leaves the feed as it was.
    m_guideSheet = new NewsFeedGuideView(
        *m_newsGuide,
        [this](const QString& address) {
            // As in selectNewsFeed(), an address picked here takes the place of one still being
            // typed.
            m_feedTyping.stop();
            m_state.newsFeedURL = address;
            setNewsGuide(std::nullopt);
        },
        [this] { setNewsGuide(std::nullopt); }, this);
    m_guideSheet->setObjectName(QStringLiteral("guideSheet"));
    // Each opening creates a new sheet, so a closed one has to delete itself. Qt puts the deletion
    // off until control is back in the event loop, so the sheet still exists while its own
    // callback closes it.
    m_guideSheet->setAttribute(Qt::WA_DeleteOnClose);
    // Makes the sheet modal to its window and returns at once, so the result arrives through the
    // callbacks and not here.
    m_guideSheet->open();
}

// Builds the rows the picker should have, reads back the ones it has, and refills it only if they
// differ. Then it selects the stored feed, which also undoes the index change when the user has
// clicked a guide row.
void GeneralPane::refreshFeedPicker() {
    // A header is a group title with no value. It is kept as a flag of its own because an empty
    // string can be the value of a selectable row.
    struct Row {
        QString text;
        QString value;
        bool header = false;
        // Compares text, value and header flag together, so a language change, which alters only
        // texts, also makes the lists differ and refills the picker.
        bool operator==(const Row&) const = default;
    };
    const QString stored = m_state.newsFeedURL.value();
    const QString regional = defaultNewsFeedURL();
    QList<Row> rows;
    rows.append({L(QStringLiteral("地域（自動）"), QStringLiteral("Your region (automatic)")), {}, true});
    rows.append(
        {L(QStringLiteral("Google ニュース（この地域）"), QStringLiteral("Google News (your region)")),
         regional});
    rows.append({L(QStringLiteral("海外（英語）"), QStringLiteral("International (English)")), {}, true});
    // Becomes true when the stored address is one of the presets, which then needs no extra row.
    bool preset = false;
    for (const NewsCatalog::Feed& feed : NewsCatalog::presets()) {
        rows.append({feed.name, feed.url});
        preset = preset || feed.url == stored;
    }
    rows.append({L(QStringLiteral("自分で追加（設定方法を表示）"), QStringLiteral("Add your own (show how)")),
                 {},
                 true});
    for (const NewsCatalog::FeedGuide& guide : NewsCatalog::feedGuides()) {
        rows.append({guide.name, guide.key});
    }
    // An address that is neither regional, nor a preset, nor a guide key gets a row of its own at
    // the end, so the picker can still show it as selected. The row disappears on a later refresh
    // once another feed is stored.
    if (!preset && stored != regional && !stored.startsWith(QLatin1String("guide:"))) {
        rows.append({L(QStringLiteral("カスタム"), QStringLiteral("Custom")), stored});
    }

    // Covers the refill and the selection below, so neither announces an index change.
    const QSignalBlocker blocker(m_newsFeed);
    QList<Row> shown;
    for (int i = 0; i < m_newsFeed->count(); ++i) {
        const QVariant value = m_newsFeed->itemData(i);
        // Headers were added without item data, so an invalid QVariant identifies them. A row with
        // an empty address has valid data and is not mistaken for one.
        shown.append({m_newsFeed->itemText(i), value.toString(), !value.isValid()});
    }
    if (shown != rows) {
        m_newsFeed->clear();
        // A QComboBox uses a QStandardItemModel unless given another model. The cast gives access
        // to single items, which is needed to disable the headers.
        auto* model = qobject_cast<QStandardItemModel*>(m_newsFeed->model());
        for (const Row& row : rows) {
            if (row.header) {
                m_newsFeed->addItem(row.text);
                // The row just added is the last one. Disabled, it stays visible as a title but
                // cannot be chosen.
                model->item(m_newsFeed->count() - 1)->setEnabled(false);
            } else {
                m_newsFeed->addItem(row.text, row.value);
            }
        }
    }
    int selected = -1;
    // Stops at the first match. If the regional address is also a preset, the regional row wins
    // because it comes earlier.
    for (int i = 0; i < m_newsFeed->count() && selected < 0; ++i) {
        const QVariant value = m_newsFeed->itemData(i);
        // Without the validity check a header would match an empty stored address, since its
        // missing data also turns into an empty string.
        if (value.isValid() && value.toString() == stored) {
            selected = i;
        }
    }
    // Stays -1, with nothing selected, when no row has the stored value, as with a stored guide
    // key that is no longer listed.
    m_newsFeed->setCurrentIndex(selected);
}

// Stores the custom field's text exactly as typed, an empty one included. Stopping m_feedTyping
// first marks the typing as finished, so the next refresh may set the field again.
void GeneralPane::commitCustomFeed() {
    m_feedTyping.stop();
    const QString typed = m_customFeed->text();
    // editingFinished also arrives when the field loses focus without an edit, and then there is
    // nothing to store.
    if (typed != m_state.newsFeedURL.value()) {
        m_state.newsFeedURL = typed;
    }
}

void GeneralPane::setAccountDisplayMode(int modeIndex) {
    const AccountDisplayMode mode = modeIndex == 0 ? AccountDisplayMode::all : AccountDisplayMode::single;
    // A click on the radio button that is already checked also sends idClicked. Returning here
    // avoids reloading the events for it.
    if (mode == m_state.accountDisplayMode.value()) {
        return;
    }
    m_state.accountDisplayMode = mode;  // its hook reloads the events
}

// Turns the hot key's status into a short note beside the check box. The text stays empty, and the
// label hidden, while quick entry is turned off or the status is `off`.
void GeneralPane::refreshQuickEntryStatus() {
    const HotKeyStatus status = m_state.quickEntry().hotKey().status();
    QString text;
    // The setting comes first: with quick entry turned off no status is shown, whatever the hot
    // key reports.
    if (m_state.globalQuickEntryEnabled.value()) {
        switch (status) {
            case HotKeyStatus::off:
                break;
            case HotKeyStatus::registered:
                text = L(QStringLiteral("使用できます"), QStringLiteral("Available"));
                break;
            case HotKeyStatus::refused:
                text = L(QStringLiteral("他のアプリが使用中です"),
                         QStringLiteral("Taken by another application"));
                break;
            case HotKeyStatus::unavailable:
                text = L(QStringLiteral("このデスクトップでは使えません"),
                         QStringLiteral("Not possible on this desktop"));
                break;
        }
    }
    m_hotKeyStatus->setText(text);
    m_hotKeyStatus->setVisible(!text.isEmpty());
}

// Copies the state into the widgets of this column and decides which rows are visible. Rows that
// end up hidden are filled too, so they are up to date when they appear.
void GeneralPane::refreshRightColumn() {
    const QString icon = m_state.menuBarIconRaw.value();
    // Any stored word other than these two gives -1, and checkRadio() then leaves both buttons
    // unchecked.
    checkRadio(m_menuBarIcon, icon == QLatin1String("date") ? 0 : icon == QLatin1String("weather") ? 1 : -1);
    m_menuBarNextEvent->setChecked(m_state.menuBarShowsNextEvent.value());
    m_menuBarStocks->setChecked(m_state.menuBarShowsStocks.value());
    const QStringList& symbols = m_state.stockSymbols.value();
    QList<std::pair<QString, QString>> symbolRows;
    for (const QString& symbol : symbols) {
        // Shows the preset's name for a known symbol and the symbol itself for one without a
        // preset.
        symbolRows.append({stockPresets().value(symbol, symbol), symbol});
    }
    // With no stored symbol the first of the list is shown. For an empty list value(0) gives an
    // empty string instead of failing, and showRows() then selects nothing.
    showRows(m_menuBarSymbol, symbolRows, m_state.menuBarStockSymbol.value().value_or(symbols.value(0)));
    // The symbol matters only while stocks are shown in the menu bar, so the whole row, label
    // included, goes away with them.
    m_menuBarForm->setRowVisible(m_menuBarSymbol, m_state.menuBarShowsStocks.value());

    // setText() moves the cursor to the end, so the field is set only when its text really
    // differs.
    if (m_travelHomeBase->text() != m_state.travelHomeBase.value()) {
        m_travelHomeBase->setText(m_state.travelHomeBase.value());
    }
    m_travelMode->setSelectedTag(toRaw(travelModeOrDefault(m_state.travelModeRaw.value())));
    m_leaveNotifications->setChecked(m_state.leaveNotificationsEnabled.value());

    m_quickEntry->setChecked(m_state.globalQuickEntryEnabled.value());
    refreshQuickEntryStatus();

    const bool news = m_state.showNews.value();
    m_showNews->setChecked(news);
    // What is being typed stays until it is stored.
    if (!m_feedTyping.isActive() && m_customFeed->text() != m_state.newsFeedURL.value()) {
        m_customFeed->setText(m_state.newsFeedURL.value());
    }
    checkRadio(m_newsListStyle, m_state.newsListDetailed.value() ? 1 : 0);
    const double scale = m_state.newsPreviewScale.value();
    {
        // Without the blocker setValue() would reach the slider's handler and store the rounded or
        // limited value: 1.234 would become 1.23, and 4.0 would become 3.5.
        const QSignalBlocker blocker(m_previewScale);
        // Rounds instead of cutting off, because 1.15 times 100 comes out just below 115 in
        // floating point and would land on 114.
        m_previewScale->setValue(static_cast<int>(std::lround(scale * kPreviewSliderSteps)));
    }
    // Shows the stored scale, not the slider's position. A stored 4.0 reads 4.0× although the
    // slider stops at 350.
    m_previewScaleValue->setText(QString::asprintf("%.1f×", scale));
    refreshFeedPicker();
    // The check box and the footnote are not in this list, so they stay visible and news can be
    // turned on again.
    for (QWidget* row :
         std::initializer_list<QWidget*>{m_newsFeed, m_customFeed, m_listStyle, m_previewRow}) {
        m_newsForm->setRowVisible(row, news);
    }

    const bool single = m_state.accountDisplayMode.value() == AccountDisplayMode::single;
    checkRadio(m_displayMode, single ? 1 : 0);
    QList<std::pair<QString, QString>> accountRows;
    for (const GoogleAccount& account : m_state.accounts.value()) {
        // The email serves as both text and value, since the handler passes the value to
        // selectViewingAccount().
        accountRows.append({account.email, account.email});
    }
    const QList<GoogleAccount>& accounts = m_state.accounts.value();
    // Falls back to the first account when none has been chosen. first() needs a non-empty list,
    // so without accounts an empty string is passed and nothing is selected.
    showRows(
        m_viewingAccount, accountRows,
        m_state.viewingAccount.value().value_or(accounts.isEmpty() ? QString() : accounts.first().email));
    // Choosing an account has an effect only when one is shown at a time, so the row is hidden in
    // the other mode.
    m_accountsForm->setRowVisible(m_viewingAccount, single);
}
