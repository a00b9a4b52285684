#pragma once

#include "platform/preferences_store.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Earlier builds of the application kept their settings under other names. Once per installation, before
// anything reads the settings, their entries are copied into the current preferences: only keys that are
// not there yet, never overwriting, never changing the old files. Each older domain is a preferences file
// in the store's own form, named after the domain ("jp.quenbrook.daymosaic.json"), in the folder of the
// store's own file.
class PreferencesMigration {
public:
    // True in the current preferences once the copy has run, whatever it found.
    static const QString kDoneKey;

    explicit PreferencesMigration(PreferencesStore& store = PreferencesStore::shared(),
                                  QString legacyFolder = defaultLegacyFolder());

    // The older domains in the order they are read: a key held by both takes the first one's value.
    [[nodiscard]] static const QStringList& legacyDomains();
    // The folder of the shared store's file ($XDG_CONFIG_HOME/daymosaic).
    [[nodiscard]] static QString defaultLegacyFolder();

    // The entries of an older domain; empty when its file is missing or cannot be read.
    [[nodiscard]] QVariantMap legacyValues(const QString& domain) const;

    // Copies unless it has run before. When an older domain had entries, writes one summary line to
    // standard error and returns it (also when nothing was copied).
    std::optional<QString> run();

private:
    PreferencesStore& m_store;
    QString m_legacyFolder;
};
