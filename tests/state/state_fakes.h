/*
 * Lets a test decide beforehand what the state's services answer, and read afterwards what was
 * asked of them. The test fills the public fields of a fake, and the calls record their arguments
 * and then answer, or throw, from those fields. Gates can hold a sign-in or a calendar listing
 * half way, so the test can act while the state is waiting. StateFixture passes the addresses of
 * its fakes to the state, which therefore must not outlive the fixture. The free functions build
 * calendars and accounts, run pending tasks and compare lists and stored preferences.
 */
#pragma once

// Recording stand-ins for the services the state object calls, and a fixture that builds a state object
// over them with a fresh in-memory preferences store.

#include "foundation/app_error.h"
#include "foundation/locale_settings.h"
#include "platform/preferences_store.h"
#include "services/calendar_api_error.h"
#include "services/event_kit_service.h"
#include "services/google_calendar_api.h"
#include "services/oauth_error.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/event_refresher.h"
#include "support/gate.h"
#include "support/locale_scopes.h"
#include "support/qstring_printer.h"
#include "support/unscripted_calendar_api.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

// googletest finds this overload by the type of its argument and uses it in failure messages,
// which then read like "part written, later half abc".
inline void PrintTo(const EventWriteOutcome& outcome, std::ostream* out) {
    // Indexed by the number of the enum value, so the words must stand in the enum's order, and a
    // new value there needs a word here.
    const char* const extents[] = {"nothing", "part", "all"};
    *out << extents[static_cast<int>(outcome.written)] << " written";
    if (outcome.laterHalfId) {
        *out << ", later half " << outcome.laterHalfId->toStdString();
    }
}

template <typename Error>
std::exception_ptr errorOf(const Error& error) {
    // Copies the error under its static type. Pass the concrete error: through a reference to a
    // base class the derived part would be cut off, and handlers for the derived type would not
    // match.
    return std::make_exception_ptr(error);
}

class FakeOAuthManager final : public OAuthManager {
public:
    QStringList storedAccounts;  // kept in ascending order, as the real manager answers
    // Answers of the next sign-ins, in order: the e-mail that signed in, or an error.
    std::deque<std::variant<QString, std::exception_ptr>> signInResults;
    // One entry for each sign-in, and an empty optional where the state gave no hint.
    QList<std::optional<QString>> signInHints;
    QStringList deletedTokens;
    int allAccountsCalls = 0;
    // When set, every sign-in waits here (as for the user in the browser) until the gate is opened.
    std::shared_ptr<Gate> signInGate;

    QCoro::Task<> resetIfClientChanged() override { co_return; }
    QCoro::Task<QStringList> allAccounts() override {
        ++allAccountsCalls;
        // A copy: QCoro moves from an lvalue given to co_return, which would empty the member.
        const QStringList accounts = storedAccounts;
        co_return accounts;
    }
    QCoro::Task<QString> signIn(std::optional<QString> loginHint) override {
        // Recorded before the wait, so a test can check the hint while the sign-in is still open.
        // The result is looked up after the wait and may be scripted in between.
        signInHints.append(loginHint);
        if (const std::shared_ptr<Gate> gate = signInGate) {
            co_await gate->wait();
        }
        if (signInResults.empty()) {
            // A sign-in that was not scripted fails with an error and does not invent an account.
            throw OAuthError::noCode();
        }
        // Copied before pop_front destroys the element. An error is used up in the same way as an
        // address, so the next sign-in gets the next entry.
        const auto result = signInResults.front();
        signInResults.pop_front();
        if (const auto* error = std::get_if<std::exception_ptr>(&result)) {
            std::rethrow_exception(*error);
        }
        const QString email = std::get<QString>(result);
        // The token is stored under the address that signed in; Google gives one address per account,
        // whatever letter case was typed.
        bool known = false;
        for (const QString& stored : storedAccounts) {
            known = known || stored.compare(email, Qt::CaseInsensitive) == 0;
        }
        if (!known) {
            storedAccounts.append(email);
            // Sorting after each addition keeps the ascending order that allAccounts answers.
            storedAccounts.sort();
        }
        co_return email;
    }
    QCoro::Task<std::optional<OAuthToken>> loadToken(QString) override { co_return std::nullopt; }
    QCoro::Task<> deleteToken(QString email) override {
        deletedTokens.append(email);
        // Compares the exact spelling, unlike signIn, so an address in another letter case is
        // recorded as deleted but removes no account.
        storedAccounts.removeAll(email);
        co_return;
    }
    QCoro::Task<QString> validAccessToken(QString) override { co_return QStringLiteral("token"); }
    QCoro::Task<Profile> fetchProfile(QString) override {
        throw OAuthError::noRefreshToken();
        co_return Profile();
    }
};

