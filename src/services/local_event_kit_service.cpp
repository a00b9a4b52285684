#include "services/local_event_kit_service.h"

#include "foundation/app_time_zone.h"
#include "foundation/text_chooser.h"
#include "logic/event_merge.h"
#include "logic/stored_event_changes.h"
#include "platform/calendar_store_error.h"
#include "platform/ical_event_alarms.h"
#include "platform/vdir_calendar_store.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

QString accountOf(const StoreCalendar& calendar) {
    return calendar.source ? calendar.source->title : kCalendarWithoutSourceTitle;
}

StoreParticipantStatus statusOf(AttendeeResponse response) {
    switch (response) {
        case AttendeeResponse::accepted:
            return StoreParticipantStatus::accepted;
        case AttendeeResponse::declined:
            return StoreParticipantStatus::declined;
        case AttendeeResponse::tentative:
            return StoreParticipantStatus::tentative;
        case AttendeeResponse::needsAction:
            break;
    }
    return StoreParticipantStatus::pending;
}

// A guest as the store writes it; the reader gives the same guest back (the store knows no "self").
StoreParticipant participantOf(const Attendee& attendee) {
    StoreParticipant participant;
    participant.url = QStringLiteral("mailto:") + attendee.email;
    participant.name = attendee.displayName;
    participant.status = statusOf(attendee.responseStatus);
    participant.role = attendee.organizer  ? StoreParticipantRole::chair
                       : attendee.optional ? StoreParticipantRole::optional
                                           : StoreParticipantRole::required;
    return participant;
}

AttendeeResponse responseOf(StoreParticipantStatus status) {
    switch (status) {
        case StoreParticipantStatus::accepted:
            return AttendeeResponse::accepted;
        case StoreParticipantStatus::declined:
            return AttendeeResponse::declined;
        case StoreParticipantStatus::tentative:
            return AttendeeResponse::tentative;
        default:
            return AttendeeResponse::needsAction;
    }
}

// What the occurrences of one series have alike, converted once: a read hands the occurrences of each
// series over one after the other, sharing the series' lists, so a part is converted again only when
// the list it comes from is another. The sources are kept, so their data cannot be reused meanwhile.
class SharedConversions {
public:
    const std::optional<QString>& link(const std::optional<QUrl>& url) {
        if (!m_linkKnown || url != m_url) {
            m_url = url;
            m_link.reset();
            if (url && url->isValid() && !url->isEmpty()) {
                m_link = url->toString(QUrl::FullyEncoded);
            }
            m_linkKnown = true;
        }
        return m_link;
    }

    const std::optional<QList<qint64>>& reminderMinutes(const std::optional<QList<StoreAlarm>>& alarms) {
        const bool same = m_remindersKnown && alarms.has_value() == m_alarms.has_value() &&
                          (!alarms || alarms->isSharedWith(*m_alarms));
        if (!same) {
            m_alarms = alarms;
            m_reminderMinutes = LocalEventKitService::reminderMinutes(alarms);
            m_remindersKnown = true;
        }
        return m_reminderMinutes;
    }

    const QList<Attendee>& attendees(const QList<StoreParticipant>& participants) {
        if (!m_attendeesKnown || !participants.isSharedWith(m_participants)) {
            m_participants = participants;
            m_attendees = LocalEventKitService::attendees(participants);
            m_attendeesKnown = true;
        }
        return m_attendees;
    }

    const QString& untitled() {
        if (!m_untitled) {
            m_untitled = L(QStringLiteral("(タイトルなし)"), QStringLiteral("(No title)"));
        }
        return *m_untitled;
    }

private:
    std::optional<QUrl> m_url;
    std::optional<QString> m_link;
    bool m_linkKnown = false;
    std::optional<QList<StoreAlarm>> m_alarms;
    std::optional<QList<qint64>> m_reminderMinutes;
    bool m_remindersKnown = false;
    QList<StoreParticipant> m_participants;
    QList<Attendee> m_attendees;
    bool m_attendeesKnown = false;
    std::optional<QString> m_untitled;
};

