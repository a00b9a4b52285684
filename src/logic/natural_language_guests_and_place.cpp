// The guests and place stages of the sentence parser: every e-mail address becomes a guest and leaves
// the text with its lead-in ("with", «参加者:», "招待"); then one place, "@渋谷", «＠本社» or «場所:
// 会議室A», but no clock time after "@" ("@ 3pm"). Addresses and links are found once, when the working
// text is made, and each stands in it as one character that no pattern reads; a place never takes in an
// address, and may be a link.
#include "foundation/blank_trimming.h"
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_patterns.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

namespace NaturalLanguageEventParser {

namespace {

// The words taken whole: a link, with its scheme or "www.", up to a blank or a character that no address
// holds (a Japanese word glued after it); and an e-mail address, unless inside a link.
const Pattern kLink(QStringLiteral("(?<![A-Za-z0-9@])(?:[Hh][Tt][Tt][Pp][Ss]?://|[Ww][Ww][Ww]\\.)"
                                   "[A-Za-z0-9\\-._~:/?#\\[\\]@!$&'()*+,;=%]+"),
                    kNoOptions, {u"/."});
const Pattern kAddress(QStringLiteral("[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}"), kNoOptions,
                       {u"@"});
const Pattern kLeadIn(QStringLiteral("(?i)(?:\\s*(?:with|参加者|出席者|招待)\\s*[:：]?\\s*)?$"), kNoOptions);
// A place is a run of characters up to a blank, a comma or an address.
const Pattern kAtPlace(QStringLiteral("[@＠]\\s*([^\\s、,\\x{E000}-\\x{EFFF}]+)"), kCaseInsensitive,
                       {u"@＠"});
// A clock time right after "@": the time of the event, not its place ("Coffee @ 3pm", «@15時»).
const Pattern kClockAfterAt(
    QStringLiteral("^\\s*(?:(?:午前|午後)?\\d{1,2}(?:(?::\\d{2})?\\s*(?:[ap]\\.?m\\.?(?!\\p{Latin})|時)|"
                   ":\\d{2}(?!\\d))|(?:noon|midnight)(?!\\p{Latin}))"),
    kCaseInsensitive);
const Pattern kPlaceLabel(QStringLiteral("場所\\s*[:：]\\s*([^\\s、,\\x{E000}-\\x{EFFF}]+)"),
                          kCaseInsensitive, {u"場"});
// The word "at" before a place.
const Pattern kAtWord(kWordStart + QStringLiteral("at(?=\\s)"), kCaseInsensitive, {nullptr, {"at"}});

constexpr qsizetype kLongestLeadInWord = 4;  // "with"

bool isColon(QChar c) {
    return c == QLatin1Char(':') || c == QChar(u'：');
}

bool isSeparator(QChar c) {
    return c == QLatin1Char(',') || c == QChar(u'、') || c == QLatin1Char(' ') || c == QChar(u'\u3000');
}

// Where the removal of the address at `address` begins: at its lead-in (blanks, a word, a colon,
// blanks, ending at the address) when it has one, else at the address. The lead-in is looked for only
// after `after`, the end of the previous address: searching the whole text before each address would
// scan a pasted mail once per address, and could reach into the previous address («…@example.with»).
qsizetype removalStart(const QString& text, qsizetype after, qsizetype address) {
    qsizetype wordEnd = address;
    while (wordEnd > after && text[wordEnd - 1].isSpace()) {
        --wordEnd;
    }
    if (wordEnd > after && isColon(text[wordEnd - 1])) {
        --wordEnd;
        while (wordEnd > after && text[wordEnd - 1].isSpace()) {
            --wordEnd;
        }
    }
    const qsizetype window = std::max(after, wordEnd - kLongestLeadInWord);
    const QStringView before = QStringView(text).mid(window, address - window);
    const Match match = kLeadIn.firstMatch(before);
    if (!match.hasMatch()) {
        return address;
    }
    qsizetype start = window + match.capturedStart();
    const QStringView leadIn = match.capturedView();
    const bool hasWord = std::any_of(leadIn.begin(), leadIn.end(), [](QChar c) { return !c.isSpace(); });
    if (hasWord) {
        // The blanks before the word belong to the lead-in, however many there are.
        while (start > after && text[start - 1].isSpace()) {
            --start;
        }
    }
    return start;
}

std::optional<QString> placeFrom(const Pattern& pattern, WorkingText& text) {
    const Match match = pattern.firstMatch(text);
    const std::optional<QStringView> group = captureGroup(match, 1);
    if (!match.hasMatch() || !group) {
        return std::nullopt;
    }
    QString place = trimmedOfSpacesAndTabs(text.typed(match.capturedStart(1), match.capturedEnd(1)));
    blankOut(match.capturedStart(), match.capturedEnd(), text);
    return place;
}

}  // namespace

namespace {

// The length of the link that opens `match`, without the punctuation after it; 0 when nothing but its
// scheme or "www." is left. Punctuation after a link closes the sentence or the brackets around it ("See
// https://example.com/a.", "(www.example.com)"), unless the link opened that bracket itself
// ("https://en.wikipedia.org/wiki/Mass_(unit)"). The brackets are counted once: a link may be followed by
// any number of them.
qsizetype linkLength(QStringView match) {
    const qsizetype opening = match.indexOf(u"//") >= 0 ? match.indexOf(u"//") + 2 : 4;  // "www."
    qsizetype opened = match.count(QLatin1Char('('));
    qsizetype closed = match.count(QLatin1Char(')'));
    qsizetype openedSquare = match.count(QLatin1Char('['));
    qsizetype closedSquare = match.count(QLatin1Char(']'));
    qsizetype length = match.size();
    for (; length > opening; --length) {
        const QChar last = match[length - 1];
        if (last == QLatin1Char(')')) {
            if (opened >= closed) {
                break;
            }
            --closed;
        } else if (last == QLatin1Char(']')) {
            if (openedSquare >= closedSquare) {
                break;
            }
            --closedSquare;
        } else if (!QStringView(u".,;:!?'").contains(last)) {
            break;
        }
    }
    return length > opening ? length : 0;
}

// Whether the text holds what a link holds: "://" or "www." in any case.
bool mayHoldLink(QStringView text) {
    for (qsizetype i = text.indexOf(QChar(u'/'), 1); i > 0 && i + 1 < text.size();
         i = text.indexOf(QChar(u'/'), i + 2)) {
        if (text[i - 1] == QLatin1Char(':') && text[i + 1] == QLatin1Char('/')) {
            return true;
        }
    }
    const auto isW = [&](qsizetype i) { return (text[i].unicode() | 0x20) == u'w'; };
    for (qsizetype i = text.indexOf(QChar(u'.'), 3); i >= 3; i = text.indexOf(QChar(u'.'), i + 1)) {
        if (isW(i - 1) && isW(i - 2) && isW(i - 3)) {
            return true;
        }
    }
    return false;
}

// Where a word taken whole stands in the text as typed, and whether it is a link.
struct FoundWord {
    qsizetype first;
    qsizetype last;
    bool link;
};

}  // namespace

void WorkingText::standInForWholeWords() {
    // Most sentences hold neither an address nor a link: a quick look for each.
    QVarLengthArray<FoundWord, 4> found;
    if (kLink.mayMatch(m_clues) && mayHoldLink(m_text)) {
        for (const Match& link : kLink.allMatches(*this)) {
            const qsizetype length = linkLength(link.capturedView());
            if (length > 0 && found.size() < kLinkStandIns) {
                found.append({link.capturedStart(), link.capturedStart() + length, true});
            }
        }
    }
    const qsizetype links = found.size();
    if (kAddress.mayMatch(m_clues) && m_text.contains(QLatin1Char('@'))) {
        for (const Match& address : kAddress.allMatches(*this)) {
            const qsizetype first = address.capturedStart();
            const qsizetype last = address.capturedEnd();
            const bool inLink = std::any_of(found.begin(), found.begin() + links, [&](const FoundWord& link) {
                return first < link.last && last > link.first;
            });
            if (!inLink && found.size() - links < kAddressStandIns) {
                found.append({first, last, false});
            }
        }
    }
    if (found.isEmpty()) {
        return;  // the rest stay as typed
    }
    std::sort(found.begin(), found.end(),
              [](const FoundWord& a, const FoundWord& b) { return a.first < b.first; });
    // In place: each word gives way to one character, so what follows it only moves up.
    m_typed = m_text;
    for (const FoundWord& word : found) {
        m_clues.countOut(m_text, word.first, word.last);
    }
    QChar* characters = m_text.data();
    qsizetype written = 0;
    qsizetype kept = 0;
    for (const FoundWord& word : found) {
        std::copy(characters + kept, characters + word.first, characters + written);
        std::copy(m_removals.begin() + kept, m_removals.begin() + word.first, m_removals.begin() + written);
        written += word.first - kept;
        if (word.link) {
            characters[written] = QChar(char16_t(kFirstLinkStandIn + m_links.size()));
            m_removals[size_t(written)] = kStandsForLink;
            m_links.append({word.first, word.last});
        } else {
            characters[written] = QChar(char16_t(kFirstAddressStandIn + m_addresses.size()));
            m_removals[size_t(written)] = kStandsForAddress;
            m_addresses.append({word.first, word.last});
        }
        ++written;
        kept = word.last;
    }
    std::copy(characters + kept, characters + m_text.size(), characters + written);
    std::copy(m_removals.begin() + kept, m_removals.end(), m_removals.begin() + written);
    written += m_text.size() - kept;
    m_text.truncate(written);
    m_removals.resize(size_t(written));
    qsizetype removed = 0;
    for (const FoundWord& word : found) {
        m_clues.countIn(m_text, word.first - removed, word.first - removed + 1);
        removed += word.last - word.first - 1;
    }
}

QString WorkingText::typed(qsizetype first, qsizetype last) const {
    QString result;
    appendTyped(result, first, last);
    return result;
}

void WorkingText::appendTyped(QString& to, qsizetype first, qsizetype last) const {
    if (!holdsWholeWords()) {
        to.append(QStringView(m_text).mid(first, last - first));
        return;
    }
    qsizetype kept = first;
    for (qsizetype i = first; i < last; ++i) {
        if (const std::optional<QStringView> word = wholeWordAt(i)) {
            to.append(QStringView(m_text).mid(kept, i - kept));
            to.append(*word);
            kept = i + 1;
        }
    }
    to.append(QStringView(m_text).mid(kept, last - kept));
}

QStringList extractAttendees(WorkingText& text) {
    if (!text.holdsAddresses()) {
        return {};
    }
    const QString& source = text.text();
    std::vector<qsizetype> addresses;
    QStringList guests;
    QSet<QString> seen;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const std::optional<QStringView> address = text.wholeWordAt(i, WorkingText::WholeWord::address);
        if (!address) {
            continue;
        }
        addresses.push_back(i);
        const QString guest = address->toString().toLower();
        if (!seen.contains(guest)) {
            seen.insert(guest);
            guests.append(guest);
        }
    }
    // Removed from the last address to the first, each with the separators after it. A removal that runs
    // up to the space left by the next one's takes that space along: both become one space.
    std::vector<std::pair<qsizetype, qsizetype>> removals;
    for (qsizetype i = qsizetype(addresses.size()) - 1; i >= 0; --i) {
        const qsizetype after = i > 0 ? addresses[size_t(i) - 1] + 1 : 0;
        const qsizetype start = removalStart(source, after, addresses[size_t(i)]);
        qsizetype end = addresses[size_t(i)] + 1;
        for (;;) {
            if (!removals.empty() && end == removals.back().first) {
                end = removals.back().second;
                removals.pop_back();
            } else if (end < source.size() && isSeparator(source[end])) {
                ++end;
            } else {
                break;
            }
        }
        removals.emplace_back(start, end);
    }
    std::reverse(removals.begin(), removals.end());
    text.replaceRanges(removals);
    return guests;
}

