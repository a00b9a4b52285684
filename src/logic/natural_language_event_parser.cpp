// The entry of the sentence parser: the order of the stages, the all-day and Zoom words, start and end
// from the date and time found, and the title made of what is left.
#include "logic/natural_language_event_parser.h"

#include "foundation/regular_expression.h"
#include "logic/natural_language_patterns.h"
#include "models/meeting_link.h"

#include <algorithm>

namespace NaturalLanguageEventParser {

namespace {

const Pattern kAllDayWords(QStringLiteral("終日|一日中|1日中|all[- ]?day"), kCaseInsensitive, {u"終中l"});
// "zoom.us" written without its scheme is the host of a meeting link, not the word.
const Pattern kZoomWords(
    QStringLiteral(
        "(?:と|で|にて)?\\s*(?:zoom|ズーム|ｚｏｏｍ)(?!\\.us)(?:\\s*(?:ミーティング|会議|mtg|meeting))?(?:"
        "で|にて)?"),
    kCaseInsensitive, {u"zズ"});

// A meeting link in the text ("https://us02web.zoom.us/j/123", a Google Meet or Teams link) is the meeting
// itself: the text asks for no new one, though it names Zoom. The link stays whole in the title.
bool holdsMeetingLink(const WorkingText& working) {
    if (!working.holdsWholeWords()) {
        return false;
    }
    const QString& text = working.text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const std::optional<QStringView> link = working.wholeWordAt(i, WorkingText::WholeWord::link);
            link && MeetingLink::detect(link->toString(), std::nullopt, std::nullopt)) {
            return true;
        }
    }
    return false;
}

constexpr int kMinimumDurationMinutes = 5;
constexpr int kEarliestPlacedHour = 9;
constexpr int kLatestPlacedHour = 22;
constexpr int kHourWithoutClockTime = 10;

// ---- title clean-up

// Punctuation and blanks left at the title's ends by the phrases taken out.
bool isEdgePunctuation(QChar c) {
    switch (c.unicode()) {
        case u'、':
        case u'。':
        case u'・':
        case u'-':
        case u'〜':
        case u'～':
        case u':':
        case u'：':
        case u'@':
        case u'＠':
            return true;
        default:
            return c.isSpace();
    }
}

// Particles that joined a phrase to the rest of the sentence, longest first. Each is stripped from an
// end of the title only as a whole and only where it touched a phrase that was taken out, so the kana of
// a word stay («でんわ», «会議から»).
constexpr QStringView kParticles[] = {u"からの", u"までの", u"から", u"まで", u"での", u"への",
                                      u"に",     u"で",     u"の",   u"へ",   u"を"};
// Particles that mark the phrase before them as the topic or the subject («今夜は飲み会», «明日も残業»,
// «明日が締切»): stripped from the start of the title only, and only before a word that is no kana, since
// before kana they may begin one («明日はいしゃ»).
constexpr QStringView kTopicParticles = u"はもが";

// The removal reached from `index` going by `step` over blanks and edge punctuation only; -1 when none.
qsizetype removalReached(const WorkingText& working, qsizetype index, qsizetype step) {
    const QString& text = working.text();
    for (qsizetype i = index; i >= 0 && i < text.size() && isEdgePunctuation(text[i]); i += step) {
        if (working.isRemoval(i)) {
            return i;
        }
    }
    return -1;
}

// A word at [first, last) touched a removal: the character beside it is one, or the word stands alone
// between blanks and punctuation with a removal beyond them. A joining word does not touch a removal
// after it whose phrase began with a joining word of its own ("in" of «Check in at the Hilton»).
bool touchesRemoval(const WorkingText& working, qsizetype first, qsizetype last, bool joiningWord) {
    const QString& text = working.text();
    const bool alone = (first == 0 || isEdgePunctuation(text[first - 1])) &&
                       (last == text.size() || isEdgePunctuation(text[last]));
    if ((first > 0 && working.isRemoval(first - 1)) ||
        (alone && removalReached(working, first - 1, -1) >= 0)) {
        return true;
    }
    const qsizetype after = (last < text.size() && working.isRemoval(last)) ? last
                            : alone ? removalReached(working, last, +1)
                                    : -1;
    return after >= 0 && !(joiningWord && working.removalHadJoiningWord(after));
}

