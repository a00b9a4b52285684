#pragma once

#include "models/undo_action.h"
#include "state/google_write_results.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

// What an Undo that did not do all its work says.

// An Undo that did nothing, or of which it is not known whether Google made it (`unknownIfMade`). When
// its record is kept, the message says that Undo can be tried again; when a newer change has taken its
// place meanwhile (`overtaken`), it only says what was not undone.
[[nodiscard]] QString undoNotMadeMessage(const UndoAction& action, const std::exception_ptr& failure,
                                         bool unknownIfMade, bool overtaken);

// A series whose rules are back while some of the occurrences deleted with them are not, or not known
// to be: `missing` names each of those known not to be back and why, `unknown` the others.
// `triedAgain`: the record keeps them, so Undo can be tried again.
[[nodiscard]] QString seriesUndoneInPartMessage(const QString& seriesTitle,
                                                const QList<NamedFailure>& missing,
                                                const QStringList& unknown, bool triedAgain);

// An occurrence of a series as a message names it: "the occurrence of Sat, Dec 21, 2024".
[[nodiscard]] QString occurrenceNamed(const QDateTime& start);