namespace {

// Whether text[first, ...) opens with a clock time that the time stage left: an hour of one or two digits
// (minutes after a colon) standing as a word and not followed by a name ("at 7 tonight", "at 7 with Ken";
// "at 10 Downing Street" is a place).
bool opensWithClockTime(const QString& text, qsizetype first) {
    constexpr qsizetype kMostHourDigits = 2;
    constexpr int kLastHour = 23;
    const auto isAsciiDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype i = first;
    while (i < text.size() && i - first < kMostHourDigits && isAsciiDigit(text[i])) {
        ++i;
    }
    if (i == first || QStringView(text).mid(first, i - first).toInt() > kLastHour) {
        return false;
    }
    if (i + 2 < text.size() && text[i] == QLatin1Char(':') && isAsciiDigit(text[i + 1]) &&
        isAsciiDigit(text[i + 2])) {
        i += 3;
    }
    if (i < text.size() && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('-'))) {
        return false;  // "at 7eleven", "at 221B", "at 3-4 Main St"
    }
    while (i < text.size() && text[i].isSpace()) {
        ++i;
    }
    return i == text.size() || !text[i].isUpper();
}

// The longest word that a full stop after it may abbreviate: "Dr", "St", "Mrs".
constexpr qsizetype kLongestAbbreviation = 3;

