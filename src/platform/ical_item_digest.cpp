#include "platform/ical_item_digest.h"

#include "platform/ical_event_alarms.h"
#include "platform/ical_event_edit.h"
#include "platform/ical_text_lines.h"
#include "platform/ical_zone_lookup.h"

#include <QHash>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace {

// Item ids are name-based UUIDs under this namespace, so the same collection and key give the same
// id on each read. Another value here would change the id of every item.
const QUuid kItemNamespace(QStringLiteral("{5c0f6f1e-3d0b-4c55-9f1c-6a0e2f5b7d41}"));

// A null pointer and an empty text stay apart: null gives no value, "" gives an empty string. The
// text is copied, so the result does not depend on libical's memory.
std::optional<QString> textOf(const char* text) {
    if (!text) {
        return std::nullopt;
    }
    return QString::fromUtf8(text);
}

// Reads the first property of the kind; later ones of the same kind are ignored.
std::optional<QString> propertyText(icalcomponent* component, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    return property ? icalPropertyText(property) : std::nullopt;
}

// Knows CN and TZID alone, since libical has a separate getter for each parameter. Another kind
// gives no value even where the property has it, until a branch is added here.
std::optional<QString> parameterText(icalproperty* property, icalparameter_kind kind) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, kind);
    if (!parameter) {
        return std::nullopt;
    }
    if (kind == ICAL_CN_PARAMETER) {
        return textOf(icalparameter_get_cn(parameter));
    }
    if (kind == ICAL_TZID_PARAMETER) {
        return textOf(icalparameter_get_tzid(parameter));
    }
    return std::nullopt;
}

// A missing PARTSTAT and one not listed here are different results: the first is pending, the
// second unknown.
StoreParticipantStatus participantStatus(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_PARTSTAT_PARAMETER);
    if (!parameter) {
        return StoreParticipantStatus::pending;  // the default of RFC 5545
    }
    switch (icalparameter_get_partstat(parameter)) {
        case ICAL_PARTSTAT_NEEDSACTION:
            return StoreParticipantStatus::pending;
        case ICAL_PARTSTAT_ACCEPTED:
            return StoreParticipantStatus::accepted;
        case ICAL_PARTSTAT_DECLINED:
            return StoreParticipantStatus::declined;
        case ICAL_PARTSTAT_TENTATIVE:
            return StoreParticipantStatus::tentative;
        case ICAL_PARTSTAT_DELEGATED:
            return StoreParticipantStatus::delegated;
        case ICAL_PARTSTAT_COMPLETED:
            return StoreParticipantStatus::completed;
        case ICAL_PARTSTAT_INPROCESS:
            return StoreParticipantStatus::inProcess;
        default:
            return StoreParticipantStatus::unknown;
    }
}

// Follows the same split as participantStatus: no ROLE means required, a role outside the list
// means unknown.
StoreParticipantRole participantRole(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_ROLE_PARAMETER);
    if (!parameter) {
        return StoreParticipantRole::required;  // the default of RFC 5545
    }
    switch (icalparameter_get_role(parameter)) {
        case ICAL_ROLE_CHAIR:
            return StoreParticipantRole::chair;
        case ICAL_ROLE_REQPARTICIPANT:
            return StoreParticipantRole::required;
        case ICAL_ROLE_OPTPARTICIPANT:
            return StoreParticipantRole::optional;
        case ICAL_ROLE_NONPARTICIPANT:
            return StoreParticipantRole::nonParticipant;
        default:
            return StoreParticipantRole::unknown;
    }
}

// An organizer's PARTSTAT and ROLE are not read: the status is fixed as unknown and the role as
// chair, whatever the parameters say.
StoreParticipant participantOf(icalproperty* property, bool organizer) {
    StoreParticipant participant;
    participant.url = QString::fromUtf8(icalproperty_get_value_as_string(property));
    participant.name = parameterText(property, ICAL_CN_PARAMETER);
    if (organizer) {
        participant.status = StoreParticipantStatus::unknown;
        participant.role = StoreParticipantRole::chair;
    } else {
        participant.status = participantStatus(property);
        participant.role = participantRole(property);
    }
    return participant;
}

