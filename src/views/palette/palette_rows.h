#pragma once

#include "views/palette/palette_row.h"

#include <QDateTime>
#include <QList>
#include <QString>

class AppState;

// The palette's list for what the user typed, blanks at both ends removed: the event read from the
// sentence when it names a date, a time, a whole day or a repeat, as choosing it creates it
// (paletteEventToCreate); then the search results of the state; then the commands that match, best first.
// A blank query lists every command in table order and nothing else. The sentence is read against `now`.
[[nodiscard]] QList<PaletteRow> paletteRows(const AppState& state, QList<AppCommand> commands,
                                            const QString& queryText, const QDateTime& now);

// The event that choosing the proposed event creates: an event created from the palette has no guests, so
// its e-mail addresses stay in the title.
[[nodiscard]] ParsedEvent paletteEventToCreate(const AppState& state, const QString& queryText,
                                               const QDateTime& now);
// The event that the editor opened on the proposed event is handed: its addresses are guests there.
[[nodiscard]] ParsedEvent paletteEventToEdit(const AppState& state, const QString& queryText,
                                             const QDateTime& now);

// The commands whose search text matches the query, best score first, ties in table order; all of them
// in order for an empty query.
[[nodiscard]] QList<AppCommand> filteredCommands(QList<AppCommand> commands, const QString& query);
