// The window background: a 24-megapixel JPEG decoded straight to the size that covers a 2560-pixel
// screen against a full decode scaled afterwards (the ratio is printed), and a slider drag of 100
// `backgroundDim` assignments saved through the on-disk preferences store.
#include "offscreen_benchmark_main.h"
#include "platform/preferences_store.h"
#include "state/app_state.h"
#include "state/folder_background_controller.h"

#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Times two ways of turning one generated JPEG into an image that covers the screen, then a run of
// setting changes. Both decode benchmarks fetch the picture before their timed loop and leave
// their latest duration in a shared variable. The callback in main divides one by the other, so it
// has to run after them. The drag benchmark shares nothing with them and builds its own store and
// state.
const QSize kScreen(2560, 1440);

// A 6000 × 4000 photograph-like JPEG, written once.
const QString& largeJpeg() {
    // Declared before the path, so the folder exists when the lambda asks it for a file name.
    // Being static, it keeps the JPEG until the program ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage image(6000, 4000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 6000, 4000);
        gradient.setColorAt(0, QColor(20, 60, 140));
        gradient.setColorAt(0.5, QColor(240, 180, 90));
        gradient.setColorAt(1, QColor(30, 110, 60));
        painter.fillRect(image.rect(), gradient);
        for (int i = 0; i < 4000; ++i) {
            painter.setPen(QColor::fromHsv((i * 37) % 360, 120, 200));
            painter.drawLine((i * 97) % 6000, (i * 53) % 4000, (i * 31) % 6000, (i * 71) % 4000);
        }
        painter.end();
        const QString file = dir.filePath(QStringLiteral("large.jpg"));
        image.save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

// Seconds of the latest iteration, not a mean. Zero means that the benchmark has not run, which
// main tests before it divides.
double scaledDecodeSeconds = 0;
double fullDecodeSeconds = 0;

void BM_ScaledDecode(benchmark::State& state) {
    const QString& path = largeJpeg();
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const QImage image = FolderBackgroundController::decodeBackground(path, kScreen);
        scaledDecodeSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ScaledDecode)->Unit(benchmark::kMillisecond);

void BM_FullDecodeThenScale(benchmark::State& state) {
    const QString& path = largeJpeg();
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        // Expanding keeps the proportions and lets one side overshoot: the width needs the larger
        // factor, 2560 / 6000, so the result is 2560 wide and about 1706 high.
        const QImage image = QImageReader(path).read().scaled(kScreen, Qt::KeepAspectRatioByExpanding,
                                                              Qt::SmoothTransformation);
        fullDecodeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FullDecodeThenScale)->Unit(benchmark::kMillisecond);

// One drag: 100 assignments, each saved to the file at once; the slowest is reported.
void BM_BackgroundDimDrag(benchmark::State& state) {
    QTemporaryDir dir;
    // The services hold a plain pointer to the store, so it is declared before the state and
    // destroyed after it.
    JsonFilePreferencesStore store(dir.filePath(QStringLiteral("preferences.json")));
    AppStateServices services;
    services.preferences = &store;
    AppState app(services);
    double slowest = 0;
    for (auto _ : state) {
        for (int step = 0; step < 100; ++step) {
            const auto started = std::chrono::steady_clock::now();
            // Runs from 0.9 down to 0.009, so each value differs from the one before.
            app.backgroundDim = 0.9 - step * 0.009;
            slowest = std::max(
                slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                             .count());
        }
    }
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_BackgroundDimDrag)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksInOffscreenApplication(argc, argv, [] {
        if (scaledDecodeSeconds > 0) {
            std::printf("full decode then scale / scaled decode: %.1f\n",
                        fullDecodeSeconds / scaledDecodeSeconds);
        }
    });
}