// The length of a particle that stands at `first` (reading forward) or ends at `last` (reading back).
qsizetype particleAt(const WorkingText& working, qsizetype first, qsizetype last, bool atStart) {
    const QStringView text(working.text());
    if (first == last) {
        return 0;
    }
    // Every particle is kana: a text ending in anything else has none.
    const char16_t edge = text[atStart ? first : last - 1].unicode();
    if (edge < u'\u3041' || edge > u'\u309F') {
        return 0;
    }
    if (atStart && kTopicParticles.contains(text[first]) && first + 1 < last &&
        !isHiragana(text[first + 1]) && touchesRemoval(working, first, first + 1, false)) {
        return 1;
    }
    for (const QStringView word : kParticles) {
        if (last - first < word.size()) {
            continue;
        }
        const qsizetype from = atStart ? first : last - word.size();
        if (text.mid(from, word.size()) == word && touchesRemoval(working, from, from + word.size(), false)) {
            return word.size();
        }
    }
    return 0;
}

// The length of a joining word ("at", "for", ...) that touched a removal and stands at `first` (reading
// forward) or ends at `last` (reading back), as a word of its own.
qsizetype glueWordAt(const WorkingText& working, qsizetype first, qsizetype last, bool atStart) {
    const QString& text = working.text();
    qsizetype wordFirst = first;
    qsizetype wordLast = last;
    if (atStart) {
        wordLast = first;
        while (wordLast < last && isLatinLetter(text[wordLast])) {
            ++wordLast;
        }
    } else {
        wordFirst = last;
        while (wordFirst > first && isLatinLetter(text[wordFirst - 1])) {
            --wordFirst;
        }
    }
    if (!isJoiningWordAt(text, wordFirst, wordLast) || !touchesRemoval(working, wordFirst, wordLast, true)) {
        return 0;
    }
    return wordLast - wordFirst;
}

// The joining words that a title leaves out, as ranges of the text: most sentences have none.
class DroppedWords {
public:
    void add(qsizetype first, qsizetype last) { m_ranges.emplace_back(first, last); }
    [[nodiscard]] bool contains(qsizetype index) const {
        return std::any_of(m_ranges.begin(), m_ranges.end(),
                           [&](const auto& range) { return index >= range.first && index < range.second; });
    }

private:
    std::vector<std::pair<qsizetype, qsizetype>> m_ranges;
};

