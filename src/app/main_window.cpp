#include "app/main_window.h"

#include "app/main_window_modals.h"
#include "foundation/app_language.h"
#include "foundation/locale_settings.h"
#include "state/app_state.h"
#include "views/agenda/agenda_view.h"
#include "views/month/month_view.h"
#include "views/nav_gesture_monitor.h"
#include "views/time_grid/day_and_week_views.h"
#include "views/year/year_view.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace {

constexpr int kMinimumWidth = 900;
constexpr int kMinimumHeight = 600;

}  // namespace

MainWindow::MainWindow(AppState& state, QWidget* parent)
    : QMainWindow(parent),
      m_state(state),
      m_modals(new MainWindowModals(state, this)),
      m_navGestures(new NavGestureMonitor(this)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Daymosaic"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(1200, 800);
    m_navGestures->onBack = [this] { m_state.goBack(); };
    m_navGestures->onForward = [this] { m_state.goForward(); };
    rebuildContent();
    connect(&LocaleSettings::shared(), &LocaleSettings::codeChanged, this, [this] {
        rebuildContent();
        if (isVisible()) {
            Q_EMIT contentShown();
        }
    });
    connect(&m_state, &AppState::navigationChanged, this, [this] {
        if (m_shownMode != m_state.viewMode.value()) {
            showViewMode();
        }
    });
}

MainWindow::~MainWindow() = default;

void MainWindow::rebuildContent() {
    const bool rightToLeft = isRightToLeftLanguage(LocaleSettings::shared().code());
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    showViewMode();
}

// Each view mode is a view of its own, made afresh when the mode changes.
void MainWindow::showViewMode() {
    const CalendarViewMode mode = m_state.viewMode.value();
    const auto open = [this](const CalendarEvent& event) { presentEventEditor(event); };
    const auto create = [this](const QDateTime& date) { presentNewEventEditor(date); };
    QWidget* area = nullptr;
    switch (mode) {
        case CalendarViewMode::month:
            area = new MonthView(
                m_state, [this](const QDateTime& date) { selectDate(date); }, open, create, this);
            break;
        case CalendarViewMode::week:
            area = new WeekView(m_state, open, create, this);
            break;
        case CalendarViewMode::day:
            area = new DayView(m_state, open, create, this);
            break;
        case CalendarViewMode::year:
            area = new YearView(
                m_state, [this](const QDateTime& date) { openDateInView(date, CalendarViewMode::day); },
                [this](const QDateTime& date) { openDateInView(date, CalendarViewMode::month); }, this);
            break;
        case CalendarViewMode::agenda:
            area = new AgendaView(m_state, open, this);
            break;
    }
    QWidget* previous = takeCentralWidget();
    setCentralWidget(area);
    m_shownMode = mode;
    if (previous) {
        previous->hide();
        previous->deleteLater();  // a view may be switching away from inside its own handler
    }
}

void MainWindow::selectDate(const QDateTime& date) {
    m_state.selectedDate = date;
}

void MainWindow::openDateInView(const QDateTime& date, CalendarViewMode mode) {
    m_state.anchorDate = date;
    m_state.selectedDate = date;
    m_state.switchViewMode(mode);
}

void MainWindow::presentEventEditor(const CalendarEvent& event) {
    Q_EMIT eventEditorRequested(event);
}

void MainWindow::presentNewEventEditor(const QDateTime& date) {
    Q_EMIT newEventEditorRequested(date);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    m_navGestures->start();
    if (!m_contentOnScreen) {
        m_contentOnScreen = true;
        Q_EMIT contentShown();
    }
}

void MainWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    if (!event->spontaneous()) {
        m_navGestures->stop();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        m_contentOnScreen = false;
        Q_EMIT closed();
    }
}
