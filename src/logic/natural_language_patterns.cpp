#include "logic/natural_language_patterns.h"

#include "logic/natural_language_clues.h"
#include "logic/natural_language_event_parser.h"

#include <algorithm>
#include <limits>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <initializer_list>
#include <memory>

namespace NaturalLanguageEventParser {

namespace {

std::vector<const Pattern*>& registry() {
    static std::vector<const Pattern*> patterns;
    return patterns;
}

// What each match needs from the engine, made once per thread instead of once per match: the space for
// the offsets, and a stack for the machine code larger than the engine's own (as QRegularExpression
// gives one after a match has run out of the smaller).
class MatchSpace {
public:
    MatchSpace()
        : m_data(pcre2_match_data_create_16(Match::kMaxGroups + 1, nullptr)),
          m_context(pcre2_match_context_create_16(nullptr)),
          m_stack(pcre2_jit_stack_create_16(32 * 1024, 512 * 1024, nullptr)) {
        if (m_context && m_stack) {
            pcre2_jit_stack_assign_16(m_context, nullptr, m_stack);
        }
    }
    ~MatchSpace() {
        pcre2_jit_stack_free_16(m_stack);
        pcre2_match_context_free_16(m_context);
        pcre2_match_data_free_16(m_data);
    }
    MatchSpace(const MatchSpace&) = delete;
    MatchSpace& operator=(const MatchSpace&) = delete;

    [[nodiscard]] pcre2_match_data_16* data() const { return m_data; }
    [[nodiscard]] pcre2_match_context_16* context() const { return m_context; }

    static MatchSpace& ofThisThread() {
        thread_local MatchSpace space;
        return space;
    }

private:
    pcre2_match_data_16* m_data;
    pcre2_match_context_16* m_context;
    pcre2_jit_stack_16* m_stack;
};

// An empty text for the engine, which wants an address even for no characters.
const char16_t kNoCharacters[] = u"";

}  // namespace

// ---- patterns

Pattern::Pattern(QString source, QRegularExpression::PatternOptions options, Needs needs)
    : m_source(std::move(source)), m_options(options), m_needs(std::move(needs)) {
    if (m_needs.characters) {
        for (const char16_t* c = m_needs.characters; *c; ++c) {
            m_characterBuckets.set(Clues::characterBucket(*c));
        }
        m_alwaysTried = false;
    }
    for (const char* word : m_needs.words) {
        m_wordBuckets.set(Clues::wordBucket(QString::fromLatin1(word)));
        m_alwaysTried = false;
    }
    m_needsAsciiDigit = m_needs.asciiDigit;
    registry().push_back(this);
}

Pattern::~Pattern() {
    pcre2_code_free_16(const_cast<pcre2_code_16*>(m_code.load()));
}

const std::vector<const Pattern*>& Pattern::all() {
    return registry();
}

const pcre2_real_code_16* Pattern::code() const {
    if (!m_compiled.load(std::memory_order_acquire)) {
        std::call_once(m_once, [this] { compile(); });
    }
    return m_code.load(std::memory_order_relaxed);
}

void Pattern::compile() const {
    // The options of makeRegularExpression: UTF-16 text and Unicode properties always.
    quint32 options = PCRE2_UTF | PCRE2_UCP;
    if (m_options & QRegularExpression::CaseInsensitiveOption) {
        options |= PCRE2_CASELESS;
    }
    if (m_options & QRegularExpression::DotMatchesEverythingOption) {
        options |= PCRE2_DOTALL;
    }
    if (m_options & QRegularExpression::MultilineOption) {
        options |= PCRE2_MULTILINE;
    }
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code_16* code =
        pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(m_source.utf16()), PCRE2_SIZE(m_source.size()),
                         options, &error, &errorOffset, nullptr);
    quint32 groups = 0;
    if (code && (pcre2_pattern_info_16(code, PCRE2_INFO_CAPTURECOUNT, &groups) != 0 ||
                 groups > quint32(Match::kMaxGroups))) {
        pcre2_code_free_16(code);  // more groups than a match holds: found as not compiling
        code = nullptr;
    }
    if (code) {
        // Where the engine has no machine code, it interprets the pattern.
        m_machineCode = pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE) == 0;
    }
    m_code.store(code, std::memory_order_relaxed);
    m_compiled.store(true, std::memory_order_release);
}