class FakeCalendarAPI final : public UnscriptedCalendarAPI {
public:
    struct Created {
        QString account;
        QString name;
        QString colorHex;
        // Lets a test compare the whole list of requests with an expected one in a single check.
        bool operator==(const Created&) const = default;
    };

    // What listCalendars answers for each account; an account without an entry answers an empty list.
    QHash<QString, std::variant<QList<CalendarInfo>, std::exception_ptr>> lists;
    QStringList listRequests;
    QList<Created> created;
    // Stays set after use, unlike the sign-in results, so every creation fails until the test
    // clears it.
    std::optional<std::exception_ptr> createError;
    // Calendars that a successful createCalendar appends to the account's list.
    bool createAddsToList = true;

    // The next request of this account's list waits until the returned gate is opened, and then answers
    // what `lists` holds at that moment.
    std::shared_ptr<Gate> holdNextList(const QString& account) {
        auto gate = std::make_shared<Gate>();
        // Gates queue up per account. Two calls hold the next two requests in that order, and a
        // third request passes freely.
        m_held[account].push_back(gate);
        return gate;
    }

    QCoro::Task<QList<CalendarInfo>> listCalendars(QString accountEmail) override {
        listRequests.append(accountEmail);
        std::shared_ptr<Gate> gate;
        if (auto held = m_held.find(accountEmail); held != m_held.end() && !held->empty()) {
            gate = held->front();
            // The gate leaves the queue before the wait, so a second request made meanwhile does
            // not stop at the same one. No iterator is used after the suspension, when the test
            // may have changed the hash.
            held->pop_front();
        }
        if (gate) {
            co_await gate->wait();
        }
        const auto answer = lists.value(accountEmail, QList<CalendarInfo>());
        if (const auto* error = std::get_if<std::exception_ptr>(&answer)) {
            std::rethrow_exception(*error);
        }
        co_return std::get<QList<CalendarInfo>>(answer);
    }

    QCoro::Task<QString> createCalendar(QString accountEmail, QString name, QString colorHex) override {
        // Recorded before the error check, so the list holds attempts and not just calendars that
        // were made.
        created.append({accountEmail, name, colorHex});
        if (createError) {
            std::rethrow_exception(*createError);
        }
        // Numbered by attempts: the first creation gives new-1, and after one failed attempt the
        // next success gives new-2.
        const QString id = QStringLiteral("new-%1@group.calendar.google.com").arg(created.size());
        if (createAddsToList) {
            auto answer = lists.value(accountEmail, QList<CalendarInfo>());
            // An account scripted to answer an error keeps that error, while an account without an
            // entry gets its first list here.
            if (auto* list = std::get_if<QList<CalendarInfo>>(&answer)) {
                CalendarInfo calendar;
                calendar.id = id;
                calendar.accountEmail = accountEmail;
                calendar.summary = name;
                calendar.backgroundColorHex = colorHex;
                calendar.selected = true;
                calendar.isMutable = true;
                calendar.accessRole = QStringLiteral("owner");
                list->append(calendar);
                // The list was changed in a copy, so it has to be put back, or the next listing
                // would not show the new calendar.
                lists.insert(accountEmail, answer);
            }
        }
        co_return id;
    }

private:
    QHash<QString, std::deque<std::shared_ptr<Gate>>> m_held;
};

class FakeEventKitService final : public EventKitService {
public:
    struct Created {
        QString title;
        std::optional<QString> sourceId;
        QString colorHex;
        bool operator==(const Created&) const = default;
    };

    StoreAccessStatus status = StoreAccessStatus::fullAccess;
    // What a request for access leaves behind.
    StoreAccessStatus statusAfterRequest = StoreAccessStatus::fullAccess;
    int accessRequests = 0;
    QList<CalendarInfo> storeCalendars;
    std::optional<QString> storeDefaultCalendar;
    QList<EventKitSource> storeSources;
    QList<Created> created;
    mutable int calendarsCalls = 0;

