// The writes of the local store: events (with their spans over a series) and reminders. Every write
// parses the file again, changes only the item's components and replaces the file through a
// temporary file, so a file of another tool keeps everything we do not touch.
#include "platform/vdir_calendar_store.h"

#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/private_files.h"
#include "foundation/sync_log.h"
#include "foundation/text_decoding.h"
#include "logic/series_move.h"
#include "platform/ical_event_edit.h"
#include "platform/ical_event_guests_and_rules.h"
#include "platform/ical_versions.h"

#include <QFile>
#include <QJsonObject>
#include <QUuid>

namespace {

// Being noreturn, this lets a caller use an optional or a pointer directly after the check that
// calls it, with no further branch.
[[noreturn]] void fail(CalendarStoreError::Kind kind) {
    throw CalendarStoreError(kind);
}

// The text of a file to change. A file that is not UTF-8 is refused: its text is only a guess, and
// writing it back would turn every event of it, the untouched ones too, into what was guessed.
// `shownName` names it in the error.
QByteArray readWholeFile(const QString& path, const QString& shownName) {
    QFile file(path);
    // A file that vanished between locate and this read fails to open, and the caller sees it as a
    // missing event.
    if (!file.open(QIODevice::ReadOnly)) {
        fail(CalendarStoreError::Kind::eventNotFound);
    }
    QByteArray text = file.readAll();
    if (!readsAsUtf8(text)) {
        SyncLog::log(QStringLiteral("ローカルカレンダーのファイル ") + shownName +
                     QStringLiteral(" は UTF-8 ではないため、変更せずそのままにしました"));
        throw CalendarStoreError::notUtf8File(shownName);
    }
    return text;
}

void writeCalendarFile(const QString& path, icalcomponent* calendar) {
    // A new file is the user's alone; a file that is there keeps its mode, which a sync tool may have chosen.
    if (PrivateFiles::writeAtomically(path, icalCalendarText(calendar), PrivateFiles::ExistingMode::keep)) {
        // writeAtomically gives a true value when it fails, so this is the error branch. Throwing
        // here also skips whatever the caller does after a write, such as forget and
        // rememberGivenUids.
        fail(CalendarStoreError::Kind::writeFailed);
    }
}

// Only events, to-dos and journal entries count as content. A calendar left with nothing but
// VTIMEZONEs and its own properties counts as empty, which is what lets writeOrRemove delete the
// file.
bool holdsItems(icalcomponent* calendar) {
    return icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT) ||
           icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT) ||
           icalcomponent_get_first_component(calendar, ICAL_VJOURNAL_COMPONENT);
}

// Writes what is left of a file, or removes it when nothing is.
void writeOrRemove(const QString& path, icalcomponent* calendar) {
    if (holdsItems(calendar)) {
        writeCalendarFile(path, calendar);
    } else if (!QFile::remove(path) && QFile::exists(path)) {
        // Reached only when the removal failed and the file is still there. If another program
        // deleted it first, the wanted state already holds and nothing is thrown.
        fail(CalendarStoreError::Kind::writeFailed);
    }
}

QString newUid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void setUid(icalcomponent* component, const QString& uid) {
    // libical copies the text, so the temporary UTF-8 bytes need to live only for this call. It
    // overwrites an existing UID property or adds one when there is none, so an event with an
    // empty UID does not end up with two.
    icalcomponent_set_uid(component, uid.toUtf8().constData());
}

