#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How the command palette matches what the user typed against its commands. Lengths and positions are
// counted in user-perceived characters, so that a letter with its combining accent or an emoji with its
// modifiers is one character and is never matched half.

// The score of the lower-cased `query` against one lower-cased search text: 1000 when the text starts
// with the query, 500 minus the text's length when it holds the query, 100 minus the text's length when
// the query's characters occur in it in order; nothing when they do not. Short texts rank higher, and the
// score is not clamped (a very long text scores below zero).
[[nodiscard]] std::optional<int> fuzzyScore(const QString& query, const QString& text);

// A command's search text: its title, its subtitle (empty when absent) and its keywords, joined by one
// space each and lower-cased.
[[nodiscard]] QString commandSearchText(const QString& title, const std::optional<QString>& subtitle,
                                        const QStringList& keywords);

// The positions of the search texts that match `query`, best score first; equal scores keep their
// order. An empty query keeps every position in order.
[[nodiscard]] QList<qsizetype> rankedPositions(const QString& query, const QStringList& searchTexts);