// Whether the full stop at `stop` follows an initial or a short capitalised word ("J.", "Dr.", "St.",
// "Mt.") and so abbreviates it rather than ending a sentence.
bool abbreviates(const QString& text, qsizetype stop) {
    qsizetype start = stop;
    while (start > 0 && isLatinLetter(text[start - 1])) {
        --start;
    }
    const qsizetype length = stop - start;
    if (length == 0 || length > kLongestAbbreviation || !text[start].isUpper()) {
        return false;
    }
    return std::all_of(text.begin() + start + 1, text.begin() + stop, [](QChar c) { return c.isLower(); });
}

// What ends a place after "at": a comma, a sentence's end or a line break. A full stop ends a sentence
// where a blank or the end of the text follows it, unless it abbreviates the word before it.
bool endsPlace(const QString& text, qsizetype i) {
    const QChar c = text[i];
    if (c == QLatin1Char(',') || c == QChar(u'、') || c == QChar(u'。') || c == QLatin1Char(';') ||
        c == QLatin1Char('!') || c == QLatin1Char('?') || isLineBreak(c)) {
        return true;
    }
    if (c != QLatin1Char('.')) {
        return false;
    }
    return i + 1 == text.size() || (text[i + 1].isSpace() && !abbreviates(text, i));
}

