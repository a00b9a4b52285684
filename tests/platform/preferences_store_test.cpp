/*
 * Checks how a preference store backed by a JSON file keeps typed values, refuses others, replaces
 * its file and treats content it cannot parse. The fixture's tests work on the default path inside
 * a temporary home: they change a store, or plant a file for it, and often open a second store on
 * the same path to see what reached the disk. Values are compared as strings that carry their
 * type, because QVariant equality can treat numbers of different types as equal. The last test
 * swaps the process-wide store and puts the previous one back.
 */
#include "platform/preferences_store.h"

#include "support/settable_clock.h"
#include "support/temp_home.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QUrl>
#include <QVariantHash>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include <unistd.h>

namespace preferences_store_test {

namespace {

// A value with its exact type, so that 3 (integer), 3.0 (real), "3" (text) and bytes "3" differ.
std::string describe(const QVariant& value) {
    // Plain int and unsigned have no case, so QVariant(7u) itself would describe as "other:uint".
    // The expected "int:7" therefore also shows that the store hands integers back as 64-bit
    // values.
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? "bool:true" : "bool:false";
        case QMetaType::LongLong:
            return "int:" + std::to_string(value.toLongLong());
        case QMetaType::Double:
            // The shortest digits that read back as the same double: 0.1 gives "0.1", and 3.0
            // gives "3", which only the prefix tells from an integer.
            return "double:" +
                   QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest).toStdString();
        case QMetaType::QString:
            return "text:" + value.toString().toStdString();
        case QMetaType::QByteArray:
            return "bytes:" + value.toByteArray().toHex().toStdString();
        case QMetaType::QVariantList: {
            std::string out = "[";
            for (const QVariant& element : value.toList()) {
                // The comma follows the last element too, so the expected strings end in ",]", as
                // in "[text:a,text:b,]".
                out += describe(element) + ",";
            }
            return out + "]";
        }
        case QMetaType::QVariantMap: {
            std::string out = "{";
            const QVariantMap map = value.toMap();
            // QVariantMap iterates in key order, so the text does not depend on insertion order:
            // "empty" comes before "sets".
            for (auto it = map.begin(); it != map.end(); ++it) {
                out += it.key().toStdString() + "=" + describe(it.value()) + ",";
            }
            return out + "}";
        }
        default:
            return std::string("other:") + value.typeName();
    }
}

class PreferencesStoreTest : public ::testing::Test {
protected:
    [[nodiscard]] QString filePath() const { return JsonFilePreferencesStore::defaultFilePath(); }
    [[nodiscard]] std::unique_ptr<JsonFilePreferencesStore> open() const {
        return std::make_unique<JsonFilePreferencesStore>(filePath());
    }
    // Makes the folder first, as no store may have run yet. A failed ASSERT leaves only this
    // helper, not the calling test. The file is closed on return, so a store opened next sees all
    // the bytes.
    void writeFile(const QByteArray& bytes) const {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(filePath()).absolutePath()));
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Returns bare file names, so callers put the folder in front before reading one. Folders that
    // match the pattern are not counted.
    [[nodiscard]] QStringList asideCopies() const {
        return QDir(QFileInfo(filePath()).absolutePath())
            .entryList({QStringLiteral("preferences.json.unreadable-*")}, QDir::Files);
    }
    // A file that cannot be opened reads as empty, the same as an empty one.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempHome m_home;
};

TEST_F(PreferencesStoreTest, FileLivesInTheConfigFolder) {
    EXPECT_EQ(filePath(), m_home.configHome() + QStringLiteral("/daymosaic/preferences.json"));
}