// The application's event made of the store's occurrence, whose texts are moved out of it.
CalendarEvent movedIntoCalendarEvent(StoreEvent& event, const QString& calendarId, const QString& account,
                                     const std::optional<QString>& colorHex, SharedConversions& shared) {
    CalendarEvent converted;
    converted.id = std::move(event.id);
    converted.calendarId = calendarId;
    converted.accountEmail = account;
    converted.summary = event.title ? std::move(*event.title) : shared.untitled();
    converted.description = std::move(event.notes);
    converted.location = std::move(event.location);
    converted.start = std::move(event.start);
    // The store already ends an all-day event at the midnight after its last day.
    converted.end = std::move(event.end);
    converted.isAllDay = event.isAllDay;
    converted.htmlLink = shared.link(event.url);
    converted.colorHex = colorHex;
    converted.recurringEventId = std::move(event.seriesId);
    converted.reminderMinutes = shared.reminderMinutes(event.alarms);
    converted.attendees = shared.attendees(event.attendees);
    converted.provider = CalendarProvider::eventKit;
    converted.readOnlyFile = std::move(event.readOnlyFile);
    return converted;
}

}  // namespace

template <typename Call>
auto LocalEventKitService::onStoreLater(Call call) {
    return m_thread.runAsTask(
        [store = m_store.get(), call = std::move(call)]() mutable { return call(*store); });
}

LocalEventKitService::LocalEventKitService() : LocalEventKitService(std::make_unique<VdirCalendarStore>()) {}

LocalEventKitService::LocalEventKitService(std::unique_ptr<CalendarStore> store)
    : m_store(std::move(store)), m_mainContext(std::make_unique<QObject>()) {}

LocalEventKitService::~LocalEventKitService() {
    // The store goes on its own thread, after every call given to it, and tells nothing after that.
    m_thread.runAndWait([this] { m_store.reset(); });
}

bool LocalEventKitService::hasFullAccess(const CalendarStore& store) {
    return store.eventAccessStatus() == StoreAccessStatus::fullAccess;
}

StoreAccessStatus LocalEventKitService::eventAuthorizationStatus() const {
    return onStore([](CalendarStore& store) { return store.eventAccessStatus(); });
}

QCoro::Task<bool> LocalEventKitService::requestAccess() {
    QFuture<bool> granting = m_thread.run(
        [store = m_store.get()] { return store->requestEventAccess() && hasFullAccess(*store); });
    const bool granted = co_await granting;
    co_return granted;
}

CalendarInfo LocalEventKitService::calendarInfo(const StoreCalendar& calendar) {
    CalendarInfo info;
    info.id = calendar.id;
    info.accountEmail = accountOf(calendar);
    info.summary = calendar.title;
    info.backgroundColorHex = calendarColorHex(calendar.color);
    info.primary = false;
    info.selected = true;
    info.provider = CalendarProvider::eventKit;
    info.isMutable = calendar.allowsContentModifications;
    if (calendar.source) {
        info.eventKitSourceKind = eventKitSourceKind(*calendar.source);
    }
    return info;
}

QCoro::Task<QList<CalendarInfo>> LocalEventKitService::calendars() {
    return onStoreLater([](CalendarStore& store) {
        QList<CalendarInfo> found;
        if (!hasFullAccess(store)) {
            return found;
        }
        for (const StoreCalendar& calendar : store.eventCalendars()) {
            found.append(calendarInfo(calendar));
        }
        return found;
    });
}

QCoro::Task<std::optional<QString>> LocalEventKitService::defaultCalendarId() {
    return onStoreLater([](CalendarStore& store) -> std::optional<QString> {
        if (!hasFullAccess(store)) {
            return std::nullopt;
        }
        const std::optional<StoreCalendar> calendar = store.defaultEventCalendar();
        return calendar ? std::optional<QString>(calendar->id) : std::nullopt;
    });
}

