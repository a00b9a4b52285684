// The time grid of a week with 300 events, 40 of them overlapping in one afternoon: the layout pass
// that turns each day's events into placed blocks, and the paint of the visible grid and of the whole
// day into an image. A drag repaints on every pointer move, so a paint should take a few milliseconds.
// The paints count the CPU time of the whole process: Qt's raster engine may hand fills to its threads.
#include "foundation/clock.h"
#include "offscreen_benchmark_main.h"
#include "support/event_builder.h"
#include "views/time_grid/time_grid_canvas_view.h"
#include "views/time_grid/time_grid_pane.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 1200;
constexpr double kHourHeight = 96;

// 260 events spread over the week's working hours and 40 stacked in Wednesday afternoon, each day's
// timed events listed as the day index lists them (an event on every day it touches).
QList<TimeGridDay> busyWeek() {
    const char* colors[] = {"#D50000", "#0B8043", "#F4511E", "#8E24AA", "#039BE5", "#FFEB3B"};
    QList<CalendarEvent> events;
    quint32 seed = 12345;
    const auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(bound));
    };
    for (int i = 0; i < 260; ++i) {
        const int day = 9 + i % 7;
        const QDateTime start = juneInTokyo(day, 7 + next(14), 15 * next(4));
        const QByteArray id = QByteArray("spread-") + QByteArray::number(i);
        CalendarEvent e =
            timedEvent(id.constData(), start, start.addSecs(60 * (15 + 15 * next(8))), colors[i % 6]);
        e.summary = QStringLiteral("Meeting %1 打ち合わせ").arg(i);
        events.append(e);
    }
    for (int i = 0; i < 40; ++i) {
        const QDateTime start = juneInTokyo(11, 13, 0).addSecs(60 * 5 * i);
        const QByteArray id = QByteArray("afternoon-") + QByteArray::number(i);
        CalendarEvent e = timedEvent(id.constData(), start, start.addSecs(60 * 90), colors[i % 6]);
        e.reminderMinutes = QList<qint64>{10};
        events.append(e);
    }
    QList<TimeGridDay> days;
    for (int day = 9; day <= 15; ++day) {
        TimeGridDay shown{juneInTokyo(day), {}, {}};
        for (const CalendarEvent& e : events) {
            if (e.start < juneInTokyo(day + 1) && e.end > juneInTokyo(day)) {
                shown.timed.append(e);
            }
        }
        days.append(shown);
    }
    return days;
}

void BM_TimeGridLayoutPass(benchmark::State& state) {
    const QList<TimeGridDay> days = busyWeek();
    const QDateTime now = juneInTokyo(11, 10, 30);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TimeGridPane::canvasColumns(days, kHourHeight, now));
    }
}
BENCHMARK(BM_TimeGridLayoutPass)->Unit(benchmark::kMillisecond);

class FixedClock final : public Clock {
public:
    [[nodiscard]] QDateTime now() const override { return juneInTokyo(11, 14, 30); }
};

void setUpCanvas(TimeGridCanvasView& canvas, const Clock& clock) {
    TimeGridCanvasView::Values values;
    values.columns = TimeGridPane::canvasColumns(busyWeek(), kHourHeight, clock.now());
    values.hourHeight = kHourHeight;
    canvas.setValues(values);
    canvas.resize(kWidth, int(canvas.contentHeight()));
}

// Paints the band [top, top + height) of the week's canvas into an image of that size.
void paintCanvas(benchmark::State& state, int top, int height) {
    FixedClock clock;
    Clock::setShared(&clock);
    TimeGridCanvasView canvas;
    setUpCanvas(canvas, clock);
    QImage image(kWidth, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (auto _ : state) {
        canvas.render(&image, QPoint(), QRegion(0, top, kWidth, height), QWidget::RenderFlags());
        benchmark::ClobberMemory();
    }
    Clock::setShared(nullptr);
}

// What the screen shows: eight hours of the afternoon, the busy cluster included.
void BM_TimeGridPaintVisible(benchmark::State& state) {
    paintCanvas(state, int(11 * kHourHeight), 800);
}
BENCHMARK(BM_TimeGridPaintVisible)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_TimeGridPaintWholeDay(benchmark::State& state) {
    paintCanvas(state, 0, int(24 * kHourHeight + 28));
}
BENCHMARK(BM_TimeGridPaintWholeDay)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void sendMouse(QWidget& widget, QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget.mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// One step of a drag of a block in the busy afternoon: the pointer moves and the canvas redraws what
// the grabbed block covered before and covers now.
void BM_TimeGridDragStep(benchmark::State& state) {
    FixedClock clock;
    Clock::setShared(&clock);
    TimeGridCanvasView canvas;
    setUpCanvas(canvas, clock);
    canvas.show();  // hidden widgets get no pointer events
    // The middle of the last block of the stack of 40 on Wednesday afternoon.
    QPointF grab;
    for (const TimeGridBlock& block : canvas.values().columns[2].blocks) {
        if (block.event.id == QStringLiteral("afternoon-39")) {
            grab = canvas.frameForBlock(2, block).center();
        }
    }
    sendMouse(canvas, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    if (!canvas.drag()) {
        state.SkipWithError("the press grabbed no block");
        return;
    }
    QImage image(kWidth, int(canvas.contentHeight()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    int step = 0;
    for (auto _ : state) {
        const QRegion before = canvas.draggedArea();
        sendMouse(canvas, QEvent::MouseMove, grab + QPointF(0, 10 + 10 * (step++ % 2)), Qt::LeftButton);
        canvas.render(&image, QPoint(), before | canvas.draggedArea(), QWidget::RenderFlags());
        benchmark::ClobberMemory();
    }
    sendMouse(canvas, QEvent::MouseButtonRelease, grab, Qt::NoButton);
    Clock::setShared(nullptr);
}
BENCHMARK(BM_TimeGridDragStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksInOffscreenApplication(argc, argv);
}