Match Pattern::matchAt(QStringView text, qsizetype offset, quint32 options) const {
    Match match;
    const pcre2_code_16* compiled = code();
    if (!compiled || offset > text.size()) {
        return match;
    }
    const MatchSpace& space = MatchSpace::ofThisThread();
    if (!space.data() || !space.context()) {
        return match;
    }
    const auto characters = reinterpret_cast<PCRE2_SPTR16>(text.utf16() ? text.utf16() : kNoCharacters);
    // Text known to be valid goes straight to the machine code, without the engine's checks of text and
    // options; an anchored try and a text to be checked go through the engine's entry.
    const int found = m_machineCode && options == PCRE2_NO_UTF_CHECK
                          ? pcre2_jit_match_16(compiled, characters, PCRE2_SIZE(text.size()),
                                               PCRE2_SIZE(offset), 0, space.data(), space.context())
                          : pcre2_match_16(compiled, characters, PCRE2_SIZE(text.size()), PCRE2_SIZE(offset),
                                           options, space.data(), space.context());
    if (found <= 0) {
        return match;  // no match, or an error such as text that is not UTF-16
    }
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer_16(space.data());
    match.m_subject = text;
    match.m_count = found;
    for (int i = 0; i < 2 * found; ++i) {
        match.m_offsets[size_t(i)] = offsets[i] == PCRE2_UNSET ? -1 : int(offsets[i]);
    }
    return match;
}

Match Pattern::nextMatch(const Match& previous) const {
    // As QRegularExpression goes on: after an empty match, a non-empty one at the same place, else the
    // search goes on one character further.
    const QStringView text = previous.m_subject;
    qsizetype offset = previous.capturedEnd();
    if (previous.capturedStart() == offset) {
        Match match = matchAt(text, offset, PCRE2_NO_UTF_CHECK | PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED);
        if (match.hasMatch()) {
            return match;
        }
        ++offset;
        if (offset < text.size() && text[offset].isLowSurrogate()) {
            ++offset;
        }
    }
    return matchAt(text, offset, PCRE2_NO_UTF_CHECK);
}

Match Pattern::firstMatch(QStringView text) const {
    return matchAt(text, 0, 0);
}

Match Pattern::firstMatch(const WorkingText& text) const {
    // The working text holds no unpaired surrogate: it is not checked again on every match.
    return mayMatch(text.clues()) ? matchAt(text.text(), 0, PCRE2_NO_UTF_CHECK) : Match();
}

Matches Pattern::allMatches(const WorkingText& text) const {
    return {this, firstMatch(text)};
}

Matches Pattern::allMatches(const WorkingText& text, qsizetype end) const {
    const QStringView before = QStringView(text.text()).left(end);
    return {this, mayMatch(text.clues()) ? matchAt(before, 0, PCRE2_NO_UTF_CHECK) : Match()};
}

Matches::Iterator& Matches::Iterator::operator++() {
    m_match = m_pattern->nextMatch(m_match);
    return *this;
}

std::optional<QStringView> captureGroup(const Match& match, int index) {
    if (match.capturedStart(index) < 0 || match.capturedLength(index) < 1) {
        return std::nullopt;
    }
    return match.capturedView(index);
}

