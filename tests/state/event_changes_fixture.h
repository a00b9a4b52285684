#pragma once

// The event changes of the state object against the fake Google server and a real local store, with
// the requests each change sent read back from the server's log.

#include "loading_fakes.h"

#include "state/event_editor_model.h"

#include "support/counting_calendar_api.h"
#include "support/patience.h"
#include "support/zoom_service_stub.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

// Makes meetings "8123456790" onwards; fails every creation while `failure` is set and every deletion
// while `deleteFailure` is.
class FakeZoomService final : public ZoomServiceStub {
public:
    struct Asked {
        QString topic;
        QDateTime start;
        int minutes = 0;
        QString timeZone;
        bool operator==(const Asked&) const = default;
    };
    QList<Asked> asked;
    std::optional<std::exception_ptr> failure;
    bool connectionLost = false;
    QString joinRoot = QStringLiteral("https://zoom.example/j/");  // zoom.us: a link events are read for
    QStringList deleted;  // every meeting asked to be deleted, also those that failed
    std::optional<std::exception_ptr> deleteFailure;

    QCoro::Task<bool> isConfigured() override { co_return !connectionLost; }
    QCoro::Task<ZoomMeeting> createMeeting(QString topic, QDateTime start, int durationMinutes,
                                           QString timeZone) override {
        asked.append({topic, start, durationMinutes, timeZone});
        if (failure) {
            std::rethrow_exception(*failure);
        }
        const QString id = QString::number(8123456789LL + asked.size());
        co_return ZoomMeeting{joinRoot + id, id, std::nullopt};
    }
    QCoro::Task<> deleteMeeting(QString meetingId) override {
        deleted.append(meetingId);
        if (deleteFailure) {
            std::rethrow_exception(*deleteFailure);
        }
        co_return;
    }
    [[nodiscard]] bool isConnectionLost(const std::exception_ptr&) const override { return connectionLost; }
};

class EventChangesFixture : public LoadingFixture {
protected:
    // `replyTimeout`: how long the client waits for an answer (LoadingFixture).
    explicit EventChangesFixture(std::chrono::milliseconds replyTimeout = std::chrono::milliseconds(10000))
        : LoadingFixture(replyTimeout) {
        useLanguage(QStringLiteral("en"));
    }

    std::unique_ptr<AppState> makeChangingState(const QList<CalendarInfo>& calendars) {
        AppStateServices withZoom = services();
        withZoom.zoom = &m_zoom;
        withZoom.calendarAPI = &m_calls;
        return makeState(calendars, withZoom);
    }

    // The editor over `event` (none: a new event), opened as the main window opens it.
    std::unique_ptr<EventEditorModel> editor(AppState& state, std::optional<CalendarEvent> event) {
        auto model = std::make_unique<EventEditorModel>(state, std::move(event), tokyo(2024, 3, 4),
                                                        NewEventTime::editorsHour, std::nullopt);
        model->loadInitialState();
        return model;
    }
    // Saves through the form's road and waits for its end; true when the editor closed.
    static bool saveAndClose(EventEditorModel& model) {
        QSignalSpy dismissed(&model, &EventEditorModel::dismissRequested);
        model.requestSave();
        if (model.showInviteConfirm.value()) {
            awaitTask(model.perform(EditorDialog::Action::saveWithoutSending));
        }
        return dismissed.size() == 1 || dismissed.wait(kTestPatienceMs);
    }

    // Saves the editor's change to an occurrence with the scope chosen in its question.
    static void saveWithScope(EventEditorModel& model, EditorDialog::Action scope) {
        QSignalSpy dismissed(&model, &EventEditorModel::dismissRequested);
        model.requestSave();
        ASSERT_TRUE(model.showRecurrenceScope.value());
        awaitTask(model.perform(scope));
        EXPECT_TRUE(dismissed.size() == 1 || dismissed.wait(kTestPatienceMs));
    }

