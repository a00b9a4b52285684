// How complete a translation reads in the language settings: cut percentages, the picker's label and
// the list's text.
#include "logic/language_completeness.h"

#include "support/locale_scopes.h"

#include <gtest/gtest.h>

namespace language_completeness_test {

namespace {

TEST(LanguageCompleteness, PercentagesAreCutNeverRounded) {
    const InterfaceLanguage english{QStringLiteral("en")};
    struct Case {
        double coverage;
        int percent;
        const char* option;
        const char* completeness;
    };
    const Case cases[] = {
        {0.0, 0, "Deutsch（0%）", "0%"},      {0.45, 45, "Deutsch（45%）", "45%"},
        {0.29, 29, "Deutsch（29%）", "29%"},  // 0.29 × 100 is just under 29 in binary
        {0.999, 99, "Deutsch（99%）", "99%"}, {1.0, 100, "Deutsch", "Complete"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(coveragePercent(c.coverage), c.percent) << c.coverage;
        EXPECT_EQ(languageOptionLabel(QStringLiteral("Deutsch"), c.coverage), QString::fromUtf8(c.option));
        EXPECT_EQ(completenessText(c.coverage), QLatin1String(c.completeness)) << c.coverage;
    }
    const InterfaceLanguage japanese{QStringLiteral("ja")};
    EXPECT_EQ(completenessText(1.0), QStringLiteral("完成"));
}

}  // namespace

}  // namespace language_completeness_test
