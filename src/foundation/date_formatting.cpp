#include "foundation/date_formatting.h"

#include "foundation/app_time_zone.h"
#include "foundation/latin_digits.h"
#include "foundation/locale_settings.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <limits>
#include <optional>
#include <unordered_map>

namespace {

icu::UnicodeString toIcu(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Whether a date pattern shows the hour on a twelve-hour clock: an "a", "h" or "K" field outside quoted
// literal text (German "HH 'Uhr'" is a 24-hour pattern although its literal holds an "h").
bool usesTwelveHourClock(const QString& pattern) {
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('h') || c == QLatin1Char('K'))) {
            return true;
        }
    }
    return false;
}

}  // namespace

DateFormatter::DateFormatter(const QString& pattern, const QString& localeCode, const QTimeZone& zone)
    : m_pattern(pattern) {
    UErrorCode status = U_ZERO_ERROR;
    m_format = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), icuLocaleOf(localeCode), status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        m_format = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), icu::Locale::getRoot(), status);
    }
    m_format->adoptTimeZone(icu::TimeZone::createTimeZone(toIcu(QString::fromUtf8(zone.id()))));
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

QString DateFormatter::format(const QDateTime& moment) const {
    icu::UnicodeString out;
    m_format->format(static_cast<UDate>(moment.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

QString localizedPattern(const QString& templateText, const QString& localeCode) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocaleOf(localeCode), status));
    if (U_FAILURE(status) || !generator) {
        return templateText;
    }
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(templateText), status);
    if (U_FAILURE(status)) {
        return templateText;
    }
    return fromIcu(pattern);
}

DateFormatter makeDateFormatter(const QString& templateText) {
    return makeDateFormatter(templateText, LocaleSettings::shared().code(), appTimeZone());
}

DateFormatter makeDateFormatter(const QString& templateText, const QString& localeCode,
                                const QTimeZone& zone) {
    return DateFormatter(localizedPattern(templateText, localeCode), localeCode, zone);
}

const DateFormatter& cachedDateFormatter(const QString& templateText) {
    static std::unordered_map<QString, std::unique_ptr<DateFormatter>> formatters;
    const QString code = LocaleSettings::shared().code();
    const QTimeZone zone = appTimeZone();
    const QString key =
        templateText + QLatin1Char('|') + code + QLatin1Char('|') + QString::fromUtf8(zone.id());
    auto found = formatters.find(key);
    if (found == formatters.end()) {
        found =
            formatters
                .emplace(key, std::make_unique<DateFormatter>(makeDateFormatter(templateText, code, zone)))
                .first;
    }
    return *found->second;
}

