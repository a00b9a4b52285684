/*
 * Words the distance between two instants with ICU. A calendar set to `now` is asked for its
 * difference to `date` in one unit after another, and the first amount that is not zero goes with
 * its unit to a shared formatter. An ICU failure on the way gives an empty text.
 */
#include "logic/relative_date_text.h"

#include "foundation/app_time_zone.h"

#include <memory>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>

namespace {

// Built on the first call and kept; a failed construction is kept as null too, so it is not tried
// again.
icu::RelativeDateTimeFormatter* japaneseFormatter() {
    static const std::unique_ptr<icu::RelativeDateTimeFormatter> formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::RelativeDateTimeFormatter>(
            icu::Locale("ja_JP"), nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return formatter.get();
}

}  // namespace

QString relativeDateText(const QDateTime& date, const QDateTime& now) {
    icu::RelativeDateTimeFormatter* formatter = japaneseFormatter();
    if (!formatter) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray zone = appTimeZone().id();
    // The calendar takes ownership of the time zone passed to it.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.constData())), icu::Locale("ja_JP"),
        status));
    if (U_FAILURE(status)) {
        return {};
    }
    // Counted from `now` to `date`: each difference moves the calendar on, so the units add up.
    calendar->setTime(UDate(now.toMSecsSinceEpoch()), status);
    const UDate target = UDate(date.toMSecsSinceEpoch());
    const struct {
        UCalendarDateFields field;
        URelativeDateTimeUnit unit;
    } units[] = {
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},         {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK}, {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},  {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    };
    // These values stand when every difference is zero: the text then says zero seconds.
    int32_t amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& candidate : units) {
        // From 10 January 12:00 to 8 January 09:00, years, months and weeks give 0 and days give
        // -2, where the loop stops; the 3 hours left are dropped. The units must run from largest
        // to smallest, and a negative amount means the past.
        amount = calendar->fieldDifference(target, candidate.field, status);
        if (U_FAILURE(status)) {
            return {};
        }
        if (amount != 0) {
            unit = candidate.unit;
            break;
        }
    }
    icu::UnicodeString text;
    formatter->formatNumeric(double(amount), unit, text, status);
    if (U_FAILURE(status)) {
        return {};
    }
    // Both libraries hold UTF-16, and the explicit length means the buffer needs no terminating
    // NUL.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}
