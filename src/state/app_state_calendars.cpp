// The calendar list: Google calendars of every account, then the local store's calendars, each with
// the selected flag the user gave it in this run.
#include "foundation/app_error.h"
#include "foundation/stored_record_list.h"
#include "foundation/sync_log.h"
#include "platform/calendar_store.h"
#include "platform/vdir_calendar_store.h"
#include "services/calendar_api_error.h"
#include "services/event_kit_service.h"
#include "services/google_calendar_api.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"

#include <QPointer>

namespace {

// The calendar lists of the Google accounts as last read, for an account whose list cannot be read.
const QString kLastGoogleCalendarsKey = QStringLiteral("lastGoogleCalendars");

// Stands in for an account whose calendar list could not be fetched: the account keeps a group in the
// sidebar, and "primary" still names its main calendar in requests.
CalendarInfo placeholderCalendar(const QString& email) {
    CalendarInfo calendar;
    calendar.id = QStringLiteral("primary");
    calendar.accountEmail = email;
    calendar.summary = email;
    calendar.backgroundColorHex = kDefaultEventColorHex;
    calendar.primary = true;
    calendar.selected = true;
    calendar.provider = CalendarProvider::google;
    calendar.isMutable = true;
    return calendar;
}

bool isForbidden(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CalendarAPIError& api) {
        return api.kind() == CalendarAPIError::Kind::http && api.status() == 403;
    } catch (...) {
        return false;
    }
}

}  // namespace

QCoro::Task<> AppState::loadCalendars() {
    QPointer<AppState> self(this);
    const quint64 generation = ++calendarLoadGeneration;

    QList<CalendarInfo> loaded;
    QSet<QString> reauth;
    QSet<QString> fullAuth;
    QSet<QString> listFailures;
    StoredRecordList<CalendarInfo> lastKnown(kLastGoogleCalendarsKey, preferences());
    const QList<CalendarInfo> lastKnownCalendars = lastKnown.load();
    const QList<GoogleAccount> accountsAtStart = accounts.value();
    for (const GoogleAccount& account : accountsAtStart) {
        try {
            const QList<CalendarInfo> list = co_await calendarAPI().listCalendars(account.email);
            if (!self) {
                co_return;
            }
            loaded.append(list);
        } catch (...) {
            if (!self) {
                co_return;
            }
            const std::exception_ptr error = std::current_exception();
            if (OAuthManager::isInvalidGrant(error)) {
                reauth.insert(account.email);
                SyncLog::log(QStringLiteral("接続切れ ") + account.email + QStringLiteral(": ") +
                             errorDescription(error));
            } else {
                if (isForbidden(error)) {
                    fullAuth.insert(account.email);
                }
                SyncLog::log(QStringLiteral("カレンダー一覧の取得失敗 ") + account.email +
                             QStringLiteral(": ") + errorDescription(error));
            }
            listFailures.insert(account.email);
            // The account's last known list, so that one failed answer hides none of its calendars.
            QList<CalendarInfo> kept;
            for (const CalendarInfo& calendar : lastKnownCalendars) {
                if (calendar.accountEmail == account.email) {
                    kept.append(calendar);
                }
            }
            if (kept.isEmpty()) {
                kept.append(placeholderCalendar(account.email));
            }
            loaded.append(kept);
        }
    }

    // The local store's list comes from its thread, as its events do: the window goes on meanwhile.
    std::optional<QList<EventKitSource>> localSources;  // nothing: keep what is published
    std::optional<QString> localDefault;
    std::optional<QStringList> hiddenTitles;
    if (showSystemCalendars.value()) {
        refreshEventKitAuthorization();
        if (!eventKitAuthorized.value()) {
            localSources = QList<EventKitSource>();
        } else {
            const QList<CalendarInfo> localCalendars = co_await eventKit().calendars();
            if (!self) {
                co_return;
            }
            localDefault = co_await eventKit().defaultCalendarId();
            if (!self) {
                co_return;
            }
            const bool include = includeInternetAccounts.value();
            // No other program's calendar settings exist here to name disabled calendars.
            const QSet<QString> disabled = disabledCalendarKeys(std::nullopt);
            QSet<QString> titles;
            for (const CalendarInfo& calendar : filterInternetAccounts(localCalendars, include)) {
                if (!disabled.isEmpty() && disabled.contains(calendar.id)) {
                    continue;
                }
                titles.insert(calendar.accountEmail);
                loaded.append(calendar);
            }
            const QList<EventKitSource> allSources = eventKit().sources();
            QList<EventKitSource> shown;
            for (const EventKitSource& source : filterInternetAccounts(allSources, include)) {
                // The local source stays without calendars, so that its group can make the first one.
                if (titles.contains(source.title) || source.id == VdirCalendarStore::sourceId()) {
                    shown.append(source);
                }
            }
            localSources = shown;
            hiddenTitles = include ? QStringList() : internetAccountSourceTitles(allSources);
        }
    } else {
        localSources = QList<EventKitSource>();
    }

    if (generation != calendarLoadGeneration) {
        co_return;  // a later load has started; it publishes its own, newer result
    }
    // The flags the user switched while this load was waiting are the ones to keep.
    QHash<QString, bool> previousSelection;
    for (const CalendarInfo& calendar : calendars.value()) {
        previousSelection.insert(calendar.calendarKey(), calendar.selected);
    }
    for (CalendarInfo& calendar : loaded) {
        const auto previous = previousSelection.constFind(calendar.calendarKey());
        if (previous != previousSelection.constEnd()) {
            calendar.selected = previous.value();
        }
    }
    if (localSources) {
        eventKitSources = *localSources;
    }
    if (hiddenTitles) {
        hiddenInternetAccounts = *hiddenTitles;
    }
    localDefaultCalendarId = localDefault;
    calendars = loaded;
    // Remembered: the lists read now, and for an account whose list failed, what was remembered before.
    QList<CalendarInfo> googleLists;
    for (const CalendarInfo& calendar : loaded) {
        if (calendar.provider == CalendarProvider::google && !listFailures.contains(calendar.accountEmail)) {
            googleLists.append(calendar);
        }
    }
    for (const CalendarInfo& calendar : lastKnownCalendars) {
        if (listFailures.contains(calendar.accountEmail)) {
            googleLists.append(calendar);
        }
    }
    lastKnown.save(googleLists);
    calendarListFailures = listFailures;
    needsFullAuth = fullAuth;
    needsReauth = reauth;
    didLoadCalendars = true;
}

