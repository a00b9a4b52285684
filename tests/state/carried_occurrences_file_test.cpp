// A clean-up entry as the data folder keeps it: written and read back whole, in the form earlier versions
// wrote.
#include "state/carried_occurrences.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace carried_occurrences_file_test {

namespace {

// Checks that a CarriedOccurrence comes back from its JSON form unchanged and that this form stays
// readable. Both tests start from the same filled entry: one compares it after toJson and
// fromJson, the other pins part of the JSON itself and then removes keys to imitate an older file.
CarriedOccurrence waitingEntry() {
    CarriedOccurrence entry;
    entry.id = QStringLiteral("entry");
    entry.account = entry.calendarId = QStringLiteral("a@example.com");
    entry.seriesId = QStringLiteral("series");
    entry.seriesRules = {QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=TU")};
    entry.seriesStart = entry.place = QDateTime(QDate(2024, 3, 5), QTime(1, 0), Qt::UTC);
    // A day before the place, so that mixing up the two times would break the comparison.
    entry.original = QDateTime(QDate(2024, 3, 4), QTime(1, 0), Qt::UTC);
    entry.zone = QStringLiteral("Asia/Tokyo");
    entry.placeAllDay = false;
    entry.placeKnown = QJsonObject{{QStringLiteral("summary"), QStringLiteral("Hall")}};
    entry.placeDeleted = {{QStringLiteral("read-at-a-version"), QStringLiteral("\"etag-3\"")},
                          {QStringLiteral("any-version"), std::nullopt}};
    entry.stage = CarriedOccurrence::Stage::toPlace;
    return entry;
}

TEST(CarriedOccurrenceFile, AnEntryReadsBackAsItWasWritten) {
    const CarriedOccurrence entry = waitingEntry();
    const std::optional<CarriedOccurrence> read = fromJson<CarriedOccurrence>(toJson(entry));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, entry);
    // value() also gives nullopt for a missing key; that the key is there follows from the
    // comparison of the whole entry above.
    EXPECT_EQ(read->placeDeleted.value(QStringLiteral("any-version")), std::nullopt);
    EXPECT_EQ(read->placeDeleted.value(QStringLiteral("read-at-a-version")), QStringLiteral("\"etag-3\""));
}

TEST(CarriedOccurrenceFile, DeletionsKnownAtThePlaceKeepTheirStoredForm) {
    // An empty version stands for any version, as files of earlier versions hold it.
    const QJsonObject stored = toJson(waitingEntry()).value(QStringLiteral("placeDeleted")).toObject();
    // The JSON is compared directly, because a writer and a reader changed together would still
    // pass the round trip while no longer fitting files already written.
    EXPECT_EQ(stored, (QJsonObject{{QStringLiteral("read-at-a-version"), QStringLiteral("\"etag-3\"")},
                                   {QStringLiteral("any-version"), QString()}}));

    QJsonObject older = toJson(waitingEntry());
    older.remove(QStringLiteral("placeDeleted"));
    older.remove(QStringLiteral("placeKnown"));
    const std::optional<CarriedOccurrence> read = fromJson<CarriedOccurrence>(older);
    ASSERT_TRUE(read) << "an entry kept before these were recorded still reads";
    // A missing key reads as an empty collection and does not fail the entry.
    EXPECT_TRUE(read->placeDeleted.isEmpty());
    EXPECT_TRUE(read->placeKnown.isEmpty());
}

}  // namespace

}  // namespace carried_occurrences_file_test