QList<EventKitSource> LocalEventKitService::sources() const {
    return onStore([](CalendarStore& store) {
        QList<EventKitSource> found;
        if (!hasFullAccess(store)) {
            return found;
        }
        // Every source of the store, also one without calendars: it is where the first new one goes.
        for (const StoreSource& source : store.sources()) {
            found.append(EventKitSource{source.id, source.title, eventKitSourceKind(source)});
        }
        return found;
    });
}

void LocalEventKitService::createCalendar(const QString& title, const std::optional<QString>& sourceId,
                                          const QString& colorHex) {
    onStore([&](CalendarStore& store) {
        const QList<StoreSource> known = store.sources();
        const bool found =
            sourceId && std::any_of(known.cbegin(), known.cend(),
                                    [&](const StoreSource& source) { return source.id == *sourceId; });
        if (!found) {
            throw CalendarStoreError(CalendarStoreError::Kind::sourceNotFound);
        }
        (void)store.createCalendar(title, *sourceId, calendarColorFromHex(colorHex));
    });
}

std::optional<QList<qint64>> LocalEventKitService::reminderMinutes(
    const std::optional<QList<StoreAlarm>>& alarms) {
    return storeAlertMinutes(alarms);
}

QList<Attendee> LocalEventKitService::attendees(const QList<StoreParticipant>& participants) {
    QList<Attendee> found;
    for (const StoreParticipant& participant : participants) {
        QString address = participant.url;
        address.remove(QStringLiteral("mailto:"), Qt::CaseSensitive);
        if (!address.contains(QLatin1Char('@'))) {
            continue;
        }
        Attendee attendee;
        attendee.email = address;
        attendee.displayName = participant.name;
        attendee.responseStatus = responseOf(participant.status);
        attendee.optional = participant.role == StoreParticipantRole::optional;
        attendee.isSelf = participant.isCurrentUser;
        attendee.organizer = participant.role == StoreParticipantRole::chair;
        found.append(attendee);
    }
    return found;
}

CalendarEvent LocalEventKitService::calendarEvent(const StoreEvent& event, const StoreCalendar& calendar) {
    return calendarEvent(event, calendar, calendarColorHex(calendar.color));
}

CalendarEvent LocalEventKitService::calendarEvent(const StoreEvent& event, const StoreCalendar& calendar,
                                                  const std::optional<QString>& colorHex) {
    StoreEvent copy = event;
    SharedConversions conversions;
    return movedIntoCalendarEvent(copy, calendar.id, accountOf(calendar), colorHex, conversions);
}

QCoro::Task<QList<CalendarEvent>> LocalEventKitService::events(QStringList calendarIds, QDateTime from,
                                                               QDateTime to) {
    return onStoreLater([calendarIds = std::move(calendarIds), from = std::move(from), to = std::move(to)](
                            CalendarStore& store) { return readEvents(store, calendarIds, from, to); });
}

