#include "logic/meta_tag_reader.h"

#include <algorithm>
#include <vector>

namespace {

// A meta tag whose text up to its first ">" is longer than this, or that writes the searched attribute or
// "content=" more often than kMostRepeatsInMetaTag, is passed over. No page writes such a tag.
constexpr qsizetype kLongestMetaTag = 8192;
constexpr qsizetype kMostRepeatsInMetaTag = 4;

constexpr QStringView kMeta = u"meta";
constexpr QStringView kContent = u"content";
// From the "c" of content="…" to the first character of its value.
constexpr qsizetype kContentToValue = 9;
// "<meta" and the one character at least that the patterns' [^>]+ takes before an attribute.
constexpr qsizetype kFirstAttributeOffset = 6;

[[nodiscard]] bool isQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

// Whether the text at `at` is `word` (case-folded, ASCII letters in practice) without regard to case, as
// QString's case-insensitive search and the regular-expression engine compare: "ſ" is an "s" and the
// Kelvin sign a "k".
[[nodiscard]] inline bool foldedAt(QStringView text, qsizetype at, QStringView word) {
    if (at < 0 || at + word.size() > text.size()) {
        return false;
    }
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t unit = text[at + i].unicode();
        const char16_t folded = unit < 0x80 ? (unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit)
                                            : char16_t(QChar::toCaseFolded(char32_t(unit)));
        if (folded != word[i].unicode()) {
            return false;
        }
    }
    return true;
}

// The first place at or after a position where something occurs (the text's end when nowhere), asked
// for positions that never go back: each part of the text is looked through once.
class ForwardPosition {
public:
    template <typename Find>
    [[nodiscard]] qsizetype at(qsizetype from, Find find) {
        if (m_found < from) {
            m_found = find(from);
        }
        return m_found;
    }

private:
    qsizetype m_found = -1;
};

// An attribute name that queries look for, and how often the current tag writes it.
struct AttributeName {
    QString folded;
    qsizetype inTag = 0;
};

// One query as the pass goes: what it found so far and the attribute pairs of the current tag.
struct QueryState {
    QString attribute;                      // case-folded
    size_t name = 0;                        // its AttributeName
    QString value;                          // case-folded
    qsizetype pairLength = 0;               // ATTRIBUTE="VALUE"
    std::optional<QString> attributeFirst;  // the first pattern's first match, when not blank
    bool attributeFirstBlank = false;       // the first pattern's first match was blank
    std::optional<QString> contentFirst;    // the second pattern's first match, blank or not
    ForwardPosition nextPair;
    std::vector<qsizetype> pairs;  // where the pairs of the current tag start
    const QueryState* standsInFor = nullptr;

    // Whether the result is known: read no further for it.
    [[nodiscard]] bool settled() const {
        return attributeFirst || (attributeFirstBlank && contentFirst) ||
               (standsInFor && standsInFor->finds());
    }
    // Whether it will have a content, whatever comes later.
    [[nodiscard]] bool finds() const { return attributeFirst || (contentFirst && !contentFirst->isEmpty()); }
    [[nodiscard]] std::optional<QString> result() const {
        if (standsInFor && standsInFor->finds()) {
            return std::nullopt;
        }
        if (attributeFirst) {
            return attributeFirst;
        }
        if (contentFirst && !contentFirst->isEmpty()) {
            return contentFirst;
        }
        return std::nullopt;
    }
};

// The pass: each tag is read once, from its first "<meta" to its first ">". A match of the patterns from
// a later "<meta" inside the same tag is a match from the tag's first one too, and the greedy patterns
// take the last "content=" of a tag that can serve. Whatever lies past a tag (a value running over ">",
// the second pattern's attribute after it) is looked for through a ForwardPosition, so no part of the
// page is read more than a few times.
class MetaTagPass {
public:
    MetaTagPass(QStringView html, const QList<MetaTagQuery>& queries) : m_html(html) {
        m_queries.resize(size_t(queries.size()));
        for (qsizetype i = 0; i < queries.size(); ++i) {
            QueryState& query = m_queries[size_t(i)];
            query.attribute = queries[i].attribute.toCaseFolded();
            query.value = queries[i].value.toCaseFolded();
            query.pairLength = query.attribute.size() + query.value.size() + 3;
            const auto named = std::find_if(m_names.begin(), m_names.end(), [&](const AttributeName& name) {
                return name.folded == query.attribute;
            });
            query.name = size_t(named - m_names.begin());
            if (named == m_names.end()) {
                m_names.push_back(AttributeName{query.attribute});
            }
            const std::optional<qsizetype> primary = queries[i].fallbackFor;
            if (primary && *primary >= 0 && *primary < i) {
                query.standsInFor = &m_queries[size_t(*primary)];
            }
        }
    }