    // Every request since the last mark except the listings of a refresh, as
    // "METHOD /path?query" (decoded, below the API root).
    [[nodiscard]] QStringList writesSinceMark() const {
        QStringList lines;
        const QList<RecordedRequest>& all = m_google.requests();
        for (qsizetype i = m_mark; i < all.size(); ++i) {
            const RecordedRequest& request = all[i];
            if (request.method == "GET" && (request.query.hasQueryItem(QStringLiteral("timeMin")) ||
                                            request.path.endsWith(QLatin1String("calendarList")))) {
                continue;
            }
            QString line = QString::fromLatin1(request.method) + QLatin1Char(' ') +
                           request.path.mid(QStringLiteral("/calendar/v3").size());
            const QString query = request.query.toString(QUrl::FullyDecoded);
            if (!query.isEmpty()) {
                line += QLatin1Char('?') + query;
            }
            lines.append(line);
        }
        return lines;
    }
    // The bodies of those requests, in the same order.
    [[nodiscard]] QList<QJsonObject> bodiesSinceMark() const {
        QList<QJsonObject> bodies;
        const QList<RecordedRequest>& all = m_google.requests();
        for (qsizetype i = m_mark; i < all.size(); ++i) {
            if (!all[i].body.isEmpty()) {
                bodies.append(QJsonDocument::fromJson(all[i].body).object());
            }
        }
        return bodies;
    }
    [[nodiscard]] int listingsSinceMark() const {
        int count = 0;
        const QList<RecordedRequest>& all = m_google.requests();
        for (qsizetype i = m_mark; i < all.size(); ++i) {
            count += all[i].query.hasQueryItem(QStringLiteral("timeMin")) ? 1 : 0;
        }
        return count;
    }
    void mark() { m_mark = m_google.requests().size(); }

    // Until the work that `state` started has ended: no call of its Google client under way and no load
    // running, seen on two turns of the event loop in a row (a write goes on to its reload, a search to
    // its matches, a click's task may be queued).
    void waitUntilIdle(const AppState* state) {
        int quietTurns = 0;
        const bool idle = QTest::qWaitFor(
            [&] {
                drainEvents();
                const bool quiet = m_calls.callsUnderWay() == 0 && !(state && state->isLoading.value());
                quietTurns = quiet ? quietTurns + 1 : 0;
                return quietTurns >= 2;
            },
            kTestPatienceMs);
        EXPECT_TRUE(idle) << m_calls.callsUnderWay() << " calls of the Google client still under way";
    }

    static std::optional<CalendarEvent> loaded(const AppState& state, const QString& summary,
                                               const std::optional<QDateTime>& start = std::nullopt) {
        for (const CalendarEvent& event : state.events.value()) {
            if (event.summary == summary && (!start || event.start == *start)) {
                return event;
            }
        }
        return std::nullopt;
    }
    static QList<QDateTime> startsOf(const AppState& state, const QString& summary) {
        QList<QDateTime> starts;
        for (const CalendarEvent& event : state.events.value()) {
            if (event.summary == summary) {
                starts.append(event.start);
            }
        }
        return starts;
    }
    static QStringList keysOf(const QJsonObject& object) { return object.keys(); }
    static QJsonObject privateOf(const QJsonObject& event) {
        return event.value("extendedProperties").toObject().value("private").toObject();
    }

    // A series "Weekly" in the account's primary calendar, from `start` to `end` (wall times in `zone`,
    // "yyyy-MM-ddTHH:mm:ss") by `recurrence`, with the further keys of `extra`. Returns its id.
    QString addWeeklySeries(const QString& zone, const QString& start, const QString& end,
                            const QStringList& recurrence, QJsonObject extra = {}) {
        extra.insert("summary", "Weekly");
        extra.insert("start", QJsonObject{{"dateTime", start}, {"timeZone", zone}});
        extra.insert("end", QJsonObject{{"dateTime", end}, {"timeZone", zone}});
        extra.insert("recurrence", QJsonArray::fromStringList(recurrence));
        return m_google.addEvent(kA, kA, extra);
    }

    // The stored start and end of a timed event of account A's primary calendar.
    [[nodiscard]] std::pair<QDateTime, QDateTime> storedTimes(const QString& id) const {
        const QJsonObject stored = m_google.event(kA, kA, id).value_or(QJsonObject());
        const auto instant = [&stored](const char* key) {
            return QDateTime::fromString(stored.value(key).toObject().value("dateTime").toString(),
                                         Qt::ISODate)
                .toUTC();
        };
        return {instant("start"), instant("end")};
    }

    // Wall time in `zone` as an instant.
    static QDateTime wallTime(const char* zone, int year, int month, int day, int hour, int minute = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(zone)).toUTC();
    }

    FakeZoomService m_zoom;
    CountingCalendarAPI m_calls{m_client};
    qsizetype m_mark = 0;
};

// Work and Team of account A and Home of account B, on the server and as the state lists them.
class TwoAccountsFixture : public EventChangesFixture {
protected:
    explicit TwoAccountsFixture(std::chrono::milliseconds replyTimeout = std::chrono::milliseconds(10000))
        : EventChangesFixture(replyTimeout) {
        m_work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
        m_team =
            addGoogleCalendar(kA, QStringLiteral("team@group.calendar.google.com"), QStringLiteral("Team"));
        m_home = addGoogleCalendar(kB, kB, QStringLiteral("Home"));
    }

    CalendarInfo m_work;
    CalendarInfo m_team;
    CalendarInfo m_home;
};
