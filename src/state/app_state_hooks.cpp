// What assigning a setting starts. Each hook runs after the new value is saved and receives the value
// the setting held before. The work they start belongs to subsystems that are connected one by one;
// until a subsystem is there, its hook has nothing to start.
#include "state/app_state.h"

void AppState::showRemindersDidChange(const bool&) {}
void AppState::showWeatherDidChange(const bool&) {}
void AppState::menuBarIconRawDidChange(const QString&) {}
void AppState::menuBarShowsStocksDidChange(const bool&) {}
void AppState::showStocksDidChange(const bool&) {}
void AppState::stockSymbolsDidChange(const QStringList&) {}
void AppState::newsListDetailedDidChange(const bool&) {}
void AppState::showNewsDidChange(const bool&) {}
void AppState::newsFeedURLDidChange(const QString&) {}
void AppState::globalQuickEntryEnabledDidChange(const bool&) {}
void AppState::leaveNotificationsEnabledDidChange(const bool&) {}
void AppState::dailySummaryEnabledDidChange(const bool&) {}
void AppState::dailySummaryHourDidChange(const int&) {}
void AppState::dailySummaryMinuteDidChange(const int&) {}
void AppState::themeIdDidChange(const QString&) {}
void AppState::fontFamilyIdDidChange(const QString&) {}
void AppState::backgroundImagePathDidChange(const std::optional<QString>&) {}
void AppState::travelModeEnabledDidChange(const bool&) {}
