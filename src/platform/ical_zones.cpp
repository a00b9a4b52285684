#include "platform/ical_zones.h"

#include "foundation/app_time_zone.h"
#include "platform/ical_repeated_observances.h"
#include "platform/ical_text_lines.h"
#include "platform/ical_zone_lookup.h"
#include "platform/system_zone_clock.h"

#include <QMutex>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct IcalStringDeleter {
    void operator()(char* text) const { icalmemory_free_buffer(text); }
};

// Observances that ended before this year are left out of the zones we write; only the one in force
// then is kept, so that earlier times keep an offset.
constexpr int kFirstYearWritten = 1970;

// The zones shared by registries of Sharing::process, by their definition text, and the definitions of
// the texts they were met by (a feed's own lines of a VTIMEZONE), so that a text met again leads to its
// zone without libical's writing of the component. Both are bounded in number and in bytes: the zones
// are never freed, and a feed may make up new definitions at every read.
class SharedZones {
public:
    icaltimezone* find(const QByteArray& definition) {
        QMutexLocker lock(&m_mutex);
        return m_zones.value(definition);
    }
    // The zone kept for the text: `zone` itself, or one another thread kept first (then `zone` is the
    // caller's to free); nullptr when no more are kept.
    icaltimezone* keep(const QByteArray& definition, icaltimezone* zone) {
        QMutexLocker lock(&m_mutex);
        if (icaltimezone* known = m_zones.value(definition)) {
            return known;
        }
        if (m_zones.size() >= kMostKept || m_keptBytes + definition.size() > kMostKeptBytes) {
            return nullptr;
        }
        m_zones.insert(definition, zone);
        m_keptBytes += definition.size();
        return zone;
    }
    // The definition a text was met by and the TZID of its component; nothing when the text is not known.
    std::optional<IcalZoneRegistry::KnownText> knownText(const QByteArray& text) {
        QMutexLocker lock(&m_mutex);
        const auto known = m_texts.constFind(text);
        return known != m_texts.constEnd() ? std::optional(*known) : std::nullopt;
    }
    // Remembers what a text stands for, of a zone kept here.
    void noteText(const QByteArray& text, const IcalZoneRegistry::KnownText& known) {
        QMutexLocker lock(&m_mutex);
        const auto kept = m_zones.constFind(known.definition);
        if (kept == m_zones.constEnd() || m_texts.contains(text) || m_texts.size() >= kMostTexts ||
            m_textBytes + text.size() > kMostKeptBytes) {
            return;
        }
        m_texts.insert(text, {kept.key(), known.tzid});  // the kept definition's bytes, not a copy
        m_textBytes += text.size();
    }

private:
    static constexpr qsizetype kMostKept = 512;
    static constexpr qsizetype kMostTexts = 2 * kMostKept;
    static constexpr qsizetype kMostKeptBytes = 64 * 1024 * 1024;
    QMutex m_mutex;
    QHash<QByteArray, icaltimezone*> m_zones;  // never freed: registries anywhere may point into them
    QHash<QByteArray, IcalZoneRegistry::KnownText> m_texts;
    qsizetype m_keptBytes = 0;
    qsizetype m_textBytes = 0;
};

SharedZones& sharedZones() {
    static auto* zones = new SharedZones();
    return *zones;
}

// The greatest offset of each zone made from a definition, found while its component was its maker's
// alone: libical walks a zone's component (moving the component's own place in its lists) on whichever
// thread asks the zone for an offset, so a shared zone's component is never read afterwards.
class GreatestOffsets {
public:
    void note(const icaltimezone* zone, qint64 offset) {
        QMutexLocker lock(&m_mutex);
        m_offsets.insert(zone, offset);
    }
    void forget(const icaltimezone* zone) {
        QMutexLocker lock(&m_mutex);
        m_offsets.remove(zone);
    }
    std::optional<qint64> find(const icaltimezone* zone) {
        QMutexLocker lock(&m_mutex);
        const auto known = m_offsets.constFind(zone);
        return known != m_offsets.constEnd() ? std::optional(*known) : std::nullopt;
    }

private:
    QMutex m_mutex;
    QHash<const icaltimezone*, qint64> m_offsets;
};

