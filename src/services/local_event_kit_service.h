#pragma once

#include "platform/calendar_store.h"
#include "services/event_kit_service.h"
#include "services/store_thread.h"

#include <memory>

// The calendar service over the computer's own iCalendar store. The store lives on a thread of its own,
// where every call runs in turn: the events of a period, the calendar list and the writes run there while
// the caller goes on; only the quick calls that read no calendar file (the access status, the sources, a
// new calendar) wait for their answer.
class LocalEventKitService final : public EventKitService {
public:
    // Over the store in the data folder.
    LocalEventKitService();
    explicit LocalEventKitService(std::unique_ptr<CalendarStore> store);
    ~LocalEventKitService() override;

    [[nodiscard]] StoreAccessStatus eventAuthorizationStatus() const override;
    QCoro::Task<bool> requestAccess() override;
    QCoro::Task<QList<CalendarInfo>> calendars() override;
    QCoro::Task<std::optional<QString>> defaultCalendarId() override;
    [[nodiscard]] QList<EventKitSource> sources() const override;
    void createCalendar(const QString& title, const std::optional<QString>& sourceId,
                        const QString& colorHex) override;

    QCoro::Task<QList<CalendarEvent>> events(QStringList calendarIds, QDateTime from, QDateTime to) override;
    QCoro::Task<> runBesideStore(std::function<void()> work) override;
    QCoro::Task<QString> createEvent(EventDraft draft, QString calendarId) override;
    QCoro::Task<std::optional<QString>> updateEvent(QString eventId, EventDraft draft, StoreSpan span,
                                                    std::optional<EventDraft> readAs) override;
    QCoro::Task<> deleteEvent(QString eventId, StoreSpan span) override;
    QCoro::Task<> moveEvent(QString eventId, QString targetCalendarId) override;
    QCoro::Task<std::optional<StoreItemFile>> eventFile(QString eventId) override;
    QCoro::Task<StoreItemFile> calendarFile(QString calendarId, QString fileName) override;
    QCoro::Task<> replaceCalendarFile(StoreItemFile file) override;
    void watchChanges(std::function<void(const StoreChanges& changes)> onChanged) override;

    // The conversions between the store's records and the application's.
    [[nodiscard]] static CalendarInfo calendarInfo(const StoreCalendar& calendar);
    [[nodiscard]] static CalendarEvent calendarEvent(const StoreEvent& event, const StoreCalendar& calendar);
    // The same with the calendar's colour text already made (shared by the events of a read).
    [[nodiscard]] static CalendarEvent calendarEvent(const StoreEvent& event, const StoreCalendar& calendar,
                                                     const std::optional<QString>& colorHex);
    // Minutes before the start, distinct and ascending; absent when no alarm gives one.
    [[nodiscard]] static std::optional<QList<qint64>> reminderMinutes(
        const std::optional<QList<StoreAlarm>>& alarms);
    [[nodiscard]] static QList<Attendee> attendees(const QList<StoreParticipant>& participants);
    [[nodiscard]] static StoreEventDraft storeDraft(const EventDraft& draft);

private:
    [[nodiscard]] static bool hasFullAccess(const CalendarStore& store);
    // The draft of an event as the store holds it.
    [[nodiscard]] static EventDraft draftOf(const StoreEvent& event);
    // What to write over an event stored as `stored`: the user's changes from `readAs` to `edited` where
    // the user made them, the stored values elsewhere (draftOverStoredEvent).
    [[nodiscard]] static StoreEventDraft draftOverStored(const EventDraft& readAs, const EventDraft& edited,
                                                         const EventDraft& stored);
    // What a series stored as `series` takes of a change made from one of its occurrences that has values
    // of its own: its own values with the user's changes (draftOverSeries); the alarms as written where
    // the user left the alert.
    [[nodiscard]] static StoreEventFields seriesFieldsOver(const EventDraft& readAs, const EventDraft& edited,
                                                           const EventDraft& series);
    // The store's form of a merged draft written over `stored`.
    [[nodiscard]] static StoreEventDraft storeDraftOver(const EventDraft& written, const EventDraft& readAs,
                                                        const EventDraft& edited, const EventDraft& stored);
    [[nodiscard]] static QList<CalendarEvent> readEvents(const CalendarStore& store,
                                                         const QStringList& calendarIds,
                                                         const QDateTime& from, const QDateTime& to);
    // Runs a quick call on the store's thread and waits for it.
    template <typename Call>
    auto onStore(Call call) const {
        return m_thread.runAndWait([store = m_store.get(), &call] { return call(*store); });
    }
    // Runs a call on the store's thread as a task; its result is moved, not copied, to the caller.
    template <typename Call>
    auto onStoreLater(Call call);

    std::unique_ptr<CalendarStore> m_store;  // used on m_thread only
    std::unique_ptr<QObject> m_mainContext;  // where the store's change notices are told
    mutable StoreThread m_thread;            // last: it stops before the members above go
};
