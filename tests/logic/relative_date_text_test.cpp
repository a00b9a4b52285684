// Ages of headlines: the largest whole calendar unit, in ICU's own Japanese short numeric words.
#include "logic/relative_date_text.h"
#include "support/locale_scopes.h"
#include "support/qstring_printer.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

#include <gtest/gtest.h>

namespace relative_date_text_test {

namespace {

QString icuText(double amount, URelativeDateTimeUnit unit) {
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale("ja_JP"), nullptr, UDAT_STYLE_SHORT,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    formatter.formatNumeric(amount, unit, text, status);
    EXPECT_TRUE(U_SUCCESS(status));
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

TEST(RelativeDateText, TheLargestWholeUnitInIcusWords) {
    ApplicationTimeZone tokyo{QStringLiteral("Asia/Tokyo")};
    const QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0), QTimeZone("Asia/Tokyo"));
    const struct {
        QDateTime date;
        double amount;
        URelativeDateTimeUnit unit;
    } cases[] = {
        {now.addSecs(-20), -20, UDAT_REL_UNIT_SECOND},
        {now.addSecs(-59 * 60 - 59), -59, UDAT_REL_UNIT_MINUTE},
        {now.addSecs(-3 * 3600 - 1800), -3, UDAT_REL_UNIT_HOUR},
        {now.addDays(-1), -1, UDAT_REL_UNIT_DAY},  // "1 日前", never "昨日"
        {now.addDays(-6), -6, UDAT_REL_UNIT_DAY},
        {now.addDays(-15), -2, UDAT_REL_UNIT_WEEK},
        {now.addMonths(-2).addDays(-3), -2, UDAT_REL_UNIT_MONTH},
        {now.addYears(-1).addMonths(-5), -1, UDAT_REL_UNIT_YEAR},
        {now.addSecs(2 * 3600), 2, UDAT_REL_UNIT_HOUR},  // a date ahead of the clock
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relativeDateText(c.date, now), icuText(c.amount, c.unit))
            << c.date.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(relativeDateText(now.addDays(-1), now), QStringLiteral("1 日前"));
}

}  // namespace

}  // namespace relative_date_text_test
