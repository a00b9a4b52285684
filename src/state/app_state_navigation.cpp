// Which period the main window shows, the selected day, and a browser-like history of what was shown.
// Every operation changes the published state at once and leaves the loading to a refresh it starts.
#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/sync_log.h"
#include "logic/period_title.h"
#include "state/app_state.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Moves the shown period and the selected day, and keeps the visited states behind back and
// forward. A move by the user publishes the new mode or date, then calls recordNavigation, which
// reads those published values and so must come after them, and starts a load. Going back or
// forward only moves navIndex within navHistory and lets restoreNavState publish the entry found
// there. A change of view mode also starts a time measurement, which finishViewSwitch ends and
// logs when it was slow.
constexpr qsizetype kHistoryLimit = 100;
constexpr qint64 kSlowViewSwitchMs = 250;

double clockSeconds() {
    return static_cast<double>(Clock::shared().now().toMSecsSinceEpoch()) / 1000.0;
}

// Whole milliseconds since a clock reading in seconds. The reading is taken back to the milliseconds it
// came from first: a difference of two large doubles would lose the last millisecond.
qint64 elapsedMs(double since) {
    return Clock::shared().now().toMSecsSinceEpoch() - std::llround(since * 1000.0);
}

}  // namespace

void AppState::reloadShownPeriod() {
    loadYearEventDays(false);
    startRefresh(false);
}

// One step is a month, week, day or year by the view mode, and 14 days in the agenda; a direction
// of -1 in the week view moves the anchor 7 days back. The selected day stays where it was.
void AppState::stepPeriod(int direction) {
    const AppCalendar calendar = AppCalendar::current();
    const QDateTime anchor = anchorDate.value();
    QDateTime moved;
    switch (viewMode.value()) {
        case CalendarViewMode::month:
            moved = calendar.addMonths(anchor, direction);
            break;
        case CalendarViewMode::week:
            moved = calendar.addDays(anchor, 7 * direction);
            break;
        case CalendarViewMode::day:
            moved = calendar.addDays(anchor, direction);
            break;
        case CalendarViewMode::year:
            moved = calendar.addMonths(anchor, 12 * direction);
            break;
        case CalendarViewMode::agenda:
            moved = calendar.addDays(anchor, 14 * direction);
            break;
    }
    // A date the calendar cannot reach leaves the anchor, the history and the loaded data
    // untouched.
    if (!moved.isValid()) {
        return;
    }
    anchorDate = moved;
    recordNavigation();
    reloadShownPeriod();
}

void AppState::switchViewMode(CalendarViewMode mode) {
    if (mode == viewMode.value()) {
        return;
    }
    // The start is taken before the new mode is published, so the measured time includes what
    // views do in answer to the change.
    viewSwitchStartedAt = clockSeconds();
    viewMode = mode;
    recordNavigation();
    reloadShownPeriod();
}

void AppState::goToToday() {
    anchorDate = Clock::shared().now();
    selectedDate = Clock::shared().now();
    recordNavigation();
    reloadShownPeriod();
}

void AppState::openDay(const QDateTime& day) {
    anchorDate = day;
    selectedDate = day;
    if (viewMode.value() != CalendarViewMode::day) {
        // The dates are already set, so the entry recorded by this call holds the new day. It also
        // starts the load; going on would start a second one.
        switchViewMode(CalendarViewMode::day);
        return;
    }
    // Already in the day view: the mode switch would load nothing for the new day.
    recordNavigation();
    reloadShownPeriod();
}

void AppState::moveSelection(int days) {
    const AppCalendar calendar = AppCalendar::current();
    const QDateTime moved = calendar.addDays(selectedDate.value(), days);
    if (!moved.isValid()) {
        return;
    }
    selectedDate = moved;
    const QDateTime anchor = anchorDate.value();
    // Year and agenda leave this true: there a moved selection neither moves the anchor nor starts
    // a load.
    bool anchorStays = true;
    switch (viewMode.value()) {
        case CalendarViewMode::month: {
            const QDate a = calendar.dateOf(moved);
            const QDate b = calendar.dateOf(anchor);
            anchorStays = a.year() == b.year() && a.month() == b.month();
            break;
        }
        case CalendarViewMode::week:
            anchorStays = calendar.startOfWeek(moved, weekStartsMonday.value()) ==
                          calendar.startOfWeek(anchor, weekStartsMonday.value());
            break;
        case CalendarViewMode::day:
            anchorStays = calendar.isSameDay(moved, anchor);
            break;
        case CalendarViewMode::year:
        case CalendarViewMode::agenda:
            break;
    }
    if (anchorStays) {
        return;
    }
    anchorDate = moved;
    recordNavigation();
    startRefresh(false);
}

