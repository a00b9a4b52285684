// The settings window from its creation to its first painted frame: the first opening of the process
// (the time-zone list and the translation coverage computed then) and later openings. The first should
// take under 150 ms.
#include "offscreen_benchmark_main.h"
#include "state/app_state.h"
#include "views/settings_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Waits for the first paint of a window or any of its children.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget& window) : m_window(window) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == &m_window || m_window.isAncestorOf(static_cast<QWidget*>(watched)))) {
            m_painted = true;
        }
        return false;
    }
    void wait() {
        while (!m_painted) {
            QCoreApplication::processEvents();
        }
    }

private:
    QWidget& m_window;
    bool m_painted = false;
};

AppState& sharedState() {
    static AppState state;
    return state;
}

double openToFirstFrame() {
    AppState& state = sharedState();
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<SettingsWindow>(state);
    FirstPaint paint(*window);
    window->show();
    paint.wait();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    window.reset();
    QCoreApplication::processEvents();
    return seconds;
}

// Registered first, so that it runs while nothing is cached yet.
void BM_FirstOpeningToFirstFrame(benchmark::State& run) {
    for (auto _ : run) {
        run.SetIterationTime(openToFirstFrame());
    }
}
BENCHMARK(BM_FirstOpeningToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LaterOpeningToFirstFrame(benchmark::State& run) {
    for (auto _ : run) {
        run.SetIterationTime(openToFirstFrame());
    }
}
BENCHMARK(BM_LaterOpeningToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksInOffscreenApplication(argc, argv);
}