GreatestOffsets& greatestOffsets() {
    static auto* offsets = new GreatestOffsets();
    return *offsets;
}

// The greatest offset a VTIMEZONE's observances change from or to; libical reads a zone without any
// change at UTC's.
qint64 greatestOffsetOf(icalcomponent* vtimezone) {
    qint64 most = 0;
    for (icalcomponent* observance : icalObservancesOf(vtimezone)) {
        for (icalproperty* property = icalcomponent_get_first_property(observance, ICAL_ANY_PROPERTY);
             property; property = icalcomponent_get_next_property(observance, ICAL_ANY_PROPERTY)) {
            const icalproperty_kind kind = icalproperty_isa(property);
            if (kind == ICAL_TZOFFSETTO_PROPERTY) {
                most = std::max<qint64>(most, icalproperty_get_tzoffsetto(property));
            } else if (kind == ICAL_TZOFFSETFROM_PROPERTY) {
                most = std::max<qint64>(most, icalproperty_get_tzoffsetfrom(property));
            }
        }
    }
    return most;
}

// Offsets of the system's zones, and of the application's, stay below this.
constexpr qint64 kSystemZoneMostOffset = 86400;

}  // namespace

namespace {

QByteArray writtenText(icalcomponent* component) {
    std::unique_ptr<char, IcalStringDeleter> text(icalcomponent_as_ical_string_r(component));
    return QByteArray(text.get());
}

// A yearly rule of an observance is walked this far to see how often it changes the offset.
constexpr int kChangesLookedAt = 40;
constexpr int kMostChangesPerYear = 4;

// Whether libical can list an observance's changes by its rule in little time: a yearly rule that changes
// the offset a few times a year. libical lists a zone's changes by walking each rule from its onset (1601
// in Outlook's files) to the years asked about; a rule that repeats by the month, day or hour, or a yearly
// one that lists many times, takes seconds to minutes and millions of changes there (an hourly rule whose
// BY parts let no time through walks every hour to the year 2582 in one call). No zone changes its
// offset like that.
bool ruleIsYearlyAndFew(const icalrecurrencetype& rule, const icaltimetype& onset) {
    if (rule.freq != ICAL_YEARLY_RECURRENCE) {
        return false;
    }
    icalrecur_iterator* walk = icalrecur_iterator_new(rule, onset);
    if (!walk) {
        return false;  // libical gives it no change at all
    }
    int changes = 0;
    icaltimetype first = icaltime_null_time();
    icaltimetype last = icaltime_null_time();
    for (; changes < kChangesLookedAt; ++changes) {
        const icaltimetype next = icalrecur_iterator_next(walk);
        if (icaltime_is_null_time(next)) {
            break;
        }
        first = changes == 0 ? next : first;
        last = next;
    }
    icalrecur_iterator_free(walk);
    if (changes == 0) {
        return false;  // it gives no change (its days never come): without it the zone reads the same
    }
    return changes < kChangesLookedAt || (last.year - first.year + 1) * kMostChangesPerYear >= changes;
}

// Leaves out of each observance the rules libical cannot list in little time (and those that give no
// change): such an observance changes the offset at its onset and extra dates.
void keepObservanceRulesListable(icalcomponent* vtimezone) {
    for (icalcomponent* observance : icalObservancesOf(vtimezone)) {
        const icaltimetype onset = icalcomponent_get_dtstart(observance);
        std::vector<icalproperty*> unlisted;
        for (icalproperty* rule = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY); rule;
             rule = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
            if (icaltime_is_null_time(onset) || !ruleIsYearlyAndFew(icalproperty_get_rrule(rule), onset)) {
                unlisted.push_back(rule);
            }
        }
        for (icalproperty* rule : unlisted) {
            icalcomponent_remove_property(observance, rule);
            icalproperty_free(rule);
        }
    }
}

}  // namespace

