/*
 * Measures how long the calendar views take to build, lay out and paint, and writes the results to
 * the log. runOffscreenBenchmark copies the live state into private ones and times views in
 * windows that never reach the screen, then mode switches in a private main window.
 * runLiveBenchmark switches the mode of the real state instead and returns to the earlier mode at
 * the end. Both drive the event loop themselves through runLoopTurn, so other pending events of
 * the application are handled during a run and can add to the times.
 */
#include "app/view_benchmarks.h"

#include "app/main_window.h"
#include "app/window_snapshots.h"
#include "foundation/sync_log.h"
#include "logic/month_grid.h"
#include "platform/preferences_store.h"
#include "state/app_state.h"
#include "views/month/month_view.h"
#include "views/time_grid/day_and_week_views.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace ViewBenchmarks {

namespace {

using ViewMaker = std::function<QWidget*(AppState&)>;

// `first` covers building the view and its first layout and paint; `total` also includes the later
// loop turns. Starting at infinity lets the first measured run replace both through std::min.
struct Timing {
    double first = std::numeric_limits<double>::infinity();
    double total = std::numeric_limits<double>::infinity();
};

// Gives test windows the size of a real one so that the painted area is comparable; 1400 by 900
// stands in when there is none.
QRect referenceFrame() {
    if (QWidget* reference = benchmarkReferenceWindow()) {
        return reference->frameGeometry();
    }
    return QRect(0, 0, 1400, 900);
}

// A window that is laid out and painted but never reaches the screen.
std::unique_ptr<QWidget> hiddenWindow() {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    window->setGeometry(referenceFrame());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Still needed although nothing appears: showing the window is what makes Qt treat it and its
    // children as visible.
    window->show();
    return window;
}

// Activating the layout applies pending geometry at once, and grab paints the whole window into a
// pixmap before returning. A queued repaint would instead fall outside the measured time. The
// pixmap itself is not used.
void layOutAndDisplay(QWidget& window) {
    if (QLayout* layout = window.layout()) {
        layout->activate();
    }
    (void)window.grab();
}

// Alternates loop turns with painting, six paints in all, so that work a view puts off to the
// event loop, and the repaint it asks for, is done before the next step.
void settle(QWidget& window) {
    layOutAndDisplay(window);
    for (int i = 0; i < 5; ++i) {
        runLoopTurn(std::chrono::milliseconds(0));
        layOutAndDisplay(window);
    }
}

double millisecondsSince(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1'000'000.0;
}

// Keeps the fastest run, as the one least disturbed by other work on the machine. The two minimums
// are taken separately and may come from different runs: 12/40 and 15/35 give 12/35.
Timing measureView(int repetitions, AppState& shown, const ViewMaker& make) {
    Timing best;
    for (int i = 0; i < repetitions; ++i) {
        const std::unique_ptr<QWidget> window = hiddenWindow();
        // Started after the window exists, so creating the window is not counted while building
        // the view is.
        QElapsedTimer clock;
        clock.start();
        QWidget* view = make(shown);
        window->layout()->addWidget(view);
        layOutAndDisplay(*window);
        const double first = millisecondsSince(clock);
        for (int turn = 0; turn < 3; ++turn) {
            runLoopTurn(std::chrono::milliseconds(0));
            layOutAndDisplay(*window);
        }
        const double total = millisecondsSince(clock);
        best.first = std::min(best.first, first);
        best.total = std::min(best.total, total);
        // Deleted after both times were taken, so tearing down is not counted. A deleted child
        // leaves its parent, so the window does not delete it again.
        delete view;
        window->hide();
    }
    return best;
}

// The callbacks do nothing, as the benchmark only builds and paints the view; the same goes for
// the week and day views.
QWidget* monthView(AppState& state) {
    return new MonthView(
        state, [](const QDateTime&) {}, [](const CalendarEvent&) {}, [](const QDateTime&) {});
}
QWidget* weekView(AppState& state) {
    return new WeekView(
        state, [](const CalendarEvent&) {}, [](const QDateTime&) {});
}
QWidget* dayView(AppState& state) {
    return new DayView(
        state, [](const CalendarEvent&) {}, [](const QDateTime&) {});
}

// Times switching the mode inside a whole main window, not just a bare view. The first number ends
// after one layout and paint, the second after settle as well.
QStringList measureContentSwitches(AppState& state) {
    MainWindow window(state);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.setGeometry(referenceFrame());
    window.show();
    layOutAndDisplay(window);
    // Lets work queued while the window was built run before anything is timed.
    for (int i = 0; i < 5; ++i) {
        runLoopTurn(std::chrono::milliseconds(0));
    }
    QStringList texts;
    // The first pass only warms things up, such as whatever is created on first use; the second
    // pass is the one recorded.
    for (int pass = 0; pass < 2; ++pass) {
        for (const CalendarViewMode mode :
             {CalendarViewMode::month, CalendarViewMode::week, CalendarViewMode::day}) {
            // Leaves the mode first, so that the timed assignment is a real change: month is
            // entered from agenda, week and day from month.
            state.viewMode =
                mode == CalendarViewMode::month ? CalendarViewMode::agenda : CalendarViewMode::month;
            // Finishes the switch away before the clock starts, so its leftover work is not
            // charged to the next mode.
            settle(window);
            QElapsedTimer clock;
            clock.start();
            state.viewMode = mode;
            layOutAndDisplay(window);
            const double a = millisecondsSince(clock);
            settle(window);
            const double b = millisecondsSince(clock);
            if (pass == 1) {
                texts.append(QStringLiteral("切替") + label(mode) + QLatin1Char('=') +
                             QString::number(a, 'f', 0) + QLatin1Char('/') + QString::number(b, 'f', 0) +
                             QStringLiteral("ms"));
            }
        }
    }
    window.hide();
    return texts;
}

// The result holds the switch plus one loop turn. With a positive waits.after that turn may sit
// idle until an event arrives, and this waiting counts too. Times are whole milliseconds.
double measureLiveSwitch(CalendarViewMode mode, AppState& live, const LiveWaits& waits) {
    live.switchViewMode(mode == CalendarViewMode::month ? CalendarViewMode::agenda : CalendarViewMode::month);
    runLoopTurn(waits.before);
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    live.switchViewMode(mode);
    runLoopTurn(waits.after);
    return double(QDateTime::currentMSecsSinceEpoch() - t0);
}

void measureLiveMode(CalendarViewMode mode, const QString& modeLabel, AppState& live, QStringList& results,
                     const LiveWaits& waits) {
    QList<double> times;
    for (int i = 0; i < 3; ++i) {
        times.append(measureLiveSwitch(mode, live, waits));
    }
    // Sorting puts the median of the three runs at index 1: times of 40, 18 and 22 are logged as
    // "22ms(18,22,40)". One slow run therefore does not move the main figure.
    std::sort(times.begin(), times.end());
    QStringList each;
    for (const double t : times) {
        each.append(QString::number(t, 'f', 0));
    }
    results.append(modeLabel + QLatin1Char('=') + QString::number(times[1], 'f', 0) + QStringLiteral("ms(") +
                   each.join(QLatin1Char(',')) + QLatin1Char(')'));
}

}  // namespace

