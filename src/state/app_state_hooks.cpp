// What assigning a setting starts. Each hook runs after the new value is saved and receives the value
// the setting held before; travel mode, the calendar-list and account-display switches and the
// notification lead act only when the value really changed, so that writing a setting back as it was
// (a restore, a palette command) reloads nothing. Work that waits for the network or the
// notification centre runs in a task of its own, after the assignment has returned; the rest happens
// before it returns.
#include "services/notification_manager.h"
#include "services/quick_entry_controller.h"
#include "state/app_state.h"
#include "state/appearance_controller.h"

#include <QPointer>

namespace {

const QString kWeatherIcon = QStringLiteral("weather");

}  // namespace

// Emptying a feed outdates every refresh of it under way: none of them may bring the data back.
void AppState::clearWeather() {
    ++weatherRefreshGeneration;
    weather = std::nullopt;
}

void AppState::clearStocks() {
    ++stockRefreshGeneration;
    stocks = QList<StockQuote>();
}

// The link previews stay: they are kept per link for the rest of the run.
void AppState::clearNews() {
    ++newsRefreshGeneration;
    news = QList<NewsItem>();
    if (newsError->has_value()) {
        newsError = std::nullopt;
    }
}

// The calendar list is read again with or without the internet accounts' calendars, then every event.
void AppState::includeInternetAccountsDidChange(const bool& previous) {
    if (includeInternetAccounts.value() == previous) {
        return;
    }
    startTask([](AppState& state) -> QCoro::Task<> {
        const QPointer<AppState> alive(&state);
        co_await state.loadCalendars();
        if (alive) {
            co_await state.refresh(true);
        }
    });
}

void AppState::accountDisplayModeDidChange(const AccountDisplayMode& previous) {
    if (accountDisplayMode.value() == previous) {
        return;
    }
    startTask([](AppState& state) { return state.reloadForAccountChange(); });
}

// The pending alerts move to the new lead at once, with the events of the moment of the change.
void AppState::notificationLeadDidChange(const int& previous) {
    if (notificationLead.value() == previous) {
        return;
    }
    startTask([current = events.value(), lead = notificationLead.value()](AppState& state) -> QCoro::Task<> {
        state.notifications().rescheduleEventNotifications(current, lead);
        co_return;
    });
}

void AppState::showRemindersDidChange(const bool&) {
    startTask([](AppState& state) { return state.refreshReminders(); });
}

// The weather is shown in the main window and in the menu-bar label: it stays while either shows it.
void AppState::showWeatherDidChange(const bool&) {
    if (showWeather.value()) {
        startTask([](AppState& state) { return state.refreshWeather(); });
    } else if (menuBarIconRaw.value() != kWeatherIcon) {
        clearWeather();
    }
}

void AppState::menuBarIconRawDidChange(const QString&) {
    if (menuBarIconRaw.value() == kWeatherIcon) {
        startTask([](AppState& state) { return state.refreshWeather(); });
    } else if (!showWeather.value()) {
        clearWeather();
    }
}

// Quotes are shown in the menu bar and in the main window: they stay while either shows them.
void AppState::menuBarShowsStocksDidChange(const bool&) {
    if (menuBarShowsStocks.value()) {
        startTask([](AppState& state) { return state.refreshStocks(); });
    } else if (!showStocks.value()) {
        clearStocks();
    }
}

void AppState::showStocksDidChange(const bool&) {
    if (showStocks.value()) {
        startTask([](AppState& state) { return state.refreshStocks(); });
    } else if (!menuBarShowsStocks.value()) {
        clearStocks();
    }
}

// The refresh itself empties the quotes when no symbol is left.
void AppState::stockSymbolsDidChange(const QStringList&) {
    if (showStocks.value() || menuBarShowsStocks.value()) {
        startTask([](AppState& state) { return state.refreshStocks(); });
    }
}

// Turning the previews off keeps those loaded.
void AppState::newsListDetailedDidChange(const bool&) {
    if (newsListDetailed.value()) {
        startTask([](AppState& state) { return state.loadNewsPreviews(); });
    }
}

void AppState::showNewsDidChange(const bool&) {
    if (showNews.value()) {
        startTask([](AppState& state) { return state.refreshNews(); });
    } else {
        clearNews();
    }
}

// A refresh of the previous feed still under way must not show its headlines.
void AppState::newsFeedURLDidChange(const QString&) {
    ++newsRefreshGeneration;
    if (newsError->has_value()) {
        newsError = std::nullopt;  // said of the feed no longer chosen
    }
    if (showNews.value()) {
        startTask([](AppState& state) { return state.refreshNews(); });
    }
}

void AppState::globalQuickEntryEnabledDidChange(const bool&) {
    if (globalQuickEntryEnabled.value()) {
        quickEntry().hotKey().registerHotKey(GlobalHotKey::kQuickEntryKeyCode,
                                             GlobalHotKey::kQuickEntryModifiers);
        reportQuickEntryHotKey(true);
    } else {
        quickEntry().disable();
    }
}

// The events of the moment of the change are the ones scheduled; the scheduler itself removes the old
// notifications and schedules new ones only while the setting is on.
void AppState::leaveNotificationsEnabledDidChange(const bool&) {
    startTask(
        [current = events.value()](AppState& state) { return state.scheduleLeaveNotifications(current); });
}

void AppState::dailySummaryEnabledDidChange(const bool&) {
    startTask([](AppState& state) { return state.scheduleDailySummary(); });
}

void AppState::dailySummaryHourDidChange(const int&) {
    startTask([](AppState& state) { return state.scheduleDailySummary(); });
}

void AppState::dailySummaryMinuteDidChange(const int&) {
    startTask([](AppState& state) { return state.scheduleDailySummary(); });
}

void AppState::themeIdDidChange(const QString&) {
    applyAppearance();
}

void AppState::fontFamilyIdDidChange(const QString&) {
    appearance().setFontFamily(fontFamilyId.value());
}

void AppState::backgroundImagePathDidChange(const std::optional<QString>&) {
    loadBackgroundImage();
}

void AppState::travelModeEnabledDidChange(const bool& previous) {
    if (travelModeEnabled.value() == previous) {
        return;
    }
    if (travelModeEnabled.value()) {
        enterTravelMode();
        // Forced: entering travel mode always brings a fresh background, however recent the last one.
        startTask([](AppState& state) { return state.refreshAutoBackground(true); });
    } else {
        leaveTravelMode();
    }
}
