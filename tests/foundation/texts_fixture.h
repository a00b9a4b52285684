#pragma once

#include "foundation/locale_settings.h"
#include "foundation/translation_tables.h"
#include "support/shared_preferences_scope.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Fresh preferences as the shared store, one empty folder of translation tables in place of the
// application's, and the language choice and the tables' caches started afresh; all put back after
// the test.
class TextsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setTranslationFoldersForTesting({m_tables.path()});
        LocaleSettings::resetForTesting();
    }
    void TearDown() override {
        LocaleSettings::resetForTesting();
        setTranslationFoldersForTesting({});
    }

    // The table of one language ("de"), as the folder's "de.json".
    void writeTable(const QString& code, const QByteArray& json) {
        QFile file(m_tables.path() + QLatin1Char('/') + code + QStringLiteral(".json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    InMemoryPreferencesStore m_store;
    SharedPreferencesScope m_sharedStore{m_store};
    QTemporaryDir m_tables;
};
