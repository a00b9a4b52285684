#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <libical/ical.h>

#include <optional>
#include <utility>
#include <vector>

// Time zones for the iCalendar files of the local store.
//
// Which zone a TZID names is lookupIcalZone's rule (ical_zone_lookup.h). Zones made from VTIMEZONE components
// are shared by every file whose definition is the same text, so that their transitions are computed once.
class IcalZoneRegistry {
public:
    // Whose zones a registry makes: its own, freed with it; or, for the reads of feeds, zones shared by
    // every registry of the process that meets the same text. libical works out a zone's changes from
    // its first observance on (1601 in Outlook's files) at its first use, which each read of a feed paid
    // again. libical locks a zone's changes for every lookup, so the shared ones serve any thread; they
    // live as long as the process (a few hundred at most: past that, zones are made as one's own).
    enum class Sharing { own, process };

    explicit IcalZoneRegistry(Sharing sharing = Sharing::own) : m_sharing(sharing) {}
    ~IcalZoneRegistry();
    IcalZoneRegistry(const IcalZoneRegistry&) = delete;
    IcalZoneRegistry& operator=(const IcalZoneRegistry&) = delete;

    // The zone of a VTIMEZONE component; the registry keeps it until it is destroyed. A zone is made
    // from its definition, the component as libical writes it out (what libical does not know of it left
    // out), so that it reads the same whether its file was parsed whole or a piece at a time, and whatever
    // was read before. `text`, when given, is the component's text as the file holds it, by which the
    // same text is known again without writing the component out.
    icaltimezone* zoneFor(icalcomponent* vtimezone, QByteArrayView text = {});
    // For the reads of feeds (Sharing::process): the zone of a VTIMEZONE's text met before by any
    // registry of the process, and the TZID of its component, without parsing the text again; nothing
    // for a text not known.
    [[nodiscard]] std::optional<std::pair<icaltimezone*, QByteArray>> zoneOfKnownText(const QByteArray& text);
    // The definition a zone of this registry was made from (empty for a zone it does not hold), and the
    // zone of a VTIMEZONE's text: a zone is known again by its definition, as written down beside what
    // points into it.
    [[nodiscard]] QByteArray definitionOf(const icaltimezone* zone) const;
    icaltimezone* zoneForDefinition(const QByteArray& text);

    // What a text met before stands for: the definition of its zone and its component's TZID.
    struct KnownText {
        QByteArray definition;
        QByteArray tzid;
    };

private:
    icaltimezone* zoneOfDefinition(const QByteArray& definition);

    Sharing m_sharing;
    QHash<QByteArray, icaltimezone*> m_zones;              // by definition, and by the texts met for one
    QHash<const icaltimezone*, QByteArray> m_definitions;  // every zone held, with its definition
    QSet<icaltimezone*> m_shared;                          // of m_zones: those this registry does not free
};

// The observances of a VTIMEZONE that libical's zone changes its offset by (STANDARD and DAYLIGHT), in
// the order of the component.
[[nodiscard]] std::vector<icalcomponent*> icalObservancesOf(icalcomponent* vtimezone);

class SystemZoneClock;

// A system zone by its identifier, or nullptr. libical walks rules in it; every reading of its times (to
// an instant and back, its offsets) is the system's database's, by systemClockOfIcalZone.
[[nodiscard]] icaltimezone* systemIcalZone(const QByteArray& tzid);
// The clock of a zone systemIcalZone gave (UTC's aside); nullptr for any other zone.
[[nodiscard]] const SystemZoneClock* systemClockOfIcalZone(const icaltimezone* zone);

// How dates and floating times are placed: in the application time zone, fixed for one read or write.
struct IcalTimeContext {
    QTimeZone appZone;
    icaltimezone* appIcalZone = nullptr;  // the same zone for libical, when libical knows it

    [[nodiscard]] static IcalTimeContext current();
};

// The instant of a wall-clock time in a system zone, by its SystemZoneClock. A time that the clocks skip
// is read with the offset before the gap (RFC 5545 3.3.5); one that comes twice as QTimeZone reads it.
[[nodiscard]] QDateTime wallClockInstant(const QDate& date, const QTime& time, const QTimeZone& zone);

// Whether a time names a real day (and time of day) that can be read as an instant: libical reads none
// past the year 9999, and a month or day out of range as it pleases.
[[nodiscard]] bool icalTimeIsReadable(const icaltimetype& time);

// Seconds since 1970 of a time in `zone` (nullptr: floating). Dates count from their midnight and
// floating times are read in the application time zone. A time that the clocks skip is read with the
// offset before the gap, as wallClockInstant reads it.
[[nodiscard]] qint64 icalToUtcSeconds(icaltimetype time, icaltimezone* zone, const IcalTimeContext& context);
[[nodiscard]] QDateTime utcSecondsToDateTime(qint64 seconds);

// The greatest offset from UTC, in seconds, that icalToUtcSeconds reads any wall-clock time of `zone` with
// (nullptr: floating, read in the application time zone): no wall-clock time is read earlier than itself
// less this. A zone made from a file's VTIMEZONE may have any offset its lines write; a system zone has
// less than a day.
[[nodiscard]] qint64 icalGreatestReadingOffset(icaltimezone* zone, const IcalTimeContext& context);

// The least and greatest offsets from UTC, in seconds, that a zone has within three days of an instant
// (every offset that holds for an hour or more). Wall-clock times read there lie within those offsets
// of their instants, a time that a change skips included.
struct IcalOffsetRange {
    int least = 0;
    int most = 0;
};
[[nodiscard]] IcalOffsetRange icalOffsetsAround(icaltimezone* zone, qint64 utc);
// The same for the zone icalToUtcSeconds reads the times of `zone` in (nullptr: the application's).
[[nodiscard]] IcalOffsetRange icalReadingOffsetsAround(icaltimezone* zone, qint64 utc,
                                                       const IcalTimeContext& context);

// The local time in `zone` (nullptr: floating, read in the application time zone) of an instant.
[[nodiscard]] icaltimetype utcSecondsToIcal(qint64 seconds, icaltimezone* zone,
                                            const IcalTimeContext& context);

// A wall-clock time as an iCalendar time without a zone (seconds included).
[[nodiscard]] icaltimetype icalWallTime(const QDate& date, const QTime& time);

// The day of an instant in the application time zone as an iCalendar date.
[[nodiscard]] icaltimetype icalDateOf(const QDateTime& instant, const IcalTimeContext& context);

// A compact VTIMEZONE for an IANA zone, with the identifier as its TZID; nullptr for an unknown zone.
[[nodiscard]] icalcomponent* newVTimezone(const QByteArray& ianaId);
