#pragma once

#include "foundation/date_formatting.h"
#include "models/parsed_event.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

// Finds dated events in the text of a document: every line is read as one sentence, and the lines that
// name a day and leave a title become candidates, once each.
struct DocumentEventExtractor {
    // One dated event found in a document, offered in the import sheet.
    struct Candidate {
        QUuid id;
        ParsedEvent event;
        QString sourceLine;
        bool enabled = true;

        bool operator==(const Candidate&) const = default;
    };

    // The sentence parser: a line, the reference instant, the calendar and the default length in minutes.
    using LineParser = std::function<ParsedEvent(const QString& line, const QDateTime& reference,
                                                 const AppCalendar& calendar, int defaultDurationMinutes)>;

    // The candidates of `text` in document order, at most `maximumCount` (at least 1: the limit is
    // tested after each candidate is added). Lines are trimmed of spaces and tabs; lines of fewer than
    // 3 or more than 120 characters are skipped unparsed; each remaining line is parsed with a default
    // length of 60 minutes and kept when a day was detected and a title is left, unless an earlier line
    // gave the same start (whole seconds) and title.
    [[nodiscard]] static QList<Candidate> extract(const QString& text, const QDateTime& reference,
                                                  const AppCalendar& calendar, int maximumCount,
                                                  const LineParser& parse);
};