QList<CalendarEvent> LocalEventKitService::readEvents(const CalendarStore& store,
                                                      const QStringList& calendarIds, const QDateTime& from,
                                                      const QDateTime& to) {
    QList<CalendarEvent> found;
    if (calendarIds.isEmpty() || !hasFullAccess(store)) {
        return found;
    }
    const QSet<QString> wanted(calendarIds.cbegin(), calendarIds.cend());
    // The calendar's texts made once and shared by its events: thousands of loaded events need not each
    // hold a copy.
    struct Kept {
        QString account;
        std::optional<QString> colorHex;
    };
    QHash<QString, Kept> kept;
    QStringList keptIds;
    for (const StoreCalendar& calendar : store.eventCalendars()) {
        if (wanted.contains(calendar.id)) {
            kept.insert(calendar.id, Kept{accountOf(calendar), calendarColorHex(calendar.color)});
            keptIds.append(calendar.id);
        }
    }
    if (keptIds.isEmpty()) {
        return found;
    }
    // Converted a series at a time as the store places them, moved out of its records: the records of a
    // whole read are never held beside the events made of them. Gathered in parts of a fixed size: a list
    // that grows leaves the room it outgrew behind.
    constexpr qsizetype kPartSize = 1024;
    std::vector<QList<CalendarEvent>> parts;
    qsizetype total = 0;
    SharedConversions conversions;
    store.visitEvents(keptIds, from, to, [&](QList<StoreEvent>& occurrences) {
        for (StoreEvent& occurrence : occurrences) {
            const auto calendar = kept.constFind(occurrence.calendarId);
            if (calendar == kept.constEnd()) {
                continue;
            }
            if (parts.empty() || parts.back().size() == kPartSize) {
                parts.emplace_back().reserve(kPartSize);
            }
            parts.back().append(movedIntoCalendarEvent(occurrence, calendar.key(), calendar->account,
                                                       calendar->colorHex, conversions));
            ++total;
        }
    });
    // Sorted within the parts, then moved part by part into one list, each part freed as it empties: the
    // events are held about once, not twice, on their way.
    const auto at = [&parts](qsizetype i) -> CalendarEvent& {
        return parts[size_t(i / kPartSize)][i % kPartSize];
    };
    if (const std::optional<std::vector<qsizetype>> order =
            orderByStart(total, [&at](qsizetype i) -> const QDateTime& { return at(i).start; })) {
        moveIntoOrder(*order, at);
    }
    found.reserve(total);
    for (QList<CalendarEvent>& part : parts) {
        for (CalendarEvent& event : part) {
            found.append(std::move(event));
        }
        part = QList<CalendarEvent>();
    }
    return found;
}

QCoro::Task<> LocalEventKitService::runBesideStore(std::function<void()> work) {
    return m_thread.runAsTask(std::move(work));
}

StoreEventDraft LocalEventKitService::storeDraft(const EventDraft& draft) {
    StoreEventDraft converted;
    converted.title = draft.summary;
    converted.notes = draft.description;
    converted.location = draft.location;
    converted.isAllDay = draft.isAllDay;
    converted.start = draft.start;
    // An all-day draft ends on its last day (inclusive), which is what the store takes.
    converted.end = draft.end;
    if (draft.reminderMinutes) {
        QList<qint64> offsets;
        for (const qint64 minutes : *draft.reminderMinutes) {
            offsets.append(-minutes * 60);
        }
        converted.alarmOffsetsSeconds = offsets;
    }
    converted.recurrenceRules = draft.recurrence.value_or(QStringList());
    for (const Attendee& attendee : draft.attendees) {
        converted.attendees.append(participantOf(attendee));
    }
    return converted;
}

EventDraft LocalEventKitService::draftOf(const StoreEvent& event) {
    StoreCalendar calendar;
    calendar.id = event.calendarId;
    return draftFromEvent(calendarEvent(event, calendar));
}

StoreEventDraft LocalEventKitService::draftOverStored(const EventDraft& readAs, const EventDraft& edited,
                                                      const EventDraft& stored) {
    return storeDraftOver(draftOverStoredEvent(readAs, edited, stored), readAs, edited, stored);
}

StoreEventFields LocalEventKitService::seriesFieldsOver(const EventDraft& readAs, const EventDraft& edited,
                                                        const EventDraft& series) {
    const EventDraft written = draftOverSeries(readAs, edited, series, appTimeZone());
    StoreEventDraft converted = storeDraftOver(written, readAs, edited, series);
    if (written.reminderMinutes == series.reminderMinutes) {
        converted.alarmOffsetsSeconds = std::nullopt;  // the alarms stay as written
    }
    return converted;
}

