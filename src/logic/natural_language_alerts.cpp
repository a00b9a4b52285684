// The alert stage of the sentence parser: «30分前に通知», «1時間前», «1日前にリマインド», «開始時刻に通知»,
// «通知なし». One alert at most; a second phrase stays in the title.
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_patterns.h"

namespace NaturalLanguageEventParser {

namespace {

const Pattern kNoAlert(QStringLiteral("(?:通知|アラート|リマインダー?)\\s*(?:は)?\\s*(?:なし|オフ|不要)"),
                       kCaseInsensitive);

using AlertBefore = PatternFor<qint64>;  // minutes per unit counted

// A count before the start, then an optional particle and alert word, which are removed with it.
AlertBefore alertBefore(const char16_t* countAndUnit, qint64 minutesPerUnit) {
    return {
        Pattern(QString::fromUtf16(countAndUnit) +
                    QStringLiteral(
                        "(?:\\s*(?:に|で))?\\s*(?:通知|アラート|リマインダー?|リマインド(?:ー)?|お知らせ)?"),
                kCaseInsensitive),
        minutesPerUnit};
}

const AlertBefore kAlertsBefore[] = {
    alertBefore(u"(\\d{1,2})\\s*日前", 24 * 60),
    alertBefore(u"(\\d{1,2})\\s*時間前", 60),
    alertBefore(u"(\\d{1,3})\\s*分前", 1),
};

const Pattern kAtStart(
    QStringLiteral("(?:開始(?:時刻)?(?:ちょうど)?|定刻)\\s*(?:に)?\\s*(?:通知|アラート|リマインド)"),
    kCaseInsensitive);

}  // namespace

std::optional<QList<qint64>> extractAlerts(WorkingText& text) {
    const QRegularExpressionMatch none = kNoAlert.firstMatch(text.text());
    if (none.hasMatch()) {
        blankOut(none.capturedStart(), none.capturedEnd(), text);
        return QList<qint64>();
    }
    for (const AlertBefore& form : kAlertsBefore) {
        const QRegularExpressionMatch match = form.pattern.firstMatch(text.text());
        const std::optional<int> count = readInteger(captureGroup(match, 1));
        if (match.hasMatch() && count) {
            blankOut(match.capturedStart(), match.capturedEnd(), text);
            return QList<qint64>{*count * form.value};
        }
    }
    const QRegularExpressionMatch atStart = kAtStart.firstMatch(text.text());
    if (atStart.hasMatch()) {
        blankOut(atStart.capturedStart(), atStart.capturedEnd(), text);
        return QList<qint64>{0};
    }
    return std::nullopt;
}

}  // namespace NaturalLanguageEventParser
