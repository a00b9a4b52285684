// The parser's quick check in front of its patterns (what the working text holds rules a pattern out) may
// only skip work: checked against the engine's own case-insensitive matching, against texts made from
// each pattern, and over generated sentences read with the check and without it.
#include "logic/natural_language_clues.h"
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_patterns.h"
#include "logic/sentence_rows.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <variant>

namespace natural_language_clues_test {

namespace {

using namespace SentenceRows;
using Parser::Clues;
using Parser::Pattern;

constexpr QRegularExpression::PatternOptions kUnicode = QRegularExpression::UseUnicodePropertiesOption;

QString fromCodePoint(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// Every character, astral ones too; no surrogate alone.
const QString& everyCharacter() {
    static const QString text = [] {
        QString all;
        for (char32_t c = 1; c <= 0x10FFFF; ++c) {
            if (c < 0xD800 || c > 0xDFFF) {
                all += fromCodePoint(c);
            }
        }
        return all;
    }();
    return text;
}

// What the engine matches to `c` case-insensitively, with the options the parser's patterns have.
const QList<char32_t>& engineEquivalents(char32_t c) {
    static QHash<char32_t, QList<char32_t>> found;
    auto known = found.find(c);
    if (known == found.end()) {
        QList<char32_t> equivalents;
        const QRegularExpression one(QStringLiteral("\\x{%1}").arg(quint32(c), 0, 16),
                                     QRegularExpression::CaseInsensitiveOption | kUnicode);
        for (auto matches = one.globalMatch(everyCharacter()); matches.hasNext();) {
            equivalents.append(matches.next().captured().toUcs4().constFirst());
        }
        known = found.insert(c, equivalents);
    }
    return *known;
}

TEST(ClueFolding, EveryCaseTheEngineMatchesToAClueLetsItsPatternBeTried) {
    int checked = 0;
    for (const Pattern* pattern : Pattern::all()) {
        if (!pattern->needs().characters) {
            continue;
        }
        for (const char16_t* clue = pattern->needs().characters; *clue; ++clue) {
            for (const char32_t same : engineEquivalents(*clue)) {
                // A digit along, for the patterns that need one as well.
                const Clues clues(fromCodePoint(same) + QLatin1Char('0'));
                EXPECT_TRUE(pattern->mayMatch(clues))
                    << "U+" << QString::number(quint32(same), 16).toStdString() << " matches the clue «"
                    << QString(QChar(*clue)).toStdString() << "» of " << pattern->source().toStdString();
                ++checked;
            }
        }
    }
    // "ｚ" of "ｚｏｏｍ" matches "Ｚ" too; ASCII letters match their other case.
    EXPECT_EQ(engineEquivalents(U'ｚ'), (QList<char32_t>{U'Ｚ', U'ｚ'}));
    EXPECT_GT(checked, 50);
}

TEST(ClueFolding, WordsCanOnlyMatchLettersTheCluesCountAsLatin) {
    // Clue words are runs of ASCII letters; a text with any other letter the engine folds onto one (the
    // Kelvin sign, the long s) tries every word pattern.
    for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
        for (const char32_t same : engineEquivalents(letter)) {
            EXPECT_TRUE(same < 0x10000 && Parser::isLatinLetter(QChar(char16_t(same))))
                << "U+" << QString::number(quint32(same), 16).toStdString() << " matches «"
                << QString(QChar(letter)).toStdString() << "»";
        }
    }
    EXPECT_TRUE(engineEquivalents(U'k').contains(U'\u212A'));
}

// ---- texts made from each pattern

// A pattern's source read as a tree, from which texts it may match are drawn at random. It knows the
// syntax the parser's patterns use, and says so where it meets anything else.
class Sampler {
public:
    Sampler(const QString& source, bool caseInsensitive) : m_source(source) {
        m_root = alternation(caseInsensitive);
        if (m_at != m_source.size()) {
            fail(QStringLiteral("unexpected character"));
        }
    }

    [[nodiscard]] const QString& error() const { return m_error; }