// No value means the event has no VALARM at all. An empty list means it has some, but
// icalStoreAlarm could read none of them.
std::optional<QList<StoreAlarm>> alarmsOf(icalcomponent* event, const IcalSeries& times,
                                          const IcalTimeContext& context) {
    if (!icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT)) {
        return std::nullopt;
    }
    const qint64 startUtc = icalToUtcSeconds(times.start, times.zone, context);
    // The event's length in seconds, taken between instants rather than wall-clock times: a night
    // from 23:00 to 07:00 over a spring change of one hour counts 7 hours, 25200, not 28800.
    const qint64 length = icalOccurrenceEnd(times, times.start, startUtc, context) - startUtc;
    QList<StoreAlarm> alarms;
    for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        if (const std::optional<StoreAlarm> read = icalStoreAlarm(alarm, length, context)) {
            alarms.append(*read);
        }
    }
    return alarms;
}

// The times come first, because the zone id and the alarms are worked out from them.
DigestedEvent digestEvent(icalcomponent* event, const IcalZoneLookup& zoneOf,
                          const IcalTimeContext& context) {
    DigestedEvent digest;
    digest.times = makeIcalSeries(event, zoneOf, context);
    digest.startUtc = icalToUtcSeconds(digest.times.start, digest.times.zone, context);
    digest.endUtc = icalOccurrenceEnd(digest.times, digest.times.start, digest.startUtc, context);
    DigestedFields& fields = digest.fields;
    fields.title = propertyText(event, ICAL_SUMMARY_PROPERTY);
    fields.notes = propertyText(event, ICAL_DESCRIPTION_PROPERTY);
    fields.location = propertyText(event, ICAL_LOCATION_PROPERTY);
    if (const auto url = propertyText(event, ICAL_URL_PROPERTY)) {
        fields.url = QUrl(*url);
    }
    fields.isAllDay = digest.times.isAllDay();
    // A start in UTC is named "UTC" without a TZID. A timed start with a zone keeps the TZID as
    // DTSTART writes it, which need not be a system zone's name. All-day events and starts without
    // a zone get no id here.
    if (icaltime_is_utc(digest.times.start)) {
        fields.timeZoneId = QStringLiteral("UTC");
    } else if (!fields.isAllDay && digest.times.zone) {
        if (icalproperty* dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY)) {
            fields.timeZoneId = parameterText(dtstart, ICAL_TZID_PARAMETER);
        }
    }
    digest.version = icalVersionOf(event);
    if (icalproperty* status = icalcomponent_get_first_property(event, ICAL_STATUS_PROPERTY)) {
        digest.cancelled = icalproperty_get_status(status) == ICAL_STATUS_CANCELLED;
    }
    fields.alarms = alarmsOf(event, digest.times, context);
    // libical keeps the place of such a loop inside the component itself. Asking `event` for a
    // first property of some kind within the body would move that place, so the body reads only
    // from the attendee.
    for (icalproperty* attendee = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); attendee;
         attendee = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
        fields.attendees.append(participantOf(attendee, false));
    }
    if (icalproperty* organizer = icalcomponent_get_first_property(event, ICAL_ORGANIZER_PROPERTY)) {
        fields.organizer = participantOf(organizer, true);
    }
    // Each rule is kept as its RRULE text. The expansion does not use these texts: it works from
    // the series in digest.times.
    for (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); rule;
         rule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        fields.recurrenceRules.append(QString::fromUtf8(icalproperty_get_value_as_string(rule)));
    }
    fields.hasRecurrenceRules = !fields.recurrenceRules.isEmpty();
    if (icalproperty* recurrenceId = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
        // The original start is reduced to an instant, so that overrides match however they are
        // written: 10:00 in a zone one hour ahead of UTC and 09:00Z name the same occurrence. A
        // date is converted with no zone of its own.
        const icaltimetype original = icalPropertyTime(recurrenceId, zoneOf);
        if (!icaltime_is_null_time(original)) {
            digest.recurrenceIdUtc = icalToUtcSeconds(
                original, original.is_date ? nullptr : const_cast<icaltimezone*>(original.zone), context);
        }
    }
    return digest;
}