TEST_F(PreferencesStoreTest, ValueTypesStayApartAcrossAReopen) {
    struct Entry {
        const char* key;
        QVariant value;
        const char* stored;
    };
    // "large" is 2^62 + 1 and "negative" is -(2^53 + 1). A double holds neither exactly, so
    // passing them through a JSON number read as a double would change their last digit.
    const Entry entries[] = {
        {"flag", true, "bool:true"},
        {"int", 3, "int:3"},
        {"unsigned", 7u, "int:7"},
        {"large", (1LL << 62) + 1, "int:4611686018427387905"},
        {"negative", -9007199254740993LL, "int:-9007199254740993"},
        {"wholeReal", 3.0, "double:3"},
        {"real", 0.1, "double:0.1"},
        {"tinyReal", 1e-300, "double:1e-300"},
        {"textNumber", QStringLiteral("3"), "text:3"},
        {"textTrue", QStringLiteral("true"), "text:true"},
        {"emptyText", QString(), "text:"},
        {"日本語", QStringLiteral("値 \"quoted\"\n"), "text:値 \"quoted\"\n"},
        {"bytes", QByteArray("3"), "bytes:33"},
        {"binary", QByteArray("\xff\x00\x80", 3), "bytes:ff0080"},
        {"emptyBytes", QByteArray(""), "bytes:"},
        {"mixedList", QVariantList{1, QStringLiteral("1"), 1.0, true, QByteArray("1")},
         "[int:1,text:1,double:1,bool:true,bytes:31,]"},
        {"texts", QStringList{QStringLiteral("a"), QStringLiteral("b")}, "[text:a,text:b,]"},
        {"emptyList", QVariantList(), "[]"},
        {"tree",
         QVariantMap{
             {QStringLiteral("sets"), QVariantList{QVariantMap{{QStringLiteral("n"), 2}}, QVariantList()}},
             {QStringLiteral("empty"), QVariantMap()}},
         "{empty={},sets=[{n=int:2,},[],],}"},
    };
    {
        auto store = open();
        for (const Entry& e : entries) {
            EXPECT_TRUE(store->setValue(QString::fromUtf8(e.key), e.value)) << e.key;
        }
        for (const Entry& e : entries) {
            EXPECT_EQ(describe(store->value(QString::fromUtf8(e.key)).value_or(QVariant())), e.stored)
                << e.key;
        }
    }
    const auto reopened = open();
    // The keys above are all different, so the count also shows that no entry was lost or added on
    // the way through the file.
    EXPECT_EQ(reopened->keys().size(), static_cast<qsizetype>(std::size(entries)));
    for (const Entry& e : entries) {
        EXPECT_EQ(describe(reopened->value(QString::fromUtf8(e.key)).value_or(QVariant())), e.stored)
            << e.key;
    }
    EXPECT_TRUE(asideCopies().isEmpty());
}

TEST_F(PreferencesStoreTest, RemovedKeysStayRemoved) {
    {
        auto store = open();
        store->setValue(QStringLiteral("a"), 1);
        store->setValue(QStringLiteral("b"), 2);
        store->remove(QStringLiteral("a"));
    }
    EXPECT_EQ(open()->keys(), QStringList{QStringLiteral("b")});
}

TEST_F(PreferencesStoreTest, UnstorableValuesAreRefused) {
    auto store = open();
    ASSERT_TRUE(store->setValue(QStringLiteral("k"), 1));
    // No value, types the store has no form for, and numbers that JSON cannot express. The nested
    // cases show that one such element, at any depth, refuses the whole container.
    const QVariant refused[] = {
        QVariant(),
        QDate(2025, 3, 9),
        QUrl(QStringLiteral("https://example.com")),
        QVariantHash{{QStringLiteral("a"), 1}},
        QVariantList{1, QDate(2025, 3, 9)},
        QVariantMap{{QStringLiteral("a"), QVariantList{QUrl()}}},
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        QVariantList{-std::numeric_limits<double>::infinity()},
    };
    for (const QVariant& value : refused) {
        // Tried on a key that exists and on one that does not: a refusal must neither overwrite
        // the old value nor create an entry.
        EXPECT_FALSE(store->setValue(QStringLiteral("k"), value)) << describe(value);
        EXPECT_FALSE(store->setValue(QStringLiteral("new"), value)) << describe(value);
    }
    EXPECT_EQ(describe(store->value(QStringLiteral("k")).value_or(QVariant())), "int:1");
    EXPECT_FALSE(store->contains(QStringLiteral("new")));
    EXPECT_EQ(open()->keys(), QStringList{QStringLiteral("k")});
}