BenchmarkState::BenchmarkState() = default;
BenchmarkState::~BenchmarkState() = default;

// Builds a separate state that looks like `source` but writes its preferences to memory, so the
// benchmark leaves the user's stored settings alone. The events are passed in, which allows the
// same settings with an empty calendar.
std::unique_ptr<BenchmarkState> makeBenchmarkAppState(const AppState& source,
                                                      const QList<CalendarEvent>& events) {
    auto made = std::make_unique<BenchmarkState>();
    made->store = std::make_unique<InMemoryPreferencesStore>();
    PreferencesStore& from = source.preferences();
    // The stored keys are copied first and the live values after them, so a live value wins where
    // the two differ.
    for (const QString& key : from.keys()) {
        if (const std::optional<QVariant> value = from.value(key)) {
            made->store->setValue(key, *value);
        }
    }
    // The live values, also where the store was never written.
    made->store->setValue(QStringLiteral("weekStartsMonday"), source.weekStartsMonday.value());
    made->store->setValue(QStringLiteral("hourHeight"), source.hourHeight.value());
    made->store->setValue(QStringLiteral("fontScale"), source.fontScale.value());
    made->store->setValue(QStringLiteral("showWeather"), source.showWeather.value());
    made->store->setValue(QStringLiteral("itemOpacity"), source.itemOpacity.value());
    made->store->setValue(QStringLiteral("eventFillStrength"), source.eventFillStrength.value());
    made->store->setValue(QStringLiteral("themeId"), source.themeId.value());

    AppStateServices services;
    // Handed over as a raw pointer; `made` keeps owning the store next to the state.
    services.preferences = made->store.get();
    made->state = std::make_unique<AppState>(services);
    AppState& state = *made->state;
    state.anchorDate = source.anchorDate.value();
    state.selectedDate = source.selectedDate.value();
    state.weather = source.weather.value();
    state.events = events;
    // Comes after the assignment of the events, so that the day index is built from them.
    state.rebuildDayIndex();
    return made;
}

// Both times are rounded to whole milliseconds: 12.4 and 30.6 after the label "A" give
// "A=12/31ms".
QString formatViewTiming(const QString& label, double first, double total) {
    return label + QLatin1Char('=') + QString::number(first, 'f', 0) + QLatin1Char('/') +
           QString::number(total, 'f', 0) + QStringLiteral("ms");
}

QWidget* benchmarkReferenceWindow() {
    for (QWidget* window : WindowSnapshots::candidateWindows()) {
        // The first visible window wider than 600 pixels wins, which passes over small ones; null
        // when there is none.
        if (window->isVisible() && window->frameGeometry().width() > 600) {
            return window;
        }
    }
    return nullptr;
}

