// The tray window over 5,000 loaded events, 2,000 of them in the next eight weeks: from popUp to the
// first frame painted, and from a change of the events to the window painted again. Both should fit in
// one frame (16 ms).
#include "foundation/clock.h"
#include "offscreen_benchmark_main.h"
#include "platform/audio_input.h"
#include "platform/speech_recognizer.h"
#include "services/speech_dictation.h"
#include "state/app_state.h"
#include "support/event_builder.h"
#include "views/menu_bar_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <benchmark/benchmark.h>

namespace {

// Times a MenuBarWindow from an action to its next paint, under a clock that stands still so that
// the generated events keep their distance from now. Each benchmark builds a Rig, which ties
// clock, state, window and paint counter together. It notes the paint count, acts on the window or
// the state, then turns the event loop until the count moves.
class FixedClock final : public Clock {
public:
    [[nodiscard]] QDateTime now() const override { return juneInTokyo(11, 14, 30); }
};

const char* const kColors[] = {"#D50000", "#0B8043", "#F4511E", "#8E24AA", "#039BE5", "#FFEB3B"};

QList<CalendarEvent> loadedEvents() {
    QList<CalendarEvent> events;
    events.reserve(5000);
    const QDateTime now = juneInTokyo(11, 14, 30);
    // The 3,000 steps of 10,512 s make exactly 365 days, so event 0 starts a year before now and
    // event 2999 starts 10,512 s before it. Event 3000 starts at now itself, and event 4999 starts
    // 4,835,581 s later, just short of 56 days.
    for (int i = 0; i < 5000; ++i) {
        // 3,000 over the year before, 2,000 over the 56 days ahead.
        const QDateTime start = i < 3000 ? now.addSecs(-qint64(365) * 86400 + qint64(i) * 10512)
                                         : now.addSecs(qint64(i - 3000) * 2419);
        const QByteArray id = QByteArray("event-") + QByteArray::number(i);
        CalendarEvent event = timedEvent(id.constData(), start, start.addSecs(2700), kColors[i % 6]);
        event.summary = QStringLiteral("Meeting %1 打ち合わせ").arg(i);
        events.append(event);
    }
    return events;
}

// Counts the paint events of one window and its children.
class PaintCounter final : public QObject {
public:
    // The filter sits on the application because one on the window alone would not see the paints
    // of its children.
    explicit PaintCounter(QWidget& window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == &m_window || m_window.isAncestorOf(static_cast<QWidget*>(watched)))) {
            ++paints;
        }
        return false;
    }
    // The caller must read the count before the action, or a paint made during the action goes
    // unnoticed. There is no time limit, so something must cause a paint.
    void waitForPaint(int before) {
        while (paints == before) {
            QCoreApplication::processEvents();
        }
    }

private:
    QWidget& m_window;
};

// The order of the members matters: the window refers to state and the counter to the window, and
// they are destroyed in reverse.
struct Rig {
    FixedClock clock;
    AppState state;
    MenuBarWindow window{state, MenuBarWindow::Hooks{[] {}, [] {}, [] {}},
                         std::make_unique<SpeechDictation>(nullptr, nullptr)};
    PaintCounter counter{window};

    Rig() {
        Clock::setShared(&clock);
        state.lastEventSync = clock.now();  // no load starts on opening
        state.events = loadedEvents();
        state.rebuildDayIndex();
        QCoreApplication::processEvents();
    }
    ~Rig() { Clock::setShared(nullptr); }
};

void BM_PopUpToFirstFrame(benchmark::State& run) {
    Rig rig;
    for (auto _ : run) {
        const int before = rig.counter.paints;
        QElapsedTimer timer;
        timer.start();
        rig.window.popUp(QPoint(400, 0));
        rig.counter.waitForPaint(before);
        run.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        rig.window.hide();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PopUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_EventsChangeToFrame(benchmark::State& run) {
    Rig rig;
    rig.window.popUp(QPoint(400, 0));
    rig.counter.waitForPaint(rig.counter.paints);
    QList<CalendarEvent> events = rig.state.events.value();
    int round = 0;
    for (auto _ : run) {
        // One more event in the next hour, as a refresh after a quick add would publish it.
        CalendarEvent added = events.at(3001);
        added.id = QStringLiteral("added-%1").arg(round++);
        // round has already been raised, so the starts run from 1 to 49 minutes after now, and the
        // fiftieth falls on now (50 % 50 = 0).
        added.start = rig.clock.now().addSecs(60 * (round % 50));
        added.end = added.start.addSecs(1800);
        // Each round changes a copy of the same 5,000 events, so the published list stays at
        // 5,001. The copy is made before the timer starts.
        QList<CalendarEvent> changed = events;
        changed.insert(3000, added);
        const int before = rig.counter.paints;
        QElapsedTimer timer;
        timer.start();
        rig.state.events = std::move(changed);
        rig.state.rebuildDayIndex();
        rig.counter.waitForPaint(before);
        run.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_EventsChangeToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksInOffscreenApplication(argc, argv);
}
