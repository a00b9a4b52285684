// The guests and place stages of the sentence parser: every e-mail address becomes a guest and leaves
// the text with its lead-in ("with", «参加者:», "招待"); then one place, "@渋谷", «＠本社» or «場所:
// 会議室A», but no clock time after "@" ("@ 3pm"). An address is found once, when the working text is
// made, and stands in it as one character that no pattern reads; a place never takes it in.
#include "foundation/blank_trimming.h"
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_patterns.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

namespace NaturalLanguageEventParser {

namespace {

const Pattern kAddress(QStringLiteral("[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}"), kNoOptions,
                       {u"@"});
const Pattern kLeadIn(QStringLiteral("(?i)(?:\\s*(?:with|参加者|出席者|招待)\\s*[:：]?\\s*)?$"), kNoOptions);
// A place is a run of characters up to a blank, a comma or an address.
const Pattern kAtPlace(QStringLiteral("[@＠]\\s*([^\\s、,\\x{E000}-\\x{F8FF}]+)"), kCaseInsensitive,
                       {u"@＠"});
// A clock time right after "@": the time of the event, not its place ("Coffee @ 3pm", «@15時»).
const Pattern kClockAfterAt(
    QStringLiteral("^\\s*(?:(?:午前|午後)?\\d{1,2}(?:(?::\\d{2})?\\s*(?:[ap]\\.?m\\.?(?!\\p{Latin})|時)|"
                   ":\\d{2}(?!\\d))|(?:noon|midnight)(?!\\p{Latin}))"),
    kCaseInsensitive);
const Pattern kPlaceLabel(QStringLiteral("場所\\s*[:：]\\s*([^\\s、,\\x{E000}-\\x{F8FF}]+)"),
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
    QString place = trimmedOfSpacesAndTabs(group->toString());
    blankOut(match.capturedStart(), match.capturedEnd(), text);
    return place;
}

}  // namespace

void WorkingText::standInForAddresses() {
    if (!kAddress.mayMatch(m_clues) || !m_text.contains(QLatin1Char('@'))) {
        return;  // most sentences: one quick look
    }
    for (const Match& address : kAddress.allMatches(*this)) {
        if (m_addresses.size() == kAddressStandIns) {
            break;  // the rest stay as typed
        }
        m_addresses.append({address.capturedStart(), address.capturedEnd()});
        m_clues.countOut(m_text, address.capturedStart(), address.capturedEnd());
    }
    if (m_addresses.isEmpty()) {
        return;
    }
    // In place: each address gives way to one character, so what follows it only moves up.
    m_typed = m_text;
    QChar* characters = m_text.data();
    qsizetype written = 0;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < m_addresses.size(); ++i) {
        const auto [first, last] = m_addresses[i];
        std::copy(characters + kept, characters + first, characters + written);
        std::copy(m_removals.begin() + kept, m_removals.begin() + first, m_removals.begin() + written);
        written += first - kept;
        characters[written] = QChar(char16_t(kFirstAddressStandIn + i));
        m_removals[size_t(written)] = kStandsForAddress;
        ++written;
        kept = last;
    }
    std::copy(characters + kept, characters + m_text.size(), characters + written);
    std::copy(m_removals.begin() + kept, m_removals.end(), m_removals.begin() + written);
    written += m_text.size() - kept;
    m_text.truncate(written);
    m_removals.resize(size_t(written));
    qsizetype removed = 0;
    for (const auto& [first, last] : m_addresses) {
        m_clues.countIn(m_text, first - removed, first - removed + 1);
        removed += last - first - 1;
    }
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
        const std::optional<QStringView> address = text.addressAt(i);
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
            if (text.addressAt(last)) {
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
        const bool hasLetter = std::any_of(place.begin(), place.end(), [](QChar c) { return c.isLetter(); });
        if (!hasLetter || isEnglishGlueWord(place)) {
            continue;
        }
        QString result = place.toString();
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
        place = trimmedOfSpacesAndTabs(captureGroup(at, 1).value_or(QStringView()).toString());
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
