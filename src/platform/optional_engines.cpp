#include "platform/optional_engines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include <atomic>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcEngines, "daymosaic.engines")

template <typename Engine>
struct Slot {
    std::atomic<const Engine*> engine{nullptr};
    std::once_flag opened;
    // Kept open for the rest of the run: the makers it provides are used until the process ends.
    std::unique_ptr<QLibrary> library;
};

template <typename Engine>
Slot<Engine>& slot() {
    static Slot<Engine> instance;
    return instance;
}

std::unique_ptr<QLibrary> openLibrary(const char* name) {
    const QString folder = OptionalEngines::engineFolder();
    if (folder.isEmpty()) {
        qCWarning(lcEngines) << "no folder to look for the engine" << name << "in";
        return nullptr;
    }
    auto library = std::make_unique<QLibrary>(
        QDir(folder).filePath(QStringLiteral("libdaymosaic-%1.so").arg(QLatin1String(name))));
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load()) {
        qCWarning(lcEngines).noquote() << "engine not available:" << library->errorString();
        return nullptr;
    }
    return library;
}

template <typename Engine>
const Engine* opened(const char* name) {
    Slot<Engine>& engine = slot<Engine>();
    if (const Engine* linked = engine.engine.load()) {
        return linked;
    }
    std::call_once(engine.opened, [&engine, name] { engine.library = openLibrary(name); });
    return engine.engine.load();
}

}  // namespace

namespace OptionalEngines {

QString engineFolder() {
    const QString chosen = qEnvironmentVariable("DAYMOSAIC_ENGINE_DIR");
    if (!chosen.isEmpty()) {
        return chosen;
    }
    const QString beside =
        QCoreApplication::instance()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("engines"))
            : QString();
    if (!beside.isEmpty() && QFileInfo(beside).isDir()) {
        return beside;
    }
    return QStringLiteral(DAYMOSAIC_ENGINE_INSTALL_DIR);
}

const Documents* documents() {
    return opened<Documents>("documents");
}

const Dictation* dictation() {
    return opened<Dictation>("dictation");
}

const Video* video() {
    return opened<Video>("video");
}

const Charts* charts() {
    return opened<Charts>("charts");
}

void provide(const Documents& engine) {
    slot<Documents>().engine = &engine;
}

void provide(const Dictation& engine) {
    slot<Dictation>().engine = &engine;
}

void provide(const Video& engine) {
    slot<Video>().engine = &engine;
}

void provide(const Charts& engine) {
    slot<Charts>().engine = &engine;
}

}  // namespace OptionalEngines
