#pragma once

#include "logic/news_catalog.h"
#include "views/news/news_feed_guide_view.h"
#include "views/settings/settings_pane.h"
#include "views/stocks/stock_symbols_editor_view.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimeEdit;
class QToolButton;
class SegmentedPicker;

// The settings window's General tab: two columns of grouped sections. The left one sets the week start,
// text size, hour height, event length, weather, stocks, time zone, notifications and the morning
// summary; the right one the menu bar, travel time, quick entry, news and the display of several
// accounts. Every control writes its setting at once and follows changes made elsewhere.
//
// The custom news address is stored when editing ends (Return, leaving the field) or after a pause in
// typing, never on each keystroke, so that no partial address is fetched.
class GeneralPane final : public SettingsPane {
    Q_OBJECT

public:
    // How long typing in the custom news address may pause before the address is stored.
    static constexpr int kFeedTypingPauseMs = 800;

    explicit GeneralPane(AppState& state, QWidget* parent = nullptr);

    // The stock symbol editor sheet is open (this pane's own flag; the Appearance tab has its own).
    [[nodiscard]] bool showStockPicker() const { return m_stockPicker != nullptr; }
    void setShowStockPicker(bool show);
    [[nodiscard]] StockSymbolsEditorView* stockPicker() const { return m_stockPicker; }

    // The guide shown in the feed guide sheet; nothing while that sheet is closed. Setting a guide opens
    // the sheet, nothing closes it.
    [[nodiscard]] const std::optional<NewsCatalog::FeedGuide>& newsGuide() const { return m_newsGuide; }
    void setNewsGuide(std::optional<NewsCatalog::FeedGuide> guide);
    [[nodiscard]] NewsFeedGuideView* guideSheet() const { return m_guideSheet; }

    // A row of the feed picker chosen: a guide's key opens its sheet and stores nothing, any other value
    // becomes the news address.
    void selectNewsFeed(const QString& value);
    // Stores the custom news address as typed so far, unless it is stored already.
    void commitCustomFeed();

    // Every known time-zone identifier, sorted by code point; built once per process.
    [[nodiscard]] static const QStringList& timeZoneIdentifiers();

protected:
    void refresh() override;

private:
    void buildLeftColumn(QVBoxLayout* column);
    void buildRightColumn(QVBoxLayout* column);
    void refreshLeftColumn();
    void refreshRightColumn();
    void refreshQuickEntryStatus();
    void setNotificationLead(int lead);
    void setAccountDisplayMode(int modeIndex);
    void refreshFeedPicker();

    // Left column.
    SegmentedPicker* m_weekStart = nullptr;
    QLabel* m_textSizeValue = nullptr;
    QToolButton* m_hourHeightMinus = nullptr;
    QToolButton* m_hourHeightPlus = nullptr;
    QLabel* m_hourHeightValue = nullptr;
    QComboBox* m_eventDuration = nullptr;
    QCheckBox* m_showWeather = nullptr;
    QCheckBox* m_showStocks = nullptr;
    QComboBox* m_timeZone = nullptr;
    QComboBox* m_notificationLead = nullptr;
    QCheckBox* m_dailySummary = nullptr;
    QFormLayout* m_summaryForm = nullptr;
    QTimeEdit* m_dailySummaryTime = nullptr;
    QPointer<StockSymbolsEditorView> m_stockPicker;

    // Right column.
    QButtonGroup* m_menuBarIcon = nullptr;
    QCheckBox* m_menuBarNextEvent = nullptr;
    QCheckBox* m_menuBarStocks = nullptr;
    QFormLayout* m_menuBarForm = nullptr;
    QComboBox* m_menuBarSymbol = nullptr;
    QLineEdit* m_travelHomeBase = nullptr;
    SegmentedPicker* m_travelMode = nullptr;
    QCheckBox* m_leaveNotifications = nullptr;
    QCheckBox* m_quickEntry = nullptr;
    QLabel* m_hotKeyStatus = nullptr;
    QCheckBox* m_showNews = nullptr;
    QFormLayout* m_newsForm = nullptr;
    QComboBox* m_newsFeed = nullptr;
    std::optional<NewsCatalog::FeedGuide> m_newsGuide;
    QPointer<NewsFeedGuideView> m_guideSheet;
    QWidget* m_listStyle = nullptr;
    QWidget* m_previewRow = nullptr;
    QLineEdit* m_customFeed = nullptr;
    QTimer m_feedTyping;
    QButtonGroup* m_newsListStyle = nullptr;
    QSlider* m_previewScale = nullptr;
    QLabel* m_previewScaleValue = nullptr;
    QButtonGroup* m_displayMode = nullptr;
    QFormLayout* m_accountsForm = nullptr;
    QComboBox* m_viewingAccount = nullptr;
};