    QString draw(QRandomGenerator& random) const {
        QString text;
        drawInto(*m_root, random, text);
        return text;
    }

private:
    struct Node;
    using NodePtr = std::unique_ptr<Node>;
    struct Literal {
        char32_t character;
        bool caseInsensitive;
    };
    // A bracketed class, an escape such as "\s", or ".": drawn from candidates and checked by the engine.
    struct AnyOf {
        QRegularExpression accepts;
        QList<char32_t> candidates;
    };
    struct Sequence {
        std::vector<NodePtr> items;
    };
    struct Alternatives {
        std::vector<NodePtr> branches;
    };
    struct Repeat {
        NodePtr item;
        int min;
        int max;
    };
    struct Nothing {};  // anchors, look-behinds and negative look-aheads: they match no text of their own
    struct Node {
        std::variant<Literal, AnyOf, Sequence, Alternatives, Repeat, Nothing> value;
    };

    static NodePtr node(auto value) { return std::make_unique<Node>(Node{std::move(value)}); }

    void fail(const QString& what) {
        if (m_error.isEmpty()) {
            m_error =
                what + QStringLiteral(" at ") + QString::number(m_at) + QStringLiteral(" of ") + m_source;
        }
        m_at = m_source.size();
    }

    [[nodiscard]] bool more() const { return m_at < m_source.size(); }
    [[nodiscard]] QChar peek() const { return m_source[m_at]; }
    [[nodiscard]] bool takes(QStringView prefix) {
        if (QStringView(m_source).mid(m_at).startsWith(prefix)) {
            m_at += prefix.size();
            return true;
        }
        return false;
    }

    NodePtr alternation(bool& caseInsensitive) {
        Alternatives alternatives;
        alternatives.branches.push_back(sequence(caseInsensitive));
        while (more() && takes(u"|")) {
            alternatives.branches.push_back(sequence(caseInsensitive));
        }
        return alternatives.branches.size() == 1 ? std::move(alternatives.branches.front())
                                                 : node(std::move(alternatives));
    }

    NodePtr sequence(bool& caseInsensitive) {
        Sequence sequence;
        while (more() && peek() != QLatin1Char('|') && peek() != QLatin1Char(')')) {
            NodePtr item = atom(caseInsensitive);
            sequence.items.push_back(quantified(std::move(item)));
        }
        return node(std::move(sequence));
    }

    NodePtr atom(bool& caseInsensitive) {
        const qsizetype start = m_at;
        if (takes(u"(")) {
            bool inner = caseInsensitive;
            bool emits = true;
            if (takes(u"?i)")) {
                caseInsensitive = true;
                return node(Nothing{});
            }
            if (takes(u"?<!") || takes(u"?<=") || takes(u"?!")) {
                emits = false;
            } else if (!takes(u"?:") && !takes(u"?=") && peek() == QLatin1Char('?')) {
                fail(QStringLiteral("unknown group"));
            }
            NodePtr content = alternation(inner);
            if (!takes(u")")) {
                fail(QStringLiteral("unclosed group"));
            }
            return emits ? std::move(content) : node(Nothing{});
        }
        if (takes(u"^") || takes(u"$")) {
            return node(Nothing{});
        }
        if (peek() == QLatin1Char('[')) {
            skipClass();
            return anyOf(m_source.mid(start, m_at - start), caseInsensitive);
        }
        if (takes(u".")) {
            return anyOf(QStringLiteral("."), caseInsensitive);
        }
        if (takes(u"\\")) {
            if (!more()) {
                fail(QStringLiteral("escape at the end"));
                return node(Nothing{});
            }
            const QChar escaped = m_source[m_at++];
            if (QStringLiteral("sSdDwW").contains(escaped)) {
                return anyOf(m_source.mid(start, m_at - start), caseInsensitive);
            }
            if (escaped == QLatin1Char('p') || escaped == QLatin1Char('P')) {
                const qsizetype close = m_source.indexOf(QLatin1Char('}'), m_at);
                if (close < 0) {
                    fail(QStringLiteral("unclosed property"));
                    return node(Nothing{});
                }
                m_at = close + 1;
                return anyOf(m_source.mid(start, m_at - start), caseInsensitive);
            }
            if (escaped.unicode() < 0x80 && escaped.isLetterOrNumber()) {
                fail(QStringLiteral("unknown escape"));
                return node(Nothing{});
            }
            return node(Literal{escaped.unicode(), caseInsensitive});
        }
        if (QStringLiteral("*+?{").contains(peek())) {
            fail(QStringLiteral("quantifier without an item"));
            return node(Nothing{});
        }
        char32_t c = m_source[m_at++].unicode();
        if (QChar::isHighSurrogate(c) && more()) {
            c = QChar::surrogateToUcs4(char16_t(c), m_source[m_at++].unicode());
        }
        return node(Literal{c, caseInsensitive});
    }