QString logTimestamp(const QDateTime& moment) {
    // QDateTime's format strings use the C locale: ASCII digits, Gregorian calendar.
    return moment.toTimeZone(appTimeZone()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

constexpr qint64 kMSecsPerDay = 24 * 60 * 60 * 1000;
constexpr qint64 kJulianDayOfEpoch = 2440588;  // 1 January 1970
// More than any change of a zone's offset: a wall-clock time this far inside a stretch of one offset has
// no reading under another.
constexpr qint64 kUnambiguousMargin = 2 * kMSecsPerDay;
constexpr qint64 kEarliest = std::numeric_limits<qint64>::min();
constexpr qint64 kLatest = std::numeric_limits<qint64>::max();

// A stretch of time in which a zone keeps one offset from UTC, remembered per thread: day arithmetic
// asks about many days around the same instant (a sentence parsed on each keystroke, the days of a
// view), and each answer of the zone database costs about a microsecond, while inside one stretch the
// answer is an addition.
struct SteadyOffset {
    QByteArray zoneId;
    qint64 fromMSecs = kEarliest;  // UTC, inclusive
    qint64 untilMSecs = kLatest;   // UTC, exclusive
    qint64 offsetMSecs = 0;
};
thread_local std::optional<SteadyOffset> t_steadyOffset;

const SteadyOffset* steadyOffsetAround(const QTimeZone& zone, qint64 utcMSecs) {
    const QByteArray id = zone.id();
    if (t_steadyOffset && t_steadyOffset->zoneId == id && utcMSecs >= t_steadyOffset->fromMSecs &&
        utcMSecs < t_steadyOffset->untilMSecs) {
        return &*t_steadyOffset;
    }
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::UTC);
    if (!zone.isValid() || !at.isValid()) {
        return nullptr;
    }
    SteadyOffset steady{id, kEarliest, kLatest, qint64(zone.offsetFromUtc(at)) * 1000};
    if (zone.hasTransitions()) {
        const QTimeZone::OffsetData before = zone.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData after = zone.nextTransition(at);
        if (before.atUtc.isValid()) {
            steady.fromMSecs = before.atUtc.toMSecsSinceEpoch();
        }
        if (after.atUtc.isValid()) {
            steady.untilMSecs = after.atUtc.toMSecsSinceEpoch();
        }
        if (steady.fromMSecs > utcMSecs || steady.untilMSecs <= utcMSecs) {
            return nullptr;  // the database contradicts itself: ask it each time
        }
    }
    t_steadyOffset = std::move(steady);
    return &*t_steadyOffset;
}

// The wall-clock reading of an instant, counted in milliseconds as if it were UTC.
std::optional<qint64> wallMSecsOf(const QTimeZone& zone, const QDateTime& moment) {
    if (!moment.isValid() || moment.timeSpec() != Qt::UTC) {
        return std::nullopt;
    }
    const qint64 utc = moment.toMSecsSinceEpoch();
    const SteadyOffset* steady = steadyOffsetAround(zone, utc);
    return steady ? std::optional<qint64>(utc + steady->offsetMSecs) : std::nullopt;
}

// The one instant that shows a wall-clock reading, when it lies well inside a stretch of one offset.
std::optional<QDateTime> instantOfWall(const QTimeZone& zone, qint64 wallMSecs) {
    const SteadyOffset* steady = steadyOffsetAround(zone, wallMSecs);
    if (!steady) {
        return std::nullopt;
    }
    const qint64 utc = wallMSecs - steady->offsetMSecs;
    const bool clearOfStart = steady->fromMSecs == kEarliest || utc - steady->fromMSecs >= kUnambiguousMargin;
    const bool clearOfEnd = steady->untilMSecs == kLatest || steady->untilMSecs - utc > kUnambiguousMargin;
    if (!clearOfStart || !clearOfEnd) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC);
}

qint64 wallMSecs(const QDate& date, const QTime& time) {
    return (date.toJulianDay() - kJulianDayOfEpoch) * kMSecsPerDay + time.msecsSinceStartOfDay();
}

QDate dateOfWall(qint64 wall) {
    const qint64 days = wall >= 0 ? wall / kMSecsPerDay : -((-wall - 1) / kMSecsPerDay) - 1;
    return QDate::fromJulianDay(days + kJulianDayOfEpoch);
}

QTime timeOfWall(qint64 wall) {
    const qint64 rest = wall % kMSecsPerDay;
    return QTime::fromMSecsSinceStartOfDay(int(rest >= 0 ? rest : rest + kMSecsPerDay));
}

// Julian days that QDate and the arithmetic above can hold without overflow: the years -99999 to 99999,
// told by the day number without working out the year.
bool withinFastRange(const QDate& date) {
    static const qint64 kFirst = QDate(-99999, 1, 1).toJulianDay();
    static const qint64 kLast = QDate(99999, 12, 31).toJulianDay();
    const qint64 day = date.toJulianDay();
    return date.isValid() && day >= kFirst && day <= kLast;
}

}  // namespace

AppCalendar AppCalendar::current() {
    return AppCalendar(appTimeZone());
}

QDate AppCalendar::dateOf(const QDateTime& moment) const {
    if (const std::optional<qint64> wall = wallMSecsOf(m_zone, moment)) {
        return dateOfWall(*wall);
    }
    return moment.toTimeZone(m_zone).date();
}

