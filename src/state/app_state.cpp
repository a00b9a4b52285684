#include "state/app_state.h"

#include "foundation/app_paths.h"
#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "logic/news_catalog.h"
#include "logic/text_scale.h"
#include "platform/lifecycle_events.h"
#include "services/event_kit_service.h"
#include "services/google_calendar_api.h"
#include "services/notification_manager.h"
#include "services/oauth_manager.h"
#include "services/quick_entry_controller.h"
#include "services/travel_time_service.h"
#include "services/zoom_service.h"
#include "state/event_loader.h"

#include <QDir>
#include <QPointer>

namespace {

const QStringList kDefaultStockSymbols = {
    QStringLiteral("^N225"),   QStringLiteral("^GSPC"), QStringLiteral("USDJPY=X"),
    QStringLiteral("BTC-USD"), QStringLiteral("AAPL"),  QStringLiteral("ETH-USD"),
};

AppStateServices withSharedDefaults(AppStateServices services) {
    if (!services.preferences)
        services.preferences = &PreferencesStore::shared();
    if (!services.oauth)
        services.oauth = &OAuthManager::shared();
    if (!services.calendarAPI)
        services.calendarAPI = &GoogleCalendarAPI::shared();
    if (!services.eventKit)
        services.eventKit = &EventKitService::shared();
    if (!services.quickEntry)
        services.quickEntry = &QuickEntryController::shared();
    if (!services.zoom)
        services.zoom = &ZoomService::shared();
    if (!services.travelTime)
        services.travelTime = &TravelTimeService::shared();
    if (!services.notifications)
        services.notifications = &NotificationManager::shared();
    return services;
}

// Spaces and tabs only: a symbol list is one line of text, and line breaks are left alone.
QString trimSpacesAndTabs(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

std::optional<QImage> readImage(const QString& path) {
    QImage image(path);
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

}  // namespace

template <PreferenceValue T>
Persisted<T, AppState> AppState::persisted(const QString& key, const T& defaultValue,
                                           typename Persisted<T, AppState>::ChangeHook hook) {
    return Persisted<T, AppState>::load(
        key, defaultValue, std::move(hook), [](AppState& state) { state.willChange(); }, preferences());
}

// "stockSymbols" is one text of symbols joined by ","; a stored text that yields no symbol is an
// empty list, while no text at all gives the default symbols.
Persisted<QStringList, AppState> AppState::persistedStockSymbols() {
    const QString key = QStringLiteral("stockSymbols");
    QStringList symbols = kDefaultStockSymbols;
    const auto stored = preferences().value(key);
    if (stored && stored->typeId() == QMetaType::QString) {
        symbols.clear();
        for (const QString& piece : stored->toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString symbol = trimSpacesAndTabs(piece);
            if (!symbol.isEmpty()) {
                symbols.append(symbol);
            }
        }
    }
    PreferencesStore* store = &preferences();
    return Persisted<QStringList, AppState>(
        symbols, key,
        [store](const QStringList& value, const QString& storedKey) {
            store->setValue(storedKey, value.join(QLatin1Char(',')));
        },
        &AppState::stockSymbolsDidChange, [](AppState& state) { state.willChange(); });
}

AppState::AppState(AppStateServices services, QObject* parent)
    : QObject(parent),
      m_services(withSharedDefaults(services)),
      includeInternetAccounts(*this, StateGroup::calendars,
                              persisted(QStringLiteral("includeInternetAccounts"), false,
                                        &AppState::includeInternetAccountsDidChange)),
      sidebarAccountOrder(*this, StateGroup::calendars,
                          persisted(QStringLiteral("sidebarAccountOrder"), QStringList())),
      showSystemCalendars(*this, StateGroup::settings,
                          persisted(QStringLiteral("showSystemCalendars"), false)),
      showReminders(*this, StateGroup::settings,
                    persisted(QStringLiteral("showReminders"), true, &AppState::showRemindersDidChange)),
      anchorDate(*this, StateGroup::navigation, Clock::shared().now()),
      selectedDate(*this, StateGroup::navigation, Clock::shared().now()),
      navHistory{NavState{CalendarViewMode::month, Clock::shared().now()}},
      defaultAccount(*this, StateGroup::settings,
                     persisted(QStringLiteral("defaultAccount"), std::optional<QString>())),
      userDisplayName(*this, StateGroup::settings,
                      persisted(QStringLiteral("userDisplayName"), std::optional<QString>())),
      userAvatar(*this, StateGroup::accounts, readImage(avatarURL())),
      showWeather(*this, StateGroup::settings,
                  persisted(QStringLiteral("showWeather"), true, &AppState::showWeatherDidChange)),
      weatherProvider(std::make_unique<OpenMeteoProvider>()),
      locator(std::make_unique<PositionLocator>()),
      menuBarIconRaw(*this, StateGroup::settings,
                     persisted(QStringLiteral("menuBarIcon"), QStringLiteral("date"),
                               &AppState::menuBarIconRawDidChange)),
      menuBarShowsNextEvent(*this, StateGroup::settings,
                            persisted(QStringLiteral("menuBarShowsNextEvent"), true)),
      menuBarShowsStocks(
          *this, StateGroup::settings,
          persisted(QStringLiteral("menuBarShowsStocks"), false, &AppState::menuBarShowsStocksDidChange)),
      showStocks(*this, StateGroup::settings,
                 persisted(QStringLiteral("showStocks"), false, &AppState::showStocksDidChange)),
      stockSymbols(*this, StateGroup::settings, persistedStockSymbols()),
      menuBarStockSymbol(*this, StateGroup::settings,
                         persisted(QStringLiteral("menuBarStockSymbol"), std::optional<QString>())),
      stockProvider(std::make_unique<YahooFinanceProvider>()),
      newsPreviewScale(*this, StateGroup::settings, persisted(QStringLiteral("newsPreviewScale"), 1.5)),
      newsListDetailed(
          *this, StateGroup::settings,
          persisted(QStringLiteral("newsListDetailed"), false, &AppState::newsListDetailedDidChange)),
      showNews(*this, StateGroup::settings,
               persisted(QStringLiteral("showNews"), false, &AppState::showNewsDidChange)),
      newsFeedURL(
          *this, StateGroup::settings,
          persisted(QStringLiteral("newsFeedURL"), defaultNewsFeedURL(), &AppState::newsFeedURLDidChange)),
      fontScale(*this, StateGroup::appearance, persisted(QStringLiteral("fontScale"), TextScale::kStandard)),
      hourHeight(*this, StateGroup::settings, persisted(QStringLiteral("hourHeight"), 96.0)),
      weekStartsMonday(*this, StateGroup::settings, persisted(QStringLiteral("weekStartsMonday"), true)),
      accountDisplayMode(*this, StateGroup::accounts,
                         persisted(QStringLiteral("accountDisplayMode"), AccountDisplayMode::all,
                                   &AppState::accountDisplayModeDidChange)),
      viewingAccount(*this, StateGroup::accounts,
                     persisted(QStringLiteral("viewingAccount"), std::optional<QString>())),
      hiddenAccounts(*this, StateGroup::accounts,
                     persisted(QStringLiteral("hiddenAccounts"), QSet<QString>())),
      notificationLead(
          *this, StateGroup::settings,
          persisted(QStringLiteral("notificationLead"), 10, &AppState::notificationLeadDidChange)),
      defaultEventDurationMinutes(*this, StateGroup::settings,
                                  persisted(QStringLiteral("defaultEventDurationMinutes"), 60)),
      timeZoneIdentifier(*this, StateGroup::settings, QString::fromUtf8(appTimeZone().id())),
      globalQuickEntryEnabled(*this, StateGroup::settings,
                              persisted(QStringLiteral("globalQuickEntryEnabled"), true,
                                        &AppState::globalQuickEntryEnabledDidChange)),
      travelHomeBase(*this, StateGroup::settings, persisted(QStringLiteral("travelHomeBase"), QString())),
      travelModeRaw(*this, StateGroup::settings,
                    persisted(QStringLiteral("travelModeRaw"), QStringLiteral("automobile"))),
      leaveNotificationsEnabled(*this, StateGroup::settings,
                                persisted(QStringLiteral("leaveNotificationsEnabled"), false,
                                          &AppState::leaveNotificationsEnabledDidChange)),
      dailySummaryEnabled(
          *this, StateGroup::settings,
          persisted(QStringLiteral("dailySummaryEnabled"), false, &AppState::dailySummaryEnabledDidChange)),
      dailySummaryHour(
          *this, StateGroup::settings,
          persisted(QStringLiteral("dailySummaryHour"), 8, &AppState::dailySummaryHourDidChange)),
      dailySummaryMinute(
          *this, StateGroup::settings,
          persisted(QStringLiteral("dailySummaryMinute"), 0, &AppState::dailySummaryMinuteDidChange)),
      themeId(
          *this, StateGroup::appearance,
          persisted(QStringLiteral("themeId"), QStringLiteral("tokyo-night"), &AppState::themeIdDidChange)),
      fontFamilyId(*this, StateGroup::appearance,
                   persisted(QStringLiteral("fontFamilyId"), QStringLiteral("system"),
                             &AppState::fontFamilyIdDidChange)),
      backgroundImagePath(*this, StateGroup::appearance,
                          persisted(QStringLiteral("backgroundImagePath"), std::optional<QString>(),
                                    &AppState::backgroundImagePathDidChange)),
      backgroundDim(*this, StateGroup::appearance, persisted(QStringLiteral("backgroundDim"), 0.45)),
      itemOpacity(*this, StateGroup::appearance, persisted(QStringLiteral("itemOpacity"), 1.0)),
      eventFillStrength(*this, StateGroup::appearance, persisted(QStringLiteral("eventFillStrength"), 1.0)),
      backgroundVideoPath(*this, StateGroup::appearance,
                          persisted(QStringLiteral("backgroundVideoPath"), std::optional<QString>())),
      travelModeEnabled(
          *this, StateGroup::appearance,
          persisted(QStringLiteral("travelModeEnabled"), false, &AppState::travelModeEnabledDidChange)),
      autoBackgroundName(*this, StateGroup::appearance,
                         persisted(QStringLiteral("autoBackgroundName"), std::optional<QString>())),
      travelModeMode(*this, StateGroup::appearance,
                     persisted(QStringLiteral("travelModeMode"), QStringLiteral("both"))),
      likedBackgroundTags(*this, StateGroup::appearance,
                          persisted(QStringLiteral("likedBackgroundTags"), QStringList())),
      travelTastes(*this, StateGroup::appearance, persisted(QStringLiteral("travelTastes"), QStringList())),
      lastAutoRefresh(QDateTime::fromMSecsSinceEpoch(
          qRound64(defaultsDouble(QStringLiteral("lastAutoRefresh"), 0, preferences()) * 1000.0),
          QTimeZone::utc())),
      lastAutoBucket(defaultsString(QStringLiteral("lastAutoBucket"), preferences()).value_or(QString())),
      lastEventSync(QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()).addYears(-2000)),
      lastFullSync(lastEventSync),
      lastWeatherSync(lastEventSync),
      lastStockSync(lastEventSync),
      lastNewsSync(lastEventSync),
      lastSubscriptionSync(lastEventSync),
      m_calendarSetStore(QStringLiteral("calendarSets"), preferences()),
      m_subscriptionStore(QStringLiteral("calendarSubscriptions"), preferences()) {
    // Each state has its own loader: it keeps track of which of the state's loads is the newest.
    if (!m_services.events) {
        m_services.events = new EventLoader(this);
    }
}

AppState::~AppState() = default;

void AppState::willChange() {
    Q_EMIT objectWillChange();
}

void AppState::didChange(StateGroup group) {
    switch (group) {
        case StateGroup::accounts:
            Q_EMIT accountsChanged();
            break;
        case StateGroup::calendars:
            Q_EMIT calendarsChanged();
            break;
        case StateGroup::events:
            Q_EMIT eventsChanged();
            break;
        case StateGroup::reminders:
            Q_EMIT remindersChanged();
            break;
        case StateGroup::navigation:
            Q_EMIT navigationChanged();
            break;
        case StateGroup::requests:
            Q_EMIT requestsChanged();
            break;
        case StateGroup::search:
            Q_EMIT searchChanged();
            break;
        case StateGroup::import:
            Q_EMIT importChanged();
            break;
        case StateGroup::feeds:
            Q_EMIT feedsChanged();
            break;
        case StateGroup::appearance:
            Q_EMIT appearanceChanged();
            break;
        case StateGroup::zoom:
            Q_EMIT zoomChanged();
            break;
        case StateGroup::status:
            Q_EMIT statusChanged();
            break;
        case StateGroup::settings:
            Q_EMIT settingsChanged();
            break;
    }
    Q_EMIT changed();
}

QString AppState::appSupportDirectory() {
    return AppPaths::appSupportDirectory();
}

QString AppState::avatarURL() {
    return appSupportDirectory() + QStringLiteral("/avatar.png");
}

void AppState::setAppTimeZone(const QString& identifier) {
    if (identifier == timeZoneIdentifier.value()) {
        return;
    }
    ::setAppTimeZone(identifier);
    timeZoneIdentifier = QString::fromUtf8(appTimeZone().id());
    lifecycle().timeZoneChanged();
    // Forced: the loaded window did not change, but every day boundary did.
    startRefresh(true);
}

QCoro::Task<> AppState::refresh(bool force) {
    if (force) {
        // Forced after the application's own writes and changes of accounts or settings, which may
        // reach days beyond the window.
        markSearchCorpusStale();
    }
    return eventRefresher().refresh(*this, force);
}

QCoro::Task<> AppState::refreshIncremental(QDateTime since) {
    return eventRefresher().refreshIncremental(*this, std::move(since));
}

QCoro::Task<RangeEvents> AppState::fetchEventsInRange(QDate first, QDate last) {
    return eventRefresher().fetchEventsInRange(*this, first, last);
}

QCoro::Task<> AppState::reloadLocalCalendars(QStringList calendarIds) {
    return eventRefresher().reloadLocalCalendars(*this, std::move(calendarIds));
}

void AppState::loadYearEventDays(bool force) {
    eventRefresher().loadYearEventDays(*this, force);
}

void AppState::startRefresh(bool force) {
    // Detached: nobody awaits it, and it must not touch a state object that is gone by the time it runs.
    [](QPointer<AppState> self, bool force) -> QCoro::Task<> {
        if (self) {
            co_await self->refresh(force);
        }
    }(this, force);
}
