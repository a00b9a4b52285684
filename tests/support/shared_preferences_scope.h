#pragma once

#include "platform/preferences_store.h"

// Makes `store` the shared preferences while the scope lives; the store shared before comes back after.
class SharedPreferencesScope {
public:
    explicit SharedPreferencesScope(PreferencesStore& store) : m_previous(&PreferencesStore::shared()) {
        PreferencesStore::setShared(&store);
    }
    ~SharedPreferencesScope() { PreferencesStore::setShared(m_previous); }
    SharedPreferencesScope(const SharedPreferencesScope&) = delete;
    SharedPreferencesScope& operator=(const SharedPreferencesScope&) = delete;

private:
    PreferencesStore* m_previous;
};
