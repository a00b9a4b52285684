// Which word of a sentence names its event, and so the kind of event and the hours it is held. The event is
// named by the last word of a kind in the event's own words: the last word of a compound («連絡会議» is a
// meeting), the word after «の» («塾の送り» a drop-off), the head of an English phrase ("Train station
// meeting"). What stands around the event names nothing while the event's own words name a kind: a place
// (after "at", "@", «で», «にて»), people ("with the guys"), a purpose ("for the party", "about"), things
// brought ("bring gifts", «持参»), a remark («店は未定») and the words after a comma. A booking, a drop-off
// and a call take their hours from what they are about: what is booked, the lesson, who is called.
#include "logic/natural_language_kinds_of_event.h"
#include "logic/natural_language_time_stage.h"

#include <algorithm>
#include <vector>

namespace NaturalLanguageEventParser {

namespace {

// Booked, what is held in the evening is booked by day too: at 10 or 11 the booking of a dinner, a party or a
// night out is the task of booking it («飲み会の店予約 11時», "Party venue booking at 11").
constexpr HoursHeld kEveningBooked{10, 22};

// Words that name children: a film with them is a morning show («映画 子供 10時», "Movie with kids at 10").
const Pattern kChildren(QStringLiteral("子供|子ども|こども|キッズ|親子|息子|娘|") + kWordStart +
                            QStringLiteral("(?:kids?|children|child|family|sons?|daughters?|toddlers?)") +
                            kWordEnd,
                        kCaseInsensitive,
                        {u"子こキ親息娘",
                         {"kid", "kids", "children", "child", "family", "son", "sons", "daughter",
                          "daughters", "toddler", "toddlers"}});

// A number of people booked for: a table («2人 予約», "Booking for 4").
const Pattern kPartySize(QStringLiteral("\\d+\\s*(?:人|名)|") + kWordStart + QStringLiteral("for\\s+\\d+") +
                             kWordEnd,
                         kCaseInsensitive, {u"人名", {"for"}});

// English words that begin what stands around the event: a place, people, a purpose, a time beside it, things
// brought; and "@". Not before a number, where they begin a time or a count ("at 7", "for 2").
const Pattern kEnglishAside(
    QStringLiteral("@|") + kWordStart +
        QStringLiteral("(?:at|with|for|about|after|before|bring|bringing|brought)") + kWordEnd +
        QStringLiteral("(?!\\s*\\d)"),
    kCaseInsensitive,
    {u"@", {"at", "with", "for", "about", "after", "before", "bring", "bringing", "brought"}});

// Japanese particles and words after which what comes before stands around the event: a place («居酒屋で»,
// «会場にて»), a remark («店は未定», «店が決まったら»), things brought («プレゼント持参»). Only after a kanji
// or katakana, where they end a noun.
const Pattern kJapaneseAside(QStringLiteral("(?<=[\\p{Han}\\p{Katakana}ー])(?:にて|で|は|が|持参)"),
                             kNoOptions, {u"にでは持が"});

// A word of the sentence that names a kind: where it stands, and its row or its meal.
struct KindWord {
    qsizetype first = 0;
    qsizetype last = 0;
    const KindOfEvent* kind = nullptr;
    MealGroup meal = kBreakfast;  // where `kind` is null
    bool childrens = false;       // a children's gathering («Kids birthday party»), held by day
    int clause = 0;               // how many commas stand before it
    bool aside = false;           // it stands around the event
};

bool isComma(QChar c) {
    return c == u',' || c == u'、' || c == u'，' || c == u'。';
}

bool isRole(const KindWord& word, KindRole role) {
    return word.kind && word.kind->role == role;
}

using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;

// Where the words around the event stand: in English from the joining word to the next number or comma, in
// Japanese from the start of the word before the particle to its end.
Ranges asidesIn(const WorkingText& text) {
    const QStringView characters(text.text());
    Ranges asides;
    for (const Match& match : kEnglishAside.allMatches(text)) {
        if (!asides.empty() && match.capturedStart() < asides.back().second) {
            continue;  // inside the one before, which runs as far
        }
        qsizetype end = match.capturedEnd();
        while (end < characters.size() && !characters[end].isDigit() && !isComma(characters[end])) {
            ++end;
        }
        asides.emplace_back(match.capturedStart(), end);
    }
    qsizetype previousEnd = 0;
    for (const Match& match : kJapaneseAside.allMatches(text)) {
        const qsizetype end = match.capturedEnd();
        qsizetype start = match.capturedStart();
        // Back to the start of the word, or to the aside before it in the same word.
        while (start > previousEnd && !characters[start - 1].isSpace() && !isComma(characters[start - 1])) {
            --start;
        }
        previousEnd = end;
        asides.emplace_back(start, end);
    }
    return asides;
}

// The words of a kind in the text, in text order: the words of the time of day wherever they stand, the
// others as far as the end of the first clause that holds one, after which they name nothing; where two
// overlap, the longer («飲み会» over «飲み», "Pick up kids" over "Pick up"), of two as long the earlier row.
std::vector<KindWord> wordsIn(const WorkingText& text) {
    const QStringView characters(text.text());
    std::vector<qsizetype> commas;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (isComma(characters[i])) {
            commas.push_back(i);
        }
    }
    const auto clauseEnd = [&](qsizetype at) {
        const auto comma = std::upper_bound(commas.begin(), commas.end(), at);
        return comma == commas.end() ? characters.size() : *comma;
    };
    qsizetype limit = characters.size();
    std::vector<KindWord> found;
    const auto add = [&](const Match& match, KindWord word) {
        word.first = match.capturedStart();
        word.last = match.capturedEnd();
        found.push_back(word);
    };
    for (const KindOfEvent& kind : kindsOfEvent()) {
        if (kind.role == KindRole::partOfTheDay) {
            for (const Match& match : kind.words.allMatches(text)) {
                add(match, {.kind = &kind});
            }
            continue;
        }
        for (const Match& match : kind.words.allMatches(text, limit)) {
            if (match.capturedStart() >= limit) {
                break;
            }
            add(match, {.kind = &kind});
            limit = std::min(limit, clauseEnd(match.capturedStart()));
        }
    }
    for (const Pattern* meals : {&kJapaneseMeal, &kEnglishMeal}) {
        for (const Match& match : meals->allMatches(text, limit)) {
            if (match.capturedStart() >= limit) {
                break;
            }
            const MealGroup meal = mealGroupOf(match);
            add(match, {.meal = meal, .childrens = meal == kGathering && isChildrensGathering(text, match)});
            limit = std::min(limit, clauseEnd(match.capturedStart()));
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const KindWord& a, const KindWord& b) {
        return a.first != b.first ? a.first < b.first : a.last - a.first > b.last - b.first;
    });
    std::vector<KindWord> kept;
    for (const KindWord& word : found) {
        if (word.first >= limit && !isRole(word, KindRole::partOfTheDay)) {
            continue;  // found before a nearer clause end was known
        }
        if (!kept.empty() && word.first < kept.back().last) {
            if (word.last - word.first > kept.back().last - kept.back().first) {
                kept.back() = word;
            }
            continue;
        }
        kept.push_back(word);
    }
    if (kept.empty()) {
        return kept;
    }
    // The words in text order, and the asides as far as each: one walk.
    Ranges asides = asidesIn(text);
    std::sort(asides.begin(), asides.end());
    auto aside = asides.begin();
    qsizetype asideEnd = 0;  // the furthest end of the asides that begin before the word
    for (KindWord& word : kept) {
        for (; aside != asides.end() && aside->first <= word.first; ++aside) {
            asideEnd = std::max(asideEnd, aside->second);
        }
        word.clause = int(std::upper_bound(commas.begin(), commas.end(), word.first) - commas.begin());
        word.aside = word.first < asideEnd;
    }
    return kept;
}

// The word that names the event: the last of the event's own words in the first clause that holds any,
// where only words around the event stand there, the last of those; a shop or a hall only where nothing
// else stands. A word of the time of day names no event: where it places the hour, it does so apart.
const KindWord* headOf(const std::vector<KindWord>& words) {
    const auto named = std::find_if(words.begin(), words.end(), [](const KindWord& word) {
        return !isRole(word, KindRole::partOfTheDay);
    });
    const bool onlyTimesOfDay = named == words.end();
    const auto from = onlyTimesOfDay ? words.begin() : named;
    if (from == words.end()) {
        return nullptr;
    }
    const KindWord* head = nullptr;
    int rank = -1;
    for (auto word = from; word != words.end(); ++word) {
        if (!onlyTimesOfDay && isRole(*word, KindRole::partOfTheDay)) {
            continue;
        }
        if (word->clause != from->clause) {
            break;
        }
        const int wordRank = (word->aside ? 0 : 2) + (isRole(*word, KindRole::venue) ? 0 : 1);
        if (wordRank >= rank) {
            head = &*word;
            rank = wordRank;
        }
    }
    return head;
}

HoursHeld mealHours(const KindWord& meal) {
    return meal.childrens ? kDaytime : mealHoursHeld(meal.meal);
}

// Where a gathering names the event beside a meal, the meal says when: «女子会ランチ», «ランチ 女子会».
const KindWord* mealBesideGathering(const std::vector<KindWord>& words, const KindWord& head) {
    if (head.kind || head.meal != kGathering) {
        return &head;
    }
    for (const KindWord& word : words) {
        if (!word.kind && word.meal != kGathering && word.clause == head.clause && word.aside == head.aside) {
            return &word;
        }
    }
    return &head;
}

// What a booking books: the nearest event before it, else after it; a shop booked; a table for a number of
// people; by day where none is named.
HoursHeld bookedHours(const WorkingText& text, const std::vector<KindWord>& words, const KindWord& booking) {
    const auto bookable = [](const KindWord& word) {
        return !word.kind || word.kind->role == KindRole::event || word.kind->role == KindRole::film;
    };
    const KindWord* booked = nullptr;
    for (const KindWord& word : words) {
        if (!bookable(word) || &word == &booking) {
            continue;
        }
        if (word.first < booking.first || !booked) {
            booked = &word;
        }
        if (word.first > booking.first) {
            break;
        }
    }
    std::optional<HoursHeld> hours;
    if (booked) {
        hours = booked->kind ? booked->kind->hours : mealHours(*mealBesideGathering(words, *booked));
    } else {
        for (const KindWord& word : words) {
            if (word.kind && word.kind->booked) {
                hours = word.kind->booked;
            }
        }
    }
    if (!hours && kPartySize.firstMatch(text).hasMatch()) {
        hours = kRestaurantHours;  // a table
    }
    if (!hours) {
        return kDaytime;
    }
    return hours->first > kEveningBooked.first ? kEveningBooked : *hours;
}

bool anyOf(const std::vector<KindWord>& words, bool (*test)(const KindOfEvent&)) {
    return std::any_of(words.begin(), words.end(),
                       [&](const KindWord& word) { return word.kind && test(*word.kind); });
}

// The hours of the head, with what a booking, a drop-off, a call or a film is about.
HoursHeld hoursOf(const WorkingText& text, const std::vector<KindWord>& words, const KindWord& head) {
    if (!head.kind) {
        return mealHours(*mealBesideGathering(words, head));
    }
    switch (head.kind->role) {
        case KindRole::booking:
            return bookedHours(text, words, head);
        case KindRole::dropOff:
            return anyOf(words, [](const KindOfEvent& kind) { return kind.afterSchool; }) ? kEveningThings
                                                                                          : kDaytime;
        case KindRole::call:
            return anyOf(words, [](const KindOfEvent& kind) { return kind.business; }) ? kDaytime
                                                                                       : head.kind->hours;
        case KindRole::film:
            return kChildren.firstMatch(text).hasMatch() ? kEveningThings : head.kind->hours;
        case KindRole::partOfTheDay:
        case KindRole::event:
        case KindRole::venue:
            break;
    }
    return head.kind->hours;
}

}  // namespace

NamedEvent nameTheEvent(const WorkingText& text) {
    const std::vector<KindWord> words = wordsIn(text);
    const KindWord* head = headOf(words);
    NamedEvent named;
    if (head && !head->kind) {
        const KindWord* meal = mealBesideGathering(words, *head);
        named.mealFirst = meal->childrens ? -1 : meal->first;
    }
    // A word of the time of day places the hour wherever it stands, but around the event: the first row of
    // them that is named.
    for (const KindOfEvent& kind : kindsOfEvent()) {
        if (kind.role == KindRole::partOfTheDay &&
            std::any_of(words.begin(), words.end(),
                        [&](const KindWord& word) { return word.kind == &kind && !word.aside; })) {
            named.hours = kind.hours;
            return named;
        }
    }
    if (head) {
        named.hours = hoursOf(text, words, *head);
    }
    return named;
}

}  // namespace NaturalLanguageEventParser