    void skipClass() {
        ++m_at;  // "["
        if (more() && peek() == QLatin1Char('^')) {
            ++m_at;
        }
        if (more() && peek() == QLatin1Char(']')) {
            ++m_at;  // a "]" first is a member
        }
        while (more() && peek() != QLatin1Char(']')) {
            m_at += peek() == QLatin1Char('\\') ? 2 : 1;
        }
        if (!takes(u"]")) {
            fail(QStringLiteral("unclosed class"));
        }
    }

    NodePtr quantified(NodePtr item) {
        int min = 1;
        int max = 1;
        if (!more()) {
            return item;
        }
        if (takes(u"?")) {
            min = 0;
        } else if (takes(u"*")) {
            min = 0;
            max = kUnbounded;
        } else if (takes(u"+")) {
            max = kUnbounded;
        } else if (peek() == QLatin1Char('{')) {
            const qsizetype close = m_source.indexOf(QLatin1Char('}'), m_at);
            const QStringList bounds = m_source.mid(m_at + 1, close - m_at - 1).split(QLatin1Char(','));
            bool readMin = false;
            bool readMax = true;
            min = bounds.value(0).toInt(&readMin);
            max = bounds.size() == 1 ? min : bounds[1].isEmpty() ? kUnbounded : bounds[1].toInt(&readMax);
            if (close < 0 || !readMin || !readMax || bounds.size() > 2) {
                fail(QStringLiteral("unreadable bounds"));
                return item;
            }
            m_at = close + 1;
        } else {
            return item;
        }
        if (more() && (peek() == QLatin1Char('+') || peek() == QLatin1Char('?'))) {
            ++m_at;  // possessive or lazy: the same texts
        }
        return node(Repeat{std::move(item), min, max});
    }

    static NodePtr anyOf(const QString& expression, bool caseInsensitive) {
        AnyOf any;
        any.accepts =
            QRegularExpression(QStringLiteral("^(?:") + expression + QStringLiteral(")$"),
                               kUnicode | (caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                           : QRegularExpression::NoPatternOption));
        // The characters a class lists are candidates too ("１-５" of "[1-5一二三四五１-５]").
        QList<char32_t> pool = candidates();
        for (const uint c : expression.toUcs4()) {
            pool.append(char32_t(c));
        }
        for (const char32_t c : pool) {
            if (!any.candidates.contains(c) && any.accepts.match(fromCodePoint(c)).hasMatch()) {
                any.candidates.append(c);
            }
        }
        return node(std::move(any));
    }

    // What classes, "\s", "\d" and "." are drawn from besides what a class lists: the characters of the
    // parser's own words and punctuation, Latin letters beyond ASCII, blanks, and digits of ASCII only (the
    // patterns that need a digit read ASCII digits alone; digits of other scripts come with the generated
    // sentences below).
    static const QList<char32_t>& candidates() {
        static const QList<char32_t> all = [] {
            QList<char32_t> list;
            for (char32_t c = 0x20; c < 0x7F; ++c) {
                list.append(c);
            }
            for (const char32_t c :
                 U"\t\u3000\u00A0éſ\u212Aｚ：－／、。・〜ー–（）＠年月日時分半曜週後前間毎第火水金土木"
                 U"午後朝夜晩場所会議渋谷ズーム通知なしオフ不要明今本昨あすたょのさしかまで") {
                if (c) {
                    list.append(c);
                }
            }
            return list;
        }();
        return all;
    }

