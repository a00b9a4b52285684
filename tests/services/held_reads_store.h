/*
 * Wraps another calendar store and stops its event reads halfway, so a test can act while a read
 * is in progress. The reading thread signals readBegan and then waits for readMayEnd; the test
 * waits for the first, does its work and releases the second. Calendar lists follow the same steps
 * with their own pair while holdLists is set, and the other calls go straight through. A held call
 * blocks its thread, so the permit must come from another thread or be given beforehand.
 */
#pragma once

#include "platform/calendar_store.h"

#include <QSemaphore>

#include <atomic>
#include <functional>
#include <memory>

// The local store, whose event reads wait until the test lets them go; and so do its calendar lists while
// `holdLists` is set.
class HeldReadsStore final : public CalendarStore {
public:
    // Takes ownership of the store. It must not be null, since the calls are forwarded without a
    // check.
    explicit HeldReadsStore(std::unique_ptr<CalendarStore> inner) : m_inner(std::move(inner)) {}

    // Mutable because const reads signal through them. Permits add up: two releases of readMayEnd
    // let two reads finish.
    mutable QSemaphore readBegan;
    mutable QSemaphore readMayEnd;
    // Atomic, so it can be switched while another thread lists. Clearing it does not free a list
    // that is already waiting; that one still needs a permit from listMayEnd.
    std::atomic<bool> holdLists = false;
    mutable QSemaphore listBegan;
    mutable QSemaphore listMayEnd;

    [[nodiscard]] StoreAccessStatus eventAccessStatus() const override {
        return m_inner->eventAccessStatus();
    }
    bool requestEventAccess() override { return m_inner->requestEventAccess(); }
    [[nodiscard]] QList<StoreSource> sources() const override { return m_inner->sources(); }
    [[nodiscard]] QList<StoreCalendar> eventCalendars() const override {
        if (holdLists) {
            listBegan.release();
            listMayEnd.acquire();
        }
        return m_inner->eventCalendars();
    }
    [[nodiscard]] std::optional<StoreCalendar> defaultEventCalendar() const override {
        return m_inner->defaultEventCalendar();
    }
    QString createCalendar(const QString& title, const QString& sourceId,
                           const std::optional<QColor>& color) override {
        return m_inner->createCalendar(title, sourceId, color);
    }
    [[nodiscard]] QList<StoreEvent> events(const QStringList& calendarIds, const QDateTime& from,
                                           const QDateTime& to) const override {
        // The signal must precede the wait, or a test waiting for the start would never give the
        // permit. The inner store is asked only afterwards, so a held read sees changes made in
        // the meantime.
        readBegan.release();
        readMayEnd.acquire();
        return m_inner->events(calendarIds, from, to);
    }
    [[nodiscard]] std::optional<StoreEvent> event(const QString& eventId) const override {
        return m_inner->event(eventId);
    }
    QString createEvent(const QString& calendarId, const StoreEventDraft& draft) override {
        return m_inner->createEvent(calendarId, draft);
    }
    std::optional<QString> updateEvent(const QString& eventId, const StoreEventDraft& draft,
                                       StoreSpan span) override {
        return m_inner->updateEvent(eventId, draft, span);
    }
    void removeEvent(const QString& eventId, StoreSpan span) override { m_inner->removeEvent(eventId, span); }
    QString moveEvent(const QString& eventId, const QString& targetCalendarId) override {
        return m_inner->moveEvent(eventId, targetCalendarId);
    }
    [[nodiscard]] std::optional<StoreItemFile> eventFile(const QString& eventId) const override {
        return m_inner->eventFile(eventId);
    }
    [[nodiscard]] StoreItemFile calendarFile(const QString& calendarId,
                                             const QString& fileName) const override {
        return m_inner->calendarFile(calendarId, fileName);
    }
    void replaceCalendarFile(const StoreItemFile& file) override { m_inner->replaceCalendarFile(file); }
    void watchChanges(std::function<void(const StoreChanges& changes)> onChanged) override {
        m_inner->watchChanges(std::move(onChanged));
    }

private:
    std::unique_ptr<CalendarStore> m_inner;
};
