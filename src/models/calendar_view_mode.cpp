#include "models/calendar_view_mode.h"

#include "foundation/text_chooser.h"

#include <QHashFunctions>

QString toRaw(CalendarViewMode mode) {
    switch (mode) {
        case CalendarViewMode::month:
            return QStringLiteral("月");
        case CalendarViewMode::week:
            return QStringLiteral("週");
        case CalendarViewMode::day:
            return QStringLiteral("日");
        case CalendarViewMode::year:
            return QStringLiteral("年");
        case CalendarViewMode::agenda:
            return QStringLiteral("予定リスト");
    }
    return {};
}

const QList<CalendarViewMode>& allCalendarViewModes() {
    static const QList<CalendarViewMode> modes{CalendarViewMode::month, CalendarViewMode::week,
                                               CalendarViewMode::day, CalendarViewMode::year,
                                               CalendarViewMode::agenda};
    return modes;
}

template <>
std::optional<CalendarViewMode> fromRaw<CalendarViewMode>(const QString& raw) {
    for (const CalendarViewMode mode : allCalendarViewModes()) {
        if (toRaw(mode) == raw) {
            return mode;
        }
    }
    return std::nullopt;
}

size_t qHash(CalendarViewMode mode, size_t seed) {
    return qHash(toRaw(mode), seed);
}

QString label(CalendarViewMode mode) {
    switch (mode) {
        case CalendarViewMode::month:
            return L(toRaw(mode), QStringLiteral("Month"));
        case CalendarViewMode::week:
            return L(toRaw(mode), QStringLiteral("Week"));
        case CalendarViewMode::day:
            return L(toRaw(mode), QStringLiteral("Day"));
        case CalendarViewMode::year:
            return L(toRaw(mode), QStringLiteral("Year"));
        case CalendarViewMode::agenda:
            return L(toRaw(mode), QStringLiteral("Agenda"));
    }
    return {};
}
