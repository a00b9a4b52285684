/*
 * Checks how translation tables are found, read and measured, using small JSON files written into
 * a temporary directory. Each test starts with two empty folders, installed before development,
 * and writes the files it needs before asking for locations, a table or a coverage figure. The
 * loader takes the first usable file in folder order and does not merge files. Coverage compares a
 * language's table with the keys of "_source.json" and is cached, so a file has to be in place
 * before the first question about its language.
 */
#include "foundation/translation_tables.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace translation_tables_test {

namespace {

// Two table folders searched in order, like the installed data folder and the source tree.
class TranslationTablesTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, while TearDown still runs and puts the default
    // folders back.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(installed()) && QDir().mkpath(development()));
        setTranslationFoldersForTesting({installed(), development()});
    }
    void TearDown() override { setTranslationFoldersForTesting({}); }

    [[nodiscard]] QString installed() const { return m_root.path() + QStringLiteral("/share/localizations"); }
    [[nodiscard]] QString development() const {
        return m_root.path() + QStringLiteral("/source/localizations");
    }

    // Opening for writing truncates, so a second call with the same name replaces the file. A
    // failed assertion leaves only this helper, not the calling test.
    static void write(const QString& folder, const QString& name, const QByteArray& content) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The keys run from "text first" up to but not including "text first+count", so tables made
    // from overlapping ranges share keys, which the coverage test relies on.
    static QByteArray tableOf(qsizetype first, qsizetype count, const QString& value = QStringLiteral("t")) {
        QJsonObject object;
        for (qsizetype i = first; i < first + count; ++i) {
            object.insert(QStringLiteral("text %1").arg(i), value);
        }
        return QJsonDocument(object).toJson();
    }

    QTemporaryDir m_root;
};

// No file is written here: the locations are given whether or not anything exists there. "_source"
// is accepted beside the language codes, and the match is exact, as "DE" and "de.json" show.
TEST_F(TranslationTablesTest, LocationsAreTheTwoFoldersInOrderAndOnlyForListedCodes) {
    EXPECT_EQ(
        translationURLs(QStringLiteral("de")),
        QStringList({installed() + QStringLiteral("/de.json"), development() + QStringLiteral("/de.json")}));
    EXPECT_EQ(translationURLs(QStringLiteral("_source")).size(), 2);
    EXPECT_EQ(translationURLs(QStringLiteral("zh-Hant")).size(), 2);
    for (const char* code : {"xx", "../x", "../../etc/passwd", "de/../fr", "", "DE", "de.json"}) {
        EXPECT_TRUE(translationURLs(QString::fromUtf8(code)).isEmpty()) << code;
    }
}

TEST_F(TranslationTablesTest, CodeOutsideTheListReadsNoFile) {
    // A table right next to the folders that a crafted code would reach.
    write(m_root.path() + QStringLiteral("/share"), QStringLiteral("x.json"),
          R"({"Starting soon": "leaked"})");
    // This file lies inside a searched folder, so only the list of codes can keep it from being
    // read.
    write(installed(), QStringLiteral("xx.json"), R"({"Starting soon": "leaked"})");
    EXPECT_TRUE(loadTranslationTable(QStringLiteral("../x")).isEmpty());
    EXPECT_TRUE(loadTranslationTable(QStringLiteral("xx")).isEmpty());
    EXPECT_EQ(translationCoverage(QStringLiteral("xx")), 0.0);
}

// A text with an empty value is missing from the table altogether, so it counts as untranslated
// instead of showing as blank.
TEST_F(TranslationTablesTest, EmptyValuesAreDropped) {
    write(installed(), QStringLiteral("de.json"),
          R"({"Starting soon": "Beginnt gleich", "In progress": ""})");
    const TranslationTable table = loadTranslationTable(QStringLiteral("de"));
    EXPECT_EQ(table, TranslationTable({{QStringLiteral("Starting soon"), QStringLiteral("Beginnt gleich")}}));
}