// Adds the shown mode and anchor after the current entry and drops what lay ahead. With four
// entries and navIndex 1, entries 2 and 3 go, the new one becomes entry 2 and navIndex follows it.
// Nothing is added when the current entry has the same mode and day, and the entries ahead then
// stay.
void AppState::recordNavigation() {
    if (isNavigating) {
        return;
    }
    const NavState current{viewMode.value(), anchorDate.value()};
    if (navIndex >= 0 && navIndex < navHistory.size()) {
        const NavState& entry = navHistory[navIndex];
        if (entry.viewMode == current.viewMode &&
            AppCalendar::current().isSameDay(entry.anchorDate, current.anchorDate)) {
            return;
        }
    }
    if (navIndex < navHistory.size() - 1) {
        navHistory.erase(navHistory.begin() + navIndex + 1, navHistory.end());
    }
    navHistory.append(current);
    if (navHistory.size() > kHistoryLimit) {
        // At 101 entries the oldest one goes, and navIndex, computed afterwards, becomes 99.
        navHistory.erase(navHistory.begin(), navHistory.begin() + (navHistory.size() - kHistoryLimit));
    }
    navIndex = static_cast<int>(navHistory.size() - 1);
    canGoBack = navHistory.size() >= 2;
    canGoForward = navIndex < navHistory.size() - 1;
}

// `state` refers to an element of navHistory. While isNavigating is set, recordNavigation returns
// at once; otherwise a call during these writes could cut or move the list while `state` is still
// being read. The caller moves navIndex first, because both flags are computed from it. An entry
// holds no selection of its own, so the selected day becomes the anchor.
void AppState::restoreNavState(const NavState& state) {
    isNavigating = true;
    viewMode = state.viewMode;
    anchorDate = state.anchorDate;
    selectedDate = state.anchorDate;
    isNavigating = false;
    canGoBack = navIndex > 0;
    canGoForward = navIndex < navHistory.size() - 1;
    reloadShownPeriod();
}

void AppState::goBack() {
    if (navIndex > 0) {
        --navIndex;
        restoreNavState(navHistory[navIndex]);
    }
}

void AppState::goForward() {
    if (navIndex < navHistory.size() - 1) {
        ++navIndex;
        restoreNavState(navHistory[navIndex]);
    }
}

// An index outside the list or equal to the current one does nothing, which covers a number kept
// from before the history was shortened.
void AppState::goToHistoryEntry(int index) {
    if (index >= 0 && index < navHistory.size() && index != navIndex) {
        navIndex = index;
        restoreNavState(navHistory[navIndex]);
    }
}

QString AppState::navStateLabel(const NavState& state) const {
    return label(state.viewMode) + QStringLiteral("・") +
           periodTitleText(state.viewMode, state.anchorDate, weekStartsMonday.value());
}

// Nearest entry first: with navIndex 3 the order is 2, 1, 0. Each carries its position in
// navHistory, the number goToHistoryEntry takes.
QList<AppState::HistoryEntry> AppState::backHistory() const {
    QList<HistoryEntry> entries;
    for (int index = std::min(navIndex, static_cast<int>(navHistory.size())) - 1; index >= 0; --index) {
        entries.append({index, navStateLabel(navHistory[index])});
    }
    return entries;
}

QList<AppState::HistoryEntry> AppState::forwardHistory() const {
    QList<HistoryEntry> entries;
    for (int index = navIndex + 1; index < navHistory.size(); ++index) {
        entries.append({index, navStateLabel(navHistory[index])});
    }
    return entries;
}

void AppState::finishViewSwitch(const QString& label, int shownCount) {
    if (!viewSwitchStartedAt) {
        return;
    }
    const double startedAt = *viewSwitchStartedAt;
    viewSwitchStartedAt.reset();  // only the first view to appear after a switch reports
    const qint64 buildMs = elapsedMs(startedAt);
    // On the next turn of the event loop the new view is on screen.
    QMetaObject::invokeMethod(
        this,
        [this, label, shownCount, startedAt, buildMs] {
            // Counted from the same start as buildMs, so it includes the building; below 250 ms
            // nothing is logged.
            const qint64 totalMs = elapsedMs(startedAt);
            if (totalMs < kSlowViewSwitchMs) {
                return;
            }
            SyncLog::log(QStringLiteral("表示切替 ") + label + QStringLiteral(": 組み立て") +
                         QString::number(buildMs) + QStringLiteral("ms 画面反映") + QString::number(totalMs) +
                         QStringLiteral("ms 表示中の予定") + QString::number(shownCount) +
                         QStringLiteral("件 ／全") + QString::number(events->size()) +
                         QStringLiteral("件 カレンダー") + QString::number(visibleCalendarKeys().size()) +
                         QStringLiteral("個"));
        },
        Qt::QueuedConnection);
}

QCoro::Task<> AppState::reloadEvents() {
    return refresh(false);
}

void AppState::openImportSheet() {
    showImportSheet = true;
}
