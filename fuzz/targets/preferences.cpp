// The preferences file, read by the store that the application opens at start; every value it accepts
// is written in the tagged form and reads back the same.
#include "fuzz_target.h"
#include "platform/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QJsonValue>

DAYMOSAIC_FUZZ_TARGET(preferences) {
    // Each input in a folder of its own: the store copies an unreadable file aside beside it.
    QDir folder(fuzzScratchFolder() + QStringLiteral("/preferences"));
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size()) {
            qFatal("preferences: cannot write the scratch file");
        }
    }
    const JsonFilePreferencesStore store(path);
    for (const QString& key : store.keys()) {
        const std::optional<QVariant> value = store.value(key);
        if (!value || !PreferencesStore::isStorable(*value)) {
            qFatal("preferences: the store holds a value it could not store");
        }
        const std::optional<QVariant> again = PreferencesJson::decode(PreferencesJson::encode(*value));
        if (again != value) {
            qFatal("preferences: a value does not read back as it was written");
        }
    }
}