// One value that is not a string spoils the whole file, including its good "Starting soon" entry.
// The result must equal the development table exactly, so nothing of the skipped file is mixed in.
TEST_F(TranslationTablesTest, UnusableFilesAreSkippedAsAWhole) {
    write(development(), QStringLiteral("de.json"), R"({"Starting soon": "aus der Quelle"})");
    const TranslationTable fromDevelopment{
        {QStringLiteral("Starting soon"), QStringLiteral("aus der Quelle")}};
    const QByteArray unusable[] = {
        R"({"Starting soon": "Beginnt gleich", "in %d min": 5})",
        R"({"Starting soon": "Beginnt gleich", "nested": {"a": "b"}})",
        R"({"Starting soon": null})",
        R"({"Starting soon": ["x"]})",
        R"(["Starting soon"])",
        R"("Starting soon")",
        R"({"Starting soon": "Beginnt gleich",)",
        "\xff\xfe{}",
    };
    // Each pass overwrites the same file, and the table has to be judged by its new content each
    // time.
    for (const QByteArray& content : unusable) {
        write(installed(), QStringLiteral("de.json"), content);
        EXPECT_EQ(loadTranslationTable(QStringLiteral("de")), fromDevelopment) << content.constData();
    }
    // The last unusable file is still in the installed folder; with no fallback left the table is
    // empty.
    QFile::remove(development() + QStringLiteral("/de.json"));
    EXPECT_TRUE(loadTranslationTable(QStringLiteral("de")).isEmpty());
}

// Whether a file is usable depends on its JSON, not on how many entries remain: this one loses its
// only entry as empty, yet still ends the search before "En cours".
TEST_F(TranslationTablesTest, FirstUsableFileWinsEvenWhenEmpty) {
    write(installed(), QStringLiteral("fr.json"), R"({"In progress": ""})");
    write(development(), QStringLiteral("fr.json"), R"({"In progress": "En cours"})");
    EXPECT_TRUE(loadTranslationTable(QStringLiteral("fr")).isEmpty());
}

TEST_F(TranslationTablesTest, CoverageCountsTranslatedSourceTexts) {
    // The source list's values are not used, and its empty values still count as source texts.
    write(development(), QStringLiteral("_source.json"), tableOf(0, 300, QString()));
    write(installed(), QStringLiteral("de.json"), tableOf(0, 150));
    write(installed(), QStringLiteral("fr.json"), tableOf(0, 400));  // 100 keys that are not source texts
    // Sixty keys, of which thirty are then blanked, leave 30 of 300 source texts, or 0.1. For "fr"
    // the extra keys are not counted, so 300 of 300 gives 1.0 and not more.
    QJsonObject partly = QJsonDocument::fromJson(tableOf(0, 60)).object();
    for (int i = 0; i < 30; ++i) {
        partly.insert(QStringLiteral("text %1").arg(i), QString());  // not translated after all
    }
    write(installed(), QStringLiteral("it.json"), QJsonDocument(partly).toJson());

    EXPECT_DOUBLE_EQ(translationCoverage(QStringLiteral("de")), 0.5);
    EXPECT_DOUBLE_EQ(translationCoverage(QStringLiteral("fr")), 1.0);
    EXPECT_DOUBLE_EQ(translationCoverage(QStringLiteral("it")), 0.1);
    EXPECT_DOUBLE_EQ(translationCoverage(QStringLiteral("es")), 0.0);

    // Figures are kept for the life of the process.
    write(installed(), QStringLiteral("de.json"), tableOf(0, 300));
    // The file now covers every text, but the figure from the first question stands. It lasts only
    // until the folders are set again: the next test expects 0.0 for the same code.
    EXPECT_DOUBLE_EQ(translationCoverage(QStringLiteral("de")), 0.5);
}

// The two languages need neither a table nor a source list. Any other has nothing to be measured
// against without the list and gets 0.0, even with a table that loads.
TEST_F(TranslationTablesTest, JapaneseAndEnglishAreFullyCoveredWithoutFiles) {
    EXPECT_DOUBLE_EQ(translationCoverage(QStringLiteral("ja")), 1.0);
    EXPECT_DOUBLE_EQ(translationCoverage(QStringLiteral("en")), 1.0);
    write(installed(), QStringLiteral("de.json"), tableOf(0, 10));
    EXPECT_DOUBLE_EQ(translationCoverage(QStringLiteral("de")), 0.0);  // no source list
}

}  // namespace

}  // namespace translation_tables_test