// Joining words directly before a removal ("lunch at noon", "dentist on Dec 22"): they went with it,
// unless its phrase had its own.
DroppedWords glueWordsBeforeRemovals(const WorkingText& working) {
    const QString& text = working.text();
    DroppedWords dropped;
    for (qsizetype i = 0; i < text.size();) {
        if (!isLatinLetter(text[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isLatinLetter(text[end])) {
            ++end;
        }
        if (isJoiningWordAt(text, i, end)) {
            qsizetype next = end;
            while (next < text.size() && text[next].isSpace() && !working.isRemoval(next)) {
                ++next;
            }
            if (next < text.size() && working.isRemoval(next) && !working.removalHadJoiningWord(next)) {
                dropped.add(i, end);
            }
        }
        i = end;
    }
    return dropped;
}

// ---- start and end

// Hour 24 is the midnight that ends the day («夜12時»), 25 to 28 the small hours after it («夜1時»).
QDateTime formedOrDay(const AppCalendar& calendar, const QDateTime& day, int hour, int minute) {
    constexpr int kHoursPerDay = 24;
    const QDate date = calendar.dateOf(day);
    const QDateTime formed = hour >= kHoursPerDay
                                 ? calendar.formDateTime(date.addDays(1), hour - kHoursPerDay, minute)
                                 : calendar.formDateTime(date, hour, minute);
    return formed.isValid() ? formed : day;
}

QDateTime nextDayOrSame(const AppCalendar& calendar, const QDateTime& moment) {
    const QDateTime next = calendar.addDays(moment, 1);
    return next.isValid() ? next : moment;
}

struct Span {
    QDateTime start;
    QDateTime end;
};

Span assembleStartAndEnd(const std::optional<QDateTime>& date, const std::optional<TimeResult>& time,
                         bool isAllDay, qint64 defaultLengthSeconds, const QDateTime& now,
                         const AppCalendar& calendar, const QDateTime& today, const QDateTime& dayWithoutDate,
                         ParsedEvent& parsed) {
    parsed.detectedDate = date.has_value();
    QDateTime day = calendar.startOfDay(date.value_or(dayWithoutDate.isValid() ? dayWithoutDate : now));
    if (!day.isValid()) {
        day = now.toUTC();  // a zone whose midnight Qt cannot place: the day is at least not lost
    }
    if (isAllDay) {
        parsed.detectedTime = false;
        return {day, day};
    }
    parsed.detectedTime = time && time->names == TimeResult::Names::clockTime;
    if (!time || time->names == TimeResult::Names::theDayOnly) {
        int hour = kHourWithoutClockTime;
        if (calendar.isSameDay(day, today)) {
            hour = std::clamp(calendar.timeOf(now).hour() + 1, kEarliestPlacedHour, kLatestPlacedHour);
        }
        const QDateTime start = formedOrDay(calendar, day, hour, 0);
        const qint64 length =
            time && time->durationMinutes ? qint64(*time->durationMinutes) * 60 : defaultLengthSeconds;
        return {start, start.addSecs(length)};
    }
    // A repeated event keeps its hour on every day, the first too.
    const int toLaterHalf =
        parsed.recurrence == RecurrenceRule::none ? hoursToTheLaterHalf(*time, day, now, calendar) : 0;
    int startHour = time->startHour + toLaterHalf;
    if (time->names == TimeResult::Names::partOfTheDay && calendar.isSameDay(day, now)) {
        startHour = std::max(startHour, calendar.timeOf(now).hour() + 1);  // typed later: the next whole hour
    }
    QDateTime start = formedOrDay(calendar, day, startHour, time->startMinute);
    if (!date && !dayWithoutDate.isValid() && start <= now) {
        start = nextDayOrSame(calendar, start);
        parsed.detectedDate = true;
    }
    QDateTime end;
    if (time->endHour) {
        // The end's hour counts from the day the start's does, which a start after midnight has left.
        constexpr int kHoursPerDay = 24;
        const QDateTime startDay =
            calendar.startOfDay(time->startHour >= kHoursPerDay ? calendar.addDays(start, -1) : start);
        end = formedOrDay(calendar, startDay.isValid() ? startDay : start, *time->endHour + toLaterHalf,
                          time->endMinute.value_or(0));
        if (end <= start) {
            end = nextDayOrSame(calendar, end);
        }
    } else if (time->durationMinutes) {
        end = start.addSecs(qint64(*time->durationMinutes) * 60);
    } else {
        end = start.addSecs(defaultLengthSeconds);
    }
    return {start, end};
}

}  // namespace

// ---- working text

WorkingText::WorkingText(QString text)
    : m_text(std::move(text)), m_removals(size_t(m_text.size()), kKept), m_clues(m_text) {
    standInForWholeWords();
}

WorkingText::Removal WorkingText::removalOf(qsizetype first, qsizetype last) const {
    qsizetype wordEnd = first;
    while (wordEnd < last && isLatinLetter(m_text[wordEnd])) {
        ++wordEnd;
    }
    return wordEnd < last && isJoiningWordAt(m_text, first, wordEnd) ? kRemovedWithJoiningWord : kRemoved;
}

void WorkingText::replaceRanges(const std::vector<std::pair<qsizetype, qsizetype>>& ranges) {
    if (ranges.empty()) {
        return;
    }
    if (ranges.size() == 1) {
        replaceRange(ranges.front().first, ranges.front().second);
        return;
    }
    QString text;
    std::vector<Removal> removals;
    text.reserve(m_text.size());
    removals.reserve(m_removals.size());
    qsizetype kept = 0;
    for (const auto& [first, last] : ranges) {
        text.append(QStringView(m_text).mid(kept, first - kept));
        removals.insert(removals.end(), m_removals.begin() + kept, m_removals.begin() + first);
        text.append(QLatin1Char(' '));
        removals.push_back(removalOf(first, last));
        kept = last;
    }
    text.append(QStringView(m_text).mid(kept));
    removals.insert(removals.end(), m_removals.begin() + kept, m_removals.end());
    m_text = std::move(text);
    m_removals = std::move(removals);
    m_clues = Clues(m_text);
}

void WorkingText::replaceRange(qsizetype first, qsizetype last) {
    const Removal removal = removalOf(first, last);
    m_clues.countOut(m_text, first, last);
    // The space takes the range's first character; the rest of the text moves up behind it.
    QChar* characters = m_text.data();
    characters[first] = QLatin1Char(' ');
    const qsizetype size = m_text.size();
    std::copy(characters + last, characters + size, characters + first + 1);
    m_text.truncate(size - (last - first - 1));
    m_removals[size_t(first)] = removal;
    m_removals.erase(m_removals.begin() + first + 1, m_removals.begin() + last);
    m_clues.countIn(m_text, first, first + 1);
}

void blankOut(qsizetype lower, qsizetype upper, WorkingText& text) {
    if (lower < 0 || upper > text.text().size() || upper <= lower) {
        return;
    }
    text.replaceRange(lower, upper);
}

// ---- shared readers

namespace {

// The character that a full-width digit or sign stands for; the character itself otherwise.
char16_t narrowed(char16_t u) {
    if (u >= u'０' && u <= u'９') {
        return char16_t(u - 0xFEE0);
    }
    switch (u) {
        case u'－':
            return u'-';
        case u'．':
            return u'.';
        case u'／':
            return u'/';
        case u'：':
            return u':';
        case u'～':
            return u'〜';
        default:
            return u;
    }
}

// The dashes that input methods and word processors write where "-" is meant: the minus sign that a Japanese
// input method puts between digits («１５−１６時»), the hyphens and the dashes (U+2010 to U+2015, the en dash
// aside, which is read as a connector itself).
bool isOtherDash(char16_t u) {
    return u == u'\u2212' || (u >= u'\u2010' && u <= u'\u2015' && u != u'\u2013');
}

bool isDigitOrHourMark(char16_t u) {
    return (u >= u'0' && u <= u'9') || u == u'時' || u == u'分' || u == u'半';
}

// Whether the dash at `index` stands between two numbers, across blanks: after a digit, or the hour or minute
// mark of a clock time («10時−11時»), and before a digit. The neighbours are read narrowed.
bool dashJoinsNumbers(QStringView text, qsizetype index) {
    qsizetype before = index - 1;
    while (before >= 0 && text[before].isSpace()) {
        --before;
    }
    qsizetype after = index + 1;
    while (after < text.size() && text[after].isSpace()) {
        ++after;
    }
    if (before < 0 || after >= text.size() || !isDigitOrHourMark(narrowed(text[before].unicode()))) {
        return false;
    }
    const char16_t next = narrowed(text[after].unicode());
    return next >= u'0' && next <= u'9';
}

bool mayNarrow(QChar c) {
    return narrowed(c.unicode()) != c.unicode() || isOtherDash(c.unicode());
}

}  // namespace

QString normalizeWidth(const QString& text) {
    // Most sentences hold no surrogate and nothing to narrow: one look, and the shared text is kept
    // without a copy.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate() || mayNarrow(c); })) {
        return text;
    }
    QString result = withoutUnpairedSurrogates(text);
    const QString original = result;
    const QStringView view(original);
    const auto first = std::find_if(view.begin(), view.end(), mayNarrow);
    for (qsizetype i = first - view.begin(); i < result.size(); ++i) {
        const char16_t u = view[i].unicode();
        result[i] = QChar(isOtherDash(u) && dashJoinsNumbers(view, i) ? u'-' : narrowed(u));
    }
    return result;
}

