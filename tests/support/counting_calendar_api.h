/*
 * Wraps another calendar client and keeps a number of the calls that have started and not yet
 * ended. Each override is a coroutine that first creates a guard on the shared counter and then
 * awaits the same call on the wrapped client, passing its result or exception through unchanged.
 * The guard lives in the coroutine's frame, so the count stays raised across the suspension and
 * falls when the coroutine's body ends. A test reads the number between turns of the event loop
 * and takes zero to mean that no forwarded call is pending.
 */
#pragma once

#include "services/google_calendar_api.h"

// Hands every call on to the real client and counts the calls on their way, so that a test can wait
// until the work the state started has ended, instead of taking a quiet moment of the server for it (on
// a busy machine the state's next request can come long after the last answer).
class CountingCalendarAPI final : public GoogleCalendarAPI {
public:
    explicit CountingCalendarAPI(GoogleCalendarAPI& client) : m_client(client) {}

    // Two calls that overlap count as 2, and the number returns to 0 only when both have ended, in
    // whichever order.
    [[nodiscard]] int callsUnderWay() const { return m_underWay; }

    QCoro::Task<QByteArray> sendRequest(QString accountEmail, Request request) override {
        // Must stay a named local declared before the await: an unnamed temporary would be
        // destroyed at the end of its own statement, and the call would no longer count while it
        // waits.
        const UnderWay call(m_underWay);
        co_return co_await m_client.sendRequest(std::move(accountEmail), std::move(request));
    }
    QCoro::Task<QList<CalendarInfo>> listCalendars(QString accountEmail) override {
        const UnderWay call(m_underWay);
        co_return co_await m_client.listCalendars(std::move(accountEmail));
    }
    QCoro::Task<QString> createCalendar(QString accountEmail, QString name, QString colorHex) override {
        const UnderWay call(m_underWay);
        co_return co_await m_client.createCalendar(std::move(accountEmail), std::move(name),
                                                   std::move(colorHex));
    }
    QCoro::Task<QList<GEvent>> listEvents(QString accountEmail, CalendarInfo calendar, QDateTime timeMin,
                                          QDateTime timeMax, std::optional<QDateTime> updatedMin,
                                          bool showDeleted) override {
        const UnderWay call(m_underWay);
        co_return co_await m_client.listEvents(std::move(accountEmail), std::move(calendar), timeMin, timeMax,
                                               updatedMin, showDeleted);
    }
    QCoro::Task<RawEvent> getRawEvent(QString accountEmail, QString calendarId, QString eventId) override {
        const UnderWay call(m_underWay);
        co_return co_await m_client.getRawEvent(std::move(accountEmail), std::move(calendarId),
                                                std::move(eventId));
    }
    QCoro::Task<> setResponseStatus(QString accountEmail, QString calendarId, QString eventId,
                                    QList<Attendee> attendees, std::optional<QString> sendUpdates) override {
        const UnderWay call(m_underWay);
        // There is no result to hand back, but the await is still needed: without it the guard
        // would go at once and an exception of the client would not reach the caller.
        co_await m_client.setResponseStatus(std::move(accountEmail), std::move(calendarId),
                                            std::move(eventId), std::move(attendees), std::move(sendUpdates));
    }
    QCoro::Task<> deleteEvent(QString accountEmail, QString calendarId, QString eventId) override {
        const UnderWay call(m_underWay);
        co_await m_client.deleteEvent(std::move(accountEmail), std::move(calendarId), std::move(eventId));
    }
    QCoro::Task<> moveEvent(QString accountEmail, QString calendarId, QString eventId, QString destination,
                            std::optional<QString> sendUpdates) override {
        const UnderWay call(m_underWay);
        co_await m_client.moveEvent(std::move(accountEmail), std::move(calendarId), std::move(eventId),
                                    std::move(destination), std::move(sendUpdates));
    }
    QCoro::Task<QList<PropertyMatch>> eventIdsWithPrivateProperty(QString accountEmail, QString calendarId,
                                                                  QString key, QString value,
                                                                  QString roleKey) override {
        const UnderWay call(m_underWay);
        co_return co_await m_client.eventIdsWithPrivateProperty(std::move(accountEmail),
                                                                std::move(calendarId), std::move(key),
                                                                std::move(value), std::move(roleKey));
    }

private:
    // Counts one call from its start until it returns or throws.
    class UnderWay {
    public:
        // The constructor and destructor pair up on every way out of the coroutine, a thrown
        // exception included. Copying is deleted because a copy would lower the count a second
        // time without having raised it.
        explicit UnderWay(int& count) : m_count(count) { ++m_count; }
        ~UnderWay() { --m_count; }
        UnderWay(const UnderWay&) = delete;
        UnderWay& operator=(const UnderWay&) = delete;

    private:
        int& m_count;
    };

    // Not owned: the client must outlive this object and the calls still running through it.
    GoogleCalendarAPI& m_client;
    // The guards hold a reference to this field, so this object must outlive every call it has
    // started.
    int m_underWay = 0;
};