// The reminder's id is left unset here; digestCalendarParts fills it in from the item.
StoreReminder digestTodo(icalcomponent* todo, const IcalZoneLookup& zoneOf, const IcalTimeContext& context) {
    StoreReminder reminder;
    reminder.title = propertyText(todo, ICAL_SUMMARY_PROPERTY);
    reminder.notes = propertyText(todo, ICAL_DESCRIPTION_PROPERTY);
    if (icalproperty* due = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)) {
        const icaltimetype time = icalPropertyTime(due, zoneOf);
        // QDate turns away days that no month has, such as 30 February; the reminder then has no
        // due date.
        if (!icaltime_is_null_time(time) && QDate::isValid(time.year, time.month, time.day)) {
            if (time.is_date) {
                // A due date without a time of day leaves the time empty, which keeps it apart
                // from one due at midnight.
                reminder.due = StoreDueDate{QDate(time.year, time.month, time.day), std::nullopt};
            } else if (!icaltime_is_utc(time) && !time.zone) {
                // A floating time has no zone to convert from, so its wall-clock fields are taken
                // as they are.
                reminder.due = StoreDueDate{QDate(time.year, time.month, time.day),
                                            QTime(time.hour, time.minute, time.second)};
            } else {
                // A time with a zone is shown on the app's clock, which can change its date: 5
                // January 23:30 UTC becomes 6 January 00:30 in a zone one hour ahead.
                const QDateTime local =
                    utcSecondsToDateTime(
                        icalToUtcSeconds(time, const_cast<icaltimezone*>(time.zone), context))
                        .toTimeZone(context.appZone);
                reminder.due = StoreDueDate{local.date(), local.time()};
            }
        }
    }
    icalproperty* status = icalcomponent_get_first_property(todo, ICAL_STATUS_PROPERTY);
    reminder.completed = (status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED) ||
                         icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY) != nullptr;
    if (icalproperty* priority = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY)) {
        // Values outside 0 to 9 are pulled to the nearer end, so 12 becomes 9. Without a PRIORITY
        // the reminder keeps its default.
        reminder.priority = std::clamp(icalproperty_get_priority(priority), 0, 9);
    }
    return reminder;
}

// The civil date of a day counted from 1970-01-01 (proleptic Gregorian calendar).
void civilFromDays(qint64 days, int& year, int& month, int& day) {
    // Counts from 1 March of year 0 instead, so that a leap day is the last day of its year. Day 0
    // (1970-01-01) becomes 719468, which is era 4, day 135080 of it, year 369 of it and day 306 of
    // that year.
    days += 719468;
    // An era is 400 years, 146097 days. Division truncates towards zero, so negative days are
    // shifted first to round down: -1 gives era -1, not 0.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the era's final day
    // alone: for 146096 it gives 145999 / 365 = 399, where 146000 would give a year 400 that the
    // era does not have.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, and each five of them from there have 153 days. Day 306 gives
    // 1532 / 153 = 10, which is January, and the next line gives its day as 306 - 306 + 1 = 1.
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February belong to the year that began the March before, so they take one more:
    // 369 + 4 * 400 + 1 = 1970.
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Appends `value` with `width` digits (leading zeros); the values here are never negative.
void appendDigits(QChar*& out, int value, int width) {
    // Fills from the last digit back, so 7 with width 2 gives "07". A value with more digits than
    // `width` would lose its leading ones, so callers must keep within it.
    for (int position = width - 1; position >= 0; --position) {
        out[position] = QLatin1Char(char('0' + value % 10));
        value /= 10;
    }
    // `out` is a reference: the caller's pointer moves past the digits, ready for the next part.
    out += width;
}

// "<item>/20240105T010000Z": written by hand, since this runs for every occurrence of every read.
QString occurrenceIdWithUtcText(const QString& itemId, qint64 seconds) {
    // Rounds down for times before 1970 too, so that the second of the day is never negative: -1
    // gives day -1 and second 86399.
    const qint64 days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const int secondOfDay = int(seconds - days * 86400);
    int year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days, year, month, day);
    // The fast path below has room for exactly four digits of year. Other years go through
    // snprintf, whose text may be longer.
    if (year < 0 || year > 9999) {
        const icaltimetype time = icaltime_from_timet_with_zone(seconds, 0, icaltimezone_get_utc_timezone());
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02dZ", time.year, time.month, time.day,
                      time.hour, time.minute, time.second);
        return itemId + QLatin1Char('/') + QLatin1String(buffer);
    }
    // The 17 characters after the item id are the slash, 8 of date, T, 6 of time and Z. The string
    // starts uninitialized, so the writes below must fill exactly this many.
    QString id(itemId.size() + 17, Qt::Uninitialized);
    QChar* out = id.data();
    std::copy(itemId.cbegin(), itemId.cend(), out);
    out += itemId.size();
    *out++ = QLatin1Char('/');
    appendDigits(out, year, 4);
    appendDigits(out, month, 2);
    appendDigits(out, day, 2);
    *out++ = QLatin1Char('T');
    appendDigits(out, secondOfDay / 3600, 2);
    appendDigits(out, secondOfDay / 60 % 60, 2);
    appendDigits(out, secondOfDay % 60, 2);
    *out++ = QLatin1Char('Z');
    return id;
}

}  // namespace

