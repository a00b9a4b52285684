// Every zone name of the system's time-zone database (its zones and their other names, as tzdata.zi lists
// them), looked up as a file's TZID is, read as QTimeZone reads it from 1970 to 2037: instants to wall-clock
// times and back, for the local store and the feeds' series (libical's zones) and the feeds' single events.
// Compared at, just before and between each of the zone's changes, on a skipped time, and twice a year.
// Each name bare, and with the definition of today's rules from 1970 that exporters write for it.
#include "logic/ics_time_zones.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_text_lines.h"
#include "platform/ical_zone_lookup.h"
#include "platform/ical_zones.h"
#include "support/todays_rules_zone.h"

#include <functional>

#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace system_zone_readings_test {

namespace {

QStringList databaseZoneNames() {
    QFile list(QStringLiteral("/usr/share/zoneinfo/tzdata.zi"));
    EXPECT_TRUE(list.open(QIODevice::ReadOnly));
    QStringList names;
    while (!list.atEnd()) {
        const QList<QByteArray> fields = list.readLine().simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == "Z") {
            names.append(QString::fromLatin1(fields[1]));
        } else if (fields.size() >= 3 && fields[0] == "L") {
            names.append(QString::fromLatin1(fields[2]));
        }
    }
    return names;
}

qint64 at(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

icaltimetype wallClockOf(const QDateTime& local, icaltimezone* zone) {
    icaltimetype time = icalWallTime(local.date(), local.time());
    time.zone = zone;
    return time;
}

QString text(const icaltimetype& time) {
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                             time.minute, time.second);
}

// How a single event's wall-clock time is placed.
using SingleReading = std::function<qint64(const QDate&, const QTime&)>;

// The first reading of a zone that is not QTimeZone's, or empty.
QString firstDifference(const QTimeZone& system, icaltimezone* ical, const SingleReading& singleAt,
                        const IcalTimeContext& context) {
    if (!ical) {
        return QStringLiteral("no zone to place a series in");
    }
    const qint64 from = at(1970, 1, 1);
    const qint64 to = at(2038, 1, 1);
    std::vector<qint64> instants;
    std::vector<std::pair<qint64, qint64>> skipped;  // (wall-clock time, its instant) of times a change skips
    std::vector<qint64> changes;
    int offset = system.offsetFromUtc(QDateTime::fromSecsSinceEpoch(from, Qt::UTC));
    for (const QTimeZone::OffsetData& change : system.transitions(
             QDateTime::fromSecsSinceEpoch(from, Qt::UTC), QDateTime::fromSecsSinceEpoch(to, Qt::UTC))) {
        const qint64 change_ = change.atUtc.toSecsSinceEpoch();
        changes.push_back(change_);
        if (change.offsetFromUtc > offset) {
            const qint64 wall = change_ + offset;  // the first skipped time, read with the offset before
            skipped.push_back({wall, change_});
            skipped.push_back(
                {wall + (change.offsetFromUtc - offset) / 2, change_ + (change.offsetFromUtc - offset) / 2});
        }
        offset = change.offsetFromUtc;
    }
    changes.push_back(to);
    qint64 previous = from;
    for (const qint64 change : changes) {
        instants.insert(instants.end(), {change - 1, change, previous + (change - previous) / 2});
        previous = change;
    }
    for (int year = 1970; year <= 2037; ++year) {
        instants.insert(instants.end(), {at(year, 1, 15), at(year, 7, 15)});
    }

    for (const qint64 instant : instants) {
        if (instant < from || instant >= to) {
            continue;
        }
        const QDateTime local = QDateTime::fromSecsSinceEpoch(instant, system);
        const icaltimetype wall = wallClockOf(local, ical);
        const icaltimetype read = utcSecondsToIcal(instant, ical, context);
        if (text(read) != text(wall)) {
            return QStringLiteral("%1 UTC reads as %2, not %3")
                .arg(QDateTime::fromSecsSinceEpoch(instant, Qt::UTC).toString(Qt::ISODate), text(read),
                     text(wall));
        }
        // A wall-clock time reads back as its instant; one that comes twice as QTimeZone reads it (the
        // later where QTimeZone reads neither of the two).
        qint64 expected = instant;
        for (const qint64 near : {instant - 2 * 86400, instant + 2 * 86400}) {
            const int offset = system.offsetFromUtc(QDateTime::fromSecsSinceEpoch(near, Qt::UTC));
            const qint64 other = instant + local.offsetFromUtc() - offset;
            if (other != instant &&
                system.offsetFromUtc(QDateTime::fromSecsSinceEpoch(other, Qt::UTC)) == offset) {
                const qint64 qtReading = QDateTime(local.date(), local.time(), system).toSecsSinceEpoch();
                expected = qtReading == instant || qtReading == other ? qtReading : std::max(instant, other);
            }
        }
        const qint64 placed = icalToUtcSeconds(wall, ical, context);
        const qint64 single = singleAt(local.date(), local.time());
        if (placed != expected || single != expected) {
            return QStringLiteral("%1 is placed at %2 (series) and %3 (single), not %4")
                .arg(text(wall))
                .arg(placed)
                .arg(single)
                .arg(expected);
        }
    }
    for (const auto& [wallSeconds, expected] : skipped) {
        const QDateTime asUtc = QDateTime::fromSecsSinceEpoch(wallSeconds, Qt::UTC);
        const icaltimetype wall = wallClockOf(asUtc, ical);
        const qint64 placed = icalToUtcSeconds(wall, ical, context);
        const qint64 single = singleAt(asUtc.date(), asUtc.time());
        if (placed != expected || single != expected) {
            return QStringLiteral("the skipped %1 is placed at %2 (series) and %3 (single), not %4")
                .arg(text(wall))
                .arg(placed)
                .arg(single)
                .arg(expected);
        }
    }
    return {};
}

