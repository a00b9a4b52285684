// Spans of the time stage: two clock times joined by a connector («10時から12時», «15:00-16:30», "3-5pm",
// «正午から1時»), how the half of the day of one reads the other's, and what goes with them.
#include "foundation/blank_trimming.h"
#include "logic/natural_language_time_stage.h"

#include <algorithm>
#include <iterator>

namespace NaturalLanguageEventParser {

namespace {

// "正午" as the start or the end of a span.
const Pattern kNoonWord(QStringLiteral("正午"), kNoOptions, {u"正"});

const Needs kRangeNeeds{u"-–〜~ー", {"to", "until", "till"}, true};
// The first characters of those connectors, for a look before the pattern is tried.
constexpr QStringView kConnectorStarts = u"-–〜~ーかtuTU";
// Where a bare number ends as an hour: no digit, colon, decimal or date part, per cent sign or letter follows
// it («3-4人», "3-4th", "2-3.5", "12-24/7").
const QString kBareHourEnd = QStringLiteral("(?![\\d:%]|[.,/\\-–]\\d|\\p{L})");

// The bare first hour of a range whose second time is a clock time: «15-16時», "11-11:45", "3-5pm". Group 1
// the hour.
const Pattern kBareRangeStart(QStringLiteral("(?<![\\d:時./\\p{Latin}])(\\d{1,2})(?=\\s*") +
                                  rangeConnector(false) + QStringLiteral("\\s*\\d)"),
                              kNoOptions, kRangeNeeds);
// A bare first hour joined by «から» to the clock time after it («10から11時»), looked for only right before
// the first clock time: «から» is too common a word to look for a range before every one. Group 1 the hour.
const Pattern kBareStartBeforeFrom(QStringLiteral("(?<![\\d:時./\\p{Latin}])(\\d{1,2})\\s*から\\s*$"),
                                   kNoOptions, {u"か", {}, true});
// A bare last hour right after a clock time: «10時-11», "1pm-3", "7 until 9". Group 1 the hour.
const Pattern kBareRangeEnd(QStringLiteral("^\\s*") + rangeConnector(true) +
                                QStringLiteral("\\s*(\\d{1,2})") + kBareHourEnd,
                            kNoOptions, {u"-–〜~ーか", {"to", "until", "till"}, true});
// A range of two bare numbers: "12-1", "7-9", «4-5». Groups: 1 the first, 2 the second.
const Pattern kBareRange(QStringLiteral("(?<![\\d:./#\\-–\\p{Latin}])(\\d{1,2})\\s*") +
                             rangeConnector(false) + QStringLiteral("\\s*(\\d{1,2})") + kBareHourEnd,
                         kNoOptions, kRangeNeeds);
// A day right before or after a range ("tomorrow 3-4", "3-4 on Friday").
const Pattern kDayBeforeRange(kWordStart + QStringLiteral("(?:") + dayBesidePartOfDay() +
                                  QStringLiteral(")\\s+$"),
                              kCaseInsensitive, {nullptr, dayBesidePartOfDayWords()});
const Pattern kDayAfterRange(QStringLiteral("^\\s+(?:") + dayBesidePartOfDay() + QStringLiteral(")"),
                             kCaseInsensitive, {nullptr, dayBesidePartOfDayWords()});
// A day anywhere in the sentence ("Call 3-4 with Ken tomorrow").
const Pattern kDayWord(kWordStart + dayBesidePartOfDay(), kCaseInsensitive,
                       {nullptr, dayBesidePartOfDayWords()});

const Pattern kUntilAfterSpan(QStringLiteral("^\\s*まで"), kCaseInsensitive, {u"ま"});

const Pattern kFromAfterSpan(QStringLiteral("^\\s*から"), kCaseInsensitive, {u"か"});

// A whole English month name or abbreviation ("Jan", "December"), matched over one word only.
const Pattern kMonthWord(QStringLiteral("^") + englishMonthGroup(false) + QStringLiteral("$"),
                         kCaseInsensitive);

// Words that a number after them labels, as a page, a room, a score, an episode, a platform, a lecture or a
// game of a series: "chapter 3-5", "Room 3-4", "Score 3-1", "episode 8", "Top 10", "Platform 9", "Lecture 3",
// "Game 2".
constexpr QLatin1StringView kLabelWords[] = {
    QLatin1StringView("chapter"), QLatin1StringView("ch"),       QLatin1StringView("page"),
    QLatin1StringView("pp"),      QLatin1StringView("p"),        QLatin1StringView("room"),
    QLatin1StringView("week"),    QLatin1StringView("grade"),    QLatin1StringView("level"),
    QLatin1StringView("step"),    QLatin1StringView("part"),     QLatin1StringView("section"),
    QLatin1StringView("unit"),    QLatin1StringView("lesson"),   QLatin1StringView("score"),
    QLatin1StringView("vs"),      QLatin1StringView("no"),       QLatin1StringView("gate"),
    QLatin1StringView("row"),     QLatin1StringView("seat"),     QLatin1StringView("floor"),
    QLatin1StringView("age"),     QLatin1StringView("version"),  QLatin1StringView("episode"),
    QLatin1StringView("ep"),      QLatin1StringView("season"),   QLatin1StringView("top"),
    QLatin1StringView("vol"),     QLatin1StringView("volume"),   QLatin1StringView("issue"),
    QLatin1StringView("track"),   QLatin1StringView("act"),      QLatin1StringView("scene"),
    QLatin1StringView("number"),  QLatin1StringView("lecture"),  QLatin1StringView("platform"),
    QLatin1StringView("bus"),     QLatin1StringView("route"),    QLatin1StringView("line"),
    QLatin1StringView("flight"),  QLatin1StringView("terminal"), QLatin1StringView("table"),
    QLatin1StringView("period"),  QLatin1StringView("court"),    QLatin1StringView("studio"),
    QLatin1StringView("stage"),   QLatin1StringView("hall"),     QLatin1StringView("building"),
    QLatin1StringView("lab"),     QLatin1StringView("exit"),     QLatin1StringView("desk"),
    QLatin1StringView("game"),    QLatin1StringView("round"),    QLatin1StringView("match"),
    QLatin1StringView("heat"),    QLatin1StringView("inning"),   QLatin1StringView("leg")};

// Whether a range of two bare hours runs forward, as a time does: its end after its start ("3-4", "9-11"), or
// a morning start before an end past noon ("9-5", "11-1", "12-1"). A score's second number is smaller
// ("3-1").
bool runsForward(int start, int end) {
    constexpr int kEarliestMorningStart = 7;
    return end > start || (start >= kEarliestMorningStart && end < start);
}

// Whether a day stands right before or after text[first, last), across blanks. The day before is looked for
// only in the few characters the longest such phrase takes ("on next Wednesday. "), so that the work stays
// the same however long the text before the range.
bool dayBesideRange(QStringView text, qsizetype first, qsizetype last) {
    constexpr qsizetype kLongestDayBefore = 32;
    const qsizetype from = std::max<qsizetype>(0, first - kLongestDayBefore);
    return kDayBeforeRange.firstMatch(text.mid(from, first - from)).hasMatch() ||
           kDayAfterRange.firstMatch(text.mid(last)).hasMatch();
}

// Whether a range that ends at `last` is a time of the sentence's day wherever that day stands: a day is
// named elsewhere, and what follows the range joins the next words to the sentence ("Call 3-4 with Ken
// tomorrow", "Meeting 2-3 in room B Friday"), where a noun would be what the range counts ("Bring 2-3
// snacks Friday").
bool dayElsewhere(const WorkingText& text, qsizetype last) {
    const QStringView characters(text.text());
    qsizetype start = last;
    while (start < characters.size() && characters[start].isSpace()) {
        ++start;
    }
    qsizetype end = start;
    while (end < characters.size() && isLatinLetter(characters[end])) {
        ++end;
    }
    return start < end && isDayOrJoiningWord(characters.mid(start, end - start)) &&
           kDayWord.firstMatch(text).hasMatch();
}

// What may stand between the two clock times of a span, once trimmed of blanks.
bool isSpanConnector(QStringView text) {
    static const QStringList kConnectors = {
        QString(),
        QStringLiteral("-"),
        QStringLiteral("~"),
        QStringLiteral("–"),
        QStringLiteral(":"),
        QStringLiteral("to"),
        QStringLiteral("until"),
        QStringLiteral("till"),
        QStringLiteral("〜"),
        QStringLiteral("ー"),
        QStringLiteral("："),
        QStringLiteral("から"),
    };
    return std::any_of(kConnectors.begin(), kConnectors.end(),
                       [&](const QString& connector) { return text == connector; });
}

QStringView trimmedView(QStringView text) {
    while (!text.isEmpty() && isSpaceOrTab(text.front())) {
        text = text.mid(1);
    }
    while (!text.isEmpty() && isSpaceOrTab(text.back())) {
        text.chop(1);
    }
    return text;
}

// Whether a time names its hour whatever else the sentence says: with its half of the day, or after 12.
bool namesDefiniteHour(const TimeHit& hit) {
    return hit.period != TimeHit::Period::none || hit.hour > 12;
}

// The start of a span whose first time has no half of the day: the second's half where it has am or pm,
// unless that puts the start after the end and the other half does not ("11-1pm" is 11:00-13:00); its part of
// the day where that keeps it before the end; else as a bare hour reads, unless that passes an end the second
// names definitely («5時から13時»).
int spanStartHour(const TimeHit& first, const TimeHit& second) {
    // A bare start of a span that ends at noon is in the morning: «12時から正午まで» is no day long.
    if (first.period == TimeHit::Period::none && second.period == TimeHit::Period::word &&
        second.hour == 12 && second.minute == 0 && second.reading == HourReading::afternoon) {
        return readHour(first.hour, HourReading::morning);
    }
    // A bare start before an end in a part of the day is in it too, where that keeps it before the end:
    // "4:30-5:30 tonight" is 16:30-17:30.
    if (first.period == TimeHit::Period::none && second.period == TimeHit::Period::word &&
        second.reading != HourReading::asWritten) {
        const int borrowed = readHour(first.hour, second.reading);
        if (borrowed * 60 + first.minute < second.hour * 60 + second.minute) {
            return borrowed;
        }
    }
    if (first.period != TimeHit::Period::none) {
        return first.hour;
    }
    if (first.hour > 12 || (second.period != TimeHit::Period::am && second.period != TimeHit::Period::pm)) {
        const int bare = bareHourOf(first.hour);
        const bool passesEnd =
            namesDefiniteHour(second) && bare * 60 + first.minute >= second.hour * 60 + second.minute;
        return passesEnd ? first.hour : bare;
    }
    const bool pm = second.period == TimeHit::Period::pm;
    const int same = adjustHourForPeriod(first.hour, pm ? QStringView(u"pm") : QStringView(u"am"));
    const int other = adjustHourForPeriod(first.hour, pm ? QStringView(u"am") : QStringView(u"pm"));
    const int end = second.hour * 60 + second.minute;
    if (same * 60 + first.minute > end && other * 60 + first.minute <= end) {
        return other;
    }
    return same;
}

// The end of a span: as its own half of the day reads it, and with none the first hour after the start that
// it can name («午後1時から3時» 13:00-15:00, «午後8時〜12時» 20:00-24:00, "9-5" 09:00-17:00).
int spanEndHour(int startHour, int startMinute, const TimeHit& second) {
    if (second.period != TimeHit::Period::none) {
        return second.hour;
    }
    return endHourAfter(startHour, startMinute, second.hour, second.minute);
}

}  // namespace

QString rangeConnector(bool afterClockTime) {
    return QStringLiteral("(?:-|–|〜|~|ー|") + QLatin1String(afterClockTime ? "から|" : "") + kWordStart +
           QStringLiteral("(?:to|until|till)") + kWordEnd + QStringLiteral(")");
}

TimeHits findBareRangeStarts(const WorkingText& text, const TimeHits& found) {
    TimeHits hits;
    for (const Match& match : kBareRangeStart.allMatches(text)) {
        const std::optional<int> hour = readInteger(captureGroup(match, 1));
        if (!hour || *hour > 23 || overlapsAny(match.capturedStart(), match.capturedEnd(), found)) {
            continue;
        }
        hits.append({*hour, 0, match.capturedStart(), match.capturedLength(), TimeHit::Period::none});
    }
    return hits;
}

// Whether two hits, the second after the first, are joined into a span by what stands between them.
// With `byWord`, blanks alone do not join them.
bool joined(const QString& text, const TimeHit& first, const TimeHit& second, bool byWord) {
    const qsizetype firstEnd = first.location + first.length;
    if (second.location < firstEnd) {
        return false;
    }
    const QStringView between = trimmedView(QStringView(text).mid(firstEnd, second.location - firstEnd));
    return isSpanConnector(between) && !(byWord && between.isEmpty());
}

// Takes out [first, last), the hits from `firstHit` to `lastHit`, with the parts of the day that stand apart
// from them ("night" of "at 7:30 tomorrow night"): the one after them first, so that the earlier offsets
// hold. A part between two hits would have parted them: they are no span.
void blankOutHits(qsizetype first, qsizetype last, const TimeHit& firstHit, const TimeHit& lastHit,
                  WorkingText& text) {
    const auto partAt = [&](bool after) -> const TimeHit* {
        for (const TimeHit* hit : {&lastHit, &firstHit}) {
            if (hit->partLocation >= 0 && (after ? hit->partLocation >= last : hit->partLocation < first)) {
                return hit;
            }
        }
        return nullptr;
    };
    if (const TimeHit* hit = partAt(true)) {
        blankOut(hit->partLocation, hit->partLocation + hit->partLength, text);
    }
    blankOut(first, last, text);
    if (const TimeHit* hit = partAt(false)) {
        blankOut(hit->partLocation, hit->partLocation + hit->partLength, text);
    }
}

// "正午" joined to a clock time by a connector as the start or the end of a span («正午から1時»,
// «10時から正午まで»): a time there, where alone it is a time-of-day word only while no clock time is named
// («正午 15時» is 15:00).
void insertNoonInSpans(const WorkingText& text, TimeHits& hits) {
    if (hits.isEmpty()) {
        return;
    }
    for (const Match& match : kNoonWord.allMatches(text)) {
        const TimeHit noon{12,
                           0,
                           match.capturedStart(),
                           match.capturedLength(),
                           TimeHit::Period::word,
                           HourReading::afternoon};
        if (overlapsAny(match.capturedStart(), match.capturedEnd(), hits)) {
            continue;
        }
        const auto next = std::find_if(hits.begin(), hits.end(),
                                       [&](const TimeHit& hit) { return hit.location > noon.location; });
        if ((next != hits.end() && joined(text.text(), noon, *next, true)) ||
            (next != hits.begin() && joined(text.text(), *(next - 1), noon, true))) {
            hits.insert(next, noon);
        }
    }
}

void insertBareRangeStarts(const WorkingText& text, const TimeHits& bareStarts, TimeHits& hits) {
    // A bare hour is a time only as the start of its span, which the clock time after it ends: it reads as
    // that time's half of the day or part of the day reads it, or as a bare hour reads.
    for (const TimeHit& bare : bareStarts) {
        const auto next = std::find_if(hits.begin(), hits.end(),
                                       [&](const TimeHit& hit) { return hit.location > bare.location; });
        if (next != hits.end() && joined(text.text(), bare, *next, true)) {
            hits.insert(next, bare);
        }
    }
    if (hits.isEmpty()) {
        return;
    }
    const QStringView before = QStringView(text.text()).left(hits[0].location);
    if (!trimmedView(before).endsWith(u"から")) {
        return;
    }
    const Match match = kBareStartBeforeFrom.firstMatch(before);
    const std::optional<int> hour = readInteger(captureGroup(match, 1));
    if (hour && *hour <= 23) {
        const TimeHit start{
            .hour = *hour, .location = match.capturedStart(1), .length = match.capturedLength(1)};
        hits.insert(hits.begin(), start);
    }
}

void appendBareRangeEnd(const WorkingText& text, TimeHits& hits) {
    if (hits.isEmpty() || !kBareRangeEnd.mayMatch(text.clues()) ||
        (hits.size() >= 2 && joined(text.text(), hits[0], hits[1]))) {
        return;
    }
    const TimeHit& first = hits[0];
    const qsizetype from = first.location + first.length;
    const QStringView after = QStringView(text.text()).mid(from);
    const QStringView connector = trimmedView(after);
    if (connector.isEmpty() || !kConnectorStarts.contains(connector.front())) {
        return;  // without a call: most times stand alone
    }
    const Match match = kBareRangeEnd.firstMatch(after);
    const std::optional<int> hour = readInteger(captureGroup(match, 1));
    if (!hour || *hour > 23) {
        return;
    }
    const TimeHit end{
        .hour = *hour, .location = from + match.capturedStart(1), .length = match.capturedLength(1)};
    if (!overlapsAny(end.location, end.location + end.length, hits)) {
        hits.insert(1, end);
    }
}

bool numberCountsThings(QStringView text, qsizetype numberStart) {
    qsizetype end = numberStart;
    while (end > 0 && isSpaceOrTab(text[end - 1])) {
        --end;
    }
    qsizetype start = end;
    while (start > 0 && isLatinLetter(text[start - 1])) {
        --start;
    }
    const QStringView word = text.mid(start, end - start);
    if (word.isEmpty()) {
        return false;
    }
    // A month makes it a date ("Jan 2-5"), "for" a number of people ("Table for 6"), a plural the things it
    // counts ("chapters 3-5", "pages 10-12"; not "Tues", nor the "hours" of "Office hours 3-5", which are
    // the clock's).
    const bool plural = word.size() >= 3 && (word.back() == u's' || word.back() == u'S') &&
                        word[word.size() - 2].toLower() != u's' && !isDayOrJoiningWord(word) &&
                        !lowersTo(word, QLatin1StringView("hours"));
    return plural || lowersTo(word, QLatin1StringView("for")) || kMonthWord.firstMatch(word).hasMatch() ||
           std::any_of(std::begin(kLabelWords), std::end(kLabelWords),
                       [&](QLatin1StringView label) { return lowersTo(word, label); });
}

std::optional<TimeHits> bareRangeIn(const WorkingText& text, BareRangeBeside beside) {
    if (!kBareRange.mayMatch(text.clues())) {
        return std::nullopt;
    }
    const QStringView characters(text.text());
    for (const Match& match : kBareRange.allMatches(text)) {
        const std::optional<int> start = readInteger(captureGroup(match, 1));
        const std::optional<int> end = readInteger(captureGroup(match, 2));
        if (!start || !end || *start < 1 || *start > 12 || *end < 1 || *end > 12 ||
            numberCountsThings(characters, match.capturedStart())) {
            continue;
        }
        if (beside == BareRangeBeside::day &&
            (!runsForward(*start, *end) ||
             (!dayBesideRange(characters, match.capturedStart(), match.capturedEnd()) &&
              !dayElsewhere(text, match.capturedEnd())))) {
            continue;
        }
        if (beside == BareRangeBeside::end &&
            (!runsForward(*start, *end) || !characters.mid(match.capturedEnd()).trimmed().isEmpty())) {
            continue;
        }
        return TimeHits{
            {.hour = *start, .location = match.capturedStart(1), .length = match.capturedLength(1)},
            {.hour = *end, .location = match.capturedStart(2), .length = match.capturedLength(2)}};
    }
    return std::nullopt;
}

std::optional<TimeResult> takeSpan(WorkingText& text, const TimeHits& hits, std::optional<int> length) {
    if (hits.size() < 2 || !joined(text.text(), hits[0], hits[1])) {
        return std::nullopt;
    }
    const TimeHit& first = hits[0];
    const TimeHit& second = hits[1];
    const int startHour = spanStartHour(first, second);
    const int endHour = spanEndHour(startHour, first.minute, second);
    const bool bare = first.period == TimeHit::Period::none && second.period == TimeHit::Period::none;
    const TimeResult span{.startHour = startHour,
                          .startMinute = first.minute,
                          .endHour = endHour,
                          .endMinute = second.minute,
                          .durationMinutes = length,
                          .namesToday = first.namesToday || second.namesToday,
                          .laterHalfToo = bare && laterHalfToo(first, startHour, endHour)};
    blankOutHits(first.location, second.location + second.length, first, second, text);
    for (const Pattern* particle : {&kUntilAfterSpan, &kFromAfterSpan}) {
        const Match match = particle->firstMatch(text);
        if (match.hasMatch()) {
            blankOut(match.capturedStart(), match.capturedEnd(), text);
        }
    }
    return span;
}

}  // namespace NaturalLanguageEventParser
