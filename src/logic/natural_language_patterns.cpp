#include "logic/natural_language_patterns.h"

#include "foundation/regular_expression.h"
#include "logic/natural_language_event_parser.h"

#include <atomic>

namespace NaturalLanguageEventParser {

namespace {

std::vector<const Pattern*>& registry() {
    static std::vector<const Pattern*> patterns;
    return patterns;
}

std::atomic<bool> g_cluesUsed{true};

// The answer of a pattern that finds nothing, shared: a fresh empty match allocates.
const QRegularExpressionMatch& noMatch() {
    static const QRegularExpressionMatch empty;
    return empty;
}

bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t asciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

}  // namespace

// ---- clues

Clues::Clues(QStringView text) {
    qsizetype wordStart = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const char16_t c = i < text.size() ? text[i].unicode() : u' ';
        if (i < text.size()) {
            m_characters.set(characterBucket(c));
            m_asciiDigit = m_asciiDigit || (c >= u'0' && c <= u'9');
            if (c >= 0x80 && isLatinLetter(QChar(c))) {
                m_anyWord = true;
            }
        }
        if (isAsciiLetter(c)) {
            if (wordStart < 0) {
                wordStart = i;
            }
        } else if (wordStart >= 0) {
            char16_t lower[32];
            const qsizetype length = std::min<qsizetype>(i - wordStart, 32);
            for (qsizetype j = 0; j < length; ++j) {
                lower[j] = asciiLower(text[wordStart + j].unicode());
            }
            m_words.set(wordBucket(QStringView(lower, length)));
            wordStart = -1;
        }
    }
}

size_t Clues::characterBucket(char16_t c) {
    const char16_t folded = asciiLower(c);
    return size_t(folded ^ (folded >> 8)) & 0xFF;
}

size_t Clues::wordBucket(QStringView lowerCaseWord) {
    quint32 hash = 2166136261u;
    for (const QChar c : lowerCaseWord) {
        hash = (hash ^ c.unicode()) * 16777619u;
    }
    return size_t(hash ^ (hash >> 8) ^ (hash >> 16)) & 0xFF;
}

// ---- patterns

Pattern::Pattern(QString source, QRegularExpression::PatternOptions options, Needs needs)
    : m_source(std::move(source)), m_options(options) {
    if (needs.characters) {
        for (const char16_t* c = needs.characters; *c; ++c) {
            m_characterBuckets.set(Clues::characterBucket(*c));
        }
        m_alwaysTried = false;
    }
    for (const char* word : needs.words) {
        m_wordBuckets.set(Clues::wordBucket(QString::fromLatin1(word)));
        m_alwaysTried = false;
    }
    m_needsAsciiDigit = needs.asciiDigit;
    registry().push_back(this);
}

const std::vector<const Pattern*>& Pattern::all() {
    return registry();
}

void Pattern::setCluesUsed(bool used) {
    g_cluesUsed = used;
}

const QRegularExpression* Pattern::compiled() const {
    std::call_once(m_once, [this] {
        try {
            m_compiled = makeRegularExpression(m_source, m_options);
        } catch (const RegularExpressionError&) {
            m_compiled.reset();
        }
    });
    return m_compiled ? &*m_compiled : nullptr;
}

bool Pattern::mayMatch(const Clues& clues) const {
    if (!g_cluesUsed) {
        return true;
    }
    if (m_needsAsciiDigit && !clues.hasAsciiDigit()) {
        return false;
    }
    return m_alwaysTried || clues.hasAnyCharacterOf(m_characterBuckets) || clues.hasAnyWordOf(m_wordBuckets);
}

QRegularExpressionMatch Pattern::firstMatch(const QString& text) const {
    const QRegularExpression* expression = compiled();
    return expression ? expression->match(text) : noMatch();
}

QRegularExpressionMatch Pattern::firstMatch(QStringView text) const {
    const QRegularExpression* expression = compiled();
    return expression ? expression->match(text) : noMatch();
}

QList<QRegularExpressionMatch> Pattern::allMatches(const QString& text) const {
    QList<QRegularExpressionMatch> matches;
    if (const QRegularExpression* expression = compiled()) {
        for (QRegularExpressionMatchIterator it = expression->globalMatch(text); it.hasNext();) {
            matches.append(it.next());
        }
    }
    return matches;
}

FoundMatch Pattern::firstMatch(const WorkingText& text) const {
    return mayMatch(text.clues()) ? FoundMatch(firstMatch(text.text())) : FoundMatch();
}

FoundMatch::operator const QRegularExpressionMatch&() const {
    return m_match ? *m_match : noMatch();
}

