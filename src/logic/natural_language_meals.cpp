// Meals and gatherings, which place a bare hour in the part of the day they name and name the event
// themselves.
#include "logic/natural_language_time_stage.h"

#include <algorithm>

namespace NaturalLanguageEventParser {

namespace {

// How each meal reads a bare hour: breakfast as written, lunch as midday (1 to 6 after noon), dinner in the
// afternoon and evening.
constexpr HourReading kMealReadings[] = {HourReading::asWritten, HourReading::midday, HourReading::afternoon};

}  // namespace

// Meals, which place a bare hour in the part of the day they name («夕食 7時», "Dinner at 7", «ランチ 1時»)
// and name the event. Their compounds are meals too («夕食会», «ランチ会», «クリスマスディナー»). A gathering
// places it in the evening as dinner does («飲み会 7時», «忘年会 7時»), but not as the hall of one
// («宴会場») nor before «の», where the event is only about it («送別会の会場予約 11時»). Groups: 1
// breakfast, 2 lunch, 3 dinner or a gathering.
const Pattern kJapaneseMeal(
    QStringLiteral("(朝食|朝ごはん|朝ご飯|朝飯)|(昼食|昼ごはん|昼ご飯|昼飯|ランチ)|"
                   "(夕食|夕飯|夕ごはん|夕ご飯|晩ごはん|晩ご飯|晩飯|夜ごはん|夜ご飯|ディナー|"
                   "(?:飲み会|忘年会|新年会|歓迎会|送別会|懇親会|女子会|宴会|打ち上げ|会食)(?![場の]))"),
    kNoOptions, {u"朝昼ラ夕晩夜デ飲忘新歓送懇女宴げ食"});

const Pattern kEnglishMeal(kWordStart + QStringLiteral("(?:(breakfast)|(lunch|brunch)|(dinner|supper))") +
                               kWordEnd,
                           kCaseInsensitive, {nullptr, {"breakfast", "lunch", "brunch", "dinner", "supper"}});

HourReading mealReading(const Match& match) {
    return kMealReadings[std::clamp(match.lastCapturedIndex(), 1, 3) - 1];
}

}  // namespace NaturalLanguageEventParser