QCoro::Task<> AppState::reloadChangedLocalStore(StoreChanges changes) {
    QPointer<AppState> self(this);
    bool readWhole = false;
    // The list takes the local calendars only while they are shown.
    if (changes.calendarListChanged && showSystemCalendars.value()) {
        const QString shownBefore = visibleWindowKey();
        co_await loadCalendars();
        if (!self) {
            co_return;
        }
        // A calendar that came or went changes what is shown: a load reads every calendar shown.
        if (visibleWindowKey() != shownBefore) {
            readWhole = true;
            co_await refresh(false);
        }
    }
    if (self && !readWhole && !changes.calendarIds.isEmpty()) {
        co_await reloadLocalCalendars(changes.calendarIds);
    }
    // As after every refresh of the events: the to-dos, which the notice may be about, are read again.
    if (self && remindersAuthorized.value()) {
        co_await refreshReminders();
    }
}

void AppState::refreshEventKitAuthorization() {
    const StoreAccessStatus status = eventKit().eventAuthorizationStatus();
    eventKitAuthorized = status == StoreAccessStatus::fullAccess;
    eventKitNotDetermined = status == StoreAccessStatus::notDetermined;
}

QList<CalendarInfo> AppState::visibleCalendarKeys() const {
    QList<CalendarInfo> visible;
    const QSet<QString>& hidden = hiddenAccounts.value();
    for (const CalendarInfo& calendar : calendars.value()) {
        if (calendar.selected && !hidden.contains(calendar.accountEmail)) {
            visible.append(calendar);
        }
    }
    if (accountDisplayMode.value() != AccountDisplayMode::single) {
        return visible;
    }
    std::optional<QString> shown = viewingAccount.value();
    if (!shown && !accounts->isEmpty()) {
        shown = accounts->first().email;
    }
    if (!shown) {
        return {};
    }
    visible.removeIf([&shown](const CalendarInfo& calendar) { return calendar.accountEmail != *shown; });
    return visible;
}

