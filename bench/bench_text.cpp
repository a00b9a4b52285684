// The text chooser and the formatter run for every label of every redraw.
#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"
#include "platform/preferences_store.h"

#include <benchmark/benchmark.h>

namespace {

void chooserSetUp(const QString& language) {
    static InMemoryPreferencesStore store;
    PreferencesStore::setShared(&store);
    LocaleSettings::resetForTesting();
    LocaleSettings::shared().setSelection(language);
}

void BM_L_English(benchmark::State& state) {
    chooserSetUp(QStringLiteral("en"));
    const QString ja = QStringLiteral("まもなく");
    const QString en = QStringLiteral("Starting soon");
    for (auto _ : state) {
        benchmark::DoNotOptimize(L(ja, en));
    }
}
BENCHMARK(BM_L_English);

void BM_Lf_TwoIntegers(benchmark::State& state) {
    chooserSetUp(QStringLiteral("en"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Lf(QStringLiteral("あと%d時間%d分"), QStringLiteral("in %d hr %d min"), 3, 25));
    }
}
BENCHMARK(BM_Lf_TwoIntegers);

}  // namespace

BENCHMARK_MAIN();
