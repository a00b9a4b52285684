/*
 * Runs the migration that carries settings from older domains' JSON files into the current store,
 * and checks the values, the summary line and the done flag. The fixture writes the old files into
 * a temporary home, runs the migration on an in-memory store and then looks at that store. A run
 * returns its summary when something was copied and nothing otherwise. The done flag lives in the
 * store, so a second run on the same store does nothing until the flag is removed. The last test
 * uses the process-wide shared store instead and has to tidy up after itself.
 */
#include "foundation/preferences_migration.h"

#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace preferences_migration_test {

namespace {

const QString kFirst = QStringLiteral("jp.quenbrook.daymosaic");
const QString kSecond = QStringLiteral("com.kesuno.daymosaic");

// A temporary home whose config folder holds the older domains' files, and a current store.
class PreferencesMigrationTest : public ::testing::Test {
protected:
    TempHome m_home;
    InMemoryPreferencesStore m_current;

    [[nodiscard]] QString folder() const { return m_home.configHome() + QStringLiteral("/daymosaic"); }
    [[nodiscard]] QString fileOf(const QString& domain) const {
        return folder() + QLatin1Char('/') + domain + QStringLiteral(".json");
    }
    // Writes the domain's file in the store's own form.
    void writeDomain(const QString& domain, const QVariantMap& values) const {
        // The store is opened afresh on the domain's file each time, so a test can call this again
        // to change a file it wrote earlier. The ASSERT inside leaves only this helper, not the
        // test that called it.
        JsonFilePreferencesStore file(fileOf(domain));
        for (auto it = values.begin(); it != values.end(); ++it) {
            ASSERT_TRUE(file.setValue(it.key(), it.value())) << it.key().toStdString();
        }
    }
    // Each call builds a new migration object, so whatever a second call knows about the first
    // must come from m_current.
    [[nodiscard]] std::optional<QString> migrate() { return PreferencesMigration(m_current, folder()).run(); }
    [[nodiscard]] bool migratedFlag() const {
        // The comparison is with an optional holding true, so a missing flag and a flag set to
        // false both count as not migrated.
        return m_current.value(PreferencesMigration::kDoneKey) == std::optional<QVariant>(true);
    }
};

TEST_F(PreferencesMigrationTest, DomainsAreReadInTheirOrder) {
    // The order is part of the behaviour: when both domains hold a key, the earlier one supplies
    // the value.
    EXPECT_EQ(PreferencesMigration::legacyDomains(), QStringList({kFirst, kSecond}));
}

TEST_F(PreferencesMigrationTest, WithoutOlderDomainsNothingIsCopiedNorLoggedAndTheFlagIsSet) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(migrate(), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The flag is set even when there was nothing to copy, so later runs need not look again.
    EXPECT_EQ(m_current.keys(), QStringList({PreferencesMigration::kDoneKey}));
    EXPECT_TRUE(migratedFlag());
}

TEST_F(PreferencesMigrationTest, CopiesOnlyMissingKeysAndWritesTheSummaryToStandardError) {
    writeDomain(kFirst, {{QStringLiteral("hourHeight"), 64.0},
                         {QStringLiteral("themeId"), QStringLiteral("sakura")}});
    writeDomain(kSecond, {});
    // The current store already has a theme, so of the two old keys only hourHeight is copied and
    // the summary says 1. The second domain adds nothing and is not named.
    m_current.setValue(QStringLiteral("themeId"), QStringLiteral("tokyo-night"));

    testing::internal::CaptureStderr();
    const std::optional<QString> line = migrate();
    const std::string written = testing::internal::GetCapturedStderr();

    const QString expected =
        QStringLiteral("[PreferencesMigration] jp.quenbrook.daymosaic から 1 件の設定を引き継ぎました");
    EXPECT_EQ(line, expected);
    // Standard error gets the returned line plus one newline, and nothing else.
    EXPECT_EQ(QString::fromStdString(written), expected + QLatin1Char('\n'));
    EXPECT_EQ(m_current.value(QStringLiteral("hourHeight")), QVariant(64.0));
    EXPECT_EQ(m_current.value(QStringLiteral("themeId")), QVariant(QStringLiteral("tokyo-night")));
    EXPECT_TRUE(migratedFlag());
}

TEST_F(PreferencesMigrationTest, TheFirstDomainWinsAndAKeyIsCountedOnce) {
    writeDomain(kFirst, {{QStringLiteral("showWeather"), false}});
    // There are three old entries but only two keys. showWeather comes from the first domain as
    // false, the second domain's true is neither copied nor counted, and showNews makes the total
    // 2.
    writeDomain(kSecond, {{QStringLiteral("showWeather"), true}, {QStringLiteral("showNews"), true}});

    EXPECT_EQ(migrate(),
              QStringLiteral("[PreferencesMigration] jp.quenbrook.daymosaic, com.kesuno.daymosaic から 2 "
                             "件の設定を引き継ぎました"));
    EXPECT_EQ(m_current.value(QStringLiteral("showWeather")), QVariant(false));
    EXPECT_EQ(m_current.value(QStringLiteral("showNews")), QVariant(true));
}

TEST_F(PreferencesMigrationTest, PlatformKeysAndMigrationFlagsAreNeverCopied) {
    // Four of these five entries must be left behind, so the count is 1. The old file's own done
    // flag is false here; had it been copied after the new one was set, the check of the flag at
    // the end would fail.
    writeDomain(kFirst, {{QStringLiteral("NSWindow Frame main"), QStringLiteral("0 0 800 600")},
                         {QStringLiteral("com.apple.trackpad.scaling"), 1.5},
                         {QStringLiteral("daymosaic.migrated"), true},
                         {PreferencesMigration::kDoneKey, false},
                         {QStringLiteral("appLanguage"), QStringLiteral("en")}});

    EXPECT_EQ(
        migrate(),
        QStringLiteral("[PreferencesMigration] jp.quenbrook.daymosaic から 1 件の設定を引き継ぎました"));
    QStringList keys = m_current.keys();
    // Sorting keeps the test independent of the order in which the store lists its keys.
    keys.sort();
    EXPECT_EQ(keys, QStringList({QStringLiteral("appLanguage"), PreferencesMigration::kDoneKey}));
    EXPECT_TRUE(migratedFlag());
}

TEST_F(PreferencesMigrationTest, ValuesKeepTheirTypes) {
    // Plain JSON has one number type and no byte arrays, so 3 and 3.0, or bytes and text, could
    // come back alike. The byte array is given its length because its first byte is zero and would
    // otherwise end it.
    const QVariantMap values{
        {QStringLiteral("flag"), true},
        {QStringLiteral("count"), qlonglong(3)},
        {QStringLiteral("scale"), 3.0},
        {QStringLiteral("text"), QStringLiteral("3")},
        {QStringLiteral("bytes"), QByteArray("\x00\xff", 2)},
        {QStringLiteral("list"), QVariantList{QStringLiteral("a"), qlonglong(1)}},
        {QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), QVariantList{false}}}},
    };
    writeDomain(kSecond, values);

    EXPECT_TRUE(migrate().has_value());
    for (auto it = values.begin(); it != values.end(); ++it) {
        const std::optional<QVariant> copied = m_current.value(it.key());
        ASSERT_TRUE(copied.has_value()) << it.key().toStdString();
        // Equality alone is not enough, since QVariant compares numbers of different types by
        // value: 3 equals 3.0. This checks the outer type; the elements of the list and the map
        // are compared by value only.
        EXPECT_EQ(copied->typeId(), it.value().typeId()) << it.key().toStdString();
        EXPECT_EQ(*copied, it.value()) << it.key().toStdString();
    }
}

