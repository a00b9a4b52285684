// The date lines of the palette's event rows, in English and Japanese, in the application time zone.
#include "logic/palette_date_texts.h"

#include "support/locale_scopes.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace palette_date_texts_test {

namespace {

QDateTime tokyo(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 4, day), QTime(hour, minute), QTimeZone("Asia/Tokyo")).toUTC();
}

TEST(PaletteDateTexts, ProposalsAndLoadedEvents) {
    // The process zone is not the application's: 10:00 in Tokyo is still the 15th in Los Angeles.
    const ApplicationTimeZone zone(QStringLiteral("Asia/Tokyo"));
    const struct {
        const char* language;
        QDateTime start;
        QDateTime end;
        bool allDay;
        const char* proposal;
        const char* loaded;
    } cases[] = {
        {"en", tokyo(16, 10), tokyo(16, 11), false, "Thu, Apr 16  10:00\u202FAM\u201311:00\u202FAM",
         "Thu, Apr 16 10:00\u202FAM"},
        {"ja", tokyo(16, 10), tokyo(16, 11), false, "4月16日(木)  10:00\u301C11:00", "4月16日(木) 10:00"},
        {"en", tokyo(16, 23), tokyo(17, 1), false, "Thu, Apr 16 11:00\u202FPM \u2013 Apr 17 1:00\u202FAM",
         "Thu, Apr 16 11:00\u202FPM"},
        {"ja", tokyo(16, 23), tokyo(17, 1), false, "4月16日(木) 23:00 \u301C 4月17日 1:00",
         "4月16日(木) 23:00"},
        {"en", tokyo(16, 0), tokyo(17, 0), true, "All day \u00B7 Thu, Apr 16", "All day \u00B7 Thu, Apr 16"},
        {"ja", tokyo(16, 0), tokyo(17, 0), true, "終日 \u00B7 4月16日(木)", "終日 \u00B7 4月16日(木)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.proposal);
        const InterfaceLanguage language(QString::fromLatin1(c.language));
        EXPECT_EQ(paletteProposalDateText(c.start, c.end, c.allDay), QString::fromUtf8(c.proposal));
        EXPECT_EQ(paletteEventDateText(c.start, c.allDay), QString::fromUtf8(c.loaded));
    }
}

}  // namespace

}  // namespace palette_date_texts_test
