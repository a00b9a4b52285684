#include "platform/ical_zone_lookup.h"

#include <QDateTime>
#include <QFile>
#include <QReadWriteLock>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>

namespace {

// Whether a name can be a file below the zone database's folder: no absolute path, no "." or "..".
bool isZoneFileName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.endsWith(u'/')) {
        return false;
    }
    for (const QChar c : name) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                             (c >= u'0' && c <= u'9') || c == u'/' || c == u'_' || c == u'-' || c == u'+';
        if (!allowed) {
            return false;
        }
    }
    return !name.contains(QStringLiteral("//"));
}

// The folders Qt reads zone files from, in its order.
bool hasZoneFile(const QString& name) {
    for (const char* folder : {"/usr/share/zoneinfo/", "/usr/lib/zoneinfo/"}) {
        QFile file(QLatin1String(folder) + name);
        if (file.open(QIODevice::ReadOnly)) {
            return file.read(4) == "TZif";
        }
    }
    return false;
}

// The IANA zone of a Windows zone name ("Pacific Standard Time"), or empty.
QString ianaIdOfWindowsName(const QString& name) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString ianaId;
    icu::TimeZone::getIDForWindowsID(
        icu::UnicodeString(reinterpret_cast<const UChar*>(name.utf16()), static_cast<int32_t>(name.size())),
        nullptr, ianaId, status);
    if (U_FAILURE(status) || ianaId.isEmpty()) {
        return {};
    }
    return QString(reinterpret_cast<const QChar*>(ianaId.getBuffer()), ianaId.length());
}

// The years over which a file's zone is compared with the system's.
constexpr int kFirstYearCompared = 1970;
constexpr int kLastYearCompared = 2037;
// No observance is walked further than this many transitions.
constexpr int kMostTransitions = 1000;  // yearly rules from 1601 (as Outlook writes them) reach 2037

qint64 startOfYearUtc(int year) {
    return QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

qint64 wallClockAsUtc(const icaltimetype& time) {
    icaltimetype plain = time;
    plain.zone = nullptr;
    return icaltime_as_timet_with_zone(plain, icaltimezone_get_utc_timezone());
}

// The instants at which a VTIMEZONE's observances begin, within [from, to); the first and last year in
// which any of them begins (INT_MAX when a rule goes on).
struct ObservanceTransitions {
    std::set<qint64> instants;
    int firstYear = INT_MAX;
    int lastYear = INT_MIN;
};

ObservanceTransitions transitionsOf(icalcomponent* vtimezone, qint64 from, qint64 to) {
    ObservanceTransitions found;
    for (icalcomponent* observance : icalObservancesOf(vtimezone)) {
        const icaltimetype onset = icalcomponent_get_dtstart(observance);
        icalproperty* offsetFrom = icalcomponent_get_first_property(observance, ICAL_TZOFFSETFROM_PROPERTY);
        if (icaltime_is_null_time(onset) || !offsetFrom) {
            continue;
        }
        const int offset = icalproperty_get_tzoffsetfrom(offsetFrom);
        found.firstYear = std::min(found.firstYear, onset.year);
        found.lastYear = std::max(found.lastYear, onset.year);
        const auto add = [&](const icaltimetype& local) {
            const qint64 instant = wallClockAsUtc(local) - offset;
            if (instant >= from && instant < to) {
                found.instants.insert(instant);
            }
            return instant < to;
        };
        add(onset);
        for (icalproperty* rule = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY); rule;
             rule = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
            const bool goesOn = icaltime_is_null_time(recurrence.until) && recurrence.count == 0;
            found.lastYear = std::max(found.lastYear, goesOn ? INT_MAX : recurrence.until.year);
            icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, onset);
            for (int step = 0; iterator && step < kMostTransitions; ++step) {
                const icaltimetype next = icalrecur_iterator_next(iterator);
                if (icaltime_is_null_time(next) || !add(next)) {
                    break;
                }
                if (!goesOn) {
                    found.lastYear = std::max(found.lastYear, next.year);
                }
            }
            if (iterator) {
                icalrecur_iterator_free(iterator);
            }
        }
        for (icalproperty* date = icalcomponent_get_first_property(observance, ICAL_RDATE_PROPERTY); date;
             date = icalcomponent_get_next_property(observance, ICAL_RDATE_PROPERTY)) {
            const icaltimetype time = icalproperty_get_rdate(date).time;
            if (!icaltime_is_null_time(time)) {
                found.lastYear = std::max(found.lastYear, time.year);
                add(time);
            }
        }
    }
    return found;
}

