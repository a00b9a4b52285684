/*
 * Checks how travel modes are read from raw text and how a duration in seconds becomes a rounded,
 * localized phrase. Strict lookup gives no value for unknown text, while travelModeOrDefault turns
 * the same text into automobile.
 */
#include "models/travel_mode.h"

#include "model_test_support.h"

#include <gtest/gtest.h>

namespace travel_mode_test {

namespace {

TEST(TravelMode, RawTextsAreExactAndAnythingElseFallsBackToDriving) {
    EXPECT_EQ(allTravelModes(),
              (QList<TravelMode>{TravelMode::automobile, TravelMode::walking, TravelMode::transit}));
    for (const TravelMode mode : allTravelModes()) {
        EXPECT_EQ(fromRaw<TravelMode>(toRaw(mode)), mode);
    }
    EXPECT_EQ(toRaw(TravelMode::automobile), QStringLiteral("automobile"));
    // A capital letter or a leading space is enough to miss: nothing is trimmed or case-folded.
    for (const char* other : {"bicycle", "Walking", "", " transit"}) {
        EXPECT_EQ(fromRaw<TravelMode>(QString::fromUtf8(other)), std::nullopt) << other;
        EXPECT_EQ(travelModeOrDefault(QString::fromUtf8(other)), TravelMode::automobile) << other;
    }
    EXPECT_EQ(travelModeOrDefault(QStringLiteral("walking")), TravelMode::walking);
}

TEST(TravelMode, DurationTextsRoundToMinutesAndNeverSayZero) {
    const InterfaceLanguage english(QStringLiteral("en"));
    // Rounding comes before the split into hours: 3570 s is 59.5 min, so 60, shown as 1 hr with no
    // minutes part. 29 s would round to 0 and is raised to 1.
    const std::pair<double, const char*> cases[] = {
        {0, "about 1 min"},     {29, "about 1 min"},        {30, "about 1 min"},  {90, "about 2 min"},
        {1770, "about 30 min"}, {3539, "about 59 min"},     {3570, "about 1 hr"}, {5400, "about 1 hr 30 min"},
        {7200, "about 2 hr"},   {7230, "about 2 hr 1 min"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(durationText(seconds), QString::fromUtf8(text)) << seconds;
    }
    // Made while the English object is still in scope; the newer one decides the language.
    const InterfaceLanguage japanese(QStringLiteral("ja"));
    EXPECT_EQ(durationText(5400), QStringLiteral("約1時間30分"));
    EXPECT_EQ(durationText(7200), QStringLiteral("約2時間"));
    EXPECT_EQ(durationText(1500), QStringLiteral("約25分"));
}

}  // namespace

}  // namespace travel_mode_test