// Adds the three stamps without looking for existing ones, so it is meant for a component just
// made; on one read from a file it would leave doubles. All three carry the same instant in UTC.
void stampNew(icalcomponent* component, const QDateTime& now) {
    const icaltimetype stamp =
        icaltime_from_timet_with_zone(now.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    icalcomponent_add_property(component, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(component, icalproperty_new_created(stamp));
    icalcomponent_add_property(component, icalproperty_new_lastmodified(stamp));
}

// A new file that takes the old file's VTIMEZONEs along.
IcalComponentPtr calendarLike(icalcomponent* original) {
    IcalComponentPtr calendar = newIcalCalendar();
    for (icalcomponent* vtimezone = icalcomponent_get_first_component(original, ICAL_VTIMEZONE_COMPONENT);
         vtimezone; vtimezone = icalcomponent_get_next_component(original, ICAL_VTIMEZONE_COMPONENT)) {
        // A component has one parent, which owns it, so the new calendar gets clones while the
        // zones stay in the old one. They are copied whether or not the events to come refer to
        // them.
        icalcomponent_add_component(calendar.get(), icalcomponent_new_clone(vtimezone));
    }
    return calendar;
}

// The component must have a RECURRENCE-ID, as the property is not checked; callers pass only what
// overridesOf returned. The result is the original start that an override stands for, not the time
// it was moved to.
qint64 recurrenceIdUtc(icalcomponent* component, const IcalZoneLookup& zoneOf,
                       const IcalTimeContext& context) {
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
    const icaltimetype time = icalPropertyTime(property, zoneOf);
    // A date has no zone, so none is passed for it and the context has to place the day. The cast
    // is there because libical keeps the zone of a time as const while the conversion takes a
    // plain pointer.
    return icalToUtcSeconds(time, time.is_date ? nullptr : const_cast<icaltimezone*>(time.zone), context);
}

// The pointers are borrowed from the calendar tree. They stay good while their component lives,
// also after it moves to another calendar, but not after it is freed.
std::vector<icalcomponent*> overridesOf(const std::vector<icalcomponent*>& components) {
    std::vector<icalcomponent*> found;
    for (icalcomponent* component : components) {
        if (icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY)) {
            found.push_back(component);
        }
    }
    return found;
}

// The override shown for an original start (IcalVersion), when there is one.
icalcomponent* overrideAt(const std::vector<icalcomponent*>& overrides, qint64 originalUtc,
                          const IcalZoneLookup& zoneOf, const IcalTimeContext& context) {
    // Instants are compared, not the written text, so a RECURRENCE-ID of 09:00 in a zone nine
    // hours ahead of UTC matches one of 00:00 UTC on the same day. Several components can stand
    // for the same start, which is why they are collected before one is picked.
    std::vector<icalcomponent*> versions;
    for (icalcomponent* detached : overrides) {
        if (recurrenceIdUtc(detached, zoneOf, context) == originalUtc) {
            versions.push_back(detached);
        }
    }
    return icalShownVersion(versions);
}

// The occurrence that a key names, when the series has one there (or an override stands for it).
std::optional<IcalOccurrence> findOccurrence(const IcalSeries& series,
                                             const std::vector<icalcomponent*>& overrides, const QString& key,
                                             const IcalTimeForm& form, const IcalZoneLookup& zoneOf,
                                             const IcalTimeContext& context) {
    const std::optional<qint64> original = occurrenceKeyInstant(key, context);
    if (!original) {
        return std::nullopt;
    }
    // The window asked for is one second long, from the instant up to but not including the next
    // second. The comparison inside the loop accepts only an occurrence starting exactly there,
    // whatever else is returned for that window.
    for (const IcalOccurrence& occurrence : icalSeriesStarts(series, *original, *original + 1, context)) {
        if (occurrence.startUtc == *original) {
            return occurrence;
        }
    }
    // The rules may give no start here although an override still stands for one. The occurrence
    // is then built from the instant in the form of the master's times, with its end worked out
    // from the series and not taken from the override.
    if (overrideAt(overrides, *original, zoneOf, context)) {
        const icaltimetype start = icalTimeInForm(*original, form, context);
        return IcalOccurrence{start, *original, icalOccurrenceEnd(series, start, *original, context)};
    }
    return std::nullopt;
}

// Gives each event of the file without UID one of its own, since a rewrite can shift the place in the
// file that named it. Returns the old keys with their new UIDs.
std::vector<std::pair<QString, QString>> giveEventsUids(icalcomponent* calendar, const QString& fileName) {
    // Run this after icalItemComponents, which may need the old key to find the item, and before
    // components are taken out, since the old keys count places in the file. It covers the whole
    // file, so a write to one event also gives UIDs to its neighbours that lack them.
    std::vector<std::pair<QString, QString>> given;
    int withoutUid = 0;
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        const char* uid = icalcomponent_get_uid(event);
        if (uid && *uid) {
            continue;
        }
        // The counter runs over events without UID only, and from 1. Of three events where just
        // the second has a UID, the first gets the key for 1 and the third the key for 2.
        given.emplace_back(icalKeyWithoutUid(fileName, ++withoutUid), newUid());
        setUid(event, given.back().second);
    }
    return given;
}

// A key that is not in the list belongs to an item that had a UID already, so it comes back
// unchanged.
QString keyAfter(const std::vector<std::pair<QString, QString>>& given, const QString& key) {
    for (const auto& [oldKey, uid] : given) {
        if (oldKey == key) {
            return uid;
        }
    }
    return key;
}