QString shownDifferences(const std::map<QString, QString>& differences) {
    QString shown;
    for (const auto& [name, difference] : differences) {
        shown += name + QStringLiteral(": ") + difference + u'\n';
    }
    return shown;
}

const IcalTimeContext& tokyoContext() {
    static const IcalTimeContext context{QTimeZone("Asia/Tokyo"), systemIcalZone("Asia/Tokyo")};
    return context;
}

}  // namespace

TEST(SystemZoneReadings, EveryNameOfTheDatabaseReadsAsQTimeZoneFrom1970To2037) {
    const QStringList names = databaseZoneNames();
    ASSERT_GT(names.size(), 500);
    std::map<QString, QString> differences;
    for (const QString& name : names) {
        const QTimeZone system = systemTimeZoneNamed(name);
        const std::optional<IcalNamedZone> named = lookupIcalZone(name, nullptr);
        if (!system.isValid() || !named) {
            differences[name] = QStringLiteral("not a zone");
            continue;
        }
        const SingleReading single = [&system](const QDate& date, const QTime& time) {
            return wallClockInstant(date, time, system).toSecsSinceEpoch();
        };
        if (const QString difference = firstDifference(system, named->ical, single, tokyoContext());
            !difference.isEmpty()) {
            differences[name] = difference;
        }
    }
    EXPECT_EQ(differences.size(), 0u) << "of " << names.size() << " names:\n"
                                      << shownDifferences(differences).toStdString();
}

// Exporters write a zone's rules of today from 1970 (Google Calendar, SabreDAV, Mozilla Calendar): the
// system's database places its times in every year all the same, as a feed reads it (its series and its
// single events) and as the local store reads it.
TEST(SystemZoneReadings, EveryNameWithTodaysRulesFrom1970ReadsAsQTimeZone) {
    const QStringList names = databaseZoneNames();
    ASSERT_GT(names.size(), 500);
    std::map<QString, QString> differences;
    IcalZoneRegistry storeZones;
    for (const QString& name : names) {
        const QTimeZone system = systemTimeZoneNamed(name);
        if (!system.isValid()) {
            differences[name] = QStringLiteral("not a zone");
            continue;
        }
        const QByteArray definition = todays_rules_zone::definition(system, QDate(1970, 1, 1), name.toUtf8());
        icalcomponent* parsed = parseIcalText(definition);
        ASSERT_NE(parsed, nullptr) << definition.toStdString();

        ICSTimeZones feedZones(tokyoContext().appZone);
        feedZones.addDefinition(parsed, definition);
        const std::optional<ICSTimeZones::Zone> feedZone = feedZones.zoneNamed(name);
        const SingleReading feedSingle = [&feedZones, &name](const QDate& date, const QTime& time) {
            return feedZones.instantOf(date, time, &name).toSecsSinceEpoch();
        };
        QString difference = !feedZone ? QStringLiteral("no zone")
                                       : firstDifference(system, feedZone->ical, feedSingle, tokyoContext());
        if (!difference.isEmpty()) {
            differences[name] = QStringLiteral("feed: ") + difference;
        }

        icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
        icalcomponent_add_component(calendar, parsed);
        icaltimezone* stored = fileZoneLookup(calendar, storeZones)(name.toUtf8());
        const SingleReading storeSingle = [stored](const QDate& date, const QTime& time) {
            return icalToUtcSeconds(icalWallTime(date, time), stored, tokyoContext());
        };
        difference = firstDifference(system, stored, storeSingle, tokyoContext());
        if (!difference.isEmpty()) {
            differences[name] += QStringLiteral(" store: ") + difference;
        }
        icalcomponent_free(calendar);
    }
    EXPECT_EQ(differences.size(), 0u) << "of " << names.size() << " names:\n"
                                      << shownDifferences(differences).toStdString();
}

}  // namespace system_zone_readings_test