std::vector<icalcomponent*> icalObservancesOf(icalcomponent* vtimezone) {
    std::vector<icalcomponent*> observances;
    for (icalcomponent* child = icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(child);
        if (kind == ICAL_XSTANDARD_COMPONENT || kind == ICAL_XDAYLIGHT_COMPONENT) {
            observances.push_back(child);
        }
    }
    return observances;
}

IcalZoneRegistry::~IcalZoneRegistry() {
    for (auto zone = m_definitions.keyBegin(); zone != m_definitions.keyEnd(); ++zone) {
        auto* held = const_cast<icaltimezone*>(*zone);
        if (!m_shared.contains(held)) {
            greatestOffsets().forget(held);
            icaltimezone_free(held, 1);
        }
    }
}

icaltimezone* IcalZoneRegistry::zoneFor(icalcomponent* vtimezone, QByteArrayView text) {
    const QByteArray textKey = text.isEmpty() ? QByteArray() : text.toByteArray();
    if (!textKey.isEmpty()) {
        if (icaltimezone* known = m_zones.value(textKey)) {
            return known;
        }
        if (const std::optional<std::pair<icaltimezone*, QByteArray>> known = zoneOfKnownText(textKey)) {
            return known->first;
        }
    }
    const QByteArray definition = writtenText(vtimezone);
    icaltimezone* zone = m_zones.value(definition);
    if (!zone) {
        zone = zoneOfDefinition(definition);
    }
    if (zone && !textKey.isEmpty()) {
        m_zones.insert(textKey, zone);
        icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
        if (m_shared.contains(zone) && tzid && icalproperty_get_tzid(tzid)) {
            sharedZones().noteText(textKey, {definition, QByteArray(icalproperty_get_tzid(tzid))});
        }
    }
    return zone;
}

std::optional<std::pair<icaltimezone*, QByteArray>> IcalZoneRegistry::zoneOfKnownText(
    const QByteArray& text) {
    if (m_sharing != Sharing::process) {
        return std::nullopt;
    }
    const std::optional<KnownText> known = sharedZones().knownText(text);
    icaltimezone* zone = known ? m_zones.value(known->definition) : nullptr;
    if (known && !zone) {
        zone = zoneOfDefinition(known->definition);
    }
    if (!zone) {
        return std::nullopt;
    }
    m_zones.insert(text, zone);
    return std::pair(zone, known->tzid);
}

icaltimezone* IcalZoneRegistry::zoneOfDefinition(const QByteArray& definition) {
    icaltimezone* shared = m_sharing == Sharing::process ? sharedZones().find(definition) : nullptr;
    icaltimezone* zone = shared;
    if (!zone) {
        // Made from the definition itself, not from the component it was written from: what libical
        // left out of the text must not make two zones of one definition.
        icalcomponent* own = parseIcalText(definition);
        if (!own || icalcomponent_isa(own) != ICAL_VTIMEZONE_COMPONENT) {
            if (own) {
                icalcomponent_free(own);
            }
            return nullptr;
        }
        keepOneRuleOfRepeatedObservances(own);
        keepObservanceRulesListable(own);
        const qint64 greatestOffset = greatestOffsetOf(own);
        zone = icaltimezone_new();
        if (!icaltimezone_set_component(zone, own)) {  // the zone takes the component only when it succeeds
            icalcomponent_free(own);
            icaltimezone_free(zone, 1);
            return nullptr;
        }
        if (m_sharing == Sharing::process) {
            shared = sharedZones().keep(definition, zone);
            if (shared && shared != zone) {
                icaltimezone_free(zone, 1);
                zone = shared;
            }
        }
        greatestOffsets().note(zone, greatestOffset);
    }
    if (shared) {
        m_shared.insert(zone);
    }
    m_zones.insert(definition, zone);
    m_definitions.insert(zone, definition);
    return zone;
}

QByteArray IcalZoneRegistry::definitionOf(const icaltimezone* zone) const {
    return m_definitions.value(zone);
}