QString cleanTitle(const WorkingText& working) {
    const QString& text = working.text();
    const DroppedWords dropped = glueWordsBeforeRemovals(working);
    // A comma at an end goes only where a phrase was taken out beyond it: it was left by that phrase.
    bool removalBefore = false;
    bool removalAfter = false;
    const auto blank = [&](qsizetype i, bool removalBeyond) {
        return isEdgePunctuation(text[i]) || dropped.contains(i) || (text[i] == u',' && removalBeyond);
    };
    qsizetype first = 0;
    qsizetype last = text.size();
    // Blanks, punctuation, and particles and joining words that touched a removal, from both ends until
    // nothing more is taken («明日の15時に歯医者» gives «歯医者»).
    for (bool taken = true; taken;) {
        while (first < last && blank(first, removalBefore)) {
            removalBefore = removalBefore || working.isRemoval(first);
            ++first;
        }
        while (last > first && blank(last - 1, removalAfter)) {
            removalAfter = removalAfter || working.isRemoval(last - 1);
            --last;
        }
        const qsizetype atStart =
            std::max(particleAt(working, first, last, true), glueWordAt(working, first, last, true));
        first += atStart;
        const qsizetype atEnd =
            std::max(particleAt(working, first, last, false), glueWordAt(working, first, last, false));
        last -= atEnd;
        taken = atStart > 0 || atEnd > 0;
    }
    // Every run of white space inside becomes one space, and a comma that a removal left doubled one.
    QString title;
    title.reserve(last - first);
    bool inBlank = false;
    bool removalInBlank = false;
    const auto inWord = [&](qsizetype i) { return !text[i].isSpace() && !dropped.contains(i); };
    for (qsizetype i = first; i < last;) {
        if (!inWord(i)) {
            inBlank = true;
            removalInBlank = removalInBlank || working.isRemoval(i);
            ++i;
            continue;
        }
        if (text[i] == u',' && removalInBlank && title.endsWith(QLatin1Char(','))) {
            ++i;
            continue;  // «Call Ken, tomorrow 3pm, about the budget»
        }
        if (inBlank) {
            title.append(QLatin1Char(' '));
            inBlank = false;
            removalInBlank = false;
        }
        qsizetype end = i + 1;
        while (end < last && inWord(end)) {
            ++end;
        }
        working.appendTyped(title, i, end);
        i = end;
    }
    return title;
}

