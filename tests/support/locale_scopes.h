#pragma once

#include "foundation/app_time_zone.h"
#include "foundation/locale_settings.h"
#include "platform/preferences_store.h"

#include <QString>

// Switches the interface language for one test and forgets the choice afterwards.
class InterfaceLanguage {
public:
    explicit InterfaceLanguage(const QString& code) {
        LocaleSettings::resetForTesting();
        LocaleSettings::shared().setSelection(code);
    }
    ~InterfaceLanguage() {
        PreferencesStore::shared().remove(QStringLiteral("appLanguage"));
        LocaleSettings::resetForTesting();
    }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;
};

// Sets the application time zone for one test (the process zone stays America/Los_Angeles).
class ApplicationTimeZone {
public:
    explicit ApplicationTimeZone(const QString& identifier) {
        resetAppTimeZoneForTesting();
        setAppTimeZone(identifier);
    }
    ~ApplicationTimeZone() {
        PreferencesStore::shared().remove(QStringLiteral("timeZoneIdentifier"));
        resetAppTimeZoneForTesting();
    }
    ApplicationTimeZone(const ApplicationTimeZone&) = delete;
    ApplicationTimeZone& operator=(const ApplicationTimeZone&) = delete;
};