icaltimezone* IcalZoneRegistry::zoneForDefinition(const QByteArray& text) {
    if (icaltimezone* known = m_zones.value(text)) {
        return known;
    }
    icalcomponent* parsed = parseIcalText(text);
    if (!parsed) {
        return nullptr;
    }
    icaltimezone* zone =
        icalcomponent_isa(parsed) == ICAL_VTIMEZONE_COMPONENT ? zoneFor(parsed, text) : nullptr;
    icalcomponent_free(parsed);
    return zone;
}

namespace {

// libical's zones of the system's database, with the clock each is read by: libical builds its zones from
// the zone files with rules that do not hold in every past year, so only its walks of rules use them.
class SystemIcalZones {
public:
    icaltimezone* zoneNamed(const QByteArray& tzid) {
        QMutexLocker lock(&m_mutex);
        const auto found = m_zones.constFind(tzid);
        if (found != m_zones.constEnd()) {
            return *found;
        }
        icaltimezone* zone = builtinZoneNamed(tzid);
        if (zone && zone != icaltimezone_get_utc_timezone() && !m_clocks.contains(zone)) {
            const char* location = icaltimezone_get_location(zone);
            m_clocks.insert(
                zone, location ? systemZoneClock(systemTimeZoneNamed(QString::fromUtf8(location))) : nullptr);
        }
        m_zones.insert(tzid, zone);
        return zone;
    }

    const SystemZoneClock* clockOf(const icaltimezone* zone) {
        // Most readings in a row are of one zone.
        thread_local const icaltimezone* lastZone = nullptr;
        thread_local const SystemZoneClock* lastClock = nullptr;
        if (zone == lastZone) {
            return lastClock;
        }
        QMutexLocker lock(&m_mutex);
        const SystemZoneClock* clock = m_clocks.value(zone);
        if (clock) {  // libical's system zones live as long as the process: the pair stays true
            lastZone = zone;
            lastClock = clock;
        }
        return clock;
    }

private:
    static icaltimezone* builtinZoneNamed(const QByteArray& tzid) {
        if (tzid == "UTC" || tzid == "Etc/UTC" || tzid == "GMT") {
            return icaltimezone_get_utc_timezone();
        }
        icaltimezone* zone = tzid.isEmpty() ? nullptr : icaltimezone_get_builtin_timezone(tzid.constData());
        if (!zone && tzid.startsWith('/')) {
            zone = icaltimezone_get_builtin_timezone_from_tzid(tzid.constData());
        }
        if (!zone) {
            const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(tzid);
            if (!iana.isEmpty()) {
                zone = icaltimezone_get_builtin_timezone(iana.constData());
            }
        }
        return zone;
    }

    QMutex m_mutex;
    QHash<QByteArray, icaltimezone*> m_zones;
    QHash<const icaltimezone*, const SystemZoneClock*> m_clocks;
};

SystemIcalZones& systemIcalZones() {
    static auto* zones = new SystemIcalZones();  // never freed: readings on any thread may still ask at exit
    return *zones;
}

}  // namespace

icaltimezone* systemIcalZone(const QByteArray& tzid) {
    return systemIcalZones().zoneNamed(tzid);
}

const SystemZoneClock* systemClockOfIcalZone(const icaltimezone* zone) {
    return zone ? systemIcalZones().clockOf(zone) : nullptr;
}

IcalTimeContext IcalTimeContext::current() {
    IcalTimeContext context;
    context.appZone = appTimeZone();
    context.appIcalZone = systemIcalZone(context.appZone.id());
    return context;
}

