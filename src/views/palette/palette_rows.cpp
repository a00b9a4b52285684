/*
 * Builds the palette's rows from the typed text and the state. paletteRows trims the text first;
 * what is left decides whether the parser and the search results are consulted at all, while the
 * commands are filtered and appended last in either case. The two event functions send the same
 * trimmed text and default duration to the shared parser and differ only in how guests are
 * treated.
 */
#include "views/palette/palette_rows.h"

#include "foundation/date_formatting.h"
#include "logic/event_search.h"
#include "logic/palette_ranking.h"
#include "services/event_text_parser.h"
#include "state/app_state.h"

// A row that is neither a proposal nor an event must hold a command, since command() is
// dereferenced unchecked. Account and calendar are part of an event's id, so equal event ids in
// two calendars stay apart.
QString PaletteRow::id() const {
    if (proposal()) {
        return QStringLiteral("__event__");
    }
    if (const CalendarEvent* event = existingEvent()) {
        return QStringLiteral("ev::") + event->accountEmail + QStringLiteral("::") + event->calendarId +
               QStringLiteral("::") + event->id;
    }
    return command()->id;
}

QList<AppCommand> filteredCommands(QList<AppCommand> commands, const QString& query) {
    if (query.isEmpty()) {
        return commands;
    }
    QStringList searchTexts;
    searchTexts.reserve(commands.size());
    for (const AppCommand& command : std::as_const(commands)) {
        searchTexts.append(commandSearchText(command.title, command.subtitle, command.keywords));
    }
    QList<AppCommand> ranked;
    const QList<qsizetype> positions = rankedPositions(query, searchTexts);
    ranked.reserve(positions.size());
    for (const qsizetype position : positions) {
        // The positions refer to the original order of commands, and moving out of it requires
        // that no position occurs twice.
        ranked.append(std::move(commands[position]));
    }
    return ranked;
}

ParsedEvent paletteEventToCreate(const AppState& state, const QString& queryText, const QDateTime& now) {
    return EventTextParser::shared().parseWithoutGuests(
        trimSearchQuery(queryText), now, AppCalendar::current(), state.defaultEventDurationMinutes.value());
}

ParsedEvent paletteEventToEdit(const AppState& state, const QString& queryText, const QDateTime& now) {
    return EventTextParser::shared().parse(trimSearchQuery(queryText), now, AppCalendar::current(),
                                           state.defaultEventDurationMinutes.value());
}

QList<PaletteRow> paletteRows(const AppState& state, QList<AppCommand> commands, const QString& queryText,
                              const QDateTime& now) {
    const QString query = trimSearchQuery(queryText);
    QList<PaletteRow> rows;
    if (!query.isEmpty()) {
        const ParsedEvent parsed = paletteEventToCreate(state, query, now);
        // A place, guests, an alert or Zoom alone do not make a sentence an event.
        if (parsed.detectedDate || parsed.detectedTime || parsed.isAllDay ||
            parsed.recurrence != RecurrenceRule::none) {
            rows.append(PaletteRow{parsed});
        }
        // Taken in the state's order, without matching them against the query here.
        for (const CalendarEvent& event : state.searchResults.value()) {
            rows.append(PaletteRow{event});
        }
    }
    for (AppCommand& command : filteredCommands(std::move(commands), query)) {
        rows.append(PaletteRow{std::move(command)});
    }
    return rows;
}
