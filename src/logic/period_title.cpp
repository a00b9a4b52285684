/*
 * Turns a view mode and an anchor into one heading, with a date pattern, a shared range text or a
 * bare year, depending on the mode.
 */
#include "logic/period_title.h"

#include "foundation/date_formatting.h"
#include "foundation/date_texts.h"
#include "foundation/text_chooser.h"

QString periodTitleText(CalendarViewMode mode, const QDateTime& anchor, bool weekStartsMonday) {
    switch (mode) {
        case CalendarViewMode::month:
            return makeDateFormatter(QStringLiteral("yMMMM")).format(anchor);
        case CalendarViewMode::week:
            // `anchor` may be any day of its week; `weekStartsMonday` matters only in this mode.
            return weekRangeText(AppCalendar::current().startOfWeek(anchor, weekStartsMonday));
        case CalendarViewMode::day:
            return makeDateFormatter(QStringLiteral("MMMdE")).format(anchor);
        case CalendarViewMode::year:
            return Lf(QStringLiteral("%d年"), QStringLiteral("%d"),
                      AppCalendar::current().dateOf(anchor).year());
        case CalendarViewMode::agenda:
            // Goes on to the return below the switch, so every path gives a text.
            break;
    }
    return L(QStringLiteral("予定リスト"), QStringLiteral("Agenda"));
}