void AppState::toggleCalendar(const QString& calendarKey) {
    const QList<CalendarInfo>& list = calendars.value();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].calendarKey() == calendarKey) {
            calendars.modify(
                [i](QList<CalendarInfo>& entries) { entries[i].selected = !entries[i].selected; });
            break;
        }
    }
    loadYearEventDays(true);
    startRefresh(false);
}

QList<GoogleAccount> AppState::sidebarAccounts() const {
    if (accountDisplayMode.value() == AccountDisplayMode::single) {
        std::optional<QString> shown = viewingAccount.value();
        if (!shown && !accounts->isEmpty()) {
            shown = accounts->first().email;
        }
        QList<GoogleAccount> single;
        for (const GoogleAccount& account : accounts.value()) {
            if (shown && account.email == *shown) {
                single.append(account);
            }
        }
        return single;
    }
    return sidebarOrdered(accounts.value(), sidebarAccountOrder.value(),
                          [](const GoogleAccount& account) { return account.email; });
}

QStringList AppState::sidebarGroupOrder() const {
    QStringList order;
    for (const GoogleAccount& account : sidebarAccounts()) {
        order.append(account.email);
    }
    return order + orderedSourceTitles();
}

QStringList AppState::orderedSourceTitles() const {
    QStringList titles;
    for (const EventKitSource& source : sidebarOrdered(eventKitSources.value(), sidebarAccountOrder.value(),
                                                       [](const EventKitSource& s) { return s.title; })) {
        titles.append(source.title);
    }
    return titles;
}

// The drop starts from every connected account, not only those on show, so that a drop while one
// account is shown keeps the saved places of the others.
void AppState::moveSidebarGroup(const QString& draggedKey, const QString& targetKey) {
    if (draggedKey == targetKey) {
        return;
    }
    QStringList order;
    for (const GoogleAccount& account : sidebarOrdered(accounts.value(), sidebarAccountOrder.value(),
                                                       [](const GoogleAccount& a) { return a.email; })) {
        order.append(account.email);
    }
    sidebarAccountOrder = moveKeyBefore(draggedKey, targetKey, order + orderedSourceTitles());
}

QList<CalendarInfo> filterInternetAccounts(const QList<CalendarInfo>& calendars, bool include) {
    if (include) {
        return calendars;
    }
    QList<CalendarInfo> kept;
    for (const CalendarInfo& calendar : calendars) {
        if (calendar.eventKitSourceKind != EventKitSourceKind::internetAccount) {
            kept.append(calendar);
        }
    }
    return kept;
}

QList<EventKitSource> filterInternetAccounts(const QList<EventKitSource>& sources, bool include) {
    if (include) {
        return sources;
    }
    QList<EventKitSource> kept;
    for (const EventKitSource& source : sources) {
        if (source.kind != EventKitSourceKind::internetAccount) {
            kept.append(source);
        }
    }
    return kept;
}

QStringList internetAccountSourceTitles(const QList<EventKitSource>& sources) {
    QStringList titles;
    for (const EventKitSource& source : sources) {
        if (source.kind == EventKitSourceKind::internetAccount) {
            titles.append(source.title);
        }
    }
    return titles;
}

QStringList moveKeyBefore(const QString& key, const QString& target, const QStringList& list) {
    if (key == target || !list.contains(key)) {
        return list;
    }
    QStringList shortened = list;
    shortened.removeAt(shortened.indexOf(key));
    const qsizetype targetIndex = shortened.indexOf(target);
    if (targetIndex < 0) {
        return list;
    }
    shortened.insert(targetIndex, key);
    return shortened;
}

namespace {

QSet<QString> disabledIn(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QString:
            return {value.toString()};
        case QMetaType::QVariantList: {
            QSet<QString> keys;
            for (const QVariant& element : value.toList()) {
                if (element.typeId() == QMetaType::QString) {
                    keys.insert(element.toString());
                }
            }
            return keys;
        }
        case QMetaType::QVariantMap: {
            QSet<QString> keys;
            const QVariantMap map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it) {
                keys.unite(disabledIn(it.value()));
            }
            return keys;
        }
        default:
            return {};
    }
}

}  // namespace

QSet<QString> disabledCalendarKeys(const std::optional<QVariantMap>& domain) {
    if (!domain) {
        return {};
    }
    const auto value = domain->constFind(QStringLiteral("DisabledCalendars"));
    return value == domain->constEnd() ? QSet<QString>() : disabledIn(value.value());
}
