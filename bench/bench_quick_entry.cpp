// Quick entry: from a press of the key (a fake display) to the panel on screen, the first time (the
// panel and its view are made) and later times; and dictation with the installed English model, from the
// microphone click to "Listening…", with the longest stall of the GUI thread until the sentence is
// recognised (the model loads and decodes on a thread of its own).
#include "app/panel_quick_entry_controller.h"
#include "offscreen_benchmark_main.h"
#include "platform/audio_input.h"
#include "engines/dictation/pocketsphinx_recognizer.h"
#include "services/speech_dictation.h"
#include "state/app_state.h"
#include "support/fake_hot_key_registrar.h"
#include "views/quick_entry_view.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

const QString kRecording = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");

struct Rig {
    FakeHotKeyRegistrar* display = new FakeHotKeyRegistrar;
    PanelQuickEntryController controller{std::unique_ptr<HotKeyRegistrar>(display)};
    AppState state{[this] {
        AppStateServices services;
        services.quickEntry = &controller;
        return services;
    }()};

    Rig() { controller.configure(state); }

    // Seconds from the press to the panel shown, its events handled.
    double pressUntilShown() {
        QElapsedTimer clock;
        clock.start();
        display->press();
        while (!(controller.panel() && controller.panel()->isVisible())) {
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        return double(clock.nsecsElapsed()) / 1e9;
    }
};

void BM_PressToPanelShownFirstTime(benchmark::State& state) {
    for (auto _ : state) {
        Rig rig;
        state.SetIterationTime(rig.pressUntilShown());
    }
}
BENCHMARK(BM_PressToPanelShownFirstTime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PressToPanelShownLaterTimes(benchmark::State& state) {
    Rig rig;
    rig.pressUntilShown();
    for (auto _ : state) {
        rig.display->press();  // hides it
        QCoreApplication::processEvents();
        state.SetIterationTime(rig.pressUntilShown());
    }
}
BENCHMARK(BM_PressToPanelShownLaterTimes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// Counts the longest gap between turns of the GUI thread's event loop while it runs.
class StallMeter {
public:
    StallMeter() {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    [[nodiscard]] qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

void BM_DictationClickToListening(benchmark::State& state) {
    if (!QFileInfo::exists(kRecording) ||
        !PocketsphinxRecognizer(PocketsphinxRecognizer::installedEnglishModel()).isAvailable()) {
        state.SkipWithError("pocketsphinx-en-us or pocketsphinx-testdata is not installed");
        return;
    }
    qint64 longestStall = 0;
    bool recognised = true;
    for (auto _ : state) {
        Rig rig;
        rig.controller.makeDictation = [] {
            return std::make_unique<SpeechDictation>(
                std::make_unique<PocketsphinxRecognizer>(PocketsphinxRecognizer::installedEnglishModel()),
                std::make_unique<FileAudioInput>(kRecording));
        };
        rig.pressUntilShown();
        QuickEntryView* view = rig.controller.view();
        auto* mic = view->findChild<QToolButton*>(QStringLiteral("micButton"));
        auto* listening = view->findChild<QLabel*>(QStringLiteral("listeningLabel"));
        StallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(mic, Qt::LeftButton);
        while (!listening->isVisible()) {
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        while (view->dictation().isRecording()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        longestStall = std::max(longestStall, stalls.longestMs());
        recognised = recognised && view->dictation().transcript() == QStringLiteral("go forward ten meters");
    }
    state.counters["longest_gui_stall_ms"] = double(longestStall);
    state.counters["recognised"] = recognised ? 1 : 0;
}
BENCHMARK(BM_DictationClickToListening)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksInOffscreenApplication(argc, argv);
}
