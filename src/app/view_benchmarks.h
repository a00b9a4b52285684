#pragma once

#include "models/calendar_event.h"
#include "models/calendar_view_mode.h"

#include <QList>
#include <QRect>
#include <QString>

#include <chrono>
#include <memory>

class AppState;
class InMemoryPreferencesStore;
class QWidget;

// The two timing runs of the debug snapshot tool. "perf" builds the month, week and day views afresh in
// hidden windows on private copies of the state and times their first layout and drawing, and the
// switches of the whole main window between modes; "perflive" switches the real main window between
// modes and times each switch until it settled, then restores the mode. One sync-log line each.
namespace ViewBenchmarks {

// A private state with the live state's settings (copied into a store of its own, so that nothing is
// saved and no settings hook runs) and the given events. The store lives as long as the state.
struct BenchmarkState {
    BenchmarkState();
    ~BenchmarkState();
    std::unique_ptr<InMemoryPreferencesStore> store;
    std::unique_ptr<AppState> state;
};
[[nodiscard]] std::unique_ptr<BenchmarkState> makeBenchmarkAppState(const AppState& source,
                                                                    const QList<CalendarEvent>& events);

// The longest waits of the live run: before and after each timed switch, and once before the last mode.
struct LiveWaits {
    std::chrono::milliseconds before{800};
    std::chrono::milliseconds after{1200};
    std::chrono::milliseconds pause{400};
};

void runOffscreenBenchmark(AppState& live);
void runLiveBenchmark(AppState& live);
void runLiveBenchmark(AppState& live, LiveWaits waits);

// "月=412/655ms".
[[nodiscard]] QString formatViewTiming(const QString& label, double first, double total);
// The first visible window wider than 600 pixels, in window order.
[[nodiscard]] QWidget* benchmarkReferenceWindow();
// One turn of the event loop: what is pending, else the first event to come, waiting at most `limit`.
void runLoopTurn(std::chrono::milliseconds limit);

}  // namespace ViewBenchmarks