namespace {

// An empty result stands for a missing TZID as well as an empty one; callers treat both as no
// name. The bytes are copied, so they outlast the component.
QByteArray tzidOf(icalcomponent* vtimezone) {
    icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
    return tzid && icalproperty_get_tzid(tzid) ? QByteArray(icalproperty_get_tzid(tzid)) : QByteArray();
}

// The TZID of a VTIMEZONE's text (its content lines, each ended by CRLF, BEGIN and END lines in their plain
// form) as libical reads it, parsed from the component's own lines alone, without its observances; empty
// when it has none.
QByteArray tzidOfDefinition(const QByteArray& definition) {
    QByteArray ownLines;
    int depth = 0;
    for (qsizetype at = 0; at < definition.size();) {
        // `end` is put past the CRLF, so each line keeps its ending when it is copied. A last line
        // without one runs to the end of the text.
        qsizetype end = definition.indexOf("\r\n", at);
        end = end < 0 ? definition.size() : end + 2;
        const QByteArrayView line(definition.constData() + at, end - at);
        at = end;
        const bool begins = line.size() >= 6 && qstrnicmp(line.data(), "BEGIN:", 6) == 0;
        const bool ends = line.size() >= 4 && qstrnicmp(line.data(), "END:", 4) == 0;
        // Keeps the outer BEGIN, then what stands directly at depth 1, the outer END included. A
        // BEGIN:STANDARD at depth 1 is left out and raises the depth to 2, so its lines and its
        // END are left out as well.
        if ((depth == 0 && begins) || (depth == 1 && !begins)) {
            ownLines.append(line);
        }
        depth += begins ? 1 : ends ? -1 : 0;
    }
    icalcomponent* header = parseIcalText(ownLines);
    // The name is copied out before the component that holds its text is freed.
    const QByteArray tzid = header ? tzidOf(header) : QByteArray();
    if (header) {
        icalcomponent_free(header);
    }
    return tzid;
}

}  // namespace

// Collects the file's own zones by TZID, first from the definitions' texts, then from the
// VTIMEZONE components still in the calendar, and returns a lookup over them. The lookup holds
// plain pointers to the zones, so they must live as long as it is used.
IcalZoneLookup fileZoneLookup(icalcomponent* calendar, IcalZoneRegistry& zones,
                              const std::vector<QByteArray>& zoneDefinitions) {
    // Of two definitions of one TZID the first in the file counts: a zone is made of no other (a file may
    // repeat one name thousands of times).
    // A zone the system knows by name is read by the system's database: no zone is made of its definition.
    QHash<QByteArray, bool> namesSystemZone;
    // Remembers the answer for each TZID, so a name repeated through the file is checked against
    // the system's zones once.
    const auto readByName = [&namesSystemZone](const QByteArray& tzid) {
        const auto known = namesSystemZone.constFind(tzid);
        if (known != namesSystemZone.constEnd()) {
            return *known;
        }
        const bool named = !tzid.isEmpty() && icalTzidNamesSystemZone(QString::fromUtf8(tzid));
        namesSystemZone.insert(tzid, named);
        return named;
    };
    QHash<QByteArray, icaltimezone*> own;
    for (const QByteArray& definition : zoneDefinitions) {
        const QByteArray named = tzidOfDefinition(definition);
        // Reading the name from the header lines lets repeats be skipped before a zone is made. A
        // definition whose name could not be read this way still goes on, and is filed under the
        // name its zone reports.
        if (!named.isEmpty() && (own.contains(named) || readByName(named))) {
            continue;
        }
        if (icaltimezone* zone = zones.zoneForDefinition(definition)) {
            const QByteArray name(icaltimezone_get_tzid(zone));
            // Checked again, because the zone's own name may differ from the one read above; the
            // zone filed first stays.
            if (!own.contains(name)) {
                own.insert(name, zone);
            }
        }
    }
    // libical lists the components of a calendar it parsed last first.
    std::vector<icalcomponent*> inFileOrder;
    for (icalcomponent* vtimezone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT);
         vtimezone; vtimezone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        inFileOrder.push_back(vtimezone);
    }
    // Back in file order, so that the first of two components with one TZID is the one kept.
    std::reverse(inFileOrder.begin(), inFileOrder.end());
    for (icalcomponent* vtimezone : inFileOrder) {
        const QByteArray name = tzidOf(vtimezone);
        if (name.isEmpty() || own.contains(name) || readByName(name)) {
            continue;
        }
        if (icaltimezone* zone = zones.zoneFor(vtimezone)) {
            own.insert(name, zone);
        }
    }
    // Each TZID is looked up once per file.
    auto found = std::make_shared<QHash<QByteArray, icaltimezone*>>();
    // `own` is copied into the lookup while `found` is shared, so copies of the lookup use one
    // cache.
    return [own, found](const QByteArray& tzid) -> icaltimezone* {
        const auto known = found->constFind(tzid);
        if (known != found->constEnd()) {
            return *known;
        }
        // A TZID without a definition in the file passes a null zone here. A lookup that finds
        // nothing is remembered as null as well and not tried again.
        const std::optional<IcalNamedZone> named = lookupIcalZone(QString::fromUtf8(tzid), own.value(tzid));
        icaltimezone* zone = named ? named->ical : nullptr;
        found->insert(tzid, zone);
        return zone;
    };
}