namespace {

int utcOffsetAt(icaltimezone* zone, qint64 utc) {
    if (const SystemZoneClock* clock = systemClockOfIcalZone(zone)) {
        return clock->offsetAt(utc);
    }
    icaltimetype time = icaltime_from_timet_with_zone(utc, 0, icaltimezone_get_utc_timezone());
    return icaltimezone_get_utc_offset_of_utc_time(zone, &time, nullptr);
}

// A wall-clock time of `zone` as an instant: a system zone's by its clock; in a file's own zone, one that a
// change of offset skips is read with the offset before the gap (RFC 5545 3.3.5), where libical would take
// the one after and place it an hour early, and one that comes twice keeps libical's reading, its later
// instant, as the system's zones read it too.
qint64 zonedWallClockToUtc(icaltimetype time, icaltimezone* zone) {
    time.zone = nullptr;
    const qint64 wall = icaltime_as_timet(time);
    if (const SystemZoneClock* clock = systemClockOfIcalZone(zone)) {
        return clock->instantOfWallClock(wall);
    }
    const qint64 reading = wall - icaltimezone_get_utc_offset(zone, &time, nullptr);
    const int offset = utcOffsetAt(zone, reading);
    if (reading + offset == wall) {
        return reading;
    }
    // In a gap the two readings lie on either side of the change: the earlier one has the offset before.
    return wall - utcOffsetAt(zone, std::min(reading, wall - offset));
}

}  // namespace

qint64 icalGreatestReadingOffset(icaltimezone* zone, const IcalTimeContext& context) {
    icaltimezone* read = zone ? zone : context.appIcalZone;
    if (read == icaltimezone_get_utc_timezone()) {
        return 0;
    }
    return (read ? greatestOffsets().find(read) : std::nullopt).value_or(kSystemZoneMostOffset);
}

namespace {

// How far around an instant the offsets of a zone are looked at, and how finely. Three days hold the
// offsets of every wall-clock time read within a day of the instant, for any zone of real offsets.
constexpr qint64 kOffsetsAround = 3 * 86400;
constexpr qint64 kOffsetSample = 3600;

template <typename OffsetAt>
IcalOffsetRange offsetsAround(qint64 utc, OffsetAt offsetAt) {
    IcalOffsetRange range{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (qint64 at = utc - kOffsetsAround; at <= utc + kOffsetsAround; at += kOffsetSample) {
        const int offset = offsetAt(at);
        range.least = std::min(range.least, offset);
        range.most = std::max(range.most, offset);
    }
    return range;
}

}  // namespace

IcalOffsetRange icalOffsetsAround(icaltimezone* zone, qint64 utc) {
    if (!zone || zone == icaltimezone_get_utc_timezone()) {
        return {};
    }
    return offsetsAround(utc, [zone](qint64 at) { return utcOffsetAt(zone, at); });
}

IcalOffsetRange icalReadingOffsetsAround(icaltimezone* zone, qint64 utc, const IcalTimeContext& context) {
    if (icaltimezone* read = zone ? zone : context.appIcalZone) {
        return icalOffsetsAround(read, utc);
    }
    return offsetsAround(utc, [&context](qint64 at) {
        return context.appZone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(at, Qt::UTC));
    });
}

QDateTime wallClockInstant(const QDate& date, const QTime& time, const QTimeZone& zone) {
    if (const SystemZoneClock* clock = systemZoneClock(zone)) {
        const qint64 wall =
            QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() + time.msecsSinceStartOfDay() / 1000;
        return QDateTime::fromMSecsSinceEpoch(clock->instantOfWallClock(wall) * 1000 + time.msec(), Qt::UTC);
    }
    const QDateTime local(date, time, zone);
    if (local.isValid()) {
        return local.toUTC();
    }
    return date.startOfDay(zone).toUTC().addMSecs(time.msecsSinceStartOfDay());
}

bool icalTimeIsReadable(const icaltimetype& time) {
    if (icaltime_is_null_time(time) || time.year < 1 || time.year > 9999 || time.month < 1 ||
        time.month > 12 || time.day < 1 || time.day > icaltime_days_in_month(time.month, time.year)) {
        return false;
    }
    return time.is_date || (time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 &&
                            time.second >= 0 && time.second <= 60);
}