std::optional<int> readInteger(std::optional<QStringView> text) {
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    const bool negative = text->front() == QLatin1Char('-');
    qsizetype i = (negative || text->front() == QLatin1Char('+')) ? 1 : 0;
    if (i == text->size()) {
        return std::nullopt;
    }
    // Counted towards the sign, so that the most negative int is read as toInt reads it.
    qint64 value = 0;
    for (; i < text->size(); ++i) {
        const char16_t c = (*text)[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (negative ? -(c - u'0') : c - u'0');
        if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
            return std::nullopt;
        }
    }
    return int(value);
}

namespace {

// Characters that QString::toLower leaves alone or lowers as ASCII: the ASCII range, and kana and CJK
// ideographs, most of a Japanese sentence.
bool lowersAlone(char16_t c) {
    return c < 0x80 || (c >= 0x3000 && c < 0xA000);
}

char16_t asciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

template <typename Lower>
bool lowersToText(QStringView text, Lower lower) {
    if (text.size() != lower.size()) {
        // A character beyond the simple ones may lower to two.
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return lowersAlone(c.unicode()); })) {
            return false;
        }
        return text.toString().toLower() == lower;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!lowersAlone(c)) {
            return text.toString().toLower() == lower;
        }
        if (asciiLower(c) != QChar(lower[i]).unicode()) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool lowersTo(QStringView text, QStringView lower) {
    return lowersToText(text, lower);
}

bool lowersTo(QStringView text, QLatin1StringView lower) {
    return lowersToText(text, lower);
}

// ---- Japanese words

namespace {

// Common words that hold a date or repeat word and that the dictionary splits into two: the date word in
// them names no day.
constexpr QStringView kSplitLongerWords[] = {u"毎日新聞", u"毎日放送", u"日曜大工", u"日曜学校", u"日曜劇場",
                                             u"日曜版",   u"明日葉",   u"今日的",   u"毎日曜"};

bool insideSplitLongerWord(QStringView text, qsizetype first, qsizetype last) {
    const QStringView phrase = text.mid(first, last - first);
    for (const QStringView word : kSplitLongerWords) {
        if (word.size() <= phrase.size()) {
            continue;
        }
        for (qsizetype at = word.indexOf(phrase); at >= 0; at = word.indexOf(phrase, at + 1)) {
            const qsizetype start = first - at;
            if (start >= 0 && start + word.size() <= text.size() && text.mid(start, word.size()) == word) {
                return true;
            }
        }
    }
    return false;
}

// Kanji that end compounds of a time of day: a slot, a discount, a flight or delivery, a band of hours, a
// shift, a group, a fee, an edition, a limit, and "中" («午前中»).
constexpr QStringView kTimeSuffixKanji = u"枠割便帯番組料刊限中";

// Particles that may follow a time-of-day word standing alone («朝から», «夜に», «金曜の夜は»); not «まで»,
// with which it names an end («朝まで飲み会»).
constexpr QStringView kParticlesAfterTimeWord[] = {u"に", u"の", u"は", u"も",   u"で",
                                                   u"へ", u"と", u"や", u"から", u"より"};

// ICU's dictionary-based word break for Japanese, one for each thread that asks: making one costs
// milliseconds, setting it on a text about a microsecond, and an iterator is not for two threads at once.
class JapaneseWordBreak {
public:
    static JapaneseWordBreak& ofThisThread() {
        thread_local JapaneseWordBreak wordBreak;
        return wordBreak;
    }

