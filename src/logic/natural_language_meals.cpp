// Meals and gatherings, which place a bare hour in the part of the day they name and name the event
// themselves.
#include "logic/natural_language_time_stage.h"

#include <algorithm>
#include <iterator>

namespace NaturalLanguageEventParser {

namespace {

// How each meal reads a bare hour: breakfast as written, lunch as midday (1 to 6 after noon), dinner and a
// gathering in the afternoon and evening; and the same as the hours it is held, where it is booked or placed
// as a kind of event.
struct MealHours {
    HourReading reading;
    HoursHeld held;
};
constexpr MealHours kMealHours[] = {{HourReading::asWritten, {1, 13}},
                                    {HourReading::midday, {7, 19}},
                                    {HourReading::afternoon, {12, kHoursPerDay}},
                                    {HourReading::afternoon, {12, kHoursPerDay}}};

// Words before a gathering that make it a children's, held by day: "Kids birthday party", "Children's
// party". Apostrophes are left out of the comparison ("kid's", "kids’").
constexpr QLatin1StringView kChildrenWords[] = {QLatin1StringView("kids"),     QLatin1StringView("kid"),
                                                QLatin1StringView("children"), QLatin1StringView("childrens"),
                                                QLatin1StringView("childs"),   QLatin1StringView("toddler"),
                                                QLatin1StringView("toddlers")};

// Whether a word of the sentence before `first` says the gathering there is a children's.
bool forChildren(QStringView text, qsizetype first) {
    for (qsizetype i = 0; i < first;) {
        if (!isLatinLetter(text[i])) {
            ++i;
            continue;
        }
        QString word;
        for (; i < first && (isLatinLetter(text[i]) || text[i] == u'\'' || text[i] == u'’'); ++i) {
            if (isLatinLetter(text[i])) {
                word.append(text[i]);
            }
        }
        if (std::any_of(std::begin(kChildrenWords), std::end(kChildrenWords),
                        [&](QLatin1StringView child) { return lowersTo(word, child); })) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Meals, which place a bare hour in the part of the day they name («夕食 7時», "Dinner at 7", «ランチ 1時»)
// and name the event. Their compounds are meals too («夕食会», «ランチ会», «クリスマスディナー»). A gathering
// places it in the evening as dinner does («飲み会 7時», «忘年会 7時»), but not as the hall of one
// («宴会場») nor before «の», where the event is only about it («送別会の会場予約 11時»). Groups: 1
// breakfast, 2 lunch, 3 dinner, 4 a gathering.
const Pattern kJapaneseMeal(
    QStringLiteral(
        "(朝食|朝ごはん|朝ご飯|朝飯|モーニング)|(昼食|昼ごはん|昼ご飯|昼飯|ランチ)|"
        "(夕食|夕飯|夕ごはん|夕ご飯|晩ごはん|晩ご飯|晩飯|夜ごはん|夜ご飯|ディナー)|"
        "((?:飲み会|忘年会|新年会|歓迎会|送別会|懇親会|女子会|宴会|打ち上げ|会食|二次会|三次会|同窓会|"
        "壮行会|家飲み|宅飲み)(?![場の]))"),
    kNoOptions, {u"朝昼ラ夕晩夜デモ飲忘新歓送懇女宴げ食次同壮"});

const Pattern kEnglishMeal(
    kWordStart + QStringLiteral("(?:(breakfast)|(lunch|brunch)|(dinner|supper)|(party|drinks))") + kWordEnd,
    kCaseInsensitive, {nullptr, {"breakfast", "lunch", "brunch", "dinner", "supper", "party", "drinks"}});

HourReading mealReading(const Match& match) {
    return kMealHours[mealGroupOf(match) - 1].reading;
}

HoursHeld mealHoursHeld(MealGroup meal) {
    return kMealHours[meal - 1].held;
}

MealGroup mealGroupOf(const Match& match) {
    return MealGroup(std::clamp(match.lastCapturedIndex(), int(kBreakfast), int(kGathering)));
}

bool isChildrensGathering(const WorkingText& text, const Match& gathering) {
    return forChildren(text.text(), gathering.capturedStart());
}

}  // namespace NaturalLanguageEventParser
