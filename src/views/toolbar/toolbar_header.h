#pragma once

#include "views/calendar_set_menu.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class BusyIndicator;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class SegmentedPicker;
class ShrinkingTitleLabel;
class StocksWidget;
class WeatherChip;

// What the header asks of the window it sits in.
struct ToolbarHooks {
    std::function<void(const QDateTime& date)> presentNewEventEditor = [](const QDateTime&) {};
    std::function<void()> openSlotFinder = [] {};
    std::function<void()> openInGoogleCalendar = [] {};
};

// The strip above the calendar: back and forward (press and hold for the history), Today, previous and
// next, the period's title, a loading indicator, the stock and weather chips, the background controls of
// travel mode, the tool buttons, the view-mode picker and New Event. From a width of 1080 on it is one
// row; below, the navigation, title and chips form the first row and the rest the second. The form
// follows the width it is told (`setToolbarWidth`), never its content: its minimum width stays small, the
// title shrinks and elides, and the stock chips give way first.
class ToolbarHeader final : public QWidget {
    Q_OBJECT

public:
    ToolbarHeader(AppState& state, ToolbarHooks hooks, QWidget* parent = nullptr);

    // The measured width of the header area; the form changes only when it crosses 1080.
    void setToolbarWidth(double width);
    [[nodiscard]] bool isOneRow() const { return m_oneRow; }
    // The row layouts: in the one-row form the second is empty.
    [[nodiscard]] QHBoxLayout* firstRow() const { return m_firstRow; }
    [[nodiscard]] QHBoxLayout* secondRow() const { return m_secondRow; }

    [[nodiscard]] QToolButton* backButton() const { return m_back; }
    [[nodiscard]] QToolButton* forwardButton() const { return m_forward; }
    [[nodiscard]] QPushButton* todayButton() const { return m_today; }
    [[nodiscard]] QToolButton* previousButton() const { return m_previous; }
    [[nodiscard]] QToolButton* nextButton() const { return m_next; }
    [[nodiscard]] ShrinkingTitleLabel* title() const { return m_title; }
    [[nodiscard]] BusyIndicator* loadingIndicator() const { return m_loading; }
    [[nodiscard]] StocksWidget* stocks() const { return m_stocks; }
    [[nodiscard]] WeatherChip* weather() const { return m_weather; }
    [[nodiscard]] QToolButton* likeButton() const { return m_like; }
    [[nodiscard]] QToolButton* refreshBackgroundButton() const { return m_refresh; }
    [[nodiscard]] BusyIndicator* refreshSpinner() const { return m_refreshSpinner; }
    [[nodiscard]] QLabel* backgroundNotice() const { return m_notice; }
    // Null while there are fewer than two calendars.
    [[nodiscard]] CalendarSetMenu* calendarSetMenu() const { return m_setMenu; }
    [[nodiscard]] QToolButton* importButton() const { return m_import; }
    [[nodiscard]] QToolButton* findATimeButton() const { return m_findATime; }
    [[nodiscard]] QToolButton* webCalendarButton() const { return m_webCalendar; }
    [[nodiscard]] SegmentedPicker* viewModePicker() const { return m_picker; }
    [[nodiscard]] QToolButton* newEventButton() const { return m_newEvent; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QToolButton* makeHistoryButton(bool back);
    QToolButton* makeToolButton(const char* name, const QString& symbol);
    QWidget* makeNavigationGroup();
    void fillHistoryMenu(QMenu* menu, bool back);
    void relayout();
    void follow();
    void followFeeds();
    void followBackgroundControls();
    void followCalendarSetMenu();
    void retranslate();
    void applyFonts();
    void paintIcons(bool paletteChanged);
    void pointArrows();

    AppState& m_state;
    ToolbarHooks m_hooks;
    bool m_oneRow = true;
    double m_fontScale = 0;
    std::optional<bool> m_paintedLiked;
    QColor m_paintedAccent;

    QBoxLayout* m_rows = nullptr;
    QHBoxLayout* m_firstRow = nullptr;
    QHBoxLayout* m_secondRow = nullptr;
    QWidget* m_navigation = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QPushButton* m_today = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    ShrinkingTitleLabel* m_title = nullptr;
    BusyIndicator* m_loading = nullptr;
    StocksWidget* m_stocks = nullptr;
    WeatherChip* m_weather = nullptr;
    QToolButton* m_like = nullptr;
    QToolButton* m_refresh = nullptr;
    BusyIndicator* m_refreshSpinner = nullptr;
    QLabel* m_notice = nullptr;
    QPointer<CalendarSetMenu> m_setMenu;
    QToolButton* m_import = nullptr;
    QToolButton* m_findATime = nullptr;
    QToolButton* m_webCalendar = nullptr;
    SegmentedPicker* m_picker = nullptr;
    QToolButton* m_newEvent = nullptr;
};