StoreEventDraft LocalEventKitService::storeDraftOver(const EventDraft& written, const EventDraft& readAs,
                                                     const EventDraft& edited, const EventDraft& stored) {
    StoreEventDraft converted = storeDraft(written);
    // A title the user left as it was stays as written: an event without one does not get the
    // placeholder the reader shows for it.
    converted.keepsTitle = written.summary == stored.summary;
    // The calendar's default chosen in place of the alerts shown: the event no longer says it has none.
    converted.removesNoAlertsMark = !edited.reminderMinutes && readAs.reminderMinutes;
    return converted;
}

QCoro::Task<QString> LocalEventKitService::createEvent(EventDraft draft, QString calendarId) {
    return onStoreLater([draft = storeDraft(draft), calendarId = std::move(calendarId)](
                            CalendarStore& store) { return store.createEvent(calendarId, draft); });
}

QCoro::Task<std::optional<QString>> LocalEventKitService::updateEvent(QString eventId, EventDraft draft,
                                                                      StoreSpan span,
                                                                      std::optional<EventDraft> readAs) {
    return onStoreLater([eventId = std::move(eventId), draft = std::move(draft), span,
                         readAs = std::move(readAs)](CalendarStore& store) {
        // Read where the write runs, so that nothing another program writes can come in between.
        const std::optional<StoreEvent> stored = readAs ? store.event(eventId) : std::nullopt;
        if (!stored) {
            return store.updateEvent(eventId, storeDraft(draft), span);
        }
        const EventDraft storedDraft = draftOf(*stored);
        StoreEventDraft converted = draftOverStored(*readAs, draft, storedDraft);
        // An occurrence changed on its own before has values the series does not share: the series gets
        // the user's changes over its own.
        if (span != StoreSpan::thisEvent && stored->isDetached && stored->seriesId) {
            if (const std::optional<StoreEvent> series = store.event(*stored->seriesId)) {
                converted.seriesFields = seriesFieldsOver(*readAs, draft, draftOf(*series));
            }
        }
        return store.updateEvent(eventId, converted, span);
    });
}

QCoro::Task<> LocalEventKitService::deleteEvent(QString eventId, StoreSpan span) {
    return onStoreLater(
        [eventId = std::move(eventId), span](CalendarStore& store) { store.removeEvent(eventId, span); });
}

QCoro::Task<> LocalEventKitService::moveEvent(QString eventId, QString targetCalendarId) {
    return onStoreLater([eventId = std::move(eventId), targetCalendarId = std::move(targetCalendarId)](
                            CalendarStore& store) { (void)store.moveEvent(eventId, targetCalendarId); });
}

QCoro::Task<std::optional<StoreItemFile>> LocalEventKitService::eventFile(QString eventId) {
    return onStoreLater(
        [eventId = std::move(eventId)](CalendarStore& store) { return store.eventFile(eventId); });
}

QCoro::Task<StoreItemFile> LocalEventKitService::calendarFile(QString calendarId, QString fileName) {
    return onStoreLater([calendarId = std::move(calendarId), fileName = std::move(fileName)](
                            CalendarStore& store) { return store.calendarFile(calendarId, fileName); });
}

QCoro::Task<> LocalEventKitService::replaceCalendarFile(StoreItemFile file) {
    return onStoreLater([file = std::move(file)](CalendarStore& store) { store.replaceCalendarFile(file); });
}

void LocalEventKitService::watchChanges(std::function<void(const StoreChanges& changes)> onChanged) {
    // The store's notices come on its thread; the listener hears them on the thread of this service.
    QObject* listenerContext = m_mainContext.get();
    auto told = [listenerContext, onChanged = std::move(onChanged)](const StoreChanges& changes) {
        QMetaObject::invokeMethod(
            listenerContext, [onChanged, changes] { onChanged(changes); }, Qt::QueuedConnection);
    };
    onStore([&](CalendarStore& store) { store.watchChanges(std::move(told)); });
}