// The line break keeps the two parts apart: without it "ab" with "c" and "a" with "bc" would give
// the same id.
QString storeItemId(const QString& collection, const QString& key) {
    return QUuid::createUuidV5(kItemNamespace, collection + QLatin1Char('\n') + key)
        .toString(QUuid::WithoutBraces);
}

QString storeOccurrenceId(const QString& itemId, const IcalSeries& series, qint64 originalStartUtc,
                          const icaltimetype& originalStart) {
    // An all-day occurrence is named by its calendar date alone, not by its instant: midnight in a
    // zone ahead of UTC falls on the UTC day before, and would give the wrong date.
    if (series.isAllDay()) {
        char buffer[12];
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", originalStart.year, originalStart.month,
                      originalStart.day);
        return itemId + QLatin1Char('/') + QLatin1String(buffer);
    }
    return occurrenceIdWithUtcText(itemId, originalStartUtc);
}

std::optional<std::vector<DigestedItem>> digestCalendarParts(IcalCalendarParts& parts,
                                                             const QString& collection,
                                                             const QString& fileName, IcalZoneRegistry& zones,
                                                             const IcalTimeContext& context) {
    icalcomponent* calendar = parts.calendar();
    if (!calendar) {
        return std::nullopt;
    }
    std::vector<DigestedItem> items;
    items.reserve(size_t(parts.itemCount()));  // most files have an item per component
    // Every time zone of the file is known before the first event, wherever the file writes them.
    const IcalZoneLookup zoneOf = fileZoneLookup(calendar, zones, parts.zoneDefinitions());
    // Holds positions rather than pointers, since `items` may move its elements as it grows. For
    // the same reason a reference from itemWithKey is good only until the next call.
    QHash<QString, size_t> indexOfKey;
    auto itemWithKey = [&](const QString& key) -> DigestedItem& {
        const auto found = indexOfKey.constFind(key);
        if (found != indexOfKey.constEnd()) {
            return items[*found];
        }
        indexOfKey.insert(key, items.size());
        DigestedItem item;
        item.key = key;
        item.itemId = storeItemId(collection, key);
        items.push_back(std::move(item));
        return items.back();
    };
    int eventsWithoutUid = 0;
    parts.forEachItem(ICAL_VEVENT_COMPONENT, [&](icalcomponent* event) {
        const char* uid = icalcomponent_get_uid(event);
        const bool hasUid = uid && *uid;
        // An empty UID counts as none. The number goes up before the start is checked, so an event
        // dropped for its start still uses one up and the events after it keep their keys if it is
        // repaired.
        const QString key = hasUid ? QString::fromUtf8(uid) : icalKeyWithoutUid(fileName, ++eventsWithoutUid);
        icalproperty* dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        if (!dtstart || !icalTimeIsReadable(icalproperty_get_dtstart(dtstart))) {
            return;  // an event without a start (or one no calendar has) has no place in a calendar
        }
        DigestedItem& item = itemWithKey(key);
        DigestedEvent digest = digestEvent(event, zoneOf, context);
        // An event with a recurrence id changes one occurrence and joins the overrides, so each
        // entry there has that id set and it can be read unchecked later. The others compete to be
        // the master. Among events for the same place, a later one wins only if its version
        // replaces the one held.
        if (digest.recurrenceIdUtc) {
            const auto same =
                std::find_if(item.overrides.begin(), item.overrides.end(), [&](const DigestedEvent& other) {
                    return *other.recurrenceIdUtc == *digest.recurrenceIdUtc;
                });
            if (same == item.overrides.end()) {
                item.overrides.push_back(std::move(digest));
            } else if (digest.version.replaces(same->version)) {
                *same = std::move(digest);
            }
        } else if (!item.master || digest.version.replaces(item.master->version)) {
            item.master = std::move(digest);
        }
    });
    parts.forEachItem(ICAL_VTODO_COMPONENT, [&](icalcomponent* todo) {
        const char* uid = icalcomponent_get_uid(todo);
        DigestedItem& item =
            itemWithKey(uid && *uid ? QString::fromUtf8(uid) : icalKeyWithoutUid(fileName, 1));
        if (!item.todo && !icalcomponent_get_first_property(todo, ICAL_RECURRENCEID_PROPERTY)) {
            StoreReminder reminder = digestTodo(todo, zoneOf, context);
            reminder.id = item.itemId;
            item.todo = std::make_shared<const StoreReminder>(std::move(reminder));
        }
    });
    return items;
}

