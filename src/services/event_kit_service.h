#pragma once

#include "foundation/replaceable_shared.h"
#include "models/calendar_event.h"
#include "models/calendar_info.h"
#include "models/event_draft.h"
#include "platform/calendar_store.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The local calendar store's events and calendars, as the rest of the application sees them.
// One shared instance, used on the main thread. It keeps no cache: every call asks the store again.
// The calls that may read the store's files (the calendar list, which may have to look into a calendar
// to tell events from to-dos, and the writes, which find the event's file first) are tasks: the window
// never waits for them.
//
// Reads never fail: without full access (the only status that counts as granted) they give empty
// lists. Writes throw CalendarStoreError: an unknown calendar or event is a not-found error, so that a
// change is never reported as saved when it went nowhere; deleting an event that is already gone is
// nothing to do.
class EventKitService {
public:
    virtual ~EventKitService() = default;

    [[nodiscard]] virtual StoreAccessStatus eventAuthorizationStatus() const = 0;
    // Asks for full access to the events; returns whether it was granted.
    virtual QCoro::Task<bool> requestAccess() = 0;
    // The event calendars in the store's order; empty without full access.
    virtual QCoro::Task<QList<CalendarInfo>> calendars() = 0;
    // The identifier of the store's calendar for new events (CalendarStore::defaultEventCalendar);
    // none without full access or without calendars.
    virtual QCoro::Task<std::optional<QString>> defaultCalendarId() { co_return std::nullopt; }
    // The store's sources, those without calendars included; empty without full access.
    [[nodiscard]] virtual QList<EventKitSource> sources() const = 0;
    // Creates a calendar in the source `sourceId` and saves it at once. Throws when there is no such
    // source ("There is no source to add the calendar to.") or the store refuses.
    virtual void createCalendar(const QString& title, const std::optional<QString>& sourceId,
                                const QString& colorHex) = 0;

    // Every occurrence in the given calendars that overlaps [from, to), in the store's order (callers
    // sort). Each occurrence of a repeating event is an event of its own with its own identifier;
    // `recurringEventId` names its series.
    virtual QCoro::Task<QList<CalendarEvent>> events(QStringList calendarIds, QDateTime from,
                                                     QDateTime to) = 0;
    // Runs `work`, which touches no store, where the store's calls run, after those given before it: what a
    // read of the store leads to (joining and sorting a whole loaded window) then never holds up the window.
    // Without a thread of its own, a service runs it at once.
    virtual QCoro::Task<> runBesideStore(std::function<void()> work) {
        work();
        co_return;
    }
    // Returns the new event's identifier (never empty).
    virtual QCoro::Task<QString> createEvent(EventDraft draft, QString calendarId) = 0;
    // Applies the draft's title, notes, place, times, alerts and guests to the event (an occurrence, for
    // a repeating event) over the span, and its rules to an event that does not repeat yet. Returns the
    // identifier of the later half when the change split a series in two. With `readAs`, the draft of the
    // copy the change was made from, only the fields the draft changes from it are written: the others
    // keep what the store holds when the write runs (draftOverStoredEvent), also what another program
    // wrote since the copy was read.
    virtual QCoro::Task<std::optional<QString>> updateEvent(QString eventId, EventDraft draft, StoreSpan span,
                                                            std::optional<EventDraft> readAs) = 0;
    virtual QCoro::Task<> deleteEvent(QString eventId, StoreSpan span) = 0;
    // Moves the whole event, with all its occurrences, to another calendar.
    virtual QCoro::Task<> moveEvent(QString eventId, QString targetCalendarId) = 0;

    // The whole text of the calendar file that holds the event, and where it lies; none for an event
    // the store does not know.
    virtual QCoro::Task<std::optional<StoreItemFile>> eventFile(QString eventId) = 0;
    // The file of that name in the calendar as it is now (absent text: there is none).
    virtual QCoro::Task<StoreItemFile> calendarFile(QString calendarId, QString fileName) = 0;
    // Writes the whole file back as given (absent text: removes it).
    virtual QCoro::Task<> replaceCalendarFile(StoreItemFile file) = 0;
    // `onChanged` hears of calendars that other programs changed, added or removed in the store (see
    // CalendarStore::watchChanges); a service without such notices tells nothing.
    virtual void watchChanges(std::function<void(const StoreChanges& changes)> onChanged) {
        Q_UNUSED(onChanged);
    }

    static EventKitService& shared();
    static void setShared(EventKitService* service);
};

// The span of a change for the repeat scope the user chose: 0 this event, 1 this and the following
// events, 2 all events (the whole series, shifted by this occurrence's change).
[[nodiscard]] StoreSpan storeSpanForRepeatScope(int scope);

// The calendar colour rule: "#" and six upper-case hexadecimal digits of the colour's red, green and
// blue, each times 255 rounded half away from zero; none without a (valid) colour.
[[nodiscard]] std::optional<QString> calendarColorHex(const std::optional<QColor>& color);

// The colour of a new calendar: six hexadecimal digits of either case, after at most one "#"; any
// other text gives none (the store then chooses).
[[nodiscard]] std::optional<QColor> calendarColorFromHex(const QString& hex);

[[nodiscard]] EventKitSourceKind eventKitSourceKind(const StoreSource& source);
