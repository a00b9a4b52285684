#pragma once

#include "platform/calendar_store.h"
#include "services/event_kit_service.h"

#include <memory>

// The calendar service over the computer's own iCalendar store.
class LocalEventKitService final : public EventKitService {
public:
    // Over the store in the data folder.
    LocalEventKitService();
    explicit LocalEventKitService(std::unique_ptr<CalendarStore> store);
    ~LocalEventKitService() override;

    [[nodiscard]] StoreAccessStatus eventAuthorizationStatus() const override;
    QCoro::Task<bool> requestAccess() override;
    [[nodiscard]] QList<CalendarInfo> calendars() const override;
    [[nodiscard]] QList<EventKitSource> sources() const override;
    void createCalendar(const QString& title, const std::optional<QString>& sourceId,
                        const QString& colorHex) override;

    [[nodiscard]] QList<CalendarEvent> events(const QStringList& calendarIds, const QDateTime& from,
                                              const QDateTime& to) const override;
    QString createEvent(const EventDraft& draft, const QString& calendarId) override;
    std::optional<QString> updateEvent(const QString& eventId, const EventDraft& draft,
                                       StoreSpan span) override;
    void deleteEvent(const QString& eventId, StoreSpan span) override;
    void moveEvent(const QString& eventId, const QString& targetCalendarId) override;
    [[nodiscard]] std::optional<StoreItemFile> eventFile(const QString& eventId) const override;
    [[nodiscard]] StoreItemFile calendarFile(const QString& calendarId,
                                             const QString& fileName) const override;
    void replaceCalendarFile(const StoreItemFile& file) override;
    void watchChanges(std::function<void(const QStringList& calendarIds)> onChanged) override;

    // The conversions between the store's records and the application's.
    [[nodiscard]] static CalendarInfo calendarInfo(const StoreCalendar& calendar);
    [[nodiscard]] static CalendarEvent calendarEvent(const StoreEvent& event, const StoreCalendar& calendar);
    // Minutes before the start, distinct and ascending; absent when no alarm gives one.
    [[nodiscard]] static std::optional<QList<qint64>> reminderMinutes(
        const std::optional<QList<StoreAlarm>>& alarms);
    [[nodiscard]] static QList<Attendee> attendees(const QList<StoreParticipant>& participants);
    [[nodiscard]] static StoreEventDraft storeDraft(const EventDraft& draft);

private:
    [[nodiscard]] bool hasFullAccess() const;

    std::unique_ptr<CalendarStore> m_store;
};
