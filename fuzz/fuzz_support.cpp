#include "fuzz_target.h"

#include <QCoreApplication>
#include <QTemporaryDir>

std::vector<FuzzTarget>& fuzzTargets() {
    static std::vector<FuzzTarget> targets;
    return targets;
}

QString fuzzScratchFolder() {
    static QTemporaryDir folder;
    return folder.path();
}

#ifndef DAYMOSAIC_FUZZ_REPLAY
// libFuzzer calls this once before the first input: the readers that use Qt's text and time-zone machinery
// or post to the event loop find an application object, and nothing reads or writes the user's own files.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    (void)argc;
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
    qputenv("LANG", "C.UTF-8");
    qputenv("TZ", "Asia/Tokyo");
    static int applicationArgc = 1;
    static char* applicationArgv[] = {(*argv)[0], nullptr};
    static QCoreApplication application(applicationArgc, applicationArgv);
    return 0;
}
#endif
