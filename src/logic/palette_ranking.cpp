#include "logic/palette_ranking.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Whether every UTF-16 unit of the text is one character by itself: no surrogate pair, combining or
// enclosing mark, joiner or Hangul jamo that would join its neighbour, and no carriage return (CR LF is
// one character). Such texts are matched unit by unit, which gives the same result faster.
bool isUnitPerCharacter(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x300) {
            if (u == u'\r') {
                return false;
            }
            continue;
        }
        if (c.isSurrogate() || c.isMark() || u == 0x200C || u == 0x200D || (u >= 0x1100 && u <= 0x11FF) ||
            (u >= 0xA960 && u <= 0xA97F) || (u >= 0xD7B0 && u <= 0xD7FF) || (u >= 0xFF9E && u <= 0xFF9F)) {
            return false;
        }
    }
    return true;
}

QStringList characters(const QString& text) {
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start) {
            result.append(text.mid(start, end - start));
        }
        start = end;
    }
    return result;
}

// The three tiers over any sequence of characters (QString units or grapheme clusters).
template <typename Sequence>
std::optional<int> scoreSequences(const Sequence& query, const Sequence& text) {
    const auto length = static_cast<int>(text.size());
    const auto queryBegin = query.begin();
    const auto queryEnd = query.end();
    if (text.size() >= query.size() && std::equal(queryBegin, queryEnd, text.begin())) {
        return 1000;
    }
    if (std::search(text.begin(), text.end(), queryBegin, queryEnd) != text.end()) {
        return 500 - length;
    }
    auto next = queryBegin;
    for (auto it = text.begin(); it != text.end() && next != queryEnd; ++it) {
        if (*it == *next) {
            ++next;
        }
    }
    if (next == queryEnd) {
        return 100 - length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> fuzzyScore(const QString& query, const QString& text) {
    if (isUnitPerCharacter(query) && isUnitPerCharacter(text)) {
        return scoreSequences(query, text);
    }
    return scoreSequences(characters(query), characters(text));
}

QString commandSearchText(const QString& title, const std::optional<QString>& subtitle,
                          const QStringList& keywords) {
    QStringList parts{title, subtitle.value_or(QString())};
    parts.append(keywords);
    return parts.join(QLatin1Char(' ')).toLower();
}

QList<qsizetype> rankedPositions(const QString& query, const QStringList& searchTexts) {
    QList<qsizetype> positions;
    positions.reserve(searchTexts.size());
    if (query.isEmpty()) {
        for (qsizetype i = 0; i < searchTexts.size(); ++i) {
            positions.append(i);
        }
        return positions;
    }
    const QString lowered = query.toLower();
    QList<std::pair<int, qsizetype>> scored;
    scored.reserve(searchTexts.size());
    for (qsizetype i = 0; i < searchTexts.size(); ++i) {
        if (const std::optional<int> score = fuzzyScore(lowered, searchTexts[i])) {
            scored.append({*score, i});
        }
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& entry : scored) {
        positions.append(entry.second);
    }
    return positions;
}