// The times of a draft as SeriesMove reads them: an all-day one up to the start of the day after its last.
SeriesMove::Times draftTimes(const StoreEventDraft& draft, const QTimeZone& zone) {
    if (!draft.isAllDay) {
        return {draft.start, draft.end, false};
    }
    const AppCalendar calendar(zone);
    const QDateTime first = calendar.startOfDay(draft.start);
    // An all-day draft from 3 May 10:00 to 4 May 09:00 becomes 3 May 00:00 to 5 May 00:00. Taking
    // the later of start and end makes a draft whose end lies before its start last one day and
    // not a negative time.
    const QDateTime afterLast = calendar.addDays(calendar.startOfDay(std::max(draft.start, draft.end)), 1);
    return {first, afterLast, true};
}

// The open file of one located item.
struct ItemFile {
    QString path;
    IcalComponentPtr calendar;
    std::vector<icalcomponent*> components;
    IcalZoneLookup zoneOf;
};

}  // namespace

void VdirCalendarStore::rememberGivenUids(const QString& collection,
                                          const std::vector<std::pair<QString, QString>>& given) {
    // Callers come here only after the file was written, so no old identifier is led to a UID that
    // never reached the disk.
    for (const auto& [oldKey, uid] : given) {
        m_itemIdsOfGivenUids.insert(storeItemId(collection, oldKey), storeItemId(collection, uid));
    }
}

QString VdirCalendarStore::createEvent(const QString& calendarId, const StoreEventDraft& draft) {
    const std::optional<Collection> collection = findCollection(calendarId);
    if (!collection || collection->kind != CollectionKind::events) {
        fail(CalendarStoreError::Kind::calendarNotFound);
    }
    // The rules are converted before the event component and the file exist, so if this throws
    // there is nothing to undo.
    std::vector<IcalPropertyPtr> rules = icalRuleProperties(draft.recurrenceRules);
    const IcalTimeContext context = IcalTimeContext::current();
    IcalComponentPtr calendar = newIcalCalendar();
    // The event is a raw pointer until icalcomponent_add_component hands it to the calendar, which
    // frees it from then on.
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    const QString uid = newUid();
    setUid(event, uid);
    stampNew(event, Clock::shared().now());
    applyIcalDraftFields(event, draft, fileZoneLookup(calendar.get(), m_zones), context);
    applyIcalDraftTimes(calendar.get(), event, draft, context);
    addIcalProperties(event, std::move(rules));
    icalcomponent_add_component(calendar.get(), event);
    // Our own new UID also names the file; nothing read from a file ever does.
    writeCalendarFile(collectionPath(*collection) + QLatin1Char('/') + uid + QStringLiteral(".ics"),
                      calendar.get());
    // The identifier is made from the folder name and the UID. No call to forget is needed, as the
    // new file has no cached entry yet and the change in the folder leads the next read to list
    // it.
    return storeItemId(collection->name, uid);
}