QTime AppCalendar::timeOf(const QDateTime& moment) const {
    if (const std::optional<qint64> wall = wallMSecsOf(m_zone, moment)) {
        return timeOfWall(*wall);
    }
    return moment.toTimeZone(m_zone).time();
}

QDateTime AppCalendar::startOfDay(const QDate& date) const {
    if (withinFastRange(date)) {
        if (std::optional<QDateTime> instant = instantOfWall(m_zone, wallMSecs(date, QTime(0, 0)))) {
            return *instant;
        }
    }
    return date.startOfDay(m_zone).toUTC();
}

QDateTime AppCalendar::startOfDay(const QDateTime& moment) const {
    return startOfDay(dateOf(moment));
}

QDateTime AppCalendar::startOfWeek(const QDateTime& moment, bool mondayFirst) const {
    const QDate date = dateOf(moment);
    const int firstDay = mondayFirst ? Qt::Monday : Qt::Sunday;
    const int offset = (date.dayOfWeek() - firstDay + 7) % 7;
    return startOfDay(date.addDays(-offset));
}

QDateTime AppCalendar::startOfMonth(const QDateTime& moment) const {
    const QDate date = dateOf(moment);
    return startOfDay(QDate(date.year(), date.month(), 1));
}

bool AppCalendar::isSameDay(const QDateTime& a, const QDateTime& b) const {
    return dateOf(a) == dateOf(b);
}

QDateTime AppCalendar::addDays(const QDateTime& moment, int days) const {
    if (days == 0) {
        return moment.toUTC();  // rebuilt from its clock time, a time of the repeated hour could change
    }
    if (const std::optional<qint64> wall = wallMSecsOf(m_zone, moment)) {
        const QDate date = dateOfWall(*wall).addDays(days);
        if (withinFastRange(date)) {
            if (std::optional<QDateTime> instant =
                    instantOfWall(m_zone, wallMSecs(date, timeOfWall(*wall)))) {
                return *instant;
            }
        }
    }
    const QDateTime local = moment.toTimeZone(m_zone);
    const QDate date = local.date().addDays(days);
    const QDateTime shifted(date, local.time(), m_zone);
    if (shifted.isValid()) {
        return shifted.toUTC();
    }
    return countedFromStartOfDay(date, local.time());
}

QDateTime AppCalendar::addMonths(const QDateTime& moment, int months) const {
    if (const std::optional<qint64> wall = wallMSecsOf(m_zone, moment)) {
        const QDate date = dateOfWall(*wall).addMonths(months);
        if (withinFastRange(date)) {
            if (std::optional<QDateTime> instant =
                    instantOfWall(m_zone, wallMSecs(date, timeOfWall(*wall)))) {
                return *instant;
            }
        }
    }
    const QDateTime local = moment.toTimeZone(m_zone);
    const QDate date = local.date().addMonths(months);
    if (!date.isValid()) {
        return {};
    }
    const QDateTime shifted(date, local.time(), m_zone);
    if (shifted.isValid()) {
        return shifted.toUTC();
    }
    return countedFromStartOfDay(date, local.time());
}

QDateTime AppCalendar::countedFromStartOfDay(const QDate& date, const QTime& time) const {
    // The clocks skip that wall-clock time on that day (Qt gives an invalid value, whose UTC form can
    // even fall on the previous day): count the time from the day's first instant instead, which moves
    // it forward by the length of the gap.
    const QDateTime dayStart = startOfDay(date);
    if (!dayStart.isValid()) {
        return {};
    }
    return dayStart.addMSecs(time.msecsSinceStartOfDay());
}

QDateTime AppCalendar::formDateTime(const QDate& date, int hour, int minute) const {
    if (withinFastRange(date) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59) {
        if (std::optional<QDateTime> steady = instantOfWall(m_zone, wallMSecs(date, QTime(hour, minute)))) {
            return *steady;
        }
    }
    const QDateTime instant = wallClockTime(date, hour, minute);
    if (!instant.isValid()) {
        return {};
    }
    const QDateTime shown = instant.toTimeZone(m_zone);
    if (shown.date() == date && shown.time() == QTime(hour, minute)) {
        return instant;
    }
    return countedFromStartOfDay(date, QTime(hour, minute));
}