    QList<std::optional<QString>> run() {
        qsizetype from = 0;
        while (!allSettled()) {
            const qsizetype start = nextMetaTag(from);
            if (start < 0) {
                break;
            }
            const qsizetype tagEnd = scanTag(start);
            from = tagEnd + 1;
            if (tagEnd - start <= kLongestMetaTag && readTag(start, tagEnd)) {
                matchTag(tagEnd);
            }
        }
        QList<std::optional<QString>> results;
        for (const QueryState& query : m_queries) {
            results.append(query.result());
        }
        return results;
    }

private:
    [[nodiscard]] bool allSettled() const {
        return std::all_of(m_queries.begin(), m_queries.end(),
                           [](const QueryState& query) { return query.settled(); });
    }

    [[nodiscard]] qsizetype orEnd(qsizetype index) const { return index < 0 ? m_html.size() : index; }

    // The first quote of either kind in [from, to), else `to`.
    [[nodiscard]] qsizetype nextQuote(qsizetype from, qsizetype to) const {
        for (qsizetype i = from; i < to; ++i) {
            if (isQuote(m_html[i])) {
                return i;
            }
        }
        return to;
    }

    [[nodiscard]] qsizetype nextMetaTag(qsizetype from) const {
        for (;;) {
            const qsizetype open = m_html.indexOf(u'<', from);
            if (open < 0 || foldedAt(m_html, open + 1, kMeta)) {
                return open;
            }
            from = open + 1;
        }
    }

    // Whether the query's ATTRIBUTE="VALUE" starts at `at`.
    [[nodiscard]] bool isPairAt(const QueryState& query, qsizetype at) const {
        const qsizetype quote = at + query.attribute.size() + 1;
        const qsizetype closing = quote + 1 + query.value.size();
        return at >= 0 && closing < m_html.size() && m_html[quote - 1] == u'=' && isQuote(m_html[quote]) &&
               isQuote(m_html[closing]) && foldedAt(m_html, at, query.attribute) &&
               foldedAt(m_html, quote + 1, query.value);
    }

    [[nodiscard]] qsizetype nextPair(const QueryState& query, qsizetype from) const {
        for (qsizetype equals = from + query.attribute.size();; ++equals) {
            equals = m_html.indexOf(u'=', equals);
            if (equals < 0) {
                return m_html.size();
            }
            if (isPairAt(query, equals - query.attribute.size())) {
                return equals - query.attribute.size();
            }
        }
    }

    // The end of the tag at `start` (its first ">", else the page's end), noting the places of its "="
    // on the way. Most tags are short: one look at each character finds both.
    qsizetype scanTag(qsizetype start) {
        m_equals.clear();
        const qsizetype limit = std::min(m_html.size(), start + kLongestMetaTag + 1);
        for (qsizetype i = start + kMeta.size() + 1; i < limit; ++i) {
            const char16_t unit = m_html[i].unicode();
            if (unit == u'>') {
                return i;
            }
            if (unit == u'=') {
                m_equals.push_back(i);
            }
        }
        return limit == m_html.size() ? limit : orEnd(m_html.indexOf(u'>', limit));
    }

    // Whether the tag writes the query's attribute too often to be read for it.
    [[nodiscard]] bool passesOver(const QueryState& query) const {
        return m_names[query.name].inTag > kMostRepeatsInMetaTag;
    }

