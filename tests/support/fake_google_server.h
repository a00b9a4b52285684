#pragma once

#include "support/fake_google_errors.h"
#include "support/fake_google_oauth.h"
#include "support/fake_http_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Which requests a fault or a delay applies to. Paths are those below the API root, decoded, such as
// "/calendars/me@example.com/events" or "/users/me/calendarList".
struct GoogleRequestMatch {
    QByteArray method;          // empty: any method
    QString path;               // empty: any path
    bool pathIsPrefix = false;  // match every path that starts with `path`
    QString account;            // empty: any caller; otherwise only requests bearing this account's token
    QByteArray bodyContains;    // empty: any body; otherwise only requests whose body holds these bytes

    [[nodiscard]] static GoogleRequestMatch any() { return {}; }
    [[nodiscard]] static GoogleRequestMatch to(QByteArray method, QString path) {
        return {std::move(method), std::move(path), false, {}, {}};
    }
    // One of several requests to the same path, told apart by what it sends.
    [[nodiscard]] static GoogleRequestMatch sending(QByteArray method, QString path, QByteArray bodyPart) {
        return {std::move(method), std::move(path), false, {}, std::move(bodyPart)};
    }
    // Every request about one calendar: its events, single events, moves and instances.
    [[nodiscard]] static GoogleRequestMatch calendar(const QString& calendarId) {
        return {{}, QStringLiteral("/calendars/") + calendarId + QLatin1Char('/'), true, {}, {}};
    }
    [[nodiscard]] static GoogleRequestMatch ofAccount(QString email) {
        return {{}, {}, false, std::move(email), {}};
    }
};

// An in-process stand-in for the Google Calendar REST interface, version 3, on 127.0.0.1.
//
// The client's root address is `apiRoot()` (the server's address and "/calendar/v3"). Each account has its
// own calendars and events and is chosen by the bearer token of the request; an unknown or missing token gets
// 401 in Google's error shape. Answers carry the fields and shapes Google sends: events are listed with
// Google's paging, time window, recurring-series expansion, deletions shown as "cancelled", and event times
// written in the calendar's time zone.
//
// Tests seed and inspect the state directly (addAccount, addCalendar, addEvent, event, storedEvents), inject
// statuses, raw answers and delays per request, and read the request log of the underlying FakeHttpServer.
// Google's sign-in, token and user-info endpoints are `oauth()`; the access tokens it hands out are the
// calendar accounts' tokens from then on. Other requests outside "/calendar/v3" fall through to the
// underlying server's own script.
class FakeGoogleServer {
public:
    FakeGoogleServer();

    [[nodiscard]] FakeHttpServer& http() { return m_http; }
    [[nodiscard]] FakeGoogleOAuth& oauth() { return m_oauth; }
    // "http://127.0.0.1:<port>/calendar/v3".
    [[nodiscard]] QString apiRoot() const;
    [[nodiscard]] QString url(const QString& path = {}) const { return m_http.url(path); }

