// English parts of the day beside a clock time: "at 7 tonight", "7:30 tonight", "tonight at 7:30", "Friday
// night at 9", "at 8 tomorrow night", and spans right before one ("Call 4-5 tonight").
#include "logic/natural_language_time_stage.h"

#include <algorithm>

namespace NaturalLanguageEventParser {

namespace {

// English words for a part of the day beside a clock time; "tonight" and "this ..." name today as well.
const QString kBarePartOfDay = QStringLiteral("(morning|afternoon|evening|night)");

const QString kPartOfDay =
    QStringLiteral("(tonight|this\\s+(?:morning|afternoon|evening)|morning|afternoon|evening|night)");

const std::vector<const char*> kPartOfDayWords = {"tonight", "morning", "afternoon", "evening", "night"};

// A day that may stand between a clock time and its part of the day, or after the part ("at 7:30
// tomorrow night", "Friday night at 9"): the date stage reads it.
const QString kDayBesidePart = dayBesidePartOfDay();

const QString kClock =
    QStringLiteral("(\\d{1,2})(?::([0-5]\\d))?(?![\\d:])(?:\\s*") + amPmSuffix(true) + QStringLiteral(")?");

// The part of the day first: "tonight at 7:30", "evening 7:15", "night Friday at 9". Groups: 1 the part of
// the day before a day, 2 that day, 3 the part of the day alone, 4 "at", 5 hour, 6 minutes, 7 am/pm.
const Pattern kPartOfDayThenClock(kWordStart + QStringLiteral("(?:") + kBarePartOfDay +
                                      QStringLiteral("\\s+(") + kDayBesidePart + QStringLiteral(")|") +
                                      kPartOfDay + QStringLiteral(")\\s+(?:(at)\\s+)?") + kClock + kWordEnd,
                                  kCaseInsensitive, {nullptr, kPartOfDayWords, true});

// The clock time first: "at 7 tonight", "7:30 tonight", "at 8 tomorrow night". Groups: 1 "at", 2 hour,
// 3 minutes, 4 am/pm, 5 a day, 6 the part of the day after it, 7 the part of the day alone.
const Pattern kClockThenPartOfDay(QStringLiteral("(?<![\\d:.\\p{Latin}])(?:(at)\\s+)?") + kClock +
                                      QStringLiteral("\\s+(?:(") + kDayBesidePart + QStringLiteral(")\\s+") +
                                      kBarePartOfDay + QStringLiteral("|") + kPartOfDay +
                                      QStringLiteral(")") + kWordEnd,
                                  kCaseInsensitive, {nullptr, kPartOfDayWords, true});

// A span right before its part of the day, its hours bare or with minutes: "4-5 tonight", "9-1:30 tonight",
// "6 to 8 tomorrow evening", "6 until 8 tonight". Groups: 1-2 the start's hour and minutes, 3-4 the end's, 5
// a day between, 6 the part of the day after it, 7 the part of the day alone.
const Pattern kSpanBeforePart(QStringLiteral("(?<![\\d:時.\\p{Latin}])(\\d{1,2})(?::([0-5]\\d))?\\s*") +
                                  rangeConnector(false) +
                                  QStringLiteral("\\s*(\\d{1,2})(?::([0-5]\\d))?(?![\\d:])\\s+(?:(") +
                                  kDayBesidePart + QStringLiteral(")\\s+") + kBarePartOfDay +
                                  QStringLiteral("|") + kPartOfDay + QStringLiteral(")") + kWordEnd,
                              kCaseInsensitive, {nullptr, kPartOfDayWords, true});

// Whether a phrase of a part of the day names today as well: "tonight", "this evening".
bool namesTodayItself(QStringView part) {
    return lowersTo(part, QLatin1StringView("tonight")) || lowersTo(part.left(4), QLatin1StringView("this"));
}

// Where the groups of a form of a clock time beside a part of the day are.
struct PartOfDayForm {
    const Pattern& pattern;
    int part;     // the part of the day with no day beside it
    int dayPart;  // the part of the day that a day stands beside
    int day;
    int at;
    int hour;  // then minutes and am/pm
    bool partFirst;
};

// Whether the bare number at `start` stands apart as an hour may: after a blank or nothing, and after no word
// that it counts ("chapter 2", "for 6"); the end of a range ("3-5") is read with its start.
bool standsAsBareHour(const WorkingText& text, qsizetype start) {
    return (start == 0 || text.text()[start - 1].isSpace()) && !numberCountsThings(text.text(), start);
}

// A clock time beside an English part of the day, where it has minutes, follows "at" or carries am or pm,
// reads its hour in that part; one with am or pm reads as written, and the word then only accompanies it. A
// bare hour right before a part of today ("Meeting 4 this afternoon", "Call 8 tonight") is that hour in it,
// where it lies in it and counts nothing ("Table for 6 tonight", "Read chapter 2 tonight"). A
// day between them leaves them together ("at 7:30 tomorrow night") and stays for the date stage. The part of
// the day goes with the time unless it names the event with a word beside it ("Game night at 8", "10pm night
// shift"), where it stays in the title and still reads the time.
void appendPartOfDayTimes(const PartOfDayForm& form, const WorkingText& text, TimeHits& hits) {
    for (const Match& match : form.pattern.allMatches(text)) {
        const std::optional<int> written = readInteger(captureGroup(match, form.hour));
        const std::optional<QStringView> minutes = captureGroup(match, form.hour + 1);
        const std::optional<QStringView> suffix = captureGroup(match, form.hour + 2);
        if (!written || *written > 23) {
            continue;
        }
        const int partGroup = captureGroup(match, form.dayPart) ? form.dayPart : form.part;
        const QStringView part = captureGroup(match, partGroup).value_or(QStringView());
        const bool namesToday = namesTodayItself(part);
        const bool dayBetween = captureGroup(match, form.day).has_value();
        const qsizetype partStart = match.capturedStart(partGroup);
        const qsizetype partEnd = match.capturedEnd(partGroup);
        const bool partStays =
            !namesToday && (form.partFirst ? followsNamedWord(text, partStart)
                                           : !dayBetween && precedesNamedWord(text, partEnd));
        // "night" in the event's name places its evening ("Game night at 4"), not the next day's small hours.
        const EnglishPart englishPart = partStays ? asEvening(englishPartIn(part)) : englishPartIn(part);
        HourReading reading = readingOf(englishPart);
        int hour = englishHourIn(*written, englishPart);
        if (!minutes && !suffix && !captureGroup(match, form.at) &&
            (form.partFirst || !namesTodayItself(part) ||
             !standsAsBareHour(text, match.capturedStart(form.hour)) || *written < 1 || *written > 12 ||
             !liesIn(englishPart, hour))) {
            continue;
        }
        if (suffix) {
            reading = hourReadingOf(suffix);
            hour = readHour(*written, reading);
        }
        // The "at" before a clock time stays for the title's clean-up, as before any time.
        const qsizetype clockStart = match.capturedStart(form.hour);
        const qsizetype clockEnd = std::max({match.capturedEnd(form.hour), match.capturedEnd(form.hour + 1),
                                             match.capturedEnd(form.hour + 2)});
        const bool partApart = partStays || dayBetween;
        const qsizetype first = form.partFirst && !partApart ? match.capturedStart() : clockStart;
        const qsizetype last = !form.partFirst && !partApart ? match.capturedEnd() : clockEnd;
        TimeHit hit{.hour = hour,
                    .minute = readInteger(minutes).value_or(0),
                    .location = first,
                    .length = last - first,
                    .period = TimeHit::Period::word,
                    .reading = reading,
                    .namesToday = namesToday};
        if (partApart && !partStays) {
            hit.partLocation = partStart;
            hit.partLength = partEnd - partStart;
        }
        if (hit.minute <= 59 && hour <= kLatestNightHour &&
            !overlapsAny(std::min(first, partStart), std::max(last, partEnd), hits)) {
            hits.append(hit);
        }
    }
}

// A span right before its English part of the day ("Call 4-5 tonight", "Dinner 6-8 tomorrow evening"), its
// hours bare or with minutes: both read in that part, where its start lies in it and its end comes after the
// start; in an evening or a night an end before the start is in the small hours or the morning after ("Party
// 9-1:30 tonight" is 21:00-01:30, "Shift 10-6 tomorrow night" 22:00-06:00). Two hits, the part going with the
// second; a day between stays for the date stage.
void appendSpansBeforePartOfDay(const WorkingText& text, TimeHits& hits) {
    if (!kSpanBeforePart.mayMatch(text.clues())) {
        return;  // without a call: most sentences hold no such span
    }
    for (const Match& match : kSpanBeforePart.allMatches(text)) {
        const std::optional<int> startWritten = readInteger(captureGroup(match, 1));
        const std::optional<int> endWritten = readInteger(captureGroup(match, 3));
        if (!startWritten || !endWritten || *startWritten > 12 || *endWritten > 12) {
            continue;
        }
        const int startMinute = readInteger(captureGroup(match, 2)).value_or(0);
        const int endMinute = readInteger(captureGroup(match, 4)).value_or(0);
        const int partGroup = captureGroup(match, 6) ? 6 : 7;
        const QStringView part = captureGroup(match, partGroup).value_or(QStringView());
        const EnglishPart englishPart = asEvening(englishPartIn(part));
        const int startHour = englishHourIn(*startWritten, englishPart);
        int endHour = englishHourIn(*endWritten, englishPart);
        if (!liesIn(englishPart, startHour)) {
            continue;
        }
        if (endHour * 60 + endMinute <= startHour * 60 + startMinute) {
            if (englishPart != EnglishPart::evening || *endWritten >= *startWritten) {
                continue;
            }
            endHour = *endWritten;  // the assembly puts an end before the start on the next day
        }
        const bool dayBetween = captureGroup(match, 5).has_value();
        const qsizetype partStart = match.capturedStart(partGroup);
        const qsizetype partEnd = match.capturedEnd(partGroup);
        const bool namesToday = namesTodayItself(part);
        if ((!namesToday && !dayBetween && precedesNamedWord(text, partEnd)) ||
            overlapsAny(match.capturedStart(), match.capturedEnd(), hits)) {
            continue;  // "7-9 night shift" names the shift
        }
        const qsizetype startEnd = std::max(match.capturedEnd(1), match.capturedEnd(2));
        const qsizetype endStart = match.capturedStart(3);
        const qsizetype endEnd = dayBetween ? std::max(match.capturedEnd(3), match.capturedEnd(4)) : partEnd;
        const HourReading reading = readingOf(englishPart);
        hits.append({.hour = startHour,
                     .minute = startMinute,
                     .location = match.capturedStart(),
                     .length = startEnd - match.capturedStart(),
                     .period = TimeHit::Period::word,
                     .reading = reading,
                     .namesToday = namesToday});
        TimeHit end{.hour = endHour,
                    .minute = endMinute,
                    .location = endStart,
                    .length = endEnd - endStart,
                    .period = TimeHit::Period::word,
                    .reading = reading,
                    .namesToday = namesToday};
        if (dayBetween) {
            end.partLocation = partStart;
            end.partLength = partEnd - partStart;
        }
        hits.append(end);
    }
}

}  // namespace

// The words before or after a part of the day that make it the day's or the clock's rather than a name's
// ("tomorrow night", "at night", "at 7 evening with Ken"), as against "Game night", "every evening" or "night
// shift".
bool isDayOrJoiningWord(QStringView word) {
    static constexpr QLatin1StringView kWords[] = {QLatin1StringView("tomorrow"),  QLatin1StringView("today"),
                                                   QLatin1StringView("yesterday"), QLatin1StringView("this"),
                                                   QLatin1StringView("next"),      QLatin1StringView("with"),
                                                   QLatin1StringView("and")};
    if (word.endsWith(QLatin1Char('.'))) {
        word.chop(1);
    }
    if (isEnglishGlueWord(word) || std::any_of(std::begin(kWords), std::end(kWords),
                                               [&](QLatin1StringView w) { return lowersTo(word, w); })) {
        return true;
    }
    static const std::vector<const char*> weekdays = englishWeekdayWords();
    return std::any_of(weekdays.begin(), weekdays.end(),
                       [&](const char* weekday) { return lowersTo(word, QLatin1StringView(weekday)); });
}

// The part of the day that the last word of a phrase names ("evening" of "this evening").
EnglishPart englishPartIn(QStringView phrase) {
    qsizetype wordStart = phrase.size();
    while (wordStart > 0 && isLatinLetter(phrase[wordStart - 1])) {
        --wordStart;
    }
    const QStringView word = phrase.mid(wordStart);
    if (lowersTo(word, QLatin1StringView("morning"))) {
        return EnglishPart::morning;
    }
    if (lowersTo(word, QLatin1StringView("afternoon"))) {
        return EnglishPart::afternoon;
    }
    return lowersTo(word, QLatin1StringView("evening")) ? EnglishPart::evening : EnglishPart::night;
}

EnglishPart asEvening(EnglishPart part) {
    return part == EnglishPart::night ? EnglishPart::evening : part;
}

HourReading readingOf(EnglishPart part) {
    switch (part) {
        case EnglishPart::morning:
            return HourReading::morning;
        case EnglishPart::afternoon:
        case EnglishPart::evening:
            return HourReading::afternoon;
        case EnglishPart::night:
            return HourReading::night;
    }
    return HourReading::afternoon;
}

// The hour that a clock time written without am or pm names in an English part of the day: "morning" keeps
// it; "afternoon" puts 1 to 11 after noon; "evening" puts 1 to 11 in the evening and 12 at the midnight that
// ends the day; "night" and "tonight" do so too, but for 1 to 4, the small hours after that midnight, as «夜»
// reads them. An hour after 12 reads as written.
int englishHourIn(int written, EnglishPart part) {
    if (part == EnglishPart::morning) {
        return written;
    }
    if (part == EnglishPart::night && written >= 1 && written <= 12) {
        return readHour(written, HourReading::night);
    }
    if (written >= 1 && written <= 11) {
        return written + 12;
    }
    return written == 12 && part == EnglishPart::evening ? 24 : written;
}

bool liesIn(EnglishPart part, int hour) {
    switch (part) {
        case EnglishPart::morning:
            return hour >= 5 && hour <= 12;
        case EnglishPart::afternoon:
            return hour >= 12 && hour <= 18;
        case EnglishPart::evening:
            return hour >= 16 && hour < 24;
        case EnglishPart::night:
            return hour >= 16 && hour <= kLatestNightHour;
    }
    return false;
}

// Whether a part of the day at `first` follows a word it names ("Game night", "Parents' evening", "every
// evening"): a word of Latin letters just before it, across blanks that no removal left.
bool followsNamedWord(const WorkingText& working, qsizetype first) {
    const QString& text = working.text();
    qsizetype end = first;
    while (end > 0 && text[end - 1].isSpace()) {
        if (working.isRemoval(--end)) {
            return false;
        }
    }
    if (end > 0 && (text[end - 1] == QLatin1Char('\'') || text[end - 1] == QChar(u'’'))) {
        --end;  // "Parents' evening"
    }
    qsizetype start = end;
    while (start > 0 && isLatinLetter(text[start - 1])) {
        --start;
    }
    return start < end && !isDayOrJoiningWord(QStringView(text).mid(start, end - start));
}

// Whether a part of the day ending at `last` comes before a word it names ("10pm night shift").
bool precedesNamedWord(const WorkingText& working, qsizetype last) {
    const QString& text = working.text();
    qsizetype start = last;
    while (start < text.size() && text[start].isSpace()) {
        if (working.isRemoval(start++)) {
            return false;
        }
    }
    qsizetype end = start;
    while (end < text.size() && isLatinLetter(text[end])) {
        ++end;
    }
    return start < end && !isDayOrJoiningWord(QStringView(text).mid(start, end - start));
}

QString dayBesidePartOfDay() {
    return QStringLiteral("(?:(?:on\\s+)?(?:(?:next|this)\\s+)?") + englishWeekdayGroup(false) +
           QStringLiteral("|(?:tomorrow|today)") + kWordEnd + QStringLiteral(")");
}

std::vector<const char*> dayBesidePartOfDayWords() {
    std::vector<const char*> words = englishWeekdayWords();
    words.insert(words.end(), {"tomorrow", "today"});
    return words;
}

void appendTimesBesidePartsOfDay(const WorkingText& text, TimeHits& hits) {
    appendSpansBeforePartOfDay(text, hits);
    // The clock time's own part of the day after it first: in "Game night at 7 tonight" it is "tonight",
    // and "night" names the game.
    appendPartOfDayTimes({kClockThenPartOfDay, 7, 6, 5, 1, 2, false}, text, hits);
    appendPartOfDayTimes({kPartOfDayThenClock, 3, 1, 2, 4, 5, true}, text, hits);
}

}  // namespace NaturalLanguageEventParser