// All edits are made on a freshly parsed tree in memory and reach the disk only at the end, so a
// failure before that leaves the files as they were. An identifier is returned only when the
// series was split in two: it names the new later half, while eventId goes on naming the earlier
// one.
std::optional<QString> VdirCalendarStore::updateEvent(const QString& eventId, const StoreEventDraft& draft,
                                                      StoreSpan span) {
    const std::optional<Located> located = locate(eventId, false);
    if (!located) {
        fail(CalendarStoreError::Kind::eventNotFound);
    }
    const IcalTimeContext context = IcalTimeContext::current();
    const QDateTime now = Clock::shared().now();
    const QString path =
        collectionPath(located->collection) + QLatin1Char('/') + QFile::decodeName(located->fileName);
    const QString fileName = QFile::decodeName(located->fileName);
    IcalComponentPtr calendar =
        parseIcalCalendar(readWholeFile(path, located->collection.name + QLatin1Char('/') + fileName));
    if (!calendar) {
        fail(CalendarStoreError::Kind::eventNotFound);
    }
    const IcalZoneLookup zoneOf = fileZoneLookup(calendar.get(), m_zones);
    const std::vector<icalcomponent*> components =
        icalItemComponents(calendar.get(), ICAL_VEVENT_COMPONENT, located->item.key, fileName);
    icalcomponent* master = icalMasterOf(components);
    const std::vector<icalcomponent*> overrides = overridesOf(components);
    // The components were looked up first because the key in `located` may be one made from the
    // place in the file, which no longer fits once the event has a UID. The pointers found stay
    // valid, since only a property is added or set.
    const std::vector<std::pair<QString, QString>> given = giveEventsUids(calendar.get(), fileName);

    // Times the user did not change stay as written, in the event's own zone.
    auto applyWhole = [&](icalcomponent* event, const IcalZoneLookup& lookup) {
        applyIcalDraftFields(event, draft, lookup, context);
        if (!icalTimesMatchDraft(event, draft, lookup, context)) {
            applyIcalDraftTimes(calendar.get(), event, draft, context);
        }
        touchIcalComponent(event, now);
    };

    // An item that does not repeat is changed as a whole, so `span` plays no part in this branch.
    if (!located->item.repeats()) {
        icalcomponent* target = master;
        if (located->occurrenceKey) {  // an override whose series is elsewhere
            const std::optional<qint64> original = occurrenceKeyInstant(*located->occurrenceKey, context);
            // A key that yields no instant leaves the target null, just as one without a matching
            // override does, and both end in eventNotFound below.
            target = original ? overrideAt(overrides, *original, zoneOf, context) : nullptr;
        }
        if (!target) {
            fail(CalendarStoreError::Kind::eventNotFound);
        }
        // A single event takes the draft's rules and becomes a series; an occurrence of a series kept
        // in another file cannot.
        std::vector<IcalPropertyPtr> rules =
            target == master ? icalRuleProperties(draft.recurrenceRules) : std::vector<IcalPropertyPtr>();
        applyWhole(target, zoneOf);
        addIcalProperties(target, std::move(rules));
        writeCalendarFile(path, calendar.get());
        // This follows the write on purpose: if the write throws, the file on disk is still the
        // old one and the cached contents still describe it.
        forget(located->collection.name, located->fileName);
        rememberGivenUids(located->collection.name, given);
        return std::nullopt;
    }

    const IcalSeries series = makeIcalSeries(master, zoneOf, context);
    const IcalTimeForm form = icalTimeFormOf(master, zoneOf);
    const qint64 seriesStartUtc = icalToUtcSeconds(series.start, series.zone, context);
    // Until a key names another one, the occurrence is the first of the series, with the series'
    // own start and length. It is used as it stands when the identifier names the series itself.
    IcalOccurrence occurrence{series.start, seriesStartUtc,
                              icalOccurrenceEnd(series, series.start, seriesStartUtc, context)};
    if (located->occurrenceKey) {
        const std::optional<IcalOccurrence> found =
            findOccurrence(series, overrides, *located->occurrenceKey, form, zoneOf, context);
        if (!found) {
            fail(CalendarStoreError::Kind::eventNotFound);
        }
        occurrence = *found;
    } else {
        span = StoreSpan::allEvents;  // the series itself
    }
    // Splitting at the first occurrence would leave an earlier half with nothing in it. The
    // comparison uses the original start, so an occurrence later moved to before the series start
    // does not count as the first.
    if (span == StoreSpan::futureEvents && occurrence.startUtc <= seriesStartUtc) {
        span = StoreSpan::allEvents;  // from the first occurrence on is the whole series
    }

    // The whole series follows the occurrence's change (StoreSpan; its rules from where the occurrence
    // went, SeriesMove and SeriesRules), and the occurrences of their own that share the series' values
    // follow the change of those. The occurrence itself, when it was changed on its own before, takes
    // the draft as it is.
    auto applyToSeries = [&](icalcomponent* file, icalcomponent* seriesMaster,
                             const std::vector<icalcomponent*>& seriesOverrides,
                             const IcalZoneLookup& lookup) {
        // These are the times the draft is measured against. For a series at 09:00 with this
        // occurrence already moved to 11:00, `before` starts at 11:00, because the draft was made
        // from what the occurrence showed; a draft for 12:00 is then a change of one hour, not
        // three.
        SeriesMove::Times before{utcSecondsToDateTime(occurrence.startUtc),
                                 utcSecondsToDateTime(occurrence.endUtc), series.isAllDay()};
        icalcomponent* edited = overrideAt(seriesOverrides, occurrence.startUtc, lookup, context);
        if (edited) {
            const IcalSeries own = makeIcalSeries(edited, lookup, context);
            const qint64 ownStart = icalToUtcSeconds(own.start, own.zone, context);
            before = {utcSecondsToDateTime(ownStart),
                      utcSecondsToDateTime(icalOccurrenceEnd(own, own.start, ownStart, context)),
                      own.isAllDay()};
        }
        // The copy has to be made before the draft's fields go into the master.
        // followIcalSeriesFields needs the old and the new values side by side to tell which
        // overrides still shared the old ones.
        const IcalComponentPtr asItWas(icalcomponent_new_clone(seriesMaster));
        const StoreEventFields& seriesFields =
            draft.seriesFields ? *draft.seriesFields : static_cast<const StoreEventFields&>(draft);
        // When the draft carries separate fields for the series, the master gets those, and the
        // draft's own fields reach just the edited override through applyWhole further down.
        applyIcalDraftFields(seriesMaster, seriesFields, lookup, context);
        const IcalSeries seriesTimes = makeIcalSeries(seriesMaster, lookup, context);
        // The length is read from the master after its fields changed but before its times move.
        // An all-day series counts at least one day, so a duration of 0 days is treated as 1.
        const SeriesMove::Span ownSpan = seriesTimes.isAllDay()
                                             ? SeriesMove::Span{true, std::max(seriesTimes.durationDays, 1)}
                                             : SeriesMove::Span{false, seriesTimes.durationSeconds};
        std::vector<icalcomponent*> others;
        // The edited override is left out because it takes the whole draft afterwards. The test is
        // on the pointer, so another version standing for the same start stays in the list.
        for (icalcomponent* detached : seriesOverrides) {
            if (detached != edited) {
                others.push_back(detached);
            }
        }
        // No result means the times of the series stay as written. Otherwise all overrides are
        // passed on, the edited one included, since they are tied to the original starts of a
        // series that is about to move.
        if (const std::optional<SeriesMove::Times> moved =
                SeriesMove::movedOccurrence(utcSecondsToDateTime(occurrence.startUtc), ownSpan, before,
                                            draftTimes(draft, context.appZone), context.appZone)) {
            moveIcalSeries(file, seriesMaster, seriesOverrides, occurrence.startUtc, *moved, lookup, context);
        }
        followIcalSeriesFields(asItWas.get(), seriesMaster, others, lookup, context);
        if (edited) {
            // This comes last, so that the draft's values win over whatever moving the series did
            // to this override.
            applyWhole(edited, lookup);
        }
        touchIcalComponent(seriesMaster, now);
    };

    std::optional<QString> laterHalf;
    switch (span) {
        case StoreSpan::thisEvent: {
            // An occurrence that already has an override is changed in place; a second one for the
            // same start would make two versions of it. Without one, an override is made from the
            // master and added to the same file before the draft is applied.
            icalcomponent* target = overrideAt(overrides, occurrence.startUtc, zoneOf, context);
            if (!target) {
                target = newIcalOverride(master, series, occurrence, form, context);
                icalcomponent_add_component(calendar.get(), target);
            }
            applyWhole(target, zoneOf);
            break;
        }
        case StoreSpan::allEvents:
            applyToSeries(calendar.get(), master, overrides, zoneOf);
            break;
        case StoreSpan::futureEvents: {
            // For a daily series from 1 May split at 10 May, the old file keeps 1 to 9 May under
            // its UID, and `rest` becomes a file of its own with a new UID that starts on 10 May.
            IcalComponentPtr rest = calendarLike(calendar.get());
            const QString restUid = newUid();
            // The clone is taken while the master still has its full rules. Made after
            // endIcalSeriesBefore, it would carry the shortened ones and the later half would lose
            // its occurrences.
            icalcomponent* restMaster = icalcomponent_new_clone(master);
            setUid(restMaster, restUid);
            startIcalSeriesAt(restMaster, series, occurrence, form, context);
            icalcomponent_add_component(rest.get(), restMaster);
            std::vector<icalcomponent*> restOverrides;
            for (icalcomponent* detached : overrides) {
                // The original start decides, not where the override was moved to: one for 12 May
                // shown on 8 May still goes to the half starting on 10 May. An override for the
                // chosen occurrence itself goes along too.
                if (recurrenceIdUtc(detached, zoneOf, context) >= occurrence.startUtc) {
                    // Removing only detaches the component, so it can be added to the other
                    // calendar, which then owns it. It needs the new UID, or it would no longer
                    // belong to the master it now sits beside.
                    icalcomponent_remove_component(calendar.get(), detached);
                    setUid(detached, restUid);
                    icalcomponent_add_component(rest.get(), detached);
                    restOverrides.push_back(detached);
                }
            }
            endIcalSeriesBefore(master, series, occurrence, form, context);
            touchIcalComponent(master, now);
            // The later half is a separate calendar with its own zone clones, so it gets its own
            // lookup. From here it is edited like a whole series whose first occurrence is the
            // chosen one.
            const IcalZoneLookup restZones = fileZoneLookup(rest.get(), m_zones);
            applyToSeries(rest.get(), restMaster, restOverrides, restZones);
            // The new half first: a failure in between leaves occurrences twice, never lost.
            writeCalendarFile(
                collectionPath(located->collection) + QLatin1Char('/') + restUid + QStringLiteral(".ics"),
                rest.get());
            laterHalf = storeItemId(located->collection.name, restUid);
            break;
        }
    }
    writeCalendarFile(path, calendar.get());
    forget(located->collection.name, located->fileName);
    rememberGivenUids(located->collection.name, given);
    return laterHalf;
}

