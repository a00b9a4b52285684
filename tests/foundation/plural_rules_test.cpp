/*
 * Checks which plural category a count takes in a language, first against a hand-written table,
 * then at the ends of the 64-bit range, and last against ICU's rules. All three turn the category
 * into its name, so a failure prints words such as "few" beside the language code and the count.
 * The ICU comparison covers non-negative integers only; negative counts, unknown codes and the
 * extremes rest on the other two tests.
 */
#include "foundation/app_language.h"
#include "foundation/translation_tables.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <limits>
#include <memory>
#include <string>

namespace plural_rules_test {

namespace {

std::string categoryOf(qint64 count, const char* code) {
    return pluralCategoryName(pluralCategory(count, QString::fromUtf8(code))).toStdString();
}

TEST(PluralRules, CategoriesPerLanguage) {
    struct Case {
        const char* code;
        qint64 count;
        const char* category;
    };
    // The sign is ignored: -21 in Russian gives "one" as 21 does. Arabic goes by the last two
    // digits: 105 gives 5, so "few"; 111 gives 11, so "many"; 100 gives "other", although 0 itself
    // is "zero". An unknown code falls back to one/other, and "ZH-HANS" in capitals gets that
    // fallback too, while "zh-Hant" has no "one".
    const Case cases[] = {
        {"ru", 21, "one"},
        {"ru", 11, "many"},
        {"ru", 22, "few"},
        {"ru", 112, "many"},
        {"ru", 0, "many"},
        {"uk", 104, "few"},
        {"pl", 1, "one"},
        {"pl", 21, "many"},
        {"pl", 22, "few"},
        {"pl", 0, "many"},
        {"cs", 4, "few"},
        {"cs", 0, "other"},
        {"sk", 5, "other"},
        {"fr", 0, "one"},
        {"fr", 2000000, "many"},
        {"fr", 1000001, "other"},
        {"pt", 0, "one"},
        {"pt-BR", 1000000, "many"},
        {"es", 0, "other"},
        {"es", 1000000, "many"},
        {"it", 1, "one"},
        {"ro", 0, "few"},
        {"ro", 101, "few"},
        {"ro", 120, "other"},
        {"ro", 1, "one"},
        {"ar", 0, "zero"},
        {"ar", 2, "two"},
        {"ar", 105, "few"},
        {"ar", 111, "many"},
        {"ar", 100, "other"},
        {"he", 2, "two"},
        {"he", 20, "other"},
        {"hi", 0, "one"},
        {"pt-PT", 0, "other"},
        {"pt-PT", 1000000, "other"},
        {"ja", 1, "other"},
        {"zh-Hant", 1, "other"},
        {"de", -1, "one"},
        {"de", 0, "other"},
        {"ru", -21, "one"},
        {"ar", -3, "few"},
        {"xx", 1, "one"},
        {"xx", 0, "other"},
        {"ZH-HANS", 1, "one"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(categoryOf(c.count, c.code), c.category) << c.code << " " << c.count;
    }
}

// The smallest qint64 has no positive counterpart, so a plain negation would overflow before the
// digits are looked at.
TEST(PluralRules, ExtremeCountsDoNotOverflow) {
    EXPECT_EQ(categoryOf(std::numeric_limits<qint64>::min(), "ru"), "many");     // ...808
    EXPECT_EQ(categoryOf(std::numeric_limits<qint64>::max(), "pl"), "many");     // ...807
    EXPECT_EQ(categoryOf(std::numeric_limits<qint64>::min() + 1, "ar"), "few");  // ...807 mod 100 = 7
}

// Where the table follows CLDR, its integer rules agree with ICU's. The one deliberate difference:
// "pt-PT" has no `many` for multiples of a million.
TEST(PluralRules, AgreeWithIcuForNonNegativeIntegers) {
    QStringList codes;
    for (const AppLanguage& language : AppLanguage::all()) {
        codes << language.code;
    }
    codes << QStringLiteral("pt");
    QList<qint64> counts;
    for (qint64 n = 0; n <= 1200; ++n) {
        counts << n;
    }
    // Values around a million reach the "many" of French or Spanish, and 1000011 ends in 11, a
    // special case in Russian. Keep each count within int32_t because of the cast below.
    counts << 1000000 << 1000001 << 2000000 << 1000011 << 1000000000 << 1234567;
    for (const QString& code : codes) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = icu::Locale::forLanguageTag(code.toStdString(), status);
        std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(locale, status));
        // ICU calls do nothing once the status holds an error, so this one check covers both the
        // locale and the rules.
        ASSERT_TRUE(U_SUCCESS(status) && rules) << code.toStdString();
        for (const qint64 n : counts) {
            // Zero is still compared for "pt-PT"; 1000000, 2000000 and 1000000000 are skipped.
            if (code == QLatin1String("pt-PT") && n % 1000000 == 0 && n != 0) {
                continue;
            }
            // toUTF8String appends, so each count needs a fresh string.
            std::string expected;
            rules->select(static_cast<int32_t>(n)).toUTF8String(expected);
            EXPECT_EQ(pluralCategoryName(pluralCategory(n, code)).toStdString(), expected)
                << code.toStdString() << " " << n;
        }
    }
}

}  // namespace

}  // namespace plural_rules_test