    // Over `text`, which must outlive the questions asked; false when ICU has no word break to give.
    bool setText(QStringView text) {
        if (!m_iterator) {
            return false;
        }
        UErrorCode status = U_ZERO_ERROR;
        UText utext = UTEXT_INITIALIZER;
        utext_openUChars(&utext, reinterpret_cast<const UChar*>(text.utf16()), int64_t(text.size()), &status);
        m_iterator->setText(&utext, status);  // keeps a shallow copy: `utext` itself may go
        utext_close(&utext);
        return U_SUCCESS(status);
    }
    [[nodiscard]] bool isBoundary(qsizetype offset) { return m_iterator->isBoundary(int32_t(offset)); }
    // The boundary after `offset`; the text's end when there is none.
    [[nodiscard]] qsizetype following(qsizetype offset, qsizetype size) {
        const int32_t next = m_iterator->following(int32_t(offset));
        return next == icu::BreakIterator::DONE ? size : next;
    }

private:
    JapaneseWordBreak() {
        UErrorCode status = U_ZERO_ERROR;
        m_iterator.reset(icu::BreakIterator::createWordInstance(icu::Locale::getJapanese(), status));
        if (U_FAILURE(status)) {
            m_iterator.reset();
        }
    }

    std::unique_ptr<icu::BreakIterator> m_iterator;
};

}  // namespace

namespace {

// The run of Japanese characters around text[first, last) that the dictionary reads on its own, and of a
// long one (a pasted text without spaces) only the characters near the phrase, which decide its words.
QStringView runAround(QStringView text, qsizetype first, qsizetype last, qsizetype& runStart) {
    constexpr qsizetype kContext = 24;
    runStart = first;
    while (runStart > 0 && first - runStart < kContext && isKanaOrIdeograph(text[runStart - 1])) {
        --runStart;
    }
    qsizetype runEnd = last;
    while (runEnd < text.size() && runEnd - last < kContext && isKanaOrIdeograph(text[runEnd])) {
        ++runEnd;
    }
    return text.mid(runStart, runEnd - runStart);
}

}  // namespace

bool isHiragana(QChar c) {
    return c.unicode() >= 0x3041 && c.unicode() <= 0x309F;
}

bool isIdeograph(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF);
}

bool isKanaOrIdeograph(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x3005 && u <= 0x3007) || (u >= 0x3041 && u <= 0x309F) ||
           (u >= 0x30A1 && u <= 0x30FF && u != u'・') || (u >= 0x3400 && u <= 0x4DBF) ||
           (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF66 && u <= 0xFF9F);
}

bool dictionaryJoinsAt(QStringView text, qsizetype offset) {
    if (offset <= 0 || offset >= text.size() || !isKanaOrIdeograph(text[offset - 1]) ||
        !isKanaOrIdeograph(text[offset])) {
        return false;
    }
    qsizetype runStart = 0;
    const QStringView run = runAround(text, offset, offset, runStart);
    JapaneseWordBreak& words = JapaneseWordBreak::ofThisThread();
    return words.setText(run) && !words.isBoundary(offset - runStart);
}

bool standsAsWord(QStringView text, qsizetype first, qsizetype last, WordAfter after) {
    if (first < 0 || last > text.size() || last <= first) {
        return false;
    }
    // Only an edge between two Japanese characters needs the dictionary.
    const bool joinedBefore =
        first > 0 && isKanaOrIdeograph(text[first - 1]) && isKanaOrIdeograph(text[first]);
    const bool joinedAfter =
        last < text.size() && isKanaOrIdeograph(text[last]) && isKanaOrIdeograph(text[last - 1]);
    if (!joinedBefore && !joinedAfter) {
        return true;
    }
    // Every particle is hiragana: a word that may be followed only by one needs no dictionary to be
    // found glued to another («朝会»).
    if (joinedAfter && after == WordAfter::particleOrNone && !isHiragana(text[last])) {
        return false;
    }
    if (insideSplitLongerWord(text, first, last)) {
        return false;
    }
    qsizetype runStart = 0;
    const QStringView run = runAround(text, first, last, runStart);
    JapaneseWordBreak& words = JapaneseWordBreak::ofThisThread();
    if (!words.setText(run)) {
        return true;  // without a dictionary, as where every word is spaced
    }
    if ((joinedBefore && !words.isBoundary(first - runStart)) ||
        (joinedAfter && !words.isBoundary(last - runStart))) {
        return false;
    }
    if (!joinedAfter || after == WordAfter::any) {
        return true;
    }
    const qsizetype nextStart = last - runStart;
    const qsizetype nextEnd = words.following(nextStart, run.size());
    const QStringView next = run.mid(nextStart, nextEnd - nextStart);
    if (next == u"の" && oneKanjiWordAt(run, nextStart + 1)) {
        return false;  // «夜の部», «朝の会», «午後の便で»
    }
    if (std::any_of(std::begin(kParticlesAfterTimeWord), std::end(kParticlesAfterTimeWord),
                    [&](QStringView particle) { return next == particle; })) {
        return true;
    }
    if (after == WordAfter::anyButSetPhrase) {
        return true;
    }
    if (after == WordAfter::particleOrNone || isHiragana(next.front())) {
        return false;
    }
    // A kanji that ends compounds of time makes one with a part of the day: «早朝割», «夕方枠», as against
    // «夕方会議» and «夕方塾».
    return !(after == WordAfter::particleOrWordButNoTimeSuffix && next.size() == 1 &&
             kTimeSuffixKanji.contains(next.front()));
}

