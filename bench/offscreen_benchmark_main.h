#pragma once

// The main of benchmarks that need an application: offscreen widgets, a throwaway home and
// in-memory preferences, so that no run reads or writes the user's own files.
#include "platform/preferences_store.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

// `afterwards` runs once the benchmarks are done, while the application object is still there.
inline int runBenchmarksInOffscreenApplication(int argc, char** argv,
                                               const std::function<void()>& afterwards = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    InMemoryPreferencesStore preferences;
    PreferencesStore::setShared(&preferences);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (afterwards) {
        afterwards();
    }
    benchmark::Shutdown();
    PreferencesStore::setShared(nullptr);
    return 0;
}