void VdirCalendarStore::removeEvent(const QString& eventId, StoreSpan span) {
    const std::optional<Located> located = locate(eventId, false);
    if (!located) {
        return;  // already gone: another tool or a sync removed it
    }
    const IcalTimeContext context = IcalTimeContext::current();
    const QString fileName = QFile::decodeName(located->fileName);
    const QString path = collectionPath(located->collection) + QLatin1Char('/') + fileName;
    IcalComponentPtr calendar =
        parseIcalCalendar(readWholeFile(path, located->collection.name + QLatin1Char('/') + fileName));
    if (!calendar) {
        return;
    }
    const IcalZoneLookup zoneOf = fileZoneLookup(calendar.get(), m_zones);
    const std::vector<icalcomponent*> components =
        icalItemComponents(calendar.get(), ICAL_VEVENT_COMPONENT, located->item.key, fileName);
    icalcomponent* master = icalMasterOf(components);
    const std::vector<icalcomponent*> overrides = overridesOf(components);
    const std::vector<std::pair<QString, QString>> given = giveEventsUids(calendar.get(), fileName);
    auto removeComponent = [&](icalcomponent* component) {
        // Detaching does not free the component, so it is freed right after. The vectors
        // `components` and `overrides` may still hold the pointer, which must not be followed
        // again.
        icalcomponent_remove_component(calendar.get(), component);
        icalcomponent_free(component);
    };
    auto finish = [&] {
        writeOrRemove(path, calendar.get());
        forget(located->collection.name, located->fileName);
        rememberGivenUids(located->collection.name, given);
    };

    if (!located->item.repeats() || !located->occurrenceKey || span == StoreSpan::allEvents) {
        if (!located->item.repeats() && located->occurrenceKey && !master) {
            // One override on its own: remove just it.
            const std::optional<qint64> original = occurrenceKeyInstant(*located->occurrenceKey, context);
            bool removed = false;
            for (icalcomponent* detached : overrides) {
                if (original && recurrenceIdUtc(detached, zoneOf, context) == *original) {
                    removeComponent(detached);
                    removed = true;
                }
            }
            // If no override matched, the file is not written at all, so the UIDs given above in
            // memory are dropped with the tree.
            if (removed) {
                finish();
            }
            return;
        }
        // The list holds the master and its overrides, so no override is left without its series.
        // Other items in the same file are kept by writeOrRemove.
        for (icalcomponent* component : components) {
            removeComponent(component);
        }
        finish();
        return;
    }

    const IcalSeries series = makeIcalSeries(master, zoneOf, context);
    const IcalTimeForm form = icalTimeFormOf(master, zoneOf);
    const std::optional<IcalOccurrence> occurrence =
        findOccurrence(series, overrides, *located->occurrenceKey, form, zoneOf, context);
    if (!occurrence) {
        return;  // that occurrence is already gone
    }
    if (span == StoreSpan::thisEvent) {
        // Every version of the occurrence goes, so that none shows in its place.
        for (icalcomponent* detached : overrides) {
            if (recurrenceIdUtc(detached, zoneOf, context) == occurrence->startUtc) {
                removeComponent(detached);
            }
        }
        // Removing the overrides is not enough: the rules would still give this start and the
        // plain occurrence would show again. The EXDATE takes it out of the series.
        addIcalExdate(master, *occurrence, form);
        touchIcalComponent(master, Clock::shared().now());
        finish();
        return;
    }
    // Removing from the first occurrence on means the whole item goes, as ending the series before
    // its own start would leave a master with no occurrences.
    if (occurrence->startUtc <= icalToUtcSeconds(series.start, series.zone, context)) {
        for (icalcomponent* component : components) {
            removeComponent(component);
        }
        finish();
        return;
    }
    for (icalcomponent* detached : overrides) {
        // Overrides from the chosen start on must go with the rules. findOccurrence accepts an
        // override that the rules no longer reach, so one left behind would still count as an
        // occurrence.
        if (recurrenceIdUtc(detached, zoneOf, context) >= occurrence->startUtc) {
            removeComponent(detached);
        }
    }
    endIcalSeriesBefore(master, series, *occurrence, form, context);
    touchIcalComponent(master, Clock::shared().now());
    finish();
}

