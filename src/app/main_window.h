#pragma once

#include "logic/app_theme.h"
#include "models/calendar_event.h"
#include "models/calendar_view_mode.h"
#include "models/new_event_time.h"
#include "models/parsed_event.h"

#include <QDateTime>
#include <QMainWindow>

#include <optional>

class AppState;
class MainWindowModals;
class MainWindowOverlays;
class NavGestureMonitor;
class NoCalendarNotice;
class QAction;
class QSplitter;
class SidebarView;
class ToolbarHeader;

// The main window ("main"): at least 900 by 600, titled with the greeting, mirrored for
// right-to-left languages. Its calendar area shows the view of the state's view mode: the month grid,
// the time grid of the week or the day, the year of small months or the agenda list. Its content is built
// anew when the interface language changes; each time the content comes on screen (first shown, shown again
// after closing, rebuilt) it says so, and the application then runs its start-up sequence and a silent update
// check. While it is on screen, the mouse's side buttons and horizontal swipes step through the history.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(AppState& state, QWidget* parent = nullptr);
    ~MainWindow() override;

    // What the editor sheet shows. The fields keep their values after the editor closes; each way of
    // opening it sets the fields it needs first.
    struct EditorPresentation {
        bool showingEditor = false;
        std::optional<CalendarEvent> editingEvent;           // none: a new event
        QDateTime draftDate;                                 // the start proposed for a new event
        NewEventTime draftTime = NewEventTime::editorsHour;  // whether the draft date's time is the start
        std::optional<ParsedEvent> prefill;                  // a parsed sentence that fills a new event
    };

    // Open the event editor: for the event (the prefill stays, the editor ignores it for an event), for a
    // new event at the date, or for a new event filled from a parsed sentence (closing the palette first).
    // The first two also announce the request through their signals. A new event starts at the editor's
    // own hour on the date's day, or at the date itself when its time was chosen (the time grids).
    void presentEventEditor(const CalendarEvent& event);
    void presentNewEventEditor(const QDateTime& date, NewEventTime time = NewEventTime::editorsHour);
    void presentPrefilledEditor(const ParsedEvent& parsed);
    // The palette's open-existing-event: shows the event's day, starts a refresh and opens the editor at
    // once.
    void openExistingEvent(const CalendarEvent& event);
    // The editor sheet went away: only the prefill is dropped.
    void editorDismissed();
    [[nodiscard]] const EditorPresentation& editor() const { return m_editor; }

    // The slot finder and paste-to-event sheets are shown while their flags are set.
    [[nodiscard]] bool showingSlotFinder() const { return m_showingSlotFinder; }
    [[nodiscard]] bool showingPasteToEvent() const { return m_showingPasteToEvent; }
    void setShowingSlotFinder(bool shown);
    void setShowingPasteToEvent(bool shown);

    // The measured width of the header area; 2000 until it is first laid out.
    [[nodiscard]] double toolbarWidth() const { return m_toolbarWidth; }

    // Opens the web calendar in the browser at the shown day and mode.
    void openInGoogleCalendar();
    void closeStockChart();

    // The month view's selection: the shown period stays.
    void selectDate(const QDateTime& date);
    // The year view's jumps: the date becomes the anchor and the selection, then the mode is switched
    // (which records the step in the history and loads the new period).
    void openDateInView(const QDateTime& date, CalendarViewMode mode);

    // The calendar view of the current mode (the month grid, a time grid, the year or the agenda).
    [[nodiscard]] QWidget* calendarView() const { return m_calendarView; }
    // The two columns and the detail column's header area, where the sidebar and the toolbar go.
    [[nodiscard]] QSplitter* splitView() const { return m_split; }
    [[nodiscard]] QWidget* sidebarColumn() const { return m_sidebarColumn; }
    [[nodiscard]] SidebarView* sidebar() const { return m_sidebar; }
    [[nodiscard]] QWidget* headerArea() const { return m_header; }
    [[nodiscard]] ToolbarHeader* toolbarHeader() const { return m_toolbar; }
    [[nodiscard]] QWidget* calendarArea() const { return m_calendarArea; }
    // The card centred over the calendar view while the calendar list has been loaded and is empty.
    [[nodiscard]] NoCalendarNotice* noCalendarNotice() const { return m_notice; }

    // The Ctrl+Z action: enabled while there is a change to undo and neither the editor nor the palette is
    // up. The Edit menu shows this same action.
    [[nodiscard]] QAction* undoAction() const { return m_undoAction; }

    // The sheets, alerts and overlays, and the makers of their contents.
    [[nodiscard]] MainWindowModals& modals() const { return *m_modals; }
    [[nodiscard]] MainWindowOverlays& overlays() const { return *m_overlays; }
    [[nodiscard]] NavGestureMonitor& navGestures() const { return *m_navGestures; }

Q_SIGNALS:
    void contentShown();
    void closed();
    void eventEditorRequested(const CalendarEvent& event);
    void newEventEditorRequested(const QDateTime& date);
    // Any of the editor, sheet or toolbar-width fields changed.
    void presentationChanged();
    void toolbarWidthChanged(double width);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void announceContentShown();
    void rebuildContent();
    void buildFrame();
    void showViewMode();
    void showEditor();
    void answerRequests();
    void addShortcuts();
    void updateShortcuts();
    void stateChanged();
    void applyStyle();
    void followCalendars();
    void placeNotice();

    AppState& m_state;
    bool m_contentOnScreen = false;
    bool m_everShown = false;
    int m_answeredNewEventRequest = 0;
    int m_answeredPasteRequest = 0;
    std::optional<AppTheme> m_appliedTheme;
    std::optional<CalendarViewMode> m_shownMode;
    EditorPresentation m_editor;
    bool m_showingSlotFinder = false;
    bool m_showingPasteToEvent = false;
    double m_toolbarWidth = 2000;
    QSplitter* m_split = nullptr;
    QWidget* m_sidebarColumn = nullptr;
    SidebarView* m_sidebar = nullptr;
    QWidget* m_header = nullptr;
    ToolbarHeader* m_toolbar = nullptr;
    QWidget* m_calendarArea = nullptr;
    QWidget* m_calendarView = nullptr;
    NoCalendarNotice* m_notice = nullptr;
    QAction* m_arrowActions[4] = {};
    QAction* m_undoAction = nullptr;
    QAction* m_backAction = nullptr;
    QAction* m_forwardAction = nullptr;
    MainWindowModals* m_modals = nullptr;
    MainWindowOverlays* m_overlays = nullptr;
    NavGestureMonitor* m_navGestures;
};
