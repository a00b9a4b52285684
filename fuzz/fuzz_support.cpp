#include "fuzz_target.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

std::vector<FuzzTarget>& fuzzTargets() {
    static std::vector<FuzzTarget> targets;
    return targets;
}

QString fuzzScratchFolder() {
    static QTemporaryDir folder;
    return folder.path();
}

QString writeFuzzScratchFile(const QString& name, const QByteArray& bytes) {
    const QString path = fuzzScratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qFatal("fuzz: cannot write the scratch file %s", qPrintable(path));
    }
    return path;
}

#ifndef DAYMOSAIC_FUZZ_REPLAY
// The test main of the replay build has the same list. Qt PDF 6.4 leaves the text page of a page without
// text open in QPdfDocument::getAllText: some 2 KB per page read, inside the library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Pdf.so\n";
}

// libFuzzer calls this once before the first input: the readers that use Qt's text, fonts and time-zone
// machinery or post to the event loop find the application object they have in the application (text
// documents lay out with the platform's fonts: offscreen here), and nothing reads or writes the user's
// own files.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    (void)argc;
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
    qputenv("LANG", "C.UTF-8");
    qputenv("TZ", "Asia/Tokyo");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The document targets read in this build's reader program.
    if (qEnvironmentVariableIsEmpty("DAYMOSAIC_ENGINE_DIR")) {
        qputenv("DAYMOSAIC_ENGINE_DIR", DAYMOSAIC_BUILT_ENGINE_DIR);
    }
    static int applicationArgc = 1;
    static char* applicationArgv[] = {(*argv)[0], nullptr};
    static QGuiApplication application(applicationArgc, applicationArgv);
    return 0;
}
#endif