TEST_F(PreferencesMigrationTest, RunsOnceUntilTheFlagIsRemovedThenCopiesOnlyWhatIsStillMissing) {
    writeDomain(kFirst, {{QStringLiteral("hourHeight"), 64.0}});
    ASSERT_TRUE(migrate().has_value());

    // The old file now differs from what was copied: hourHeight is 80 and fontScale is new. While
    // the flag stands neither is taken.
    writeDomain(kFirst, {{QStringLiteral("hourHeight"), 80.0}, {QStringLiteral("fontScale"), 1.2}});
    EXPECT_EQ(migrate(), std::nullopt);
    EXPECT_FALSE(m_current.contains(QStringLiteral("fontScale")));

    // Without the flag the migration runs again, but hourHeight is present by now and keeps 64.
    // Only fontScale is copied, so the count is 1 once more.
    m_current.remove(PreferencesMigration::kDoneKey);
    EXPECT_EQ(
        migrate(),
        QStringLiteral("[PreferencesMigration] jp.quenbrook.daymosaic から 1 件の設定を引き継ぎました"));
    EXPECT_EQ(m_current.value(QStringLiteral("hourHeight")), QVariant(64.0));
    EXPECT_EQ(m_current.value(QStringLiteral("fontScale")), QVariant(1.2));
}

TEST_F(PreferencesMigrationTest, AnUnreadableDomainCountsAsEmptyAndTheOldFilesStayAsTheyWere) {
    // QFile does not create missing folders, so the config folder must exist before the broken
    // file is opened.
    QDir().mkpath(folder());
    QFile broken(fileOf(kFirst));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    writeDomain(kSecond, {{QStringLiteral("showNews"), true}});
    QFile second(fileOf(kSecond));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    // The bytes are kept from before the run, so that the comparison afterwards would show even a
    // rewrite with equal settings but another layout.
    const QByteArray secondBefore = second.readAll();
    second.close();

    EXPECT_EQ(migrate(),
              QStringLiteral("[PreferencesMigration] com.kesuno.daymosaic から 1 件の設定を引き継ぎました"));

    ASSERT_TRUE(broken.open(QIODevice::ReadOnly));
    EXPECT_EQ(broken.readAll(), QByteArray("{ not json"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), secondBefore);
    // Nothing was written beside them either (no copy set aside, no new file).
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files),
              QStringList({QStringLiteral("com.kesuno.daymosaic.json"),
                           QStringLiteral("jp.quenbrook.daymosaic.json")}));
}

TEST_F(PreferencesMigrationTest, ByDefaultItFillsTheSharedStoreFromTheConfigFolder) {
    writeDomain(kFirst, {{QStringLiteral("weekStartsMonday"), true}});
    PreferencesStore& shared = PreferencesStore::shared();
    // The shared store outlives a single test, so a value left there earlier would keep the key
    // from being copied and make the checks below meaningless.
    ASSERT_FALSE(shared.contains(QStringLiteral("weekStartsMonday")));

    const std::optional<QString> line = PreferencesMigration().run();

    EXPECT_TRUE(line.has_value());
    EXPECT_EQ(shared.value(QStringLiteral("weekStartsMonday")), QVariant(true));
    EXPECT_EQ(shared.value(PreferencesMigration::kDoneKey), QVariant(true));
    // Both keys are removed so that later tests in this process find neither the setting nor the
    // flag.
    shared.remove(QStringLiteral("weekStartsMonday"));
    shared.remove(PreferencesMigration::kDoneKey);
}

}  // namespace

}  // namespace preferences_migration_test