// What the comparison found for each (definition text, system zone) met in this process. Feeds are read
// on worker threads, so it is shared under a lock; the comparison itself runs outside it (two threads
// may both make the same one, and find the same).
class AgreementCache {
public:
    std::optional<bool> find(const QByteArray& definition, const QByteArray& systemId) {
        QReadLocker lock(&m_lock);
        const auto known = m_found.constFind({definition, systemId});
        return known != m_found.constEnd() ? std::optional(*known) : std::nullopt;
    }
    void insert(const QByteArray& definition, const QByteArray& systemId, bool agrees) {
        QWriteLocker lock(&m_lock);
        // Definitions a feed makes up anew at each read must not grow it without end.
        if (m_found.size() >= kMostKept) {
            m_found.clear();
        }
        m_found.insert({definition, systemId}, agrees);
    }

private:
    static constexpr qsizetype kMostKept = 4096;
    QReadWriteLock m_lock;
    QHash<QPair<QByteArray, QByteArray>, bool> m_found;
};

AgreementCache& agreementCache() {
    static AgreementCache cache;
    return cache;
}

int icalOffsetAt(icaltimezone* zone, qint64 utc) {
    icaltimetype time = icaltime_from_timet_with_zone(utc, 0, icaltimezone_get_utc_timezone());
    return icaltimezone_get_utc_offset_of_utc_time(zone, &time, nullptr);
}

}  // namespace

QTimeZone systemTimeZoneNamed(const QString& name) {
    const QByteArray id = name.toUtf8();
    if (QTimeZone::isTimeZoneIdAvailable(id)) {
        return QTimeZone(id);
    }
    // Aliases (US/Eastern, Japan) are files of the database that its list of zones leaves out.
    if (!isZoneFileName(name) || !hasZoneFile(name)) {
        return {};
    }
    return QTimeZone(id);
}

namespace {

// Whether `own` gives the offsets `offsetOf` gives wherever it has rules from 1970 to 2037: at each of its
// transitions and of those `addChanges` adds (the other zone's within a span), and just before each.
template <typename AddChanges, typename OffsetOf>
bool agreesWhereItHasRules(icaltimezone* own, const AddChanges& addChanges, const OffsetOf& offsetOf) {
    icalcomponent* vtimezone = icaltimezone_get_component(own);
    if (!vtimezone) {
        return true;
    }
    const qint64 from = startOfYearUtc(kFirstYearCompared);
    const qint64 to = startOfYearUtc(kLastYearCompared + 1);
    const ObservanceTransitions own_ = transitionsOf(vtimezone, from, to);
    if (own_.firstYear == INT_MAX) {
        return true;
    }
    // Before its first observance and after its last transition a definition says little: only the
    // years between are compared.
    const qint64 checkFrom = std::max(from, startOfYearUtc(std::max(own_.firstYear, kFirstYearCompared - 1)));
    const qint64 checkTo =
        own_.lastYear >= kLastYearCompared
            ? to
            : std::min(to, startOfYearUtc(std::max(own_.lastYear, kFirstYearCompared - 1) + 1));
    if (checkFrom >= checkTo) {
        return true;  // it covers only other years
    }
    std::set<qint64> instants = own_.instants;
    instants.insert(checkFrom);
    addChanges(checkFrom, checkTo, instants);
    const auto agreesAt = [&](qint64 utc) { return icalOffsetAt(own, utc) == offsetOf(utc); };
    for (const qint64 instant : instants) {
        if (instant < checkFrom || instant >= checkTo) {
            continue;
        }
        if (!agreesAt(instant) || (instant > checkFrom && !agreesAt(instant - 1))) {
            return false;
        }
    }
    return true;
}

// Whether `own` gives the offsets of libical's own definition of the system zone where it has rules, as
// this store writes it (newVTimezone) or whole as other libical-based programs write it: each read as a
// file's definition is.
bool agreesWithLibicalCopy(icaltimezone* own, const QTimeZone& system) {
    icaltimezone* builtin = systemIcalZone(system.id());
    icalcomponent* whole = builtin ? icaltimezone_get_component(builtin) : nullptr;
    if (!whole) {
        return false;
    }
    const auto freeComponent = [](icalcomponent* component) { icalcomponent_free(component); };
    const std::unique_ptr<icalcomponent, decltype(freeComponent)> forms[] = {
        {newVTimezone(system.id()), freeComponent},
        // libical's zones serve every thread: the comparison walks a copy of its own.
        {icalcomponent_new_clone(whole), freeComponent}};
    IcalZoneRegistry copies;
    for (const auto& form : forms) {
        icaltimezone* copy = form ? copies.zoneFor(form.get()) : nullptr;
        if (copy &&
            agreesWhereItHasRules(
                own,
                [copy](qint64 from, qint64 to, std::set<qint64>& instants) {
                    instants.merge(transitionsOf(icaltimezone_get_component(copy), from, to).instants);
                },
                [copy](qint64 utc) { return icalOffsetAt(copy, utc); })) {
            return true;
        }
    }
    return false;
}

// Whether a file's zone means the system's: it gives the system's offsets, or libical's own copy of them,
// whose rules miss some past years (such a file's times are meant as the zone's wall-clock times).
bool icalZoneStandsForSystem(icaltimezone* own, const QTimeZone& system) {
    return icalZoneAgreesWithSystem(own, system) || agreesWithLibicalCopy(own, system);
}

}  // namespace