qint64 icalToUtcSeconds(icaltimetype time, icaltimezone* zone, const IcalTimeContext& context) {
    if (time.is_date) {
        time.is_date = 0;
        time.hour = time.minute = time.second = 0;
        zone = nullptr;
    } else if (icaltime_is_utc(time)) {
        return icaltime_as_timet(time);
    }
    icaltimezone* from = zone ? zone : context.appIcalZone;
    if (from) {
        return zonedWallClockToUtc(time, from);
    }
    return wallClockInstant(QDate(time.year, time.month, time.day),
                            QTime(time.hour, time.minute, time.second), context.appZone)
        .toSecsSinceEpoch();
}

QDateTime utcSecondsToDateTime(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

icaltimetype utcSecondsToIcal(qint64 seconds, icaltimezone* zone, const IcalTimeContext& context) {
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    if (zone == utc) {
        return icaltime_from_timet_with_zone(seconds, 0, utc);
    }
    icaltimezone* target = zone ? zone : context.appIcalZone;
    if (const SystemZoneClock* clock = systemClockOfIcalZone(target)) {
        icaltimetype time = icaltime_from_timet_with_zone(seconds + clock->offsetAt(seconds), 0, nullptr);
        time.zone = zone;
        return time;
    }
    if (target) {
        icaltimetype time = icaltime_from_timet_with_zone(seconds, 0, utc);
        icaltimezone_convert_time(&time, utc, target);
        time.zone = zone;
        return time;
    }
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, context.appZone);
    return icalWallTime(local.date(), local.time());
}

icaltimetype icalWallTime(const QDate& date, const QTime& time) {
    icaltimetype wall = icaltime_null_time();
    wall.year = date.year();
    wall.month = date.month();
    wall.day = date.day();
    wall.hour = time.hour();
    wall.minute = time.minute();
    wall.second = time.second();
    return wall;
}

icaltimetype icalDateOf(const QDateTime& instant, const IcalTimeContext& context) {
    const QDate day = instant.toTimeZone(context.appZone).date();
    icaltimetype date = icaltime_null_date();
    date.year = day.year();
    date.month = day.month();
    date.day = day.day();
    return date;
}

namespace {

// The year of the last transition of an observance; INT_MAX when it goes on.
int lastTransitionYear(icalcomponent* observance) {
    int last = icalcomponent_get_dtstart(observance).year;
    for (icalproperty* rule = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY); rule;
         rule = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        if (icaltime_is_null_time(recurrence.until) && recurrence.count == 0) {
            return INT_MAX;
        }
        last = std::max(last, icaltime_is_null_time(recurrence.until) ? INT_MAX : recurrence.until.year);
    }
    for (icalproperty* date = icalcomponent_get_first_property(observance, ICAL_RDATE_PROPERTY); date;
         date = icalcomponent_get_next_property(observance, ICAL_RDATE_PROPERTY)) {
        last = std::max(last, icalproperty_get_rdate(date).time.year);
    }
    return last;
}

}  // namespace

icalcomponent* newVTimezone(const QByteArray& ianaId) {
    icaltimezone* builtin = icaltimezone_get_builtin_timezone(ianaId.constData());
    if (!builtin) {
        return nullptr;
    }
    icalcomponent* vtimezone = icalcomponent_new_clone(icaltimezone_get_component(builtin));
    icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
    icalproperty_set_tzid(tzid, ianaId.constData());

    std::vector<icalcomponent*> observances;
    for (icalcomponent* child = icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT)) {
        observances.push_back(child);
    }
    icalcomponent* inForceAtStart = nullptr;
    int inForceYear = INT_MIN;
    std::vector<icalcomponent*> ended;
    for (icalcomponent* observance : observances) {
        const int last = lastTransitionYear(observance);
        if (last >= kFirstYearWritten) {
            continue;
        }
        ended.push_back(observance);
        if (last > inForceYear) {
            inForceYear = last;
            inForceAtStart = observance;
        }
    }
    for (icalcomponent* observance : ended) {
        if (observance != inForceAtStart) {
            icalcomponent_remove_component(vtimezone, observance);
            icalcomponent_free(observance);
        }
    }
    return vtimezone;
}