namespace {

// The span takes in `fromUtc` but not `toUtc`. For 100 to 200, an event from 50 to 100 is out,
// since it ends as the span begins, while one of no length at 100 is in and one at 200 is out.
bool overlaps(qint64 start, qint64 end, qint64 fromUtc, qint64 toUtc) {
    if (start >= toUtc) {
        return false;
    }
    return end > fromUtc || (end == start && start >= fromUtc);
}

// Makes room for a series' occurrences at the end of `out` (at most the cap of its own and its
// overrides), doubling its room when that is too small: the caller keeps room for items of a few
// occurrences, and a list grown by what each series needs would take time in the square of its length.
void reserveRoomFor(QList<StoreEvent>& out, qsizetype more) {
    if (out.capacity() - out.size() < more) {
        // With room for 100, 90 used and 20 more wanted, this reserves 200 rather than 110.
        out.reserve(std::max(2 * out.capacity(), out.size() + more));
    }
}

// Appends one occurrence, made in place in the list (a StoreEvent is large to move).
StoreEvent& placed(QList<StoreEvent>& out, const DigestedEvent& event, QString id, qint64 startUtc,
                   qint64 endUtc) {
    // The reference returned points into `out` and is good only until the list grows again.
    // Callers use it at once to set the series id, the occurrence date and the detached mark,
    // which are not set here.
    StoreEvent& placedEvent = out.emplaceBack();
    const DigestedFields& fields = event.fields;
    placedEvent.title = fields.title;
    placedEvent.notes = fields.notes;
    placedEvent.location = fields.location;
    placedEvent.url = fields.url;
    placedEvent.isAllDay = fields.isAllDay;
    placedEvent.timeZoneId = fields.timeZoneId;
    placedEvent.alarms = fields.alarms;
    placedEvent.attendees = fields.attendees;
    placedEvent.organizer = fields.organizer;
    placedEvent.recurrenceRules = fields.recurrenceRules;
    placedEvent.hasRecurrenceRules = fields.hasRecurrenceRules;
    placedEvent.id = std::move(id);
    placedEvent.start = utcSecondsToDateTime(startUtc);
    placedEvent.end = utcSecondsToDateTime(endUtc);
    return placedEvent;
}

}  // namespace

