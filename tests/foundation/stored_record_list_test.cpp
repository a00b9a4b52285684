/*
 * Tests how StoredRecordList reads CalendarSet records from a preferences value or a JSON file and
 * writes them back without losing what it could not read. The tests store a value, load or save
 * through short-lived list objects and then look at the raw stored array. Two kinds of damage are
 * told apart: a bad element inside a list is written back with the next save, while a value that
 * is no list is first copied to the "recovered" folder.
 */
#include "foundation/stored_record_list.h"

#include "foundation/app_paths.h"
#include "foundation/sync_log.h"
#include "models/calendar_set.h"
#include "support/settable_clock.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace stored_record_list_test {

namespace {

class StoredRecordListTest : public ::testing::Test {
protected:
    TempHome m_home;
    // The names of recovered copies are built from this time, here "20240601-123456". It stands
    // still during a test, so two copies would compete for the same name.
    SettableClock m_clock{QDateTime(QDate(2024, 6, 1), QTime(12, 34, 56), Qt::UTC)};
    InMemoryPreferencesStore m_store;

    static QByteArray json(const char* text) {
        return QJsonDocument::fromJson(text).toJson(QJsonDocument::Compact);
    }
    // A missing value is reported but the test runs on with an empty array: a function that
    // returns a value cannot use ASSERT. A list saved as anything but a QByteArray fails here too.
    [[nodiscard]] QJsonArray storedArray() const {
        const std::optional<QVariant> value = m_store.value("calendarSets");
        EXPECT_TRUE(value.has_value() && value->typeId() == QMetaType::QByteArray);
        return value ? QJsonDocument::fromJson(value->toByteArray()).array() : QJsonArray();
    }
    [[nodiscard]] static QStringList recoveredFiles() {
        return QDir(AppPaths::appSupportDirectory() + "/recovered").entryList(QDir::Files, QDir::Name);
    }
};

const CalendarSet kWork{"s1", "Work", "briefcase", {"a@example.com::primary"}};
// Two good records around two bad ones. Index 1 is an object without the "symbol" that the good
// ones have, and with a "color" that must survive a save; index 2 is a bare number. Index 0 equals
// kWork once loaded.
const char* const kStoredWithBadElement =
    R"([{"id":"s1","name":"Work","symbol":"briefcase","calendarKeys":["a@example.com::primary"]},
        {"id":"s2","name":"Future","calendarKeys":[],"color":"#FF0000"},
        7,
        {"id":"s3","name":"Home","symbol":"house","calendarKeys":[]}])";

TEST_F(StoredRecordListTest, NothingStoredReadsEmptyAndSavesBytesHoldingAJsonArray) {
    StoredRecordList<CalendarSet> sets("calendarSets", m_store);
    EXPECT_TRUE(sets.load().isEmpty());
    sets.save({kWork});
    EXPECT_EQ(storedArray(), QJsonArray{toJson(kWork)});
    EXPECT_EQ(StoredRecordList<CalendarSet>("calendarSets", m_store).load(), QList<CalendarSet>{kWork});
    EXPECT_TRUE(recoveredFiles().isEmpty());
}

TEST_F(StoredRecordListTest, BadElementsHideOnlyThemselvesAndAreWrittenBackUnchanged) {
    m_store.setValue("calendarSets", json(kStoredWithBadElement));
    const QJsonArray original = QJsonDocument::fromJson(kStoredWithBadElement).array();

    StoredRecordList<CalendarSet> sets("calendarSets", m_store);
    const QList<CalendarSet> loaded = sets.load();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded.at(0), kWork);
    EXPECT_EQ(loaded.at(1).id, "s3");
    EXPECT_EQ(sets.unreadableElements(), (QList<QJsonValue>{original.at(1), original.at(2)}));

    // The user deletes "Home": the records that could not be read survive the save.
    sets.save({kWork});
    // Good records come first and the unreadable ones follow in their old order, so with "s3" gone
    // the array is kWork, "s2", 7.
    EXPECT_EQ(storedArray(), (QJsonArray{toJson(kWork), original.at(1), original.at(2)}));

    // And the next start shows the same good records and keeps them again.
    StoredRecordList<CalendarSet> restarted("calendarSets", m_store);
    EXPECT_EQ(restarted.load(), QList<CalendarSet>{kWork});
    restarted.save({});
    EXPECT_EQ(storedArray(), (QJsonArray{original.at(1), original.at(2)}));
    EXPECT_TRUE(recoveredFiles().isEmpty());

    // The log is written in the background, so the file can be read only after the writer is idle.
    // The message counts from one: "2 番目" is the element at index 1.
    SyncLog::waitForIdle();
    QFile log(SyncLog::filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logText.contains("保存された calendarSets の 2 番目の項目を読めない"))
        << logText.toStdString();
}

TEST_F(StoredRecordListTest, SavingWithoutLoadingFirstStillKeepsUnreadableElements) {
    m_store.setValue("calendarSets", json(kStoredWithBadElement));
    const QJsonArray original = QJsonDocument::fromJson(kStoredWithBadElement).array();
    // No load() comes first, so save() itself must look at the stored value and pick out the two
    // elements; simply overwriting would erase them.
    StoredRecordList<CalendarSet>("calendarSets", m_store).save({kWork});
    EXPECT_EQ(storedArray(), (QJsonArray{toJson(kWork), original.at(1), original.at(2)}));
}

