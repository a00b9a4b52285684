#pragma once

#include "logic/document_event_extractor.h"
#include "models/parsed_event.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// How a pasted e-mail or chat message becomes one event: the parser reads all its lines joined into
// one, and the title comes from the title guess for pasted text (a subject line first) when it finds
// one.
namespace PastedEventText {

// The first line that starts with a subject label («件名:», «Subject:», «TITLE：», ...) after optional
// white space; the whole line, label included.
[[nodiscard]] std::optional<QString> subjectLine(const QStringList& lines);

// The lines (linesOf: every break splits, empty lines stay) joined by one space each.
[[nodiscard]] QString joinedText(const QStringList& lines);

// The event of the pasted text: `parseSentence` reads the joined lines, and the title guess for pasted
// text replaces the title it leaves whenever the guess is not empty. A meeting link that the guess leaves
// out becomes the place where the text names none.
[[nodiscard]] ParsedEvent parse(const QString& text, const QDateTime& now, const AppCalendar& calendar,
                                int defaultDurationMinutes,
                                const DocumentEventExtractor::LineParser& parseSentence);

}  // namespace PastedEventText
