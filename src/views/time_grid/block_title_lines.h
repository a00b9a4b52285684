#pragma once

#include <QStringList>

class QFont;

// The title of a time-grid block in at most `maximumLines` lines of `width` in `font`. Lines break between
// words (or where the script allows, between the characters of a text without spaces), never inside a word
// that would fit on a line of its own; a word wider than a line has that line to itself, cut at its tail,
// and the last line takes the rest of the title, cut at its tail.
[[nodiscard]] QStringList blockTitleLines(const QString& title, const QFont& font, double width,
                                          int maximumLines);