    // The request log. `apiPath` is below the API root and decoded, as in GoogleRequestMatch.
    [[nodiscard]] const QList<RecordedRequest>& requests() const { return m_http.requests(); }
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QByteArray& method, const QString& apiPath) const;

    // --- State --------------------------------------------------------------------------------------------
    // An account with its primary calendar (id = e-mail, "primary": true, access role "owner") in `timeZone`.
    void addAccount(const QString& email, const QString& accessToken,
                    const QString& timeZone = QStringLiteral("UTC"));
    // Replaces the account's token; the previous one is answered with 401 from now on.
    void setAccessToken(const QString& email, const QString& accessToken);

    // Adds a calendar-list entry and its calendar. `entry` needs "id"; missing "summary", "timeZone",
    // "accessRole" ("owner"), colours, "defaultReminders", "kind" and "etag" are filled in as Google would.
    // "primary" and "selected" are left as given. A key given as JSON null is left out.
    void addCalendar(const QString& email, QJsonObject entry);

    // Stores an event as an insert would (defaults, validation), without a request. "id" may be given, and
    // so may "status", "updated" and "created"; an exception of a series is seeded with "recurringEventId"
    // and "originalStartTime" (its id is then derived from them). Returns the id; a refused event fails the
    // test.
    QString addEvent(const QString& email, const QString& calendarId, QJsonObject event);

    // Another device's change of a stored event, as Google makes it: a patch of `fields` (new etag, new
    // "updated"). / Another device's deletion (the record stays as "cancelled"). A refused change fails
    // the test.
    void changeAsAnotherDevice(const QString& email, const QString& calendarId, const QString& eventId,
                               const QJsonObject& fields);
    void deleteAsAnotherDevice(const QString& email, const QString& calendarId, const QString& eventId);

    // The event as events.get would answer it (stored records, deleted ones included, and unmodified
    // occurrences of a series), or nullopt.
    [[nodiscard]] std::optional<QJsonObject> event(const QString& email, const QString& calendarId,
                                                   const QString& eventId) const;
    // Every stored record of a calendar in storage order: single events, series, modified or cancelled
    // occurrences and deleted events (status "cancelled"); times as the calendar's responses show them,
    // and a changed occurrence as Google shows it: the series as it is now in all it did not change.
    // An occurrence is changed or cancelled under its original start, which names it for good: once the
    // series' rules or start no longer make an occurrence there, its record hides none and shows the
    // series' values at that start in all it did not change (listed or not: setOrphanedExceptions).
    [[nodiscard]] QList<QJsonObject> storedEvents(const QString& email, const QString& calendarId) const;
    [[nodiscard]] std::optional<QJsonObject> calendarListEntry(const QString& email,
                                                               const QString& calendarId) const;
    [[nodiscard]] QStringList calendarIds(const QString& email) const;

    // --- Faults -------------------------------------------------------------------------------------------
    // The next `times` matching requests are answered with `status` in Google's error shape (or `error`),
    // without touching the state. times < 0: every matching request until clearFaults().
    void failNext(const GoogleRequestMatch& match, int status, int times = 1);
    void failNext(const GoogleRequestMatch& match, const fake_google::GoogleError& error, int times = 1);
    // The next `times` matching requests get this answer as it stands (a body that is not JSON, a dropped
    // connection, a hang), without touching the state.
    void answerNext(const GoogleRequestMatch& match, ScriptedResponse response, int times = 1);
    // The next matching request is carried out but never answered: the change is made and the client's
    // timeout has to act.
    void loseAnswerOfNext(const GoogleRequestMatch& match);
    // The next matching request is carried out at once, but its answer is sent only after `milliseconds`:
    // past the client's limit, the client has given up by then (a change made whose answer is lost).
    void answerLateAfterDoingNext(const GoogleRequestMatch& match, int milliseconds);
    // The next matching request is carried out, then its connection is closed before any answer. Qt sends
    // a request again whose connection closed so; the second one meets what the first one made (a 410
    // for a DELETE, a 412 for a change meant for the old version), as it would at Google.
    void dropConnectionAfterDoingNext(const GoogleRequestMatch& match);
    // The next matching request is carried out only once the client has given up waiting for it (closed
    // the connection after its timeout), and never answered: a request that reaches Google late.
    void answerLateNext(const GoogleRequestMatch& match);
    // Runs `elsewhere` (another device's change, say) right after the next matching request is carried out
    // and before its answer goes: what the client meets in its next requests.
    void afterDoingNext(const GoogleRequestMatch& match, std::function<void()> elsewhere);
    // Every matching request is answered after `milliseconds`; the latest matching setting wins.
    void setDelay(const GoogleRequestMatch& match, int milliseconds);
    // Every matching request is carried out at once, but its answer waits until releaseHeldAnswers():
    // a slow answer whose end the test decides, until clearFaults().
    void holdAnswersOf(const GoogleRequestMatch& match);
    // Every matching request waits on its way until releaseHeldAnswers(), and is carried out and answered
    // only then, with the answers held before it in the order they came: a request slow to reach Google,
    // which requests sent after it overtake. Until clearFaults().
    void holdRequestsOf(const GoogleRequestMatch& match);
    void releaseHeldAnswers() { m_http.releaseHeld(); }
    [[nodiscard]] int heldAnswerCount() const { return m_http.heldCount(); }
    void clearFaults();

    // What listings (events.list, events.instances) show of an occurrence changed or deleted on its own
    // once its series' rules or start no longer make its original start. Google documents only that the
    // original start names the occurrence for good, not what becomes of such a record. `listed` (the less
    // kind of the two, and the default) keeps listing it under its original start, with what it changed
    // itself over the series' values there; `hidden` has it stand for nothing until the series makes that
    // start again: a listing of changes since a time reports it, changed since then, as cancelled (a
    // client that loaded it must drop it), and events.get still answers it as stored.
    enum class OrphanedExceptions { listed, hidden };
    void setOrphanedExceptions(OrphanedExceptions shown) { m_orphanedExceptions = shown; }

    // A listing of changes with an "updatedMin" before `horizon` is answered with 410
    // ("updatedMinTooLongAgo"), as Google answers a client that has to load everything again.
    void setUpdatedMinHorizon(const QDateTime& horizon) { m_updatedMinHorizon = horizon; }

    struct Calendar {
        QJsonObject entry;          // the calendar-list entry
        QList<QJsonObject> events;  // storage order; times kept in UTC
    };
    struct Account {
        QString email;
        QString accessToken;
        QString timeZone;
        QList<Calendar> calendars;
    };