// The whole item moves, with its master and all overrides, even when the identifier names a single
// occurrence. The occurrence part is put back on the returned identifier, so the caller keeps
// pointing at the same one.
QString VdirCalendarStore::moveEvent(const QString& eventId, const QString& targetCalendarId) {
    const std::optional<Located> located = locate(eventId, false);
    if (!located) {
        fail(CalendarStoreError::Kind::eventNotFound);
    }
    const std::optional<Collection> target = findCollection(targetCalendarId);
    if (!target || target->kind != CollectionKind::events) {
        fail(CalendarStoreError::Kind::calendarNotFound);
    }
    if (target->name == located->collection.name) {
        return eventId;
    }
    const QString fileName = QFile::decodeName(located->fileName);
    const QString path = collectionPath(located->collection) + QLatin1Char('/') + fileName;
    IcalComponentPtr calendar =
        parseIcalCalendar(readWholeFile(path, located->collection.name + QLatin1Char('/') + fileName));
    if (!calendar) {
        fail(CalendarStoreError::Kind::eventNotFound);
    }
    IcalComponentPtr moved = calendarLike(calendar.get());
    const std::vector<icalcomponent*> components =
        icalItemComponents(calendar.get(), ICAL_VEVENT_COMPONENT, located->item.key, fileName);
    // The item needs a UID before it leaves, because a key made from the old file's name and place
    // would mean nothing in the new file.
    const std::vector<std::pair<QString, QString>> given = giveEventsUids(calendar.get(), fileName);
    for (icalcomponent* component : components) {
        icalcomponent_remove_component(calendar.get(), component);
        icalcomponent_add_component(moved.get(), component);
    }
    // The file name is a fresh UUID and not the event's UID, which was read from a file. The
    // target is written before the source is changed, so a failure in between leaves the item in
    // both calendars and not in neither.
    writeCalendarFile(collectionPath(*target) + QLatin1Char('/') +
                          QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".ics"),
                      moved.get());
    writeOrRemove(path, calendar.get());
    forget(located->collection.name, located->fileName);
    rememberGivenUids(located->collection.name, given);
    // An event that had no UID is now named by the one it was given; otherwise the key stays the
    // same and only the collection part of the identifier changes.
    const QString movedId = storeItemId(target->name, keyAfter(given, located->item.key));
    return located->occurrenceKey ? movedId + QLatin1Char('/') + *located->occurrenceKey : movedId;
}

