// The lengths of the time stage («2時間», «1時間半», «30分間», "for 90 min", "an hour") and the starts given
// from now («2時間後», "in 2 hours", "after 30 minutes").
#include "logic/natural_language_time_stage.h"

#include <cmath>

namespace NaturalLanguageEventParser {

namespace {

// Groups: 1 the hours, 2 "半", 3 "後", which makes it a start from now («2時間後») and no length.
const Pattern kHoursLength(QStringLiteral("(\\d{1,2})\\s*時間(半)?+(\\s*後)?"), kCaseInsensitive, {u"間"});

const Pattern kMinutesLength(QStringLiteral("(\\d{1,3})\\s*分間"), kCaseInsensitive, {u"間"});

const QString kHourUnit = QStringLiteral("(?:hours?|hrs?|h)") + kWordEnd;

const QString kMinuteUnit = QStringLiteral("(?:minutes?|mins?)") + kWordEnd;

const std::vector<const char*> kHourWords = {"hour", "hours", "hr", "hrs", "h"};

const std::vector<const char*> kMinuteWords = {"minute", "minutes", "min", "mins"};

// English lengths, with the "for" before them. Groups: 1 the word before ("for", or "in" and "after",
// which make a start from now and no length), 2-3 the amount, 4 "half an", 5-6 the minutes after the hours.
const Pattern kEnglishHoursLength(kWordStart + QStringLiteral("(?:(for|in|after)\\s+)?(?:") +
                                      englishAmountGroups(true) + QStringLiteral("|") + kWordStart +
                                      QStringLiteral("(half\\s+an)\\s+)") + kHourUnit +
                                      QStringLiteral("(?:\\s*(?:and\\s+)?") + englishAmountGroups(false) +
                                      kMinuteUnit + QStringLiteral(")?"),
                                  kCaseInsensitive, {nullptr, kHourWords});

const Pattern kEnglishMinutesLength(kWordStart + QStringLiteral("(?:(for|in|after)\\s+)?") +
                                        englishAmountGroups(false) + kMinuteUnit,
                                    kCaseInsensitive, {nullptr, kMinuteWords});

// A start from now. Groups: 1-2 the amount, 3 "half an", 4 the unit, 5 minutes after hours.
const Pattern kFromNow(kWordStart + QStringLiteral("(?:in|after)\\s+(?:") + englishAmountGroups(true) +
                           QStringLiteral("|") + kWordStart + QStringLiteral("(half\\s+an)\\s+)(") +
                           QStringLiteral("hours?|hrs?|h|minutes?|mins?") + QStringLiteral(")") + kWordEnd +
                           QStringLiteral("(?:\\s*(?:and\\s+)?([0-9]{1,2})\\s*") + kMinuteUnit +
                           QStringLiteral(")?"),
                       kCaseInsensitive, {nullptr, {"in", "after"}});

constexpr int kMinutesPerDay = 24 * 60;

// A start so many minutes from now, within a day: the assembly places it on today or, when it has passed,
// tomorrow. Absent for none or a day or more.
std::optional<TimeHit> fromNow(qint64 minutes, const Match& match, const QDateTime& now,
                               const AppCalendar& calendar) {
    if (minutes < 1 || minutes >= kMinutesPerDay) {
        return std::nullopt;
    }
    const QTime at = calendar.timeOf(now.addSecs(minutes * 60));
    return TimeHit{at.hour(), at.minute(), match.capturedStart(), match.capturedLength(),
                   TimeHit::Period::word};
}

// The English lengths of the text, added up and taken out; a count after "in" or "after" is a start, not
// a length, and stays for the clock times.
std::optional<int> takeEnglishLength(WorkingText& text) {
    std::optional<int> length;
    for (const Pattern* pattern : {&kEnglishHoursLength, &kEnglishMinutesLength}) {
        const bool hours = pattern == &kEnglishHoursLength;
        for (const Match& match : pattern->allMatches(text)) {
            const QStringView before = captureGroup(match, 1).value_or(QStringView());
            if (lowersTo(before, QLatin1StringView("in")) || lowersTo(before, QLatin1StringView("after"))) {
                continue;
            }
            std::optional<double> amount = englishAmount(match, 2);
            if (hours && captureGroup(match, 4)) {
                amount = 0.5;
            }
            if (!amount) {
                continue;
            }
            int minutes = int(std::lround(*amount * (hours ? 60 : 1)));
            if (hours) {
                minutes += int(std::lround(englishAmount(match, 5).value_or(0)));
            }
            length = length.value_or(0) + minutes;
            blankOut(match.capturedStart(), match.capturedEnd(), text);
            break;
        }
    }
    return length;
}

}  // namespace

Lengths takeLengths(WorkingText& text) {
    Lengths found;
    for (const Match& hours : kHoursLength.allMatches(text)) {
        found.hoursNamed = true;
        if (captureGroup(hours, 3)) {
            continue;
        }
        found.minutes =
            readInteger(captureGroup(hours, 1)).value_or(0) * 60 + (captureGroup(hours, 2) ? 30 : 0);
        blankOut(hours.capturedStart(), hours.capturedEnd(), text);
        break;
    }
    const Match minutes = kMinutesLength.firstMatch(text);
    if (minutes.hasMatch()) {
        found.minutes = found.minutes.value_or(0) + readInteger(captureGroup(minutes, 1)).value_or(0);
        blankOut(minutes.capturedStart(), minutes.capturedEnd(), text);
    }
    if (const std::optional<int> english = takeEnglishLength(text)) {
        found.minutes = found.minutes.value_or(0) + *english;
    }
    return found;
}

void appendHoursFromNow(const WorkingText& text, const QDateTime& now, const AppCalendar& calendar,
                        TimeHits& hits) {
    for (const Match& match : kHoursLength.allMatches(text)) {
        if (!captureGroup(match, 3)) {
            continue;
        }
        const std::optional<int> hours = readInteger(captureGroup(match, 1));
        const std::optional<TimeHit> hit =
            hours ? fromNow(qint64(*hours) * 60 + (captureGroup(match, 2) ? 30 : 0), match, now, calendar)
                  : std::nullopt;
        if (hit && !overlapsAny(match.capturedStart(), match.capturedEnd(), hits)) {
            hits.append(*hit);
        }
    }
}

void appendEnglishStartsFromNow(const WorkingText& text, const QDateTime& now, const AppCalendar& calendar,
                                TimeHits& hits) {
    for (const Match& match : kFromNow.allMatches(text)) {
        std::optional<double> amount =
            captureGroup(match, 3) ? std::optional<double>(0.5) : englishAmount(match, 1);
        const bool hours =
            captureGroup(match, 4).value_or(QStringView()).startsWith(QLatin1Char('h'), Qt::CaseInsensitive);
        const qint64 minutes = amount ? std::llround(*amount * (hours ? 60 : 1)) +
                                            (hours ? readInteger(captureGroup(match, 5)).value_or(0) : 0)
                                      : 0;
        const std::optional<TimeHit> hit = fromNow(minutes, match, now, calendar);
        if (hit && !overlapsAny(match.capturedStart(), match.capturedEnd(), hits)) {
            hits.append(*hit);
        }
    }
}

}  // namespace NaturalLanguageEventParser