private:
    struct Fault {
        GoogleRequestMatch match;
        ScriptedResponse response;
        int remaining = 1;  // < 0: forever
        bool applyFirst = false;
        bool late = false;
        int answerAfterMs = 0;   // with applyFirst: the answer is sent after this long, else never
        bool dropAfter = false;  // with applyFirst: the connection is closed instead
    };
    struct Delay {
        GoogleRequestMatch match;
        int milliseconds = 0;
    };
    struct Interposed {
        GoogleRequestMatch match;
        std::function<void()> elsewhere;
    };
    // One request below the API root, as the routes see it.
    struct ApiRequest {
        QByteArray method;
        QStringList segments;                      // decoded path segments below "/calendar/v3"
        QList<std::pair<QString, QString>> query;  // decoded, in order, "+" read as a space
        QByteArray body;
        QByteArray ifMatch;  // the "If-Match" header: the etag the change is meant for
        Account* account = nullptr;

        [[nodiscard]] std::optional<QString> queryValue(const QString& name) const;
        [[nodiscard]] QStringList queryValues(const QString& name) const;
        [[nodiscard]] bool queryFlag(const QString& name) const;  // throws 400 for a value not true/false
        [[nodiscard]] QString path() const { return QLatin1Char('/') + segments.join(QLatin1Char('/')); }
    };

    std::optional<ScriptedResponse> handle(const RecordedRequest& request);
    [[nodiscard]] ApiRequest apiRequest(const RecordedRequest& recorded, const QByteArray& rawPath);
    // A change made straight to the state through the routes, as a request of `email` would make it.
    void changeDirectly(const QByteArray& method, const QString& email, const QStringList& segments,
                        const QJsonObject& body);
    ScriptedResponse route(ApiRequest& request);
    [[nodiscard]] bool matches(const GoogleRequestMatch& match, const ApiRequest& request) const;
    [[nodiscard]] Account* accountByToken(const QByteArray& authorization);
    [[nodiscard]] Account* accountByEmail(const QString& email);
    [[nodiscard]] const Account* accountByEmail(const QString& email) const;

    // Calendar list and calendars (fake_google_calendars.cpp).
    ScriptedResponse listCalendarList(const ApiRequest& request);
    ScriptedResponse getCalendarListEntry(const ApiRequest& request, const QString& calendarId);
    ScriptedResponse patchCalendarListEntry(const ApiRequest& request, const QString& calendarId);
    ScriptedResponse insertCalendar(const ApiRequest& request);
    QJsonObject completeCalendarEntry(const Account& account, QJsonObject entry);

    // Events (fake_google_events.cpp, fake_google_event_listing.cpp).
    ScriptedResponse listEvents(const ApiRequest& request, Calendar& calendar);
    ScriptedResponse listInstances(const ApiRequest& request, Calendar& calendar, const QString& eventId);
    ScriptedResponse insertEvent(const ApiRequest& request, Calendar& calendar);
    ScriptedResponse importEvent(const ApiRequest& request, Calendar& calendar);
    ScriptedResponse getEvent(const ApiRequest& request, Calendar& calendar, const QString& eventId);
    ScriptedResponse writeEvent(const ApiRequest& request, Calendar& calendar, const QString& eventId);
    ScriptedResponse deleteEvent(const ApiRequest& request, Calendar& calendar, const QString& eventId);
    ScriptedResponse moveEvent(const ApiRequest& request, Calendar& calendar, const QString& eventId);

    QJsonObject createEvent(const Account& account, Calendar& calendar, QJsonObject body,
                            int conferenceDataVersion, bool seeding);
    [[nodiscard]] std::optional<QJsonObject> resolveEvent(const Calendar& calendar,
                                                          const QString& eventId) const;
    [[nodiscard]] Calendar& calendarFor(Account& account, const QString& calendarId);
    [[nodiscard]] const Calendar* findCalendar(const Account& account, const QString& calendarId) const;
    void stamp(QJsonObject& record);
    [[nodiscard]] QString newEventId();
    [[nodiscard]] QString newEtag();

    FakeHttpServer m_http;
    FakeGoogleOAuth m_oauth;
    QMap<QString, Account> m_accounts;  // by e-mail
    QList<Fault> m_faults;
    QList<Delay> m_delays;
    QList<Interposed> m_interposed;
    QList<GoogleRequestMatch> m_holds;
    QList<GoogleRequestMatch> m_requestHolds;
    QRandomGenerator m_random{20240501};  // fixed seed: identifiers are the same on every run
    qint64 m_etagCounter = 0;
    QDateTime m_updatedMinHorizon;
    OrphanedExceptions m_orphanedExceptions = OrphanedExceptions::listed;
};