// ---- reminders

StoreReminderList VdirCalendarStore::listOf(const Collection& collection) const {
    // The identifier of a list is its folder name, which createReminder relies on when it builds
    // the path of a new file.
    return StoreReminderList{collection.name, collection.title, collection.color};
}

QList<StoreReminderList> VdirCalendarStore::reminderLists() const {
    QList<StoreReminderList> lists;
    for (const Collection& collection : collections(KindReading::readUnknown)) {
        if (collection.kind == CollectionKind::todos) {
            lists.append(listOf(collection));
        }
    }
    return lists;
}

std::optional<StoreReminderList> VdirCalendarStore::defaultReminderList() const {
    const QList<StoreReminderList> lists = reminderLists();
    const QString remembered = readState().value(QLatin1String(kDefaultReminderListKey)).toString();
    // A remembered list that is no longer among the folders matches nothing here, and the first
    // list takes its place.
    for (const StoreReminderList& list : lists) {
        if (list.id == remembered) {
            return list;
        }
    }
    if (lists.isEmpty()) {
        return std::nullopt;
    }
    return lists.first();
}

QList<StoreReminder> VdirCalendarStore::incompleteReminders() const {
    QList<StoreReminder> found;
    for (const Collection& collection : collections(KindReading::readUnknown)) {
        if (collection.kind != CollectionKind::todos) {
            continue;
        }
        const StoreReminderList list = listOf(collection);
        // as_const keeps the loop from detaching the hash and copying it. A QHash has no fixed
        // order, so the reminders come out in none either.
        for (const CachedFile& file : std::as_const(refreshed(collection.name).files)) {
            for (const DigestedItem& item : file.items) {
                if (item.todo && !item.todo->completed) {
                    // The list is set on a copy, so the cached to-do stays as it was digested.
                    StoreReminder reminder = *item.todo;
                    reminder.list = list;
                    found.append(std::move(reminder));
                }
            }
        }
    }
    return found;
}