QList<QRegularExpressionMatch> Pattern::allMatches(const WorkingText& text) const {
    return mayMatch(text.clues()) ? allMatches(text.text()) : QList<QRegularExpressionMatch>();
}

std::optional<int> readInteger(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    qsizetype i = (text->front() == QLatin1Char('+') || text->front() == QLatin1Char('-')) ? 1 : 0;
    if (i == text->size()) {
        return std::nullopt;
    }
    for (qsizetype j = i; j < text->size(); ++j) {
        const char16_t c = (*text)[j].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const int value = text->toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// ---- English words

namespace {

// Names in the order of their numbers, each with its abbreviations; the first three letters decide.
const char* const kWeekdayNames[] = {"sunday",   "monday", "tuesday", "wednesday",
                                     "thursday", "friday", "saturday"};
const char* const kMonthNames[] = {"january", "february", "march",     "april",   "may",      "june",
                                   "july",    "august",   "september", "october", "november", "december"};
const char* const kAmountWords[] = {"a",   "an",    "one",   "two",  "three", "four",   "five",
                                    "six", "seven", "eight", "nine", "ten",   "eleven", "twelve"};

int numberByPrefix(QStringView word, const char* const* names, int count) {
    if (word.endsWith(QLatin1Char('.'))) {
        word.chop(1);
    }
    if (word.size() < 3) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        if (word.left(3).compare(QLatin1String(names[i], 3), Qt::CaseInsensitive) == 0) {
            return i + 1;
        }
    }
    return 0;
}

}  // namespace

QString englishWeekdayGroup(bool capture) {
    return kWordStart + QLatin1String(capture ? "(" : "(?:") +
           QStringLiteral(
               "sunday|sun|monday|mon|tuesday|tues|tue|wednesday|wed|thursday|thurs|thur|thu|"
               "friday|fri|saturday|sat)") +
           kWordEnd + QStringLiteral("\\.?+");
}

QString englishMonthGroup(bool capture) {
    return kWordStart + QLatin1String(capture ? "(" : "(?:") +
           QStringLiteral(
               "january|jan|february|feb|march|mar|april|apr|may|june|jun|july|jul|august|aug|"
               "september|sept|sep|october|oct|november|nov|december|dec)") +
           kWordEnd + QStringLiteral("\\.?+");
}

QString englishAmountGroups(bool decimals) {
    return QStringLiteral("(?:(?<![0-9.:])([0-9]{1,3}%1)\\s*|")
               .arg(decimals ? QStringLiteral("(?:\\.[0-9]+)?") : QString()) +
           kWordStart +
           QStringLiteral("(an?|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)\\s+)");
}

std::vector<const char*> englishWeekdayWords() {
    return {"sun", "sunday", "mon",   "monday",   "tue", "tues",   "tuesday", "wed",     "wednesday",
            "thu", "thur",   "thurs", "thursday", "fri", "friday", "sat",     "saturday"};
}

std::vector<const char*> englishMonthWords() {
    return {"jan",  "january",   "feb",  "february", "mar",  "march",    "apr",    "april",
            "may",  "jun",       "june", "jul",      "july", "aug",      "august", "sep",
            "sept", "september", "oct",  "october",  "nov",  "november", "dec",    "december"};
}

int englishWeekdayNumber(QStringView word) {
    return numberByPrefix(word, kWeekdayNames, 7);
}

int englishMonthNumber(QStringView word) {
    return numberByPrefix(word, kMonthNames, 12);
}

std::optional<double> englishAmount(const QRegularExpressionMatch& match, int group) {
    if (const std::optional<QString> digits = captureGroup(match, group)) {
        bool ok = false;
        const double value = digits->toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    if (const std::optional<QString> word = captureGroup(match, group + 1)) {
        const QString lower = word->toLower();
        for (int i = 0; i < int(std::size(kAmountWords)); ++i) {
            if (lower == QLatin1String(kAmountWords[i])) {
                return i < 2 ? 1.0 : double(i - 1);
            }
        }
    }
    return std::nullopt;
}

bool isEnglishGlueWord(QStringView word) {
    static const char* const kGlue[] = {"at", "on", "for", "in", "from", "to", "by"};
    for (const char* glue : kGlue) {
        if (word.compare(QLatin1String(glue), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool isLatinLetter(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
        return isAsciiLetter(u);
    }
    // Kana, CJK symbols and ideographs, most of a Japanese sentence, hold no Latin letter: no table
    // look-up for them.
    if (u >= 0x3000 && u < 0xA000) {
        return false;
    }
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

}  // namespace NaturalLanguageEventParser