    static void drawInto(const Node& node, QRandomGenerator& random, QString& text) {
        if (const auto* literal = std::get_if<Literal>(&node.value)) {
            char32_t c = literal->character;
            if (literal->caseInsensitive) {
                const QList<char32_t>& same = engineEquivalents(c);
                c = same.isEmpty() ? c : same[random.bounded(int(same.size()))];
            }
            text += fromCodePoint(c);
        } else if (const auto* any = std::get_if<AnyOf>(&node.value)) {
            if (!any->candidates.isEmpty()) {
                text += fromCodePoint(any->candidates[random.bounded(int(any->candidates.size()))]);
            }
        } else if (const auto* sequence = std::get_if<Sequence>(&node.value)) {
            for (const NodePtr& item : sequence->items) {
                drawInto(*item, random, text);
            }
        } else if (const auto* alternatives = std::get_if<Alternatives>(&node.value)) {
            drawInto(*alternatives->branches[random.bounded(int(alternatives->branches.size()))], random,
                     text);
        } else if (const auto* repeat = std::get_if<Repeat>(&node.value)) {
            const int most =
                repeat->max == kUnbounded ? repeat->min + 3 : std::min(repeat->max, repeat->min + 3);
            const int times = repeat->min + int(random.bounded(most - repeat->min + 1));
            for (int i = 0; i < times; ++i) {
                drawInto(*repeat->item, random, text);
            }
        }
    }

    static constexpr int kUnbounded = -1;