void VdirCalendarStore::setReminderCompleted(const QString& reminderId, bool completed) {
    const std::optional<Located> located = locate(reminderId, true);
    // An identifier that names one occurrence is refused, since the change below is made to the
    // to-do itself and passes over its overrides.
    if (!located || located->occurrenceKey) {
        fail(CalendarStoreError::Kind::reminderNotFound);
    }
    const QString fileName = QFile::decodeName(located->fileName);
    const QString path = collectionPath(located->collection) + QLatin1Char('/') + fileName;
    IcalComponentPtr calendar =
        parseIcalCalendar(readWholeFile(path, located->collection.name + QLatin1Char('/') + fileName));
    if (!calendar) {
        fail(CalendarStoreError::Kind::reminderNotFound);
    }
    const QDateTime now = Clock::shared().now();
    const icaltimetype stamp =
        icaltime_from_timet_with_zone(now.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    for (icalcomponent* todo :
         icalItemComponents(calendar.get(), ICAL_VTODO_COMPONENT, located->item.key, fileName)) {
        if (icalcomponent_get_first_property(todo, ICAL_RECURRENCEID_PROPERTY)) {
            continue;
        }
        for (const icalproperty_kind kind :
             {ICAL_STATUS_PROPERTY, ICAL_COMPLETED_PROPERTY, ICAL_PERCENTCOMPLETE_PROPERTY}) {
            // The first property is asked for again after each removal until none is left, so a
            // file with doubled lines ends up with a single state. A removed property belongs to
            // nobody and has to be freed.
            while (icalproperty* property = icalcomponent_get_first_property(todo, kind)) {
                icalcomponent_remove_property(todo, property);
                icalproperty_free(property);
            }
        }
        if (completed) {
            icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_COMPLETED));
            icalcomponent_add_property(todo, icalproperty_new_completed(stamp));
            icalcomponent_add_property(todo, icalproperty_new_percentcomplete(100));
        } else {
            // The completion time and percentage stay removed, so a to-do that stood at 40 percent
            // before it was completed has no percentage when reopened.
            icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
        }
        touchIcalComponent(todo, now);
    }
    // giveEventsUids is not used here: no component is added or removed, so a to-do without UID
    // keeps its place in the file and its identifier.
    writeCalendarFile(path, calendar.get());
    forget(located->collection.name, located->fileName);
}

QString VdirCalendarStore::createReminder(const QString& title, const std::optional<StoreDueDate>& due) {
    const std::optional<StoreReminderList> list = defaultReminderList();
    if (!list) {
        fail(CalendarStoreError::Kind::listNotFound);
    }
    IcalComponentPtr calendar = newIcalCalendar();
    icalcomponent* todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
    const QString uid = newUid();
    setUid(todo, uid);
    stampNew(todo, Clock::shared().now());
    icalcomponent_add_property(todo, icalproperty_new_summary(title.toUtf8().constData()));
    icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    if (due && due->date.isValid()) {
        // Without a time of day the due value is a pure date, so "3 May" is not turned into 3 May
        // 00:00. Months count from 1 in both QDate and libical and are copied without a shift.
        icaltimetype time = due->time ? icaltime_null_time() : icaltime_null_date();
        time.year = due->date.year();
        time.month = due->date.month();
        time.day = due->date.day();
        if (due->time) {
            // A time of day without a zone of its own: a floating time.
            time.hour = due->time->hour();
            time.minute = due->time->minute();
            time.second = due->time->second();
        }
        icalcomponent_add_property(todo, newIcalTimeProperty(ICAL_DUE_PROPERTY, time, IcalTimeForm{}));
    }
    icalcomponent_add_component(calendar.get(), todo);
    writeCalendarFile(m_root + QLatin1Char('/') + list->id + QLatin1Char('/') + uid + QStringLiteral(".ics"),
                      calendar.get());
    return storeItemId(list->id, uid);
}
