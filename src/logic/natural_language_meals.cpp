// Meals and gatherings, which place a bare hour in the part of the day they name and name the event
// themselves.
#include "logic/natural_language_time_stage.h"

#include <algorithm>
#include <iterator>

namespace NaturalLanguageEventParser {

namespace {

enum MealGroup { kBreakfast = 1, kLunch, kDinner, kGathering };

// How each meal reads a bare hour: breakfast as written, lunch as midday (1 to 6 after noon), dinner and a
// gathering in the afternoon and evening.
constexpr HourReading kMealReadings[] = {HourReading::asWritten, HourReading::midday, HourReading::afternoon,
                                         HourReading::afternoon};

// What is done for a gathering rather than at it, written after it: «飲み会 店探し», «歓迎会 会場予約»,
// «歓迎会 お店 予約», «送別会 プレゼント 買う», «忘年会 出欠確認», «新年会幹事», «打ち上げ用 買い出し»,
// "Party planning", "Party venue booking". The hour is then the task's.
constexpr QStringView kJapaneseTasks[] = {
    u"予約",       u"探し",         u"確認",     u"準備", u"手配", u"連絡",       u"下見", u"相談",
    u"打ち合わせ", u"打合せ",       u"申し込み", u"申込", u"支払", u"精算",       u"集金", u"買い出し",
    u"買出し",     u"出欠",         u"案内",     u"企画", u"調整", u"決め",       u"選び", u"作成",
    u"送付",       u"返信",         u"締切",     u"〆切", u"招待", u"会議",       u"練習", u"リハ",
    u"見積",       u"ミーティング", u"店",       u"会場", u"買",   u"プレゼント", u"電話", u"幹事",
    u"用",         u"受け取り",     u"受取"};
constexpr QLatin1StringView kEnglishTasks[] = {
    QLatin1StringView("planning"),    QLatin1StringView("prep"),    QLatin1StringView("preparation"),
    QLatin1StringView("setup"),       QLatin1StringView("cleanup"), QLatin1StringView("shopping"),
    QLatin1StringView("supplies"),    QLatin1StringView("invites"), QLatin1StringView("invitations"),
    QLatin1StringView("meeting"),     QLatin1StringView("venue"),   QLatin1StringView("booking"),
    QLatin1StringView("reservation"), QLatin1StringView("gift"),    QLatin1StringView("gifts")};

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

// Whether the word after a gathering, glued to it or across blanks, names a task done for it.
bool taskFollows(QStringView text, qsizetype from) {
    qsizetype first = from;
    while (first < text.size() && text[first].isSpace()) {
        ++first;
    }
    qsizetype last = first;
    if (first < text.size() && isLatinLetter(text[first])) {
        while (last < text.size() && isLatinLetter(text[last])) {
            ++last;
        }
        const QStringView word = text.mid(first, last - first);
        return std::any_of(std::begin(kEnglishTasks), std::end(kEnglishTasks),
                           [&](QLatin1StringView task) { return lowersTo(word, task); });
    }
    while (last < text.size() && isKanaOrIdeograph(text[last])) {
        ++last;
    }
    const QStringView word = text.mid(first, last - first);
    return std::any_of(std::begin(kJapaneseTasks), std::end(kJapaneseTasks),
                       [&](QStringView task) { return word.contains(task); });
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
    return kMealReadings[std::clamp(match.lastCapturedIndex(), int(kBreakfast), int(kGathering)) - 1];
}

std::optional<Match> mealPlacingHour(const Pattern& meals, const WorkingText& text) {
    std::optional<Match> gathering;
    for (const Match& match : meals.allMatches(text)) {
        if (match.lastCapturedIndex() != kGathering) {
            return match;
        }
        if (!gathering && !taskFollows(text.text(), match.capturedEnd()) &&
            !forChildren(text.text(), match.capturedStart())) {
            gathering = match;
        }
    }
    return gathering;
}

}  // namespace NaturalLanguageEventParser
