#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Whether the text of a calendar file may hold something that shows in [fromUtc, toUtc), told from its
// lines without parsing it. False only for a file of exactly one event, without repetition, changed
// occurrences, DURATION or to-dos, whose DTSTART and DTEND dates both lie two days or more outside the
// window (no zone is a day away from UTC); true whenever the text leaves any doubt: any name, component,
// date or zone offset of a form other than the plain one, which a parser may read its own way. A first
// read may leave the files it answers false for until later.
[[nodiscard]] bool icalTextMayShowIn(QByteArrayView text, qint64 fromUtc, qint64 toUtc);