TEST_F(StoredRecordListTest, ValueThatIsNoListIsCopiedAsideOnceBeforeTheFirstSave) {
    struct Case {
        const char* name;
        QVariant stored;
        QByteArray copied;
    };
    // Stored bytes are copied as they are. The third value looks like an empty JSON array but is a
    // QString, which counts as no list; its copy is wrapped in an object under "text", in the
    // indented form that toJson() gives by default.
    const Case cases[] = {
        {"bytes that are not JSON", QVariant(QByteArray("not json")), QByteArray("not json")},
        {"bytes holding an object", QVariant(json(R"({"id":"s1"})")), json(R"({"id":"s1"})")},
        {"a text", QVariant(QStringLiteral("[]")), QJsonDocument::fromJson(R"({"text":"[]"})").toJson()},
    };
    for (const Case& c : cases) {
        // The clock does not move between the cases, so a copy left from the case before would
        // push this one to a name ending in "-2".
        QDir(AppPaths::appSupportDirectory() + "/recovered").removeRecursively();
        m_store.setValue("calendarSets", c.stored);

        StoredRecordList<CalendarSet> sets("calendarSets", m_store);
        EXPECT_TRUE(sets.load().isEmpty()) << c.name;
        EXPECT_TRUE(recoveredFiles().isEmpty()) << c.name;  // nothing is copied before a save
        sets.save({kWork});
        ASSERT_EQ(recoveredFiles(), QStringList{"calendarSets-20240601-123456.json"}) << c.name;
        EXPECT_EQ(sets.recoveredCopyPath(),
                  AppPaths::appSupportDirectory() + "/recovered/calendarSets-20240601-123456.json");
        QFile copy(sets.recoveredCopyPath());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), c.copied) << c.name;
        EXPECT_EQ(storedArray(), QJsonArray{toJson(kWork)}) << c.name;

        sets.save({});
        EXPECT_EQ(recoveredFiles().size(), 1) << c.name;
    }
}

TEST_F(StoredRecordListTest, SecondCopyInTheSameSecondGetsItsOwnName) {
    for (int i = 0; i < 2; ++i) {
        m_store.setValue("calendarSets", QStringLiteral("broken"));
        StoredRecordList<CalendarSet>("calendarSets", m_store).save({});
    }
    // The first copy keeps the plain name and the second gets "-2", yet the second is listed first
    // because '-' sorts before '.'.
    EXPECT_EQ(recoveredFiles(),
              (QStringList{"calendarSets-20240601-123456-2.json", "calendarSets-20240601-123456.json"}));
}

TEST_F(StoredRecordListTest, SaveIsNotRefusedWhenTheCopyCannotBeWritten) {
    QDir().mkpath(AppPaths::appSupportDirectory());
    QFile blocker(AppPaths::appSupportDirectory() + "/recovered");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    m_store.setValue("calendarSets", QStringLiteral("broken"));
    StoredRecordList<CalendarSet> sets("calendarSets", m_store);
    (void)sets.load();
    sets.save({kWork});
    // The new list replaces "broken" although no copy of it could be made; the empty path below is
    // the sign of that.
    EXPECT_EQ(storedArray(), QJsonArray{toJson(kWork)});
    EXPECT_TRUE(sets.recoveredCopyPath().isEmpty());
}

TEST_F(StoredRecordListTest, StoredListOfMapsIsRead) {
    // A QVariantList of maps counts as a list just as JSON bytes do, so the map with nothing but
    // an id is one unreadable element and no copy is made.
    m_store.setValue(
        "calendarSets",
        QVariantList{QVariantMap{{"id", "s1"},
                                 {"name", "Work"},
                                 {"symbol", "briefcase"},
                                 {"calendarKeys", QVariantList{QStringLiteral("a@example.com::primary")}}},
                     QVariantMap{{"id", "broken"}}});
    StoredRecordList<CalendarSet> sets("calendarSets", m_store);
    EXPECT_EQ(sets.load(), QList<CalendarSet>{kWork});
    EXPECT_EQ(sets.unreadableElements().size(), 1);
    EXPECT_TRUE(recoveredFiles().isEmpty());
}

TEST_F(StoredRecordListTest, ListInAFileOfItsOwnKeepsBadElementsAndCopiesANonListAside) {
    const QString path = AppPaths::appSupportDirectory() + "/sets.json";
    // A failed ASSERT leaves just this lambda, not the test. WriteOnly empties the file first, so
    // no old bytes remain behind shorter new ones.
    const auto writeFile = [&path](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const auto fileArray = [&path] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).array();
    };

    StoredRecordList<CalendarSet> missing(StoredRecordFile{"sets.json"});
    EXPECT_TRUE(missing.load().isEmpty());
    EXPECT_FALSE(missing.foundList());

    writeFile(json(kStoredWithBadElement));
    const QJsonArray original = QJsonDocument::fromJson(kStoredWithBadElement).array();
    StoredRecordList<CalendarSet> sets(StoredRecordFile{"sets.json"});
    EXPECT_EQ(sets.load().size(), 2);
    EXPECT_TRUE(sets.foundList());
    EXPECT_EQ(sets.save({kWork}), std::nullopt);
    EXPECT_EQ(fileArray(), (QJsonArray{toJson(kWork), original.at(1), original.at(2)}));

    writeFile("[{\"id\":");  // cut short
    // The same object reads the file anew, so foundList() turns from true to false. The elements
    // kept from the earlier load are dropped as well: the final array holds kWork alone, without
    // "s2" and 7.
    EXPECT_TRUE(sets.load().isEmpty());
    EXPECT_FALSE(sets.foundList());
    EXPECT_EQ(sets.save({kWork}), std::nullopt);
    ASSERT_EQ(recoveredFiles(), QStringList{"sets-20240601-123456.json"});
    QFile copy(sets.recoveredCopyPath());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("[{\"id\":"));
    EXPECT_EQ(fileArray(), QJsonArray{toJson(kWork)});
}

}  // namespace

}  // namespace stored_record_list_test