// Reads the part of an occurrence id after the slash, in the two forms storeOccurrenceId writes
// for four-digit years: 8 characters for a date, 16 for a UTC time. Anything else gives no value.
std::optional<qint64> occurrenceKeyInstant(const QString& key, const IcalTimeContext& context) {
    if (key.size() == 8) {
        const QDate day = QDate::fromString(key, QStringLiteral("yyyyMMdd"));
        if (!day.isValid()) {
            return std::nullopt;
        }
        // A date stands for midnight on the app's clock, so its instant depends on the app's zone.
        return QDateTime(day, QTime(0, 0), context.appZone).toSecsSinceEpoch();
    }
    if (key.size() == 16 && key.endsWith(QLatin1Char('Z'))) {
        QDateTime time = QDateTime::fromString(key.left(15), QStringLiteral("yyyyMMdd'T'HHmmss"));
        if (!time.isValid()) {
            return std::nullopt;
        }
        // The text was parsed without its Z, as local time. This keeps the fields and makes them
        // UTC; a conversion would shift them.
        time.setTimeSpec(Qt::UTC);
        return time.toSecsSinceEpoch();
    }
    return std::nullopt;
}

// The event for the series as a whole, at the master's own times and with the bare item id. The
// item must have a master: it is read without a check.
StoreEvent storeSeriesEvent(const DigestedItem& item) {
    QList<StoreEvent> one;
    const DigestedEvent& master = *item.master;
    StoreEvent& series = placed(one, master, item.itemId, master.startUtc, master.endUtc);
    series.seriesId = item.itemId;
    return series;
}

// Handles three cases: overrides without a master, a single event, and a series to expand. The
// first two are never cut, so the result matters for the third alone.
IcalCut appendItemOccurrences(const DigestedItem& item, qint64 fromUtc, qint64 toUtc,
                              const IcalTimeContext& context, QList<StoreEvent>& out) {
    if (!item.master) {
        // Overrides whose series is missing (an invitation to one occurrence) stand on their own.
        for (const DigestedEvent& single : item.overrides) {
            const qint64 start = single.startUtc;
            const qint64 end = single.endUtc;
            if (!single.cancelled && overlaps(start, end, fromUtc, toUtc)) {
                StoreEvent& event = placed(
                    out, single,
                    storeOccurrenceId(item.itemId, single.times, *single.recurrenceIdUtc, single.times.start),
                    start, end);
                event.seriesId = item.itemId;
                event.isDetached = true;
                event.occurrenceDate = utcSecondsToDateTime(*single.recurrenceIdUtc);
            }
        }
        return IcalCut::none;
    }
    const DigestedEvent& master = *item.master;
    // A single event keeps the bare item id, without an occurrence part, and gets no series id.
    if (!item.repeats()) {
        const qint64 start = master.startUtc;
        const qint64 end = master.endUtc;
        if (!master.cancelled && overlaps(start, end, fromUtc, toUtc)) {
            (void)placed(out, master, item.itemId, start, end);
        }
        return IcalCut::none;
    }
    std::vector<IcalOverrideTimes> overrides;
    overrides.reserve(item.overrides.size());
    for (const DigestedEvent& detached : item.overrides) {
        // Built in the order of item.overrides, so that the overrideIndex of a placed occurrence
        // can be used on that list below.
        overrides.push_back(IcalOverrideTimes{*detached.recurrenceIdUtc, detached.startUtc, detached.endUtc});
    }
    const IcalPlacement placement =
        placeIcalSeries(master.times, overrides, fromUtc, toUtc, context, &master.startCache);
    // At most the cap of a series' own occurrences and its overrides.
    reserveRoomFor(out, qsizetype(placement.occurrences.size()));
    for (const IcalPlacedOccurrence& occurrence : placement.occurrences) {
        const bool detached = occurrence.overrideIndex >= 0;
        const DigestedEvent& shown = detached ? item.overrides[size_t(occurrence.overrideIndex)] : master;
        // A cancelled override hides its own occurrence. A cancelled master hides those it would
        // show itself, while an override that is not cancelled still appears.
        if (shown.cancelled) {
            continue;
        }
        // The id is made from the original start and the master's form, so an occurrence moved to
        // another time keeps the id it had before.
        StoreEvent& event = placed(out, shown,
                                   storeOccurrenceId(item.itemId, master.times, occurrence.originalStartUtc,
                                                     occurrence.originalStart),
                                   occurrence.startUtc, occurrence.endUtc);
        event.seriesId = item.itemId;
        event.occurrenceDate = utcSecondsToDateTime(occurrence.originalStartUtc);
        if (detached) {
            // The rules belong to the master, so a detached occurrence takes them from there in
            // place of what its own component lists.
            event.recurrenceRules = master.fields.recurrenceRules;
            event.hasRecurrenceRules = master.fields.hasRecurrenceRules;
            event.isDetached = true;
        }
    }
    return placement.cut;
}