    [[nodiscard]] StoreAccessStatus eventAuthorizationStatus() const override { return status; }
    QCoro::Task<bool> requestAccess() override {
        ++accessRequests;
        // The status changes before the answer is given, so a state that reads it afterwards sees
        // the result of the request. With statusAfterRequest at denied, the answer is false and
        // the status stays denied.
        status = statusAfterRequest;
        co_return status == StoreAccessStatus::fullAccess;
    }
    QCoro::Task<QList<CalendarInfo>> calendars() override {
        ++calendarsCalls;
        // A copy: QCoro moves from what a coroutine returns by name.
        co_return QList<CalendarInfo>(storeCalendars);
    }
    QCoro::Task<std::optional<QString>> defaultCalendarId() override {
        co_return std::optional<QString>(storeDefaultCalendar);
    }
    [[nodiscard]] QList<EventKitSource> sources() const override { return storeSources; }
    void createCalendar(const QString& title, const std::optional<QString>& sourceId,
                        const QString& colorHex) override {
        // Recorded even if the creation then fails. This is a plain function, so its error is
        // thrown straight out of the call.
        created.append({title, sourceId, colorHex});
        bool found = false;
        for (const EventKitSource& source : storeSources) {
            // A missing source id matches nothing. With the default empty storeSources, each
            // creation therefore ends in the error below.
            found = found || (sourceId && source.id == *sourceId);
        }
        if (!found) {
            throw AppError(QStringLiteral("カレンダーの追加先が見つかりません。"),
                           QStringLiteral("There is no source to add the calendar to."));
        }
    }  // Event reads and writes: none in the store.
    QCoro::Task<QList<CalendarEvent>> events(QStringList, QDateTime, QDateTime) override { co_return {}; }
    QCoro::Task<QString> createEvent(EventDraft, QString) override {
        throw CalendarStoreError(CalendarStoreError::Kind::calendarNotFound);
        // Not reached, but without a co_return this would be no coroutine, and the error would
        // leave the call itself and not the awaited task.
        co_return QString();
    }
    QCoro::Task<std::optional<QString>> updateEvent(QString, EventDraft, StoreSpan,
                                                    std::optional<EventDraft>) override {
        throw CalendarStoreError(CalendarStoreError::Kind::eventNotFound);
        co_return std::nullopt;
    }
    // Succeeds without doing anything, whereas updating or moving an event fails because the store
    // has none.
    QCoro::Task<> deleteEvent(QString, StoreSpan) override { co_return; }
    QCoro::Task<> moveEvent(QString, QString) override {
        throw CalendarStoreError(CalendarStoreError::Kind::eventNotFound);
        co_return;
    }
    QCoro::Task<std::optional<StoreItemFile>> eventFile(QString) override { co_return std::nullopt; }
    QCoro::Task<StoreItemFile> calendarFile(QString, QString) override {
        throw CalendarStoreError(CalendarStoreError::Kind::calendarNotFound);
        co_return StoreItemFile();
    }
    QCoro::Task<> replaceCalendarFile(StoreItemFile) override {
        throw CalendarStoreError(CalendarStoreError::Kind::calendarNotFound);
        co_return;
    }
};

// Counts what the state asks of the event loading.
class RecordingEventRefresher final : public EventRefresher {
public:
    QList<bool> refreshes;  // the force flag of each refresh, in call order
    QList<bool> yearLoads;  // the force flag of each loadYearEventDays
    int incrementalRefreshes = 0;
    int rangeFetches = 0;

    QCoro::Task<> refresh(AppState&, bool force) override {
        refreshes.append(force);
        co_return;
    }
    QCoro::Task<> refreshIncremental(AppState&, QDateTime) override {
        ++incrementalRefreshes;
        co_return;
    }
    QCoro::Task<RangeEvents> fetchEventsInRange(AppState&, QDate, QDate) override {
        ++rangeFetches;
        co_return RangeEvents();
    }
    void loadYearEventDays(AppState&, bool force) override { yearLoads.append(force); }

    // True until the first request of either kind. The counts are not reset between steps, so a
    // test that wants a fresh look has to clear them itself.
    [[nodiscard]] bool idle() const {
        return refreshes.isEmpty() && yearLoads.isEmpty() && incrementalRefreshes == 0 && rangeFetches == 0;
    }
};

// The whole preferences tree, to compare before and after.
inline QVariantMap snapshot(const PreferencesStore& store) {
    // The map is ordered by key, so two snapshots compare equal however the store happens to list
    // its keys.
    QVariantMap tree;
    for (const QString& key : store.keys()) {
        // Relies on the store having a value for each key that it lists, as an empty answer is not
        // checked for here.
        tree.insert(key, *store.value(key));
    }
    return tree;
}