bool icalZoneAgreesWithSystem(icaltimezone* own, const QTimeZone& system) {
    return agreesWhereItHasRules(
        own,
        [&system](qint64 from, qint64 to, std::set<qint64>& instants) {
            for (const QTimeZone::OffsetData& change :
                 system.transitions(QDateTime::fromSecsSinceEpoch(from, Qt::UTC),
                                    QDateTime::fromSecsSinceEpoch(to, Qt::UTC))) {
                instants.insert(change.atUtc.toSecsSinceEpoch());
            }
        },
        [&system](qint64 utc) { return system.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC)); });
}

bool IcalZoneRegistry::standsForSystem(icaltimezone* own, const QTimeZone& system) {
    const QPair<icaltimezone*, QByteArray> key{own, system.id()};
    const auto known = m_agreement.constFind(key);
    if (known != m_agreement.constEnd()) {
        return *known;
    }
    const QByteArray definition = definitionOf(own);
    std::optional<bool> agrees =
        definition.isEmpty() ? std::nullopt : agreementCache().find(definition, system.id());
    if (!agrees) {
        // A zone shared with other threads is walked by libical under its own lock only: the comparison
        // walks a copy of its own.
        icaltimezone* copy = m_shared.contains(own) ? newIcalZoneCopy(own) : nullptr;
        icaltimezone* compared = m_shared.contains(own) ? copy : own;
        agrees = compared ? icalZoneStandsForSystem(compared, system) : false;
        if (copy) {
            icaltimezone_free(copy, 1);
        }
        if (!definition.isEmpty()) {
            agreementCache().insert(definition, system.id(), *agrees);
        }
    }
    m_agreement.insert(key, *agrees);
    return *agrees;
}

std::optional<IcalNamedZone> lookupIcalZone(const QString& tzid, icaltimezone* own,
                                            IcalZoneRegistry& registry) {
    QString ianaId = tzid;
    QTimeZone system = systemTimeZoneNamed(ianaId);
    if (!system.isValid()) {
        // Exchange and Outlook write Windows zone names.
        ianaId = ianaIdOfWindowsName(tzid);
        if (!ianaId.isEmpty()) {
            system = systemTimeZoneNamed(ianaId);
        }
    }
    if (system.isValid() && (!own || registry.standsForSystem(own, system))) {
        icaltimezone* ical = systemIcalZone(ianaId.toUtf8());
        return IcalNamedZone{system, ical ? ical : own};
    }
    // libical's own prefixed names ("/freeassociation.sourceforge.net/...") name no system zone; libical's
    // zone of that name is read by the system's zone of its place, as is a definition that stands for it.
    icaltimezone* ical = tzid.startsWith(u'/') ? systemIcalZone(tzid.toUtf8()) : nullptr;
    if (ical && own) {
        const char* location = icaltimezone_get_location(ical);
        const QTimeZone placed = location ? systemTimeZoneNamed(QString::fromUtf8(location)) : QTimeZone();
        if (!placed.isValid() || !registry.standsForSystem(own, placed)) {
            ical = nullptr;
        }
    }
    if (ical) {
        return IcalNamedZone{QTimeZone(), ical};
    }
    if (own) {
        return IcalNamedZone{QTimeZone(), own};
    }
    return std::nullopt;
}
