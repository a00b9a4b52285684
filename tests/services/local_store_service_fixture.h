#pragma once

#include "foundation/app_time_zone.h"
#include "foundation/locale_settings.h"
#include "platform/preferences_store.h"
#include "platform/vdir_calendar_store.h"
#include "support/settable_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

// A real local store in a temporary folder, the application time zone fixed to Tokyo (the process runs
// in Los Angeles) and a fixed clock.
class LocalStoreServiceTest : public ::testing::Test {
protected:
    LocalStoreServiceTest() { setAppTimeZone(QStringLiteral("Asia/Tokyo")); }
    ~LocalStoreServiceTest() override {
        resetAppTimeZoneForTesting();
        LocaleSettings::resetForTesting();
        PreferencesStore::shared().remove(QStringLiteral("appLanguage"));
        PreferencesStore::shared().remove(QStringLiteral("timeZoneIdentifier"));
    }

    [[nodiscard]] QString root() const { return m_dir.path() + QStringLiteral("/calendars"); }
    [[nodiscard]] std::unique_ptr<VdirCalendarStore> newStore() const {
        return std::make_unique<VdirCalendarStore>(root());
    }

    static void useLanguage(const QString& code) {
        LocaleSettings::resetForTesting();
        LocaleSettings::shared().setSelection(code);
    }

    // Tokyo wall time as an instant.
    static QDateTime tokyo(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone("Asia/Tokyo"))
            .toUTC();
    }

    // A collection as another tool makes it, with an optional colour text.
    void makeCollection(const QString& name, const QByteArray& color = {}) {
        ASSERT_TRUE(QDir().mkpath(root() + QLatin1Char('/') + name));
        if (!color.isEmpty()) {
            putFile(name, QStringLiteral("color"), color);
        }
    }

    // Puts a file into a collection as another tool would.
    void putFile(const QString& collection, const QString& fileName, const QByteArray& text) {
        QFile file(root() + QLatin1Char('/') + collection + QLatin1Char('/') + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    [[nodiscard]] QByteArray filesText(const QString& collection) const {
        QByteArray text;
        const QDir folder(root() + QLatin1Char('/') + collection);
        for (const QString& name : folder.entryList({QStringLiteral("*.ics")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                text += file.readAll();
            }
        }
        return text;
    }

    QTemporaryDir m_dir;
    SettableClock m_clock{QDateTime(QDate(2024, 3, 1), QTime(3, 0), Qt::UTC)};
};