QDate AppCalendar::lenientDate(int year, int month, int day) {
    const QDate first(year, month, 1);
    if (!first.isValid()) {
        return {};
    }
    return first.addDays(qint64(day) - 1);
}

int AppCalendar::daysInMonth(int year, int month) {
    const QDate first(year, month, 1);
    return first.isValid() ? first.daysInMonth() : 0;
}

int AppCalendar::weekday(const QDate& date) {
    return date.dayOfWeek() % 7 + 1;  // Qt counts Monday = 1 ... Sunday = 7
}

QDateTime AppCalendar::wallClockTime(const QDate& date, int hour, int minute) const {
    if (!date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        return {};
    }
    // The wall time read as if it were UTC; each offset the zone uses around that day gives one
    // candidate instant, kept when the zone shows exactly that wall time at it.
    const QDateTime asUtc(date, QTime(hour, minute), Qt::UTC);
    constexpr qint64 kDaySeconds = 24 * 60 * 60;
    std::optional<QDateTime> earliest;
    for (const qint64 probe : {-kDaySeconds, qint64{0}, kDaySeconds}) {
        const int offset = m_zone.offsetFromUtc(asUtc.addSecs(probe));
        const QDateTime candidate = asUtc.addSecs(-offset);
        const QDateTime shown = candidate.toTimeZone(m_zone);
        if (shown.date() == date && shown.time() == QTime(hour, minute) &&
            (!earliest || candidate < *earliest)) {
            earliest = candidate;
        }
    }
    if (earliest) {
        return earliest->toUTC();
    }
    // Skipped: the clocks jumped over it. The transition is the first instant after the gap.
    const int offsetBefore = m_zone.offsetFromUtc(asUtc.addSecs(-kDaySeconds));
    const QDateTime pastTheGap = asUtc.addSecs(-offsetBefore);
    const QTimeZone::OffsetData transition = m_zone.previousTransition(pastTheGap.addSecs(1));
    if (transition.atUtc.isValid()) {
        return transition.atUtc.toUTC();
    }
    return pastTheGap.toUTC();
}

QStringList shortWeekdaySymbols(bool mondayFirst) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icuLocaleOf(LocaleSettings::shared().code()), status);
    QStringList names;
    if (U_SUCCESS(status)) {
        int32_t count = 0;
        const icu::UnicodeString* weekdays = symbols.getShortWeekdays(count);
        // ICU counts weekdays from 1 (Sunday); index 0 is empty.
        for (int32_t i = 1; i < count && i <= 7; ++i) {
            names << fromIcu(weekdays[i]);
        }
    }
    if (names.size() != 7) {
        names = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                 QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
    }
    if (mondayFirst) {
        names.append(names.takeFirst());
    }
    return names;
}

QStringList hourLabels() {
    static std::optional<std::pair<QString, QStringList>> cache;
    const QString localeId = QString::fromUtf8(icuLocaleOf(LocaleSettings::shared().code()).getName());
    if (cache && cache->first == localeId) {
        return cache->second;
    }
    const QString code = LocaleSettings::shared().code();
    const QString pattern = localizedPattern(QStringLiteral("j"), code);
    QStringList labels;
    if (usesTwelveHourClock(pattern)) {
        const DateFormatter formatter(pattern, code, QTimeZone::utc());
        for (int hour = 0; hour < 24; ++hour) {
            labels << formatter.format(QDateTime::fromSecsSinceEpoch(hour * 3600LL, QTimeZone::utc()));
        }
    } else {
        for (int hour = 0; hour < 24; ++hour) {
            labels << QStringLiteral("%1:00").arg(hour);
        }
    }
    cache = std::make_pair(localeId, labels);
    return labels;
}
