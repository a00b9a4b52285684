#include "logic/series_move_refusal.h"

#include "foundation/app_time_zone.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/rbnf.h>

#include <map>
#include <set>

namespace SeriesRules {

namespace {

using Kind = MoveRefusalReason::Kind;

// The months between two days: 1 for the next month.
int monthsBetween(const QDate& from, const QDate& to) {
    return (to.year() - from.year()) * 12 + to.month() - from.month();
}

// Times of one day whose meetings would go to different days: the first time of the fewer going one way,
// then the first of the others.
std::optional<QList<QTime>> timesGoingApart(const std::vector<WallTime>& sources, const Forms::Move& move) {
    std::map<QDate, std::map<qint64, std::vector<QTime>>> byDay;
    for (const WallTime& source : sources) {
        byDay[source.date][source.date.daysTo(move.applied(source).date)].push_back(source.time);
    }
    for (const auto& [day, byDays] : byDay) {
        if (byDays.size() < 2) {
            continue;
        }
        const std::vector<QTime>* fewer = &byDays.cbegin()->second;
        const std::vector<QTime>* others = &std::next(byDays.cbegin())->second;
        if (others->size() < fewer->size()) {
            std::swap(fewer, others);
        }
        return QList<QTime>{fewer->front(), others->front()};
    }
    return std::nullopt;
}

// A date of the month its months lack: the first day of the sources that some of their months do not
// have as many days on, while others do (the 30th moved to the 31st: April has no 31st, May has); none
// where each lands in its month, or none does (29 February moved to 1 March asks for no 30th).
std::optional<MoveRefusalReason> dayMonthsLack(const std::vector<WallTime>& sources,
                                               const Forms::Move& move) {
    struct Lacking {
        int movedDay = 0;
        std::set<int> months;  // without it
        bool keptSomewhere = false;
    };
    std::map<int, Lacking> byDay;
    for (const WallTime& source : sources) {
        const int day = source.date.day();
        const int movedDay = day + int(source.date.daysTo(move.applied(source).date));
        Lacking& found = byDay.try_emplace(day, Lacking{movedDay, {}, false}).first->second;
        if (found.movedDay != movedDay) {
            continue;
        }
        if (movedDay > source.date.daysInMonth()) {
            found.months.insert(source.date.month());
        } else {
            found.keptSomewhere = true;
        }
    }
    for (const auto& [day, found] : byDay) {
        const int movedDay = found.movedDay;
        const std::set<int>& lacking = found.months;
        if (lacking.empty() || !found.keptSomewhere || movedDay > 31) {
            continue;
        }
        const QList<int> months(lacking.cbegin(), lacking.cend());
        return MoveRefusalReason{
            months == QList<int>{2} && movedDay == 29 ? Kind::leapDay : Kind::monthsLackDay,
            months,
            movedDay,
            {}};
    }
    return std::nullopt;
}

// The months whose meetings would move into another month where others' would not: those of the months
// of the year that do so in some years only, else those that always do.
std::optional<MoveRefusalReason> monthsMovingApart(const std::vector<WallTime>& sources,
                                                   const Forms::Move& move) {
    std::map<int, std::set<int>> shiftsByMonth;
    std::set<int> shifts;
    for (const WallTime& source : sources) {
        const int shift = monthsBetween(source.date, move.applied(source).date);
        shiftsByMonth[source.date.month()].insert(shift);
        shifts.insert(shift);
    }
    if (shifts.size() < 2) {
        return std::nullopt;
    }
    QList<int> someYears;
    QList<int> always;
    for (const auto& [month, ofMonth] : shiftsByMonth) {
        if (ofMonth.size() > 1) {
            someYears.append(month);
        } else if (!ofMonth.contains(0)) {
            always.append(month);
        }
    }
    if (someYears.size() == 12) {
        return MoveRefusalReason{Kind::someMonthsIntoOtherMonth, {}, 0, {}};
    }
    if (!someYears.isEmpty()) {
        return MoveRefusalReason{Kind::monthsIntoOtherMonth, someYears, 0, {}};
    }
    if (!always.isEmpty() && always.size() < qsizetype(shiftsByMonth.size())) {
        return MoveRefusalReason{Kind::monthsIntoOtherMonth, always, 0, {}};
    }
    return std::nullopt;
}

// ---- the words

// A day of the month as the interface language counts it ("31st", "31.").
QString ordinalDay(int day) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::RuleBasedNumberFormat format(icu::URBNF_ORDINAL,
                                            icu::Locale(chosenLanguage().toUtf8().constData()), status);
    if (U_FAILURE(status)) {
        return QString::number(day);
    }
    icu::UnicodeString text;
    format.format(int32_t(day), text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Names in the interface language, listed as it lists them ("April, June, September, and November").
QString listed(const QStringList& names) {
    return QLocale(chosenLanguage()).createSeparatedList(names);
}

QString monthNames(const QList<int>& months) {
    const DateFormatter format = makeDateFormatter(QStringLiteral("LLLL"));
    QStringList names;
    for (const int month : months) {
        names.append(format.format(QDateTime(QDate(2001, month, 15), QTime(12, 0), appTimeZone())));
    }
    return listed(names);
}

QString timeName(const QTime& time) {
    return makeDateFormatter(QStringLiteral("jmm"))
        .format(QDateTime(QDate(2001, 1, 15), time, appTimeZone()));
}

struct RefusalText {
    QString japanese;
    QString english;
    QList<FormatArg> arguments;
};

// A day in the interface language as `pattern` shows it.
QString formattedDay(const QString& pattern, const QDate& day) {
    return makeDateFormatter(pattern).format(QDateTime(day, QTime(12, 0), appTimeZone()));
}

// A day in the interface language ("1 May", "5月1日"), of a year that is named beside it.
QString dayName(const QDate& day) {
    return formattedDay(QStringLiteral("MMMMd"), day);
}

// A month of a year, or a year ("May 2027", "2027年5月"; "2027", "2027年").
QString periodName(const QDate& first, bool ofYears) {
    return formattedDay(ofYears ? QStringLiteral("y") : QStringLiteral("yMMMM"), first);
}

// The month (year) a day lies in, as the meeting of that month is named ("April’s meeting").
QString periodOf(const QDate& day, bool ofYears) {
    return ofYears ? periodName(day, true) : monthNames({day.month()});
}

RefusalText textOf(const MoveRefusalReason& reason) {
    switch (reason.kind) {
        case Kind::monthsLackDay:
            return {
                QStringLiteral(
                    "%1$@には%3$d日がなく、すべての回をこの予定と同じだけ動かす繰り返しの規則が見つからない"
                    "ため、変更しませんでした。この予定だけを動かすには「この予定のみ」を選んでください。"),
                QStringLiteral("There is no %2$@ in %1$@, and no repeat rule was found that moves every "
                               "meeting as far as this one, so nothing was changed. To move this event "
                               "alone, choose “This event only”."),
                {monthNames(reason.months), ordinalDay(reason.day), reason.day}};
        case Kind::leapDay:
            return {
                QStringLiteral(
                    "2月29日はうるう年にしかなく、すべての回をこの予定と同じだけ動かす繰り返しの規則が見つ"
                    "からないため、変更しませんでした。この予定だけを動かすには「この予定のみ」を選んでく"
                    "ださい。"),
                QStringLiteral("February has a 29th only in leap years, and no repeat rule was found that "
                               "moves every meeting as far as this one, so nothing was changed. To move "
                               "this event alone, choose “This event only”."),
                {}};
        case Kind::someMonthsIntoOtherMonth:
            return {
                QStringLiteral(
                    "月によって回が別の月に移ったり移らなかったりし、すべての回をこの予定と同じだけ動かす"
                    "繰り返しの規則が見つからないため、変更しませんでした。この予定だけを動かすには「この"
                    "予定のみ」を選んでください。"),
                QStringLiteral("In some months the meeting would move into another month and in others it "
                               "would not, and no repeat rule was found that moves every meeting as far as "
                               "this one, so nothing was changed. To move this event alone, choose “This "
                               "event only”."),
                {}};
        case Kind::monthsIntoOtherMonth:
            return {
                QStringLiteral(
                    "%1$@の回が別の月に移り、ほかの回は移らず、すべての回をこの予定と同じだけ動かす繰り返"
                    "しの規則が見つからないため、変更しませんでした。この予定だけを動かすには「この予定の"
                    "み」を選んでください。"),
                QStringLiteral("Meetings in %1$@ would move into another month while others would not, and "
                               "no repeat rule was found that moves every meeting as far as this one, so "
                               "nothing was changed. To move this event alone, choose “This event only”."),
                {monthNames(reason.months)}};
        case Kind::timesOnOtherDays:
            return {
                QStringLiteral(
                    "%1$@の回が%2$@の回とは別の日に移り、すべての回をこの予定と同じだけ動かす繰り返しの規"
                    "則が見つからないため、変更しませんでした。この予定だけを動かすには「この予定のみ」を"
                    "選んでください。"),
                QStringLiteral("The meetings at %1$@ would move to another day than those at %2$@, and no "
                               "repeat rule was found that moves every meeting as far as this one, so "
                               "nothing was changed. To move this event alone, choose “This event only”."),
                {timeName(reason.times.value(0)), timeName(reason.times.value(1))}};
        case Kind::tooManyMeetings:
            return {
                QStringLiteral(
                    "この繰り返しは回数が多すぎて各回の移動先を求められないため、変更しませんでした。"
                    "この予定だけを動かすには「この予定のみ」を選んでください。"),
                QStringLiteral("This series repeats too often to work out where each meeting would go, so "
                               "nothing was changed. To move this event alone, choose “This event only”."),
                {}};
        case Kind::clocksChange:
            return {QStringLiteral(
                        "時間や分ごとに繰り返す予定の途中で時計が切り替わり（夏時間）、各回の移動先を求められ"
                        "ないため、"
                        "変更しませんでした。この予定だけを動かすには「この予定のみ」を選んでください。"),
                    QStringLiteral(
                        "The clocks change while this series repeats by the hour or minute, and where each "
                        "meeting would go across the change is not worked out, so nothing was changed. To "
                        "move this event alone, choose “This event only”."),
                    {}};
        case Kind::crowded: {
            const Exactness::Crowding& crowding = reason.crowding;
            const QDate ownFrom = crowding.companionFrom.date;
            const bool own = ownFrom.year() == crowding.period.year() &&
                             (crowding.ofYears || ownFrom.month() == crowding.period.month());
            const QString period = periodName(crowding.period, crowding.ofYears);
            const QString visitor = periodOf(crowding.visitorFrom.date, crowding.ofYears);
            const QString visitorTo = dayName(crowding.visitorTo.date);
            const QString companionTo = dayName(crowding.companionTo.date);
            if (own) {
                return {
                    QStringLiteral(
                        "%1$@に、%3$@に移る%2$@の回と、%4$@に移るもとからの回の2回が入るため、変更しませ"
                        "んでした。この予定だけを動かすには「この予定のみ」を選んでください。"),
                    QStringLiteral("%1$@ would hold %2$@’s meeting, moved to %3$@, beside its own on %4$@, "
                                   "so nothing was changed. To move this event alone, choose “This event "
                                   "only”."),
                    {period, visitor, visitorTo, companionTo}};
            }
            return {
                QStringLiteral(
                    "%1$@に、%3$@に移る%2$@の回と、%5$@に移る%4$@の回の2回が入るため、変更しませんでした。"
                    "この予定だけを動かすには「この予定のみ」を選んでください。"),
                QStringLiteral("%1$@ would hold %2$@’s meeting, moved to %3$@, beside %4$@’s, moved to "
                               "%5$@, so nothing was changed. To move this event alone, choose “This event "
                               "only”."),
                {period, visitor, visitorTo, periodOf(crowding.companionFrom.date, crowding.ofYears),
                 companionTo}};
        }
        case Kind::unsaid:
            break;
    }
    return {
        QStringLiteral("すべての回をこの予定と同じだけ動かす繰り返しの規則が見つからないため、変更しません"
                       "でした。この予定だけを動かすには「この予定のみ」を選んでください。"),
        QStringLiteral("No repeat rule was found that moves every meeting as far as this one, so nothing "
                       "was changed. To move this event alone, choose “This event only”."),
        {}};
}

AppError refusalError(const MoveRefusalReason& reason) {
    RefusalText text = textOf(reason);
    return AppError(std::move(text.japanese), std::move(text.english), std::move(text.arguments));
}

}  // namespace

MoveRefusalReason refusalReason(const std::vector<WallTime>& sources, const Forms::Move& move, bool byDates) {
    if (sources.empty()) {
        return {};
    }
    if (const std::optional<QList<QTime>> times = timesGoingApart(sources, move)) {
        return {Kind::timesOnOtherDays, {}, 0, *times};
    }
    if (byDates) {
        if (const std::optional<MoveRefusalReason> lacking = dayMonthsLack(sources, move)) {
            return *lacking;
        }
    }
    return monthsMovingApart(sources, move).value_or(MoveRefusalReason{});
}

SeriesMoveRefusal::SeriesMoveRefusal(const MoveRefusalReason& reason)
    : AppError(refusalError(reason)), m_reason(reason) {}

}  // namespace SeriesRules
