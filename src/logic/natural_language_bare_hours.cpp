// What a bare hour names: an hour that no 午前 or 午後, am or pm, part of the day, meal or gathering places
// («会議 3時», "at 3", "Dentist 2-3"). Every stage that turns one into the hour of a start or an end asks
// here.
#include "logic/natural_language_time_stage.h"

namespace NaturalLanguageEventParser {

namespace {

// The last hour that a calendar's user means after noon when writing it bare: nobody books «会議 3時» at
// night.
constexpr int kLastBareAfternoonHour = 5;
constexpr int kHalfDay = 12;

// Words of the night's small hours and of the dawn: a bare hour beside them is as written («夜明け 5時»,
// «徹夜ゲーム 2時», «未明 3時»).
const Pattern kSmallHoursWord(QStringLiteral("夜明け|明け方|未明|徹夜|夜更け"), kNoOptions, {u"明徹更"});

}  // namespace

void placeInSmallHours(const WorkingText& text, TimeHits& hits) {
    if (hits.isEmpty() || hits[0].period != TimeHit::Period::none ||
        !kSmallHoursWord.mayMatch(text.clues()) || !kSmallHoursWord.firstMatch(text).hasMatch()) {
        return;
    }
    hits[0].period = TimeHit::Period::word;
    hits[0].reading = HourReading::asWritten;
}

int bareHourOf(int written) {
    return written >= 1 && written <= kLastBareAfternoonHour ? written + kHalfDay : written;
}

int endHourAfter(int startHour, int startMinute, int written, int minute) {
    const int start = startHour * 60 + startMinute;
    if (written * 60 + minute > start) {
        return written;
    }
    if (written <= kHalfDay && (written + kHalfDay) * 60 + minute > start) {
        return written + kHalfDay;
    }
    return written;
}

}  // namespace NaturalLanguageEventParser