// The file is replaced as a whole: a second name for the old file still sees the old content.
TEST_F(PreferencesStoreTest, SavesReplaceTheFileAtomically) {
    auto store = open();
    store->setValue(QStringLiteral("k"), QStringLiteral("old"));
    const QByteArray oldContent = read(filePath());
    const QString otherName = filePath() + QStringLiteral(".other-name");
    // A hard link gives the same inode a second name. Writing in place would show through both
    // names, while renaming a new file over the path leaves the old inode, and so this name, with
    // the old content.
    ASSERT_EQ(::link(QFile::encodeName(filePath()).constData(), QFile::encodeName(otherName).constData()), 0);
    store->setValue(QStringLiteral("k"), QStringLiteral("new"));
    EXPECT_EQ(read(otherName), oldContent);
    EXPECT_NE(read(filePath()), oldContent);
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also fail
    // the comparison.
    const QStringList files =
        QDir(QFileInfo(filePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, QStringList({QStringLiteral("preferences.json"),
                                  QStringLiteral("preferences.json.other-name")}));
}

TEST_F(PreferencesStoreTest, UnreadableFileIsCopiedAsideWhenRead) {
    const QByteArray broken = "{\"k\": {\"int\": 1}, ";
    writeFile(broken);
    {
        auto store = open();
        EXPECT_TRUE(store->keys().isEmpty());
        const QStringList copies = asideCopies();
        ASSERT_EQ(copies.size(), 1);
        const QString copy = QFileInfo(filePath()).absolutePath() + QLatin1Char('/') + copies.first();
        EXPECT_EQ(read(copy), broken);
        ASSERT_TRUE(store->readProblem());
        EXPECT_TRUE(store->readProblem()->wholeFile);
        EXPECT_EQ(store->readProblem()->copyPath, copy);
        store->setValue(QStringLiteral("a"), 1);
        store->setValue(QStringLiteral("b"), 2);
    }
    EXPECT_EQ(asideCopies().size(), 1) << "saves copy nothing more";
    auto reopened = open();
    // The broken content is gone from the file after the first save, so a new store finds just the
    // two saved keys and has no problem to report.
    EXPECT_EQ(reopened->keys(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(reopened->readProblem());
}

TEST_F(PreferencesStoreTest, OneUnreadableKeyKeepsTheOthersAndIsCopiedAside) {
    // "good" is well formed, "bad" holds text where an integer belongs, and "odd" lacks the object
    // that names the type. The JSON itself parses, so wholeFile stays false below.
    const QByteArray content = R"({"good": {"int": 5}, "bad": {"int": "five"}, "odd": 5})";
    writeFile(content);
    auto store = open();
    EXPECT_EQ(store->keys(), QStringList{QStringLiteral("good")});
    ASSERT_EQ(asideCopies().size(), 1);
    EXPECT_EQ(read(QFileInfo(filePath()).absolutePath() + QLatin1Char('/') + asideCopies().first()), content);
    ASSERT_TRUE(store->readProblem());
    EXPECT_FALSE(store->readProblem()->wholeFile);
    store->setValue(QStringLiteral("more"), true);
    // The save of "more" rewrites the file, and the key that did read has to survive it.
    EXPECT_EQ(describe(open()->value(QStringLiteral("good")).value_or(QVariant())), "int:5");
}

TEST_F(PreferencesStoreTest, WithoutACopyNothingIsSavedOverTheFile) {
    // The fixed time makes the copy's name predictable: 2024-05-01 09:30:15 UTC becomes
    // 20240501093015, the name that the folder below occupies.
    const SettableClock clock(QDateTime(QDate(2024, 5, 1), QTime(9, 30, 15), Qt::UTC));
    const QByteArray broken = "not json";
    writeFile(broken);
    // The copy's name is taken: the copy fails.
    ASSERT_TRUE(QDir().mkpath(filePath() + QStringLiteral(".unreadable-20240501093015")));
    auto store = open();
    ASSERT_TRUE(store->readProblem());
    EXPECT_TRUE(store->readProblem()->copyPath.isEmpty());
    // Success here means that the value is held in memory. The file still has the only copy of the
    // broken content, so it must stay untouched.
    EXPECT_TRUE(store->setValue(QStringLiteral("a"), 1));
    EXPECT_EQ(describe(store->value(QStringLiteral("a")).value_or(QVariant())), "int:1") << "kept in memory";
    EXPECT_EQ(read(filePath()), broken);
}

TEST(PreferencesStoreShared, InstalledStoreIsTheSharedOne) {
    PreferencesStore* previous = &PreferencesStore::shared();
    InMemoryPreferencesStore store;
    PreferencesStore::setShared(&store);
    EXPECT_EQ(&PreferencesStore::shared(), &store);
    // The shared pointer refers to a local object, so it has to be put back before the test
    // returns. The check above is an EXPECT, which lets this line run even when it fails.
    PreferencesStore::setShared(previous);
    EXPECT_EQ(&PreferencesStore::shared(), previous);
}

}  // namespace

}  // namespace preferences_store_test
