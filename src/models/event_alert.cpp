#include "models/event_alert.h"

#include "foundation/app_time_zone.h"
#include "foundation/date_formatting.h"
#include "foundation/printf_format.h"
#include "foundation/text_chooser.h"

#include <QDateTime>

#include <algorithm>

QString EventAlert::id() const {
    if (const auto* before = std::get_if<MinutesBefore>(&kind)) {
        return QStringLiteral("m") + QString::number(before->minutes);
    }
    if (std::holds_alternative<CalendarDefault>(kind)) {
        return QStringLiteral("default");
    }
    return QStringLiteral("none");
}

EventAlert EventAlert::forReminderMinutes(const std::optional<QList<qint64>>& minutes) {
    if (!minutes) {
        return calendarDefault();
    }
    if (minutes->isEmpty()) {
        return none();
    }
    return EventAlert::minutes(*std::max_element(minutes->cbegin(), minutes->cend()));
}

std::optional<QList<qint64>> EventAlert::reminderMinutes() const {
    if (std::holds_alternative<CalendarDefault>(kind)) {
        return std::nullopt;
    }
    if (const auto* before = std::get_if<MinutesBefore>(&kind)) {
        return QList<qint64>{before->minutes};
    }
    return QList<qint64>();
}

std::optional<QList<qint64>> EventAlert::reminderMinutesReplacingShown(
    const std::optional<QList<qint64>>& current) const {
    const auto* before = std::get_if<MinutesBefore>(&kind);
    if (!before || !current || current->isEmpty()) {
        return reminderMinutes();
    }
    const qint64 shown = *std::max_element(current->cbegin(), current->cend());
    QList<qint64> minutes;
    for (const qint64 other : *current) {
        if (other != shown && !minutes.contains(other)) {
            minutes.append(other);
        }
    }
    if (!minutes.contains(before->minutes)) {
        minutes.append(before->minutes);
    }
    std::sort(minutes.begin(), minutes.end());
    return minutes;
}

size_t qHash(const EventAlert& alert, size_t seed) {
    return qHash(alert.id(), seed);
}

namespace {

constexpr qint64 kMinutesPerDay = 1440;

}  // namespace

QString reminderOffsetLabel(qint64 minutes) {
    if (minutes == 0) {
        return L(QStringLiteral("開始時刻"), QStringLiteral("At start time"));
    }
    if (minutes % kMinutesPerDay == 0) {
        const qint64 days = minutes / kMinutesPerDay;
        return formatPrintf(Lplural(QStringLiteral("%d日前"), QStringLiteral("%d day before"),
                                    QStringLiteral("%d days before"), days),
                            {FormatArg(days)});
    }
    if (minutes % 60 == 0) {
        return Lf(QStringLiteral("%d時間前"), QStringLiteral("%d hr before"), minutes / 60);
    }
    return Lf(QStringLiteral("%d分前"), QStringLiteral("%d min before"), minutes);
}

QString allDayReminderLabel(qint64 minutes) {
    if (minutes <= 0) {
        return Lf(QStringLiteral("当日 %@"), QStringLiteral("On the day at %@"), minuteOfDayText(0));
    }
    const qint64 rest = minutes % kMinutesPerDay;
    const QString time = minuteOfDayText(rest == 0 ? 0 : kMinutesPerDay - rest);
    if (minutes <= kMinutesPerDay) {
        return Lf(QStringLiteral("前日 %@"), QStringLiteral("The day before at %@"), time);
    }
    const qint64 days = (minutes + kMinutesPerDay - 1) / kMinutesPerDay;
    return formatPrintf(Lplural(QStringLiteral("%1$d日前 %2$@"), QStringLiteral("%1$d day before at %2$@"),
                                QStringLiteral("%1$d days before at %2$@"), days),
                        {FormatArg(days), FormatArg(time)});
}

QString minuteOfDayText(qint64 minutes) {
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes - hours * 60;
    // Hours and minutes beyond a day (or below zero) roll over into the neighbouring days.
    const QDateTime moment = QDate(2000, 1, 1).startOfDay(appTimeZone()).addSecs(hours * 3600 + rest * 60);
    if (moment.isValid()) {
        return makeDateFormatter(QStringLiteral("jmm")).format(moment);
    }
    return formatPrintf(QStringLiteral("%d:%02d"), {FormatArg(hours), FormatArg(rest)});
}