bool isKanjiOfTime(QChar c) {
    return kTimeSuffixKanji.contains(c);
}

bool oneKanjiWordAt(QStringView text, qsizetype at) {
    if (at < 0 || at >= text.size() || !isIdeograph(text[at])) {
        return false;
    }
    const qsizetype next = at + 1;
    if (next == text.size() || !isKanaOrIdeograph(text[next])) {
        return true;
    }
    // A particle after it, not the kana that write the rest of a word («飲み会», «早起き»).
    const QStringView rest = text.mid(next);
    return isHiragana(text[next]) &&
           std::any_of(std::begin(kParticlesAfterTimeWord), std::end(kParticlesAfterTimeWord),
                       [&](QStringView particle) { return rest.startsWith(particle); });
}

Match firstMatchAsWord(const Pattern& pattern, const WorkingText& text, WordAfter after) {
    for (const Match& match : pattern.allMatches(text)) {
        if (standsAsWord(text.text(), match.capturedStart(), match.capturedEnd(), after)) {
            return match;
        }
    }
    return Match();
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

std::optional<double> englishAmount(const Match& match, int group) {
    if (const std::optional<QStringView> digits = captureGroup(match, group)) {
        bool ok = false;
        const double value = digits->toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    if (const std::optional<QStringView> word = captureGroup(match, group + 1)) {
        for (int i = 0; i < int(std::size(kAmountWords)); ++i) {
            if (lowersTo(*word, QLatin1StringView(kAmountWords[i]))) {
                return i < 2 ? 1.0 : double(i - 1);
            }
        }
    }
    return std::nullopt;
}

bool isEnglishGlueWord(QStringView word) {
    static constexpr QLatin1StringView kGlue[] = {
        QLatin1StringView("at"), QLatin1StringView("on"),    QLatin1StringView("for"),
        QLatin1StringView("in"), QLatin1StringView("from"),  QLatin1StringView("to"),
        QLatin1StringView("by"), QLatin1StringView("until"), QLatin1StringView("till")};
    return std::any_of(std::begin(kGlue), std::end(kGlue), [&](QLatin1StringView glue) {
        return word.size() == glue.size() && word.compare(glue, Qt::CaseInsensitive) == 0;
    });
}

bool isJoiningWordAt(QStringView text, qsizetype first, qsizetype last) {
    const auto joins = [](QChar c) {
        return isLatinLetter(c) || c == QLatin1Char('-') || c == QChar(u'\u2010') || c == QChar(u'\u2011');
    };
    return first >= 0 && last <= text.size() && first < last && (first == 0 || !joins(text[first - 1])) &&
           (last == text.size() || !joins(text[last])) && isEnglishGlueWord(text.mid(first, last - first));
}

bool isOtherLatinLetter(QChar c) {
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

}  // namespace NaturalLanguageEventParser
