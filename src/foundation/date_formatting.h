#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

// A date formatter for one locale, one zone and one pattern.
class DateFormatter {
public:
    DateFormatter(const QString& pattern, const QString& localeCode, const QTimeZone& zone);
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    [[nodiscard]] QString format(const QDateTime& moment) const;
    [[nodiscard]] const QString& pattern() const { return m_pattern; }

private:
    QString m_pattern;
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};

// The locale's own pattern for a template of date fields such as "MMMdE", "jmm" or "yMMMd".
[[nodiscard]] QString localizedPattern(const QString& templateText, const QString& localeCode);

// A new formatter for the template in the interface language and the application time zone.
[[nodiscard]] DateFormatter makeDateFormatter(const QString& templateText);
[[nodiscard]] DateFormatter makeDateFormatter(const QString& templateText, const QString& localeCode,
                                              const QTimeZone& zone);

// The same, made once per template, interface language and application time zone and kept: for views
// that format many dates on every redraw. Main thread only.
[[nodiscard]] const DateFormatter& cachedDateFormatter(const QString& templateText);

// "yyyy-MM-dd HH:mm:ss" in the application time zone, Western digits, Gregorian calendar. Any thread.
[[nodiscard]] QString logTimestamp(const QDateTime& moment);

// Day, week and month arithmetic of the Gregorian calendar in one zone (by default the application
// time zone).
class AppCalendar {
public:
    explicit AppCalendar(QTimeZone zone) : m_zone(std::move(zone)) {}
    static AppCalendar current();

    [[nodiscard]] const QTimeZone& zone() const { return m_zone; }
    [[nodiscard]] QDate dateOf(const QDateTime& moment) const;
    // The wall-clock time of an instant in the zone.
    [[nodiscard]] QTime timeOf(const QDateTime& moment) const;
    [[nodiscard]] QDateTime startOfDay(const QDate& date) const;
    [[nodiscard]] QDateTime startOfDay(const QDateTime& moment) const;
    // The first instant of the week holding `moment`, weeks starting on Monday or on Sunday.
    [[nodiscard]] QDateTime startOfWeek(const QDateTime& moment, bool mondayFirst) const;
    [[nodiscard]] QDateTime startOfMonth(const QDateTime& moment) const;
    [[nodiscard]] bool isSameDay(const QDateTime& a, const QDateTime& b) const;
    // Adds calendar days keeping the wall-clock time (shifted forward when it falls in a gap).
    [[nodiscard]] QDateTime addDays(const QDateTime& moment, int days) const;
    // Adds whole months keeping the wall-clock time: a day the target month lacks becomes its last day
    // (31 January + 1 month = 28 February), a time the clocks skip that day moves forward by the gap.
    // Invalid when the result lies outside the dates Qt can hold.
    [[nodiscard]] QDateTime addMonths(const QDateTime& moment, int months) const;
    // The instant of a wall-clock time on a day, in UTC: a time the clocks skip gives the first instant
    // after the gap, a time they pass twice its first occurrence. Invalid for an invalid date or an
    // hour or minute out of range.
    [[nodiscard]] QDateTime wallClockTime(const QDate& date, int hour, int minute) const;
    // The instant of a wall-clock time as a calendar forms it from date and time fields: like
    // wallClockTime, but a time the clocks skip moves forward by the length of the gap, as addDays does
    // (2:30 on a night whose clocks jump from 2:00 to 3:00 becomes 3:30). Invalid as wallClockTime is.
    [[nodiscard]] QDateTime formDateTime(const QDate& date, int hour, int minute) const;

    // The date of a day number counted from the first of a month, carrying a day past the month's end
    // into the next months and a day below 1 into the previous ones (31 April is 1 May, day 0 of March
    // the last day of February). Invalid when the year and month form no date (year 0, month 13).
    [[nodiscard]] static QDate lenientDate(int year, int month, int day);
    // 28 to 31; 0 when the year and month form no date.
    [[nodiscard]] static int daysInMonth(int year, int month);
    // The day of the week counted from Sunday = 1 to Saturday = 7.
    [[nodiscard]] static int weekday(const QDate& date);
    [[nodiscard]] int weekday(const QDateTime& moment) const { return weekday(dateOf(moment)); }

private:
    // A wall-clock time counted from the first instant of its day: past a gap it lies later by the gap.
    [[nodiscard]] QDateTime countedFromStartOfDay(const QDate& date, const QTime& time) const;

    QTimeZone m_zone;
};

// Short weekday names in the interface language, Sunday first, or Monday first with the flag.
[[nodiscard]] QStringList shortWeekdaySymbols(bool mondayFirst);

// The 24 hour labels of the time grid in the interface language: the locale's twelve-hour words when
// its preferred clock has 12 hours ("12 AM" ...), else "0:00" ... "23:00". Cached per locale.
[[nodiscard]] QStringList hourLabels();
