/*
 * Works out what the tray's window lists, how tall the list is and what its texts say. The moment
 * is passed in as `now`, so a list, a greeting and event times built from one value agree with
 * each other. Days and hours are judged by the application calendar, not by the zone a QDateTime
 * happens to carry.
 */
#include "logic/menu_bar_sections.h"

#include "foundation/date_formatting.h"
#include "foundation/printf_format.h"
#include "foundation/text_chooser.h"

#include <algorithm>

namespace {

constexpr int kSectionListMaxHeight = 320;

}  // namespace

QList<CalendarEvent> upcomingEvents(const QList<CalendarEvent>& events, const QDateTime& now) {
    QList<CalendarEvent> upcoming;
    for (const CalendarEvent& event : events) {
        if (event.end > now) {
            upcoming.append(event);
        }
    }
    std::stable_sort(upcoming.begin(), upcoming.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    return upcoming;
}

// Three rows of 40 need 120, two gaps of 2 and two insets of 6: 136. Eight such rows would need
// 346 and are held at 320. With no rows the gap count stops at 0 instead of going to -1, which
// leaves the insets, 12.
int menuBarEventListHeight(int rows, int rowHeight) {
    const int spacings = std::max(0, rows - 1) * kMenuBarRowSpacing;
    return std::min(kSectionListMaxHeight, rowHeight * rows + spacings + 2 * kMenuBarListInset);
}

QString menuBarEventTimeText(const CalendarEvent& event, const QDateTime& now) {
    if (event.isAllDay) {
        return L(QStringLiteral("終日"), QStringLiteral("All day"));
    }
    const QString time = cachedDateFormatter(QStringLiteral("jmm")).format(event.start);
    // Only the start counts: an event that began yesterday and is still running gets its date as
    // well.
    if (AppCalendar::current().isSameDay(event.start, now)) {
        return time;
    }
    return cachedDateFormatter(QStringLiteral("MMMdE")).format(event.start) + QLatin1Char(' ') + time;
}

QString menuBarGreeting(const QDateTime& now) {
    // Only the hour is compared, so 10:59 is still morning and 4:59 still evening.
    const int hour = now.toTimeZone(AppCalendar::current().zone()).time().hour();
    if (hour >= 5 && hour <= 10) {
        return L(QStringLiteral("おはようございます"), QStringLiteral("Good morning"));
    }
    if (hour >= 11 && hour <= 16) {
        return L(QStringLiteral("こんにちは"), QStringLiteral("Good afternoon"));
    }
    return L(QStringLiteral("こんばんは"), QStringLiteral("Good evening"));
}

QString menuBarDayLine(qsizetype eventCount, qsizetype taskCount,
                       const std::optional<CalendarEvent>& firstTimedEvent) {
    QString line =
        eventCount >= 1
            ? formatPrintf(Lplural(QStringLiteral("今日は予定%d件"), QStringLiteral("%d event today"),
                                   QStringLiteral("%d events today"), eventCount),
                           {eventCount})
            : L(QStringLiteral("今日の予定はありません"), QStringLiteral("No events today"));
    if (taskCount >= 1) {
        // The joint is the same character in every language.
        line += QStringLiteral("・") +
                formatPrintf(Lplural(QStringLiteral("タスク%d件"), QStringLiteral("%d task"),
                                     QStringLiteral("%d tasks"), taskCount),
                             {taskCount});
    }
    if (firstTimedEvent) {
        // An empty location is treated like a missing one, so no empty brackets appear.
        const QString place = firstTimedEvent->location && !firstTimedEvent->location->isEmpty()
                                  ? QStringLiteral("（") + *firstTimedEvent->location + QStringLiteral("）")
                                  : QString();
        line += Lf(QStringLiteral("。最初は %1$@ %2$@%3$@"), QStringLiteral(". First up: %1$@ %2$@%3$@"),
                   cachedDateFormatter(QStringLiteral("jmm")).format(firstTimedEvent->start),
                   firstTimedEvent->summary, place);
    }
    return line;
}

std::optional<StockChange> stockChange(const StockQuote& quote) {
    if (!quote.previousClose || *quote.previousClose == 0) {
        return std::nullopt;
    }
    const double close = *quote.previousClose;
    const double difference = quote.price - close;
    // The direction comes from the unrounded difference: a price of 99.999 against a close of 100
    // reads "-0.00%" and is not rising. An unchanged price counts as rising.
    return StockChange{formatPrintf(QStringLiteral("%+.2f%%"), {difference / close * 100}), difference >= 0};
}

QDateTime shiftedMonthAnchor(const QDateTime& anchor, int months) {
    const QDateTime moved = AppCalendar::current().addMonths(anchor, months);
    // Falling back to the anchor means a valid anchor never turns into an invalid date.
    return moved.isValid() ? moved : anchor;
}
