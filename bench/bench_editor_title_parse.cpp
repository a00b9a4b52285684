// A new event's title is parsed on every committed keystroke, with no delay: a 40-character Japanese
// sentence typed one character at a time into a new-event editor, against the sentence parser alone on
// the same prefixes. The editor's own share of a keystroke (applying what the parser found) should stay
// under 0.5 ms.
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "offscreen_benchmark_main.h"
#include "services/event_text_parser.h"
#include "state/app_state.h"
#include "state/event_editor_model.h"
#include "support/recording_editor_actions.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 40 characters: next Tuesday at 14:00 at a cafe in Shibuya with Tanaka, an alert 30 minutes before,
// every week.
const QString kSentence =
    QStringLiteral("来週火曜14時から渋谷のカフェで田中さんと企画の打ち合わせ、30分前に通知、毎週");

QStringList prefixes() {
    QStringList typed;
    for (qsizetype length = 1; length <= kSentence.size(); ++length) {
        typed.append(kSentence.left(length));
    }
    return typed;
}

struct EditorSetup {
    InMemoryPreferencesStore preferences;
    RecordingEditorActions actions;
    std::unique_ptr<AppState> app;

    EditorSetup() {
        AppStateServices services;
        services.preferences = &preferences;
        app = std::make_unique<AppState>(services);
    }
    std::unique_ptr<EventEditorModel> newEventEditor() {
        auto model = std::make_unique<EventEditorModel>(*app, std::nullopt, Clock::shared().now(),
                                                        NewEventTime::editorsHour, std::nullopt, &actions);
        model->loadInitialState();
        return model;
    }
};

EditorSetup& setup() {
    static EditorSetup shared;
    return shared;
}

void parseAll(const QStringList& typed) {
    const AppCalendar calendar = AppCalendar::current();
    for (const QString& text : typed) {
        benchmark::DoNotOptimize(EventTextParser::shared().parse(text, Clock::shared().now(), calendar, 60));
    }
}

void typeAll(EventEditorModel& model, const QStringList& typed) {
    for (const QString& text : typed) {
        model.summary = text;
        model.applyTitleParse(text);
    }
}

benchmark::Counter perKeystroke(qsizetype keystrokes) {
    return benchmark::Counter(double(keystrokes),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ParserAlone(benchmark::State& state) {
    (void)setup();
    const QStringList typed = prefixes();
    for (auto _ : state) {
        parseAll(typed);
    }
    state.counters["per_keystroke"] = perKeystroke(typed.size());
}
BENCHMARK(BM_ParserAlone)->Unit(benchmark::kMicrosecond);

void BM_ApplyTitleParse(benchmark::State& state) {
    const QStringList typed = prefixes();
    auto model = setup().newEventEditor();
    for (auto _ : state) {
        typeAll(*model, typed);
    }
    state.counters["per_keystroke"] = perKeystroke(typed.size());
}
BENCHMARK(BM_ApplyTitleParse)->Unit(benchmark::kMicrosecond);

// The editor's share, from rounds of both taken in turn (the machine's load changes over a run).
void printEditorShare() {
    const QStringList typed = prefixes();
    auto model = setup().newEventEditor();
    std::vector<double> parserRounds;
    std::vector<double> editorRounds;
    for (int round = 0; round < 41; ++round) {
        QElapsedTimer timer;
        timer.start();
        parseAll(typed);
        parserRounds.push_back(double(timer.nsecsElapsed()) / double(typed.size()));
        timer.restart();
        typeAll(*model, typed);
        editorRounds.push_back(double(timer.nsecsElapsed()) / double(typed.size()));
    }
    const auto median = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    const double parser = median(parserRounds) / 1e3;
    const double whole = median(editorRounds) / 1e3;
    setup().app.reset();  // while the application object is still there
    std::printf(
        "per keystroke (%lld characters): parser %.2f us, applyTitleParse %.2f us, "
        "editor's share %.2f us (aim: under 500 us)\n",
        static_cast<long long>(kSentence.size()), parser, whole, whole - parser);
}

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksInOffscreenApplication(argc, argv, [] { printEditorShare(); });
}