// Equal value and the same stored kind: a double is no integer, a text no number.
inline ::testing::AssertionResult storedAs(const PreferencesStore& store, const QString& key,
                                           const std::optional<QVariant>& expected) {
    const std::optional<QVariant> stored = store.value(key);
    // Expecting no value means that the key must be absent. A key stored with an empty or false
    // value fails.
    if (!expected) {
        return stored ? ::testing::AssertionFailure() << "key present: " << stored->toString().toStdString()
                      : ::testing::AssertionSuccess();
    }
    if (!stored) {
        return ::testing::AssertionFailure() << "key absent";
    }
    // The types are compared as well, because QVariant's own comparison treats numbers of
    // different types as equal: an integer 5 equals a double 5.0.
    if (stored->typeId() != expected->typeId() || *stored != *expected) {
        return ::testing::AssertionFailure()
               << "stored " << stored->typeName() << " " << stored->toString().toStdString() << ", expected "
               << expected->typeName() << " " << expected->toString().toStdString();
    }
    return ::testing::AssertionSuccess();
}

inline QVariant textList(const QStringList& values) {
    // Built as a list of variants and not as a QStringList, which is another type to QVariant and
    // would fail the type check in storedAs.
    QVariantList list;
    for (const QString& value : values) {
        list.append(value);
    }
    return list;
}

// Lets the detached tasks that the state starts run to their end.
inline void drainEvents() {
    // Work done in one round may queue more for the next, hence the repetition. processEvents does
    // not wait, so timers that are not yet due and work on other threads are not covered.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

inline CalendarInfo googleCalendar(const QString& account, const QString& id, bool selected = true,
                                   bool primary = false, bool isMutable = true) {
    CalendarInfo calendar;
    calendar.id = id;
    calendar.accountEmail = account;
    calendar.summary = id;
    calendar.backgroundColorHex = QStringLiteral("#039BE5");
    calendar.primary = primary;
    calendar.selected = selected;
    calendar.provider = CalendarProvider::google;
    calendar.isMutable = isMutable;
    // Follows isMutable, so the role and the flag cannot contradict each other in a test calendar.
    calendar.accessRole = isMutable ? QStringLiteral("owner") : QStringLiteral("reader");
    return calendar;
}

inline CalendarInfo localCalendar(const QString& sourceTitle, const QString& id,
                                  std::optional<EventKitSourceKind> kind, bool isMutable = true) {
    CalendarInfo calendar;
    calendar.id = id;
    // A local calendar carries the title of its source in the field where a Google calendar has
    // its account.
    calendar.accountEmail = sourceTitle;
    calendar.summary = id;
    calendar.backgroundColorHex = QStringLiteral("#FF9500");
    calendar.selected = true;
    calendar.provider = CalendarProvider::eventKit;
    calendar.isMutable = isMutable;
    calendar.eventKitSourceKind = kind;
    return calendar;
}

inline GoogleAccount account(const QString& email) {
    return GoogleAccount{email, email};
}

inline QStringList keysOf(const QList<CalendarInfo>& calendars) {
    QStringList keys;
    for (const CalendarInfo& calendar : calendars) {
        keys.append(calendar.calendarKey());
    }
    return keys;
}

inline QStringList selectedKeysOf(const QList<CalendarInfo>& calendars) {
    QStringList keys;
    for (const CalendarInfo& calendar : calendars) {
        // Keeps the order of the calendars, so the result can be compared with a literal list.
        if (calendar.selected) {
            keys.append(calendar.calendarKey());
        }
    }
    return keys;
}

// A state object over recording fakes and its own preferences store.
class StateFixture : public ::testing::Test {
protected:
    InMemoryPreferencesStore m_store;
    FakeOAuthManager m_oauth;
    FakeCalendarAPI m_api;
    FakeEventKitService m_eventKit;
    RecordingEventRefresher m_refresher;

    [[nodiscard]] AppStateServices services() {
        // Sets the five services that are faked here and leaves the other fields at their
        // defaults.
        AppStateServices services;
        services.preferences = &m_store;
        services.oauth = &m_oauth;
        services.calendarAPI = &m_api;
        services.eventKit = &m_eventKit;
        services.events = &m_refresher;
        return services;
    }
    // The caller owns the state. Several states made in one test share the same store and fakes,
    // so a later one sees what an earlier one stored.
    [[nodiscard]] std::unique_ptr<AppState> makeState() { return std::make_unique<AppState>(services()); }
};
