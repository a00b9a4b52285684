#pragma once

#include "models/calendar_event.h"
#include "models/calendar_view_mode.h"

#include <QDateTime>
#include <QMainWindow>

#include <optional>

class AppState;
class MainWindowModals;
class NavGestureMonitor;

// The main window ("main"): at least 900 by 600, titled with the product name, mirrored for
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

    // Opens the event editor for the event, or for a new event starting at the date. The editor is not
    // there yet: both only announce the request.
    void presentEventEditor(const CalendarEvent& event);
    void presentNewEventEditor(const QDateTime& date);

    // The month view's selection: the shown period stays.
    void selectDate(const QDateTime& date);
    // The year view's jumps: the date becomes the anchor and the selection, then the mode is switched
    // (which records the step in the history and loads the new period).
    void openDateInView(const QDateTime& date, CalendarViewMode mode);

    [[nodiscard]] MainWindowModals& modals() const { return *m_modals; }
    [[nodiscard]] NavGestureMonitor& navGestures() const { return *m_navGestures; }

Q_SIGNALS:
    void contentShown();
    void closed();
    void eventEditorRequested(const CalendarEvent& event);
    void newEventEditorRequested(const QDateTime& date);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void rebuildContent();
    void showViewMode();

    AppState& m_state;
    bool m_contentOnScreen = false;
    std::optional<CalendarViewMode> m_shownMode;
    MainWindowModals* m_modals;
    NavGestureMonitor* m_navGestures;
};