// With a zero or negative limit it handles what is pending and returns at once. Otherwise it waits
// for events, but returns as soon as some were handled, so `limit` is an upper bound for the idle
// wait and not a fixed pause.
void runLoopTurn(std::chrono::milliseconds limit) {
    if (limit.count() <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    // WaitForMoreEvents alone could block without end in an idle application; the timer's own
    // event wakes it.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(limit);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void runOffscreenBenchmark(AppState& live) {
    // Both states share settings and dates, so the difference between their timings shows what the
    // events cost.
    const std::unique_ptr<BenchmarkState> full = makeBenchmarkAppState(live, live.events.value());
    const std::unique_ptr<BenchmarkState> empty = makeBenchmarkAppState(live, {});
    AppState& s = *full->state;

    int timed = 0;
    int allDay = 0;
    // Counts entries per day, not distinct events: one that is listed on three days of the week
    // adds three. The month grid below counts the same way.
    for (const QDateTime& day : WeekView::days(live.anchorDate.value(), live.weekStartsMonday.value())) {
        for (const CalendarEvent& event : s.eventsOnDay(day)) {
            (event.isAllDay ? allDay : timed) += 1;
        }
    }
    qsizetype grid = 0;
    for (const QDateTime& day : monthGridDays(live.anchorDate.value(), live.weekStartsMonday.value())) {
        grid += s.eventsOnDay(day).size();
    }

    QStringList texts;
    const auto measured = [&texts](const QString& name, const Timing& timing) {
        texts.append(formatViewTiming(name, timing.first, timing.total));
    };
    // Each figure is the best of five runs. Week and month are timed again on the empty state for
    // comparison.
    measured(QStringLiteral("月"), measureView(5, s, monthView));
    measured(QStringLiteral("週"), measureView(5, s, weekView));
    measured(QStringLiteral("日"), measureView(5, s, dayView));
    measured(QStringLiteral("週(予定なし)"), measureView(5, *empty->state, weekView));
    measured(QStringLiteral("月(予定なし)"), measureView(5, *empty->state, monthView));
    texts += measureContentSwitches(s);

    QWidget* reference = benchmarkReferenceWindow();
    const QRect frame = reference ? reference->frameGeometry() : QRect(0, 0, 1400, 900);
    // Zero in the log means that no reference window was found and the default frame was used.
    const double scale = reference ? reference->devicePixelRatioF() : 0.0;
    const double hourHeight = live.hourHeight.value();
    const double fontScale = live.fontScale.value();
    // The conditions are logged beside the timings so that runs can be compared. The grid height
    // is the hour height times 24 times the font scale, cut to a whole number: 50 and 1.0 give
    // 1200.
    SyncLog::log(QStringLiteral("描画計測 ") + texts.join(QLatin1Char(' ')) +
                 QStringLiteral(" ／週の予定 時刻あり") + QString::number(timed) + QStringLiteral("件 終日") +
                 QString::number(allDay) + QStringLiteral("件 月グリッド") + QString::number(grid) +
                 QStringLiteral("件 全") + QString::number(live.events.value().size()) +
                 QStringLiteral("件 1時間") + QString::number(qint64(hourHeight)) +
                 QStringLiteral("pt 文字") + QString::number(fontScale, 'f', 1) + QStringLiteral("倍 天気") +
                 (live.showWeather.value() ? QStringLiteral("あり") : QStringLiteral("なし")) +
                 QStringLiteral(" 窓") + QString::number(frame.width()) + QLatin1Char('x') +
                 QString::number(frame.height()) + QStringLiteral(" 倍率") + QString::number(scale, 'f', 0) +
                 QStringLiteral("x グリッド縦") + QString::number(qint64(hourHeight * 24 * fontScale)) +
                 QStringLiteral("pt"));
    // Whatever the private states started ends before they go.
    runLoopTurn(std::chrono::milliseconds(0));
}

void runLiveBenchmark(AppState& live) {
    runLiveBenchmark(live, LiveWaits{});
}

void runLiveBenchmark(AppState& live, LiveWaits waits) {
    // Remembered before the first switch, because the measurements change the mode the user is
    // looking at.
    const CalendarViewMode previousMode = live.viewMode.value();
    const double previousHourHeight = live.hourHeight.value();
    QStringList results;
    for (const CalendarViewMode mode :
         {CalendarViewMode::week, CalendarViewMode::month, CalendarViewMode::day}) {
        measureLiveMode(mode, label(mode), live, results, waits);
    }
    live.hourHeight = previousHourHeight;
    runLoopTurn(waits.pause);
    // Month is timed a second time after the pause, so the log line holds two month entries.
    measureLiveMode(CalendarViewMode::month, QStringLiteral("月"), live, results, waits);
    // Returns the user to the earlier view before the results are logged.
    live.switchViewMode(previousMode);
    SyncLog::log(QStringLiteral("実画面計測 ") + results.join(QLatin1Char(' ')));
}

}  // namespace ViewBenchmarks