    QString m_source;
    qsizetype m_at = 0;
    QString m_error;
    NodePtr m_root;
};

TEST(ClueSets, EveryTextAPatternMatchesHoldsOneOfItsClues) {
    const QStringList around = {"", " ", "会議 ", " lunch", "3", "明日", "x", "、", "ｚ", "é"};
    QRandomGenerator random(73);
    for (const Pattern* pattern : Pattern::all()) {
        const Parser::Needs& needs = pattern->needs();
        if (!needs.characters && needs.words.empty()) {
            continue;  // always tried
        }
        const Sampler sampler(pattern->source(),
                              pattern->options() & QRegularExpression::CaseInsensitiveOption);
        ASSERT_TRUE(sampler.error().isEmpty()) << sampler.error().toStdString();
        int matched = 0;
        for (int attempt = 0; attempt < 3000 && matched < 300; ++attempt) {
            const QString text = around[random.bounded(int(around.size()))] + sampler.draw(random) +
                                 around[random.bounded(int(around.size()))];
            if (!pattern->firstMatch(QStringView(text)).hasMatch()) {
                continue;
            }
            ++matched;
            ASSERT_TRUE(pattern->mayMatch(Clues(text)))
                << "«" << text.toStdString() << "» matches " << pattern->source().toStdString();
        }
        EXPECT_GE(matched, 100) << "too few texts drawn from " << pattern->source().toStdString();
    }
}

// ---- generated sentences, read with the quick check and without it

// Phrases of every stage, Japanese and English, joined at random.
const QList<QStringList>& phrases() {
    static const QList<QStringList> kinds = {
        {"明日",         "明後日",      "来週水曜",
         "再来週金曜",   "12/24",       "5月3日",
         "2025年4月1日", "(金)",        "3日後",
         "今日",         "昨日",        "tomorrow",
         "next friday",  "Dec 22",      "22 December 2026",
         "in 3 days",    "this sunday", "the 3rd of January",
         "Fri.",         "June 10"},
        {"15時",  "午後3時半",     "10時から12時", "9:30",       "14時〜15時", "朝",
         "夜",    "2時間",         "30分間",       "3pm",        "10:30am",    "noon",
         "3-5pm", "from 3 to 5pm", "at 7pm",       "for 90 min", "in 2 hours", "7:30 in the evening",
         "٣時",   "16時"},
        {"午後", "今夜", "今晩", "夕方", "夕食", "ランチ", "晩ごはん", "ディナー", "tonight",
         "this afternoon", "Saturday afternoon", "Dinner at 7", "lunch at 1", "Breakfast", "4:30-5:30",
         "8-10:30"},
        {"4-5 tonight", "9-1:30 tonight", "6 to 8 tomorrow evening", "at 6-8", "明日の午後", "今夜中",
         "夕方塾", "午後休", "今夜の飲み会"},
        {"@渋谷", "＠本社", "場所: 会議室A", "at the office", "at Dr. Smith's office", "at St. Mary's School",
         "at Blue Bottle", "at HQ", "at the Hilton", "at hotel"},
        {"zoom", "Zoom", "zoomで", "ズーム", "ｚｏｏｍ会議", "zoom meeting", "meet", "zoom mtg", "とzoomで",
         "にてズームミーティング"},
        {"30分前に通知", "通知なし", "1時間前", "remind me 2 days before", "10 min before", "no alert",
         "at start", "開始時刻に通知", "1日前にリマインド"},
        {"毎週", "隔週", "平日", "毎月第2火曜", "every monday", "weekly", "every other week", "daily",
         "the last Friday of every month", "毎年"},
        {"with ken@example.com", "参加者: a@example.com, b@example.com", "招待 c@example.com",
         "https://example.com/mon/3pm", "www.example.com/daily", "https://zoom.us/j/1?pwd=x",
         "(https://example.jp/12/24)"},
        {"終日", "all day", "一日中"},
        {"会議", "打ち合わせ", "歯医者", "lunch with Ken", "Check in", "Check-in", "team sync",
         "Renew passport", "定例", "面談", "Appointment", "Parents' evening"},
    };
    return kinds;
}

QString fullWidth(const QString& text) {
    QString wide;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        wide += u == u' ' ? QChar(u'\u3000') : (u > 0x20 && u < 0x7F) ? QChar(char16_t(u + 0xFEE0)) : c;
    }
    return wide;
}

// The phrase as people and input methods write it: as it is, in capitals, in small letters, capitalised,
// in mixed case, in full width, or partly so.
QString variant(const QString& phrase, QRandomGenerator& random) {
    switch (random.bounded(9)) {
        case 0:
            return phrase.toUpper();
        case 1:
            return phrase.toLower();
        case 2:
            return phrase.left(1).toUpper() + phrase.mid(1);
        case 3: {
            QString mixed;
            for (const QChar c : phrase) {
                mixed += random.bounded(2) ? c.toUpper() : c.toLower();
            }
            return mixed;
        }
        case 4:
            return fullWidth(phrase);
        case 5:
            return fullWidth(phrase.toUpper());
        case 6: {
            QString partly;
            for (const QChar c : phrase) {
                partly += random.bounded(3) == 0 ? fullWidth(QString(c)) : QString(c);
            }
            return random.bounded(2) ? partly.toUpper() : partly;
        }
        default:
            return phrase;
    }
}

QString generatedSentence(QRandomGenerator& random) {
    static const QStringList separators = {" ", " ", "\u3000", ", ", "、", "", "\t"};
    QString sentence;
    const int count = 1 + int(random.bounded(6));
    for (int i = 0; i < count; ++i) {
        const QStringList& kind = phrases()[random.bounded(int(phrases().size()))];
        if (i > 0) {
            sentence += separators[random.bounded(int(separators.size()))];
        }
        sentence += variant(kind[random.bounded(int(kind.size()))], random);
    }
    return sentence;
}

TEST(CluesInParse, AGeneratedCorpusReadsTheSameWithAndWithoutTheQuickCheck) {
    const char* zone = "Asia/Tokyo";
    const AppCalendar calendar{QTimeZone(zone)};
    const QDateTime now = onClock("2025-12-10 10:00", zone);
    Parser::Environment environment;
    environment.today = now;
    QRandomGenerator random(2025'12'10);
    int differences = 0;
    int wideCapitalZoom = 0;
    for (int i = 0; i < 30'000 && differences < 10; ++i) {
        const QString text = generatedSentence(random);
        const ParsedEvent checked = Parser::parse(text, now, calendar, 60, environment);
        Pattern::setCluesUsed(false);
        const ParsedEvent full = Parser::parse(text, now, calendar, 60, environment);
        Pattern::setCluesUsed(true);
        if (checked != full) {
            ++differences;
            ADD_FAILURE() << "«" << text.toStdString() << "»\nchecked " << describe(checked, zone)
                          << "\nfull    " << describe(full, zone);
        }
        wideCapitalZoom += full.isZoom && text.contains(u'Ｚ') ? 1 : 0;
    }
    // The corpus holds what the quick check once missed: «ＺＯＯＭ», «Ｚｏｏｍ».
    EXPECT_GT(wideCapitalZoom, 100);
}

}  // namespace

}  // namespace natural_language_clues_test
