#include "foundation/date_texts.h"

#include "foundation/app_language.h"
#include "foundation/date_formatting.h"
#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"

QString spanSeparator() {
    return QStringLiteral(" ") + L(QStringLiteral("〜"), QStringLiteral("–")) + QStringLiteral(" ");
}

QString countdownText(const QDateTime& start, const QDateTime& now) {
    const qint64 seconds = now.secsTo(start);
    if (seconds < 0) {
        return L(QStringLiteral("進行中"), QStringLiteral("In progress"));
    }
    const qint64 minutes = seconds / 60;
    if (minutes == 0) {
        return L(QStringLiteral("まもなく"), QStringLiteral("Starting soon"));
    }
    if (minutes < 60) {
        return Lf(QStringLiteral("あと%d分"), QStringLiteral("in %d min"), minutes);
    }
    if (minutes < 1440) {
        const qint64 hours = minutes / 60;
        const qint64 rest = minutes % 60;
        if (rest == 0) {
            return Lf(QStringLiteral("あと%d時間"), QStringLiteral("in %d hr"), hours);
        }
        return Lf(QStringLiteral("あと%d時間%d分"), QStringLiteral("in %d hr %d min"), hours, rest);
    }
    const qint64 days = minutes / 1440;
    const QString templateText =
        Lplural(QStringLiteral("あと%d日"), QStringLiteral("in %d day"), QStringLiteral("in %d days"), days);
    return formatPrintf(templateText, {FormatArg(days)});
}

QString eventTimeRangeText(const QDateTime& start, const QDateTime& end, bool isAllDay) {
    const AppCalendar calendar = AppCalendar::current();
    const DateFormatter dayFormat = makeDateFormatter(QStringLiteral("MMMdE"));
    if (isAllDay) {
        QDateTime lastDay = calendar.addDays(end, -1);
        if (!lastDay.isValid()) {
            lastDay = start;
        }
        if (lastDay <= start || calendar.isSameDay(lastDay, start)) {
            return dayFormat.format(start);
        }
        return dayFormat.format(start) + spanSeparator() + dayFormat.format(lastDay);
    }
    const DateFormatter timeFormat = makeDateFormatter(QStringLiteral("jmm"));
    const QString startText = dayFormat.format(start) + QLatin1Char(' ') + timeFormat.format(start);
    if (calendar.isSameDay(start, end)) {
        return startText + spanSeparator() + timeFormat.format(end);
    }
    return startText + spanSeparator() + dayFormat.format(end) + QLatin1Char(' ') + timeFormat.format(end);
}

QString timeRangeText(const QDateTime& start, const QDateTime& end) {
    const DateFormatter time = makeDateFormatter(QStringLiteral("jmm"));
    const QString range =
        time.format(start) + L(QStringLiteral("〜"), QStringLiteral("–")) + time.format(end);
    // A label takes its direction from the first letter of its text; digits and a dash have none.
    constexpr QChar kRightToLeftMark(0x200F);
    return isRightToLeftLanguage(LocaleSettings::shared().code()) ? kRightToLeftMark + range : range;
}

QString dayHeadingText(const QDateTime& date, const QDateTime& now) {
    const AppCalendar calendar = AppCalendar::current();
    const QString text = makeDateFormatter(QStringLiteral("MMMdE")).format(date);
    const QDate day = calendar.dateOf(date);
    const QDate today = calendar.dateOf(now);
    if (day == today) {
        return Lf(QStringLiteral("今日 %@"), QStringLiteral("Today, %@"), text);
    }
    if (day == today.addDays(1)) {
        return Lf(QStringLiteral("明日 %@"), QStringLiteral("Tomorrow, %@"), text);
    }
    return text;
}

QString weekRangeText(const QDateTime& weekStart) {
    const AppCalendar calendar = AppCalendar::current();
    QDateTime weekEnd = calendar.addDays(weekStart, 6);
    if (!weekEnd.isValid()) {
        weekEnd = weekStart;
    }
    return makeDateFormatter(QStringLiteral("yMMMd")).format(weekStart) + spanSeparator() +
           makeDateFormatter(QStringLiteral("MMMd")).format(weekEnd);
}