    // Gathers the tag's quoted contents, where their values end, and each query's pairs; false when the
    // tag is read for no query: it writes "content=", or the attributes of the queries still open, too
    // often.
    bool readTag(qsizetype start, qsizetype tagEnd) {
        m_contents.clear();
        for (AttributeName& name : m_names) {
            name.inTag = 0;
        }
        for (QueryState& query : m_queries) {
            query.pairs.clear();
        }
        qsizetype contents = 0;
        for (const qsizetype equals : m_equals) {
            const qsizetype contentAt = equals - kContent.size();
            if (contentAt >= start && foldedAt(m_html, contentAt, kContent)) {
                if (++contents > kMostRepeatsInMetaTag) {
                    return false;
                }
                if (contentAt >= start + kFirstAttributeOffset && equals + 1 < tagEnd &&
                    isQuote(m_html[equals + 1])) {
                    m_contents.push_back(contentAt);
                }
            }
            for (size_t index = 0; index < m_names.size(); ++index) {
                AttributeName& name = m_names[index];
                const qsizetype attributeAt = equals - name.folded.size();
                if (name.inTag > kMostRepeatsInMetaTag || attributeAt < start ||
                    !foldedAt(m_html, attributeAt, name.folded)) {
                    continue;
                }
                if (++name.inTag > kMostRepeatsInMetaTag) {
                    if (std::all_of(m_queries.begin(), m_queries.end(), [this](const QueryState& query) {
                            return query.settled() || passesOver(query);
                        })) {
                        return false;
                    }
                    continue;
                }
                if (attributeAt < start + kFirstAttributeOffset) {
                    continue;
                }
                for (QueryState& query : m_queries) {
                    if (query.name == index && !query.settled() && isPairAt(query, attributeAt)) {
                        query.pairs.push_back(attributeAt);
                    }
                }
            }
        }
        // A value ends at the next quote, at the latest at the quote of the next content="; the last one's
        // may run past the tag.
        m_valueEnds.clear();
        for (size_t i = 0; i < m_contents.size(); ++i) {
            const qsizetype valueStart = m_contents[i] + kContentToValue;
            const bool last = i + 1 == m_contents.size();
            const qsizetype end = nextQuote(valueStart, last ? tagEnd : m_contents[i + 1] + kContentToValue);
            m_valueEnds.push_back(end < tagEnd ? end : m_quote.at(tagEnd, [this](qsizetype at) {
                return nextQuote(at, m_html.size());
            }));
        }
        return true;
    }

    [[nodiscard]] QString valueOf(size_t content) const {
        const qsizetype valueStart = m_contents[content] + kContentToValue;
        return m_html.mid(valueStart, m_valueEnds[content] - valueStart).trimmed().toString();
    }

    void matchTag(qsizetype tagEnd) {
        for (QueryState& query : m_queries) {
            if (query.settled() || passesOver(query)) {
                continue;
            }
            if (!query.attributeFirstBlank) {
                if (std::optional<QString> value = matchAttributeFirst(query)) {
                    if (value->isEmpty()) {
                        query.attributeFirstBlank = true;
                    } else {
                        query.attributeFirst = std::move(value);
                        continue;
                    }
                }
            }
            if (!query.contentFirst) {
                query.contentFirst = matchContentFirst(query, tagEnd);
            }
        }
    }

    // The attribute first: the last content whose value is closed, when a pair comes before it.
    [[nodiscard]] std::optional<QString> matchAttributeFirst(const QueryState& query) const {
        for (size_t i = m_contents.size(); i-- > 0;) {
            if (m_valueEnds[i] == m_html.size()) {
                continue;
            }
            if (!query.pairs.empty() && query.pairs.front() + query.pairLength < m_contents[i]) {
                return valueOf(i);
            }
            break;
        }
        return std::nullopt;
    }

    // The content first: the last content whose closed value a pair follows before the next ">".
    [[nodiscard]] std::optional<QString> matchContentFirst(QueryState& query, qsizetype tagEnd) {
        for (size_t i = m_contents.size(); i-- > 0;) {
            const qsizetype valueEnd = m_valueEnds[i];
            if (valueEnd == m_html.size()) {
                continue;
            }
            if (valueEnd < tagEnd) {
                if (!query.pairs.empty() && query.pairs.back() >= valueEnd + 2) {
                    return valueOf(i);
                }
                continue;
            }
            // Only the last value can run past the tag, and it runs to the page's next quote: the same
            // place for every query, and further on at each later tag.
            const qsizetype reach =
                m_bracket.at(valueEnd + 1, [this](qsizetype at) { return orEnd(m_html.indexOf(u'>', at)); });
            if (query.nextPair.at(valueEnd + 2, [&](qsizetype at) { return nextPair(query, at); }) < reach) {
                return valueOf(i);
            }
        }
        return std::nullopt;
    }

    QStringView m_html;
    std::vector<QueryState> m_queries;
    std::vector<AttributeName> m_names;  // the distinct attributes of the queries
    ForwardPosition m_quote;
    ForwardPosition m_bracket;
    std::vector<qsizetype> m_equals;  // where the current tag's "=" are
    // In the current tag: where its content="… start (with a quote) and where their values end.
    std::vector<qsizetype> m_contents;
    std::vector<qsizetype> m_valueEnds;
};

}  // namespace

QList<std::optional<QString>> readMetaTagContents(const QString& html, const QList<MetaTagQuery>& queries) {
    return MetaTagPass(html, queries).run();
}