// ---- the entry

ParsedEvent parse(const QString& text, const QDateTime& now, const AppCalendar& calendar,
                  int defaultDurationMinutes, const Environment& environment) {
    WorkingText working(normalizeWidth(text));
    const qint64 defaultLengthSeconds =
        qint64(std::max(defaultDurationMinutes, kMinimumDurationMinutes)) * 60;
    ParsedEvent parsed;

    const RecurrenceResult recurrence = extractRecurrence(working, now, calendar);
    parsed.recurrence = recurrence.rule;
    if (environment.readsGuests) {
        parsed.attendees = extractAttendees(working);
    }
    parsed.location = extractLocation(working);

    const Match allDay = kAllDayWords.firstMatch(working);
    parsed.isAllDay = allDay.hasMatch();
    if (parsed.isAllDay) {
        blankOut(allDay.capturedStart(), allDay.capturedEnd(), working);
    }
    const Match zoom = kZoomWords.firstMatch(working);
    parsed.isZoom = zoom.hasMatch() && !holdsMeetingLink(working);
    if (zoom.hasMatch()) {
        blankOut(zoom.capturedStart(), zoom.capturedEnd(), working);
    }

    parsed.alertMinutes = extractAlerts(working);
    const std::optional<TimeResult> time = extractTimeAndDuration(working, now, calendar);
    std::optional<QDateTime> date = extractDate(working, now, calendar, environment.weekStartsMonday);
    if (!date && time && time->namesToday) {
        const QDateTime today = calendar.startOfDay(now);
        if (today.isValid()) {
            date = today;
        }
    }
    if (!date) {
        date = recurrence.firstDate;
    }
    if (!parsed.location) {
        parsed.location = extractPlaceAfterAt(working);
    }

    const QDateTime today = environment.today.isValid() ? environment.today : now;
    const Span span = assembleStartAndEnd(date, time, parsed.isAllDay, defaultLengthSeconds, now, calendar,
                                          today, environment.dayWithoutDate, parsed);
    parsed.start = span.start;
    parsed.end = span.end;
    parsed.title = cleanTitle(working);
    return parsed;
}

}  // namespace NaturalLanguageEventParser
