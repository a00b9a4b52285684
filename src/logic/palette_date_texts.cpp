/*
 * Puts together the palette's date lines from formatted pieces, with the all-day wording shared by
 * both kinds of row.
 */
#include "logic/palette_date_texts.h"

#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"

namespace {

const QString kMiddleDot = QStringLiteral(" \u00B7 ");

QString allDayText(const QString& date) {
    return L(QStringLiteral("終日"), QStringLiteral("All day")) + kMiddleDot + date;
}

}  // namespace

QString paletteEventDateText(const QDateTime& start, bool isAllDay) {
    const QString date = cachedDateFormatter(QStringLiteral("MMMdE")).format(start);
    if (isAllDay) {
        return allDayText(date);
    }
    return date + QLatin1Char(' ') + cachedDateFormatter(QStringLiteral("jmm")).format(start);
}

QString paletteProposalDateText(const QDateTime& start, const QDateTime& end, bool isAllDay) {
    const QString date = cachedDateFormatter(QStringLiteral("MMMdE")).format(start);
    // Decided before `end` is looked at: an all-day proposal over several days shows its first day
    // only.
    if (isAllDay) {
        return allDayText(date);
    }
    const DateFormatter& time = cachedDateFormatter(QStringLiteral("jmm"));
    const QString dash = L(QStringLiteral("\u301C"), QStringLiteral("\u2013"));
    // The day is the application calendar's, not that of the QDateTime's own zone. When the days
    // differ, the end needs its date too, and spaces set the dash apart.
    if (AppCalendar::current().isSameDay(start, end)) {
        return date + QStringLiteral("  ") + time.format(start) + dash + time.format(end);
    }
    return date + QLatin1Char(' ') + time.format(start) + QLatin1Char(' ') + dash + QLatin1Char(' ') +
           cachedDateFormatter(QStringLiteral("MMMd")).format(end) + QLatin1Char(' ') + time.format(end);
}