// The last word of text[first, last), when it is made of Latin letters.
QStringView lastLatinWord(const QString& text, qsizetype first, qsizetype last) {
    qsizetype start = last;
    while (start > first && isLatinLetter(text[start - 1])) {
        --start;
    }
    return (start == first || !isLatinLetter(text[start - 1])) ? QStringView(text).mid(start, last - start)
                                                               : QStringView();
}

}  // namespace

std::optional<QString> extractPlaceAfterAt(WorkingText& text) {
    for (const Match& at : kAtWord.allMatches(text)) {
        const QString& source = text.text();
        qsizetype first = at.capturedEnd();
        bool beforeRemoval = false;
        while (first < source.size() && source[first].isSpace() && !beforeRemoval) {
            beforeRemoval = text.isRemoval(first);
            ++first;
        }
        if (beforeRemoval || opensWithClockTime(source, first)) {
            continue;  // "at noon" has gone as what it is; "at 7 tonight" names a time, not a place
        }
        qsizetype last = first;
        while (last < source.size() && !endsPlace(source, last)) {
            if (text.wholeWordAt(last, WorkingText::WholeWord::address)) {
                // An address kept in the title ends the place, with its lead-in ("at the cafe with
                // ken@example.com").
                last = removalStart(source, first, last);
                break;
            }
            if (text.isRemoval(last)) {
                // A joining word before it belongs to that phrase unless the phrase had its own.
                beforeRemoval = !text.removalHadJoiningWord(last);
                break;
            }
            ++last;
        }
        // Blanks at the end, and a joining word that belongs to the phrase taken out after it ("at the
        // office on Dec 22").
        for (;;) {
            while (last > first && source[last - 1].isSpace()) {
                --last;
            }
            const QStringView word = lastLatinWord(source, first, last);
            if (!beforeRemoval || word.isEmpty() || !isJoiningWordAt(source, last - word.size(), last)) {
                break;
            }
            last -= word.size();
            beforeRemoval = false;
        }
        const QStringView place = QStringView(source).mid(first, last - first);
        bool hasLetter = std::any_of(place.begin(), place.end(), [](QChar c) { return c.isLetter(); });
        for (qsizetype i = first; i < last && !hasLetter; ++i) {
            hasLetter = text.wholeWordAt(i).has_value();  // a link ("at https://meet.example.com/abc")
        }
        if (!hasLetter || isEnglishGlueWord(place)) {
            continue;
        }
        QString result = text.typed(first, last);
        blankOut(at.capturedStart(), last, text);
        return result;
    }
    return std::nullopt;
}

std::optional<QString> extractLocation(WorkingText& text) {
    // The "@" before a clock time names no place: it goes, and its time stays for the time stage.
    std::vector<std::pair<qsizetype, qsizetype>> removals;
    std::optional<QString> place;
    for (const Match& at : kAtPlace.allMatches(text)) {
        const qsizetype sign = at.capturedStart();
        if (kClockAfterAt.firstMatch(QStringView(text.text()).mid(sign + 1)).hasMatch()) {
            removals.emplace_back(sign, sign + 1);
            continue;
        }
        place = trimmedOfSpacesAndTabs(text.typed(at.capturedStart(1), at.capturedEnd(1)));
        removals.emplace_back(sign, at.capturedEnd());
        break;
    }
    text.replaceRanges(removals);
    if (place) {
        return place;
    }
    return placeFrom(kPlaceLabel, text);
}

}  // namespace NaturalLanguageEventParser
