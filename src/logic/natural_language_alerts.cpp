// The alert stage of the sentence parser: «30分前に通知», «1時間前», «1日前にリマインド», «開始時刻に通知»,
// «通知なし», and "remind me 30 min before", "1 hour before", "a day before", "at start", "no alert". One
// alert at most; a second phrase stays in the title.
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_patterns.h"

namespace NaturalLanguageEventParser {

namespace {

const Pattern kNoAlert(QStringLiteral("(?:通知|アラート|リマインダー?)\\s*(?:は)?\\s*(?:なし|オフ|不要)"),
                       kCaseInsensitive, {u"なオ不"});
const Pattern kEnglishNoAlert(kWordStart + QStringLiteral("no\\s+(?:alerts?|reminders?|notifications?)") +
                                  kWordEnd,
                              kCaseInsensitive, {nullptr, {"no"}});

using AlertBefore = PatternFor<qint64>;  // minutes per unit counted

// A count before the start, then an optional particle and alert word, which are removed with it.
AlertBefore alertBefore(const char16_t* countAndUnit, qint64 minutesPerUnit) {
    return {
        Pattern(QString::fromUtf16(countAndUnit) +
                    QStringLiteral(
                        "(?:\\s*(?:に|で))?\\s*(?:通知|アラート|リマインダー?|リマインド(?:ー)?|お知らせ)?"),
                kCaseInsensitive, {u"前"}),
        minutesPerUnit};
}

// "remind me" or another alert word, an amount and a unit, "before". Groups 1-2 the amount.
const QString kEnglishAlertWord =
    QStringLiteral("(?:(?:remind\\s+me|reminders?|alerts?|notify\\s+me|notifications?)\\s+)?");
AlertBefore englishAlertBefore(const char* unit, qint64 minutesPerUnit) {
    return {Pattern(kWordStart + kEnglishAlertWord + englishAmountGroups(false) + QString::fromLatin1(unit) +
                        kWordEnd + QStringLiteral("\\s+before") + kWordEnd,
                    kCaseInsensitive, {nullptr, {"before"}}),
            minutesPerUnit};
}

// Each Japanese form, then its English one.
const AlertBefore kAlertsBefore[] = {
    alertBefore(u"(\\d{1,2})\\s*日前", 24 * 60), englishAlertBefore("days?", 24 * 60),
    alertBefore(u"(\\d{1,2})\\s*時間前", 60),    englishAlertBefore("(?:hours?|hrs?|h)", 60),
    alertBefore(u"(\\d{1,3})\\s*分前", 1),       englishAlertBefore("(?:minutes?|mins?)", 1),
};

const Pattern kAtStart(
    QStringLiteral("(?:開始(?:時刻)?(?:ちょうど)?|定刻)\\s*(?:に)?\\s*(?:通知|アラート|リマインド)"),
    kCaseInsensitive, {u"開定"});
const Pattern kEnglishAtStart(kWordStart + kEnglishAlertWord + QStringLiteral("at\\s+(?:the\\s+)?start") +
                                  kWordEnd,
                              kCaseInsensitive, {nullptr, {"start"}});

// The amount of a matching form: group 1 of a Japanese form, groups 1-2 of an English one.
std::optional<int> countOf(const Match& match) {
    if (const std::optional<int> count = readInteger(captureGroup(match, 1))) {
        return count;
    }
    const std::optional<double> english =
        match.lastCapturedIndex() >= 2 ? englishAmount(match, 1) : std::nullopt;
    return english ? std::optional<int>(int(*english)) : std::nullopt;
}

}  // namespace

std::optional<QList<qint64>> extractAlerts(WorkingText& text) {
    for (const Pattern* none : {&kNoAlert, &kEnglishNoAlert}) {
        const Match match = none->firstMatch(text);
        if (match.hasMatch()) {
            blankOut(match.capturedStart(), match.capturedEnd(), text);
            return QList<qint64>();
        }
    }
    for (const AlertBefore& form : kAlertsBefore) {
        const Match match = form.pattern.firstMatch(text);
        const std::optional<int> count = match.hasMatch() ? countOf(match) : std::nullopt;
        if (count) {
            blankOut(match.capturedStart(), match.capturedEnd(), text);
            return QList<qint64>{*count * form.value};
        }
    }
    for (const Pattern* start : {&kAtStart, &kEnglishAtStart}) {
        const Match match = start->firstMatch(text);
        if (match.hasMatch()) {
            blankOut(match.capturedStart(), match.capturedEnd(), text);
            return QList<qint64>{0};
        }
    }
    return std::nullopt;
}

}  // namespace NaturalLanguageEventParser
