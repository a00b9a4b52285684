// The translation tables shipped in resources/localizations/: each one loads, translates every text of
// "_source.json", keeps the format conversions of every English text (a lost or changed conversion garbles
// the sentence or shows another argument), and holds exactly the plural entries its language's rule needs.
// One case per file: `--gtest_filter='*TranslationFile*/de'` checks the German table alone ("pt-BR" is
// named pt_BR, "zh-Hans" zh_Hans).
#include "foundation/app_language.h"
#include "foundation/translation_tables.h"
#include "support/source_tree.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace translation_files_test {

namespace {

// The codes for the parameterized cases are read from this folder when gtest registers the tests
// from main, after these constants are initialized.
const QString kFolder = sourceTreePath(QStringLiteral("resources/localizations"));
const QString kPluralSeparator = QStringLiteral("##");

// Each conversion as "<argument number>:<conversion without its position>", sorted: arguments without a
// position are numbered in order, so "%d of %d" and "%2$d ... %1$d" name the same two arguments.
QStringList conversionsOf(const QString& format) {
    // Group 1 is the position before "$", group 2 everything else: flags, width, precision, length
    // and type. A space counts as a flag, so "100% done" would read as the conversion "% d"; a
    // literal percent sign has to be written "%%".
    static const QRegularExpression conversion(QStringLiteral(
        R"re(%(?:([1-9][0-9]*)\$)?([-+ 0#]*[0-9]*(?:\.[0-9]+)?(?:hh|h|ll|l|q|L|z|j|t)?[diuxXocfFeEgG@s%]))re"));
    QStringList found;
    int next = 0;
    for (auto it = conversion.globalMatch(format); it.hasNext();) {
        const auto match = it.next();
        // "%%" is matched so that its second sign cannot open another conversion, then dropped
        // because it takes no argument: "%.0f%%" gives just "1:.0f".
        if (match.captured(2) == QLatin1String("%")) {
            continue;
        }
        // Only conversions without a position advance the counter. "in %d hr %d min" gives "1:d"
        // and "2:d"; "%2$d min %1$d h" gives "2:d" and "1:d", which are equal once sorted.
        const int argument = match.captured(1).isEmpty() ? ++next : match.captured(1).toInt();
        found.append(QString::number(argument) + u':' + match.captured(2));
    }
    // The order is textual, which is enough as the lists are only compared for equality.
    // Duplicates stay, so an argument shown twice differs from one shown once.
    found.sort();
    return found;
}

// The rejected pairs cover a dropped conversion, an added one, a changed type, one argument used
// twice in place of two, and a lost precision.
TEST(TranslationConversions, SameArgumentsInAnyOrderAndNothingElse) {
    struct Case {
        const char* english;
        const char* translation;
        bool keeps;
    };
    const std::array cases{
        Case{"%d events", "%d Termine", true},
        Case{"%1$@ · starts %2$@", "%2$@ beginnt · %1$@", true},
        Case{"in %d hr %d min", "%2$d min %1$d h", true},
        Case{"Server error (%1$d): %2$@", "Serverfehler (%1$d): %2$@", true},
        Case{"100%% done (%d)", "%d – 100 %% fertig", true},
        Case{"%d events", "Termine", false},
        Case{"%d events", "%d Termine (%d)", false},
        Case{"Add %@", "%d hinzufügen", false},
        Case{"%1$@ · starts %2$@", "%1$@ · beginnt %1$@", false},
        Case{"%.0f%%", "%d%%", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            conversionsOf(QString::fromUtf8(c.english)) == conversionsOf(QString::fromUtf8(c.translation)),
            c.keeps)
            << c.english << " → " << c.translation;
    }
}

// The categories that `code`'s rule gives for some count.
QSet<QString> producibleCategories(const QString& code) {
    // The categories are found by asking the rule itself, so a new language needs no list here. A
    // category given only for counts outside this sample would be reported by pluralProblems as
    // never used.
    QSet<QString> categories;
    for (qint64 count = 0; count <= 1200; ++count) {
        categories.insert(pluralCategoryName(pluralCategory(count, code)));
    }
    // Reaches rules that treat round millions, or the last digits of large numbers, apart from the
    // counts up to 1200.
    for (const qint64 count : {1000000LL, 2000000LL, 1000001LL, 1000011LL, 1000100LL}) {
        categories.insert(pluralCategoryName(pluralCategory(count, code)));
    }
    return categories;
}

// What is wrong with the plural entries of a table: an entry under a category the language never uses,
// under an unknown category or a text that is no plural text, and a missing entry for a category it
// uses (the plain entry under the text serves "other").
QStringList pluralProblems(const TranslationTable& table, const QString& code,
                           const QSet<QString>& pluralTexts) {
    const QSet<QString> producible = producibleCategories(code);
    QStringList problems;
    for (auto it = table.begin(); it != table.end(); ++it) {
        // The last separator splits the key: "%d events##one" becomes the text "%d events" and the
        // category "one". Keys without a separator are plain entries and are looked at only in the
        // second loop.
        const qsizetype separator = it.key().lastIndexOf(kPluralSeparator);
        if (separator < 0) {
            continue;
        }
        const QString text = it.key().left(separator);
        const QString category = it.key().mid(separator + kPluralSeparator.size());
        // The text is checked before the category, so each entry gives at most one problem:
        // "Week##one" is reported for its text, even though Russian does use "one".
        if (!pluralTexts.contains(text)) {
            problems.append(QStringLiteral("entry for a text that is not plural: ") + it.key());
        } else if (!producible.contains(category)) {
            problems.append(QStringLiteral("category the language never uses: ") + it.key());
        }
    }
    for (const QString& text : pluralTexts) {
        // The plain entry is required even where no sampled count gives "other".
        if (!table.contains(text)) {
            problems.append(QStringLiteral("no plain entry: ") + text);
        }
        for (const QString& category : producible) {
            // An "other" entry is never demanded, since the plain entry serves it.
            if (category != QLatin1String("other") && !table.contains(text + kPluralSeparator + category)) {
                problems.append(QStringLiteral("missing: ") + text + kPluralSeparator + category);
            }
        }
    }
    // A QSet has no fixed iteration order; sorting makes the result comparable with the literal
    // lists in the test below.
    problems.sort();
    return problems;
}

// In the Russian table "%d events" lacks "many" and has a needless "two", while "%d tasks" has
// each category but no plain entry. The expected list is in sorted order, not in the order of the
// table.
TEST(TranslationPlurals, ProblemsOfARussianTableAreNamed) {
    const QSet<QString> pluralTexts{QStringLiteral("%d events"), QStringLiteral("%d tasks")};
    const TranslationTable table{
        {QStringLiteral("%d events"), QStringLiteral("%d событий")},
        {QStringLiteral("%d events##one"), QStringLiteral("%d событие")},
        {QStringLiteral("%d events##few"), QStringLiteral("%d события")},
        {QStringLiteral("%d events##two"), QStringLiteral("%d события")},
        {QStringLiteral("%d tasks##one"), QStringLiteral("%d задача")},
        {QStringLiteral("%d tasks##few"), QStringLiteral("%d задачи")},
        {QStringLiteral("%d tasks##many"), QStringLiteral("%d задач")},
        {QStringLiteral("Week##one"), QStringLiteral("Неделя")},
    };
    EXPECT_EQ(pluralProblems(table, QStringLiteral("ru"), pluralTexts),
              (QStringList{QStringLiteral("category the language never uses: %d events##two"),
                           QStringLiteral("entry for a text that is not plural: Week##one"),
                           QStringLiteral("missing: %d events##many"),
                           QStringLiteral("no plain entry: %d tasks")}));
    // German has one/other only: the "one" entry and the plain entry suffice, a "few" entry is wrong.
    const TranslationTable german{{QStringLiteral("%d events"), QStringLiteral("%d Termine")},
                                  {QStringLiteral("%d events##one"), QStringLiteral("%d Termin")},
                                  {QStringLiteral("%d tasks"), QStringLiteral("%d Aufgaben")},
                                  {QStringLiteral("%d tasks##one"), QStringLiteral("%d Aufgabe")},
                                  {QStringLiteral("%d tasks##few"), QStringLiteral("%d Aufgaben")}};
    EXPECT_EQ(pluralProblems(german, QStringLiteral("de"), pluralTexts),
              QStringList{QStringLiteral("category the language never uses: %d tasks##few")});
}

// A file that is missing, is not valid JSON or holds no object gives an empty object. The callers
// must assert that something was read, or their loops over it would pass without checking a text.
QJsonObject sourceList() {
    QFile file(kFolder + QStringLiteral("/_source.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

std::vector<QString> tableCodes() {
    std::vector<QString> codes;
    // Names that begin with an underscore, such as "_source.json", are not language tables. The
    // five characters cut off are ".json", so "pt-BR.json" gives "pt-BR". Sorting by name keeps
    // the order of the cases stable.
    for (const QString& name : QDir(kFolder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        if (!name.startsWith(u'_')) {
            codes.push_back(name.chopped(5));
        }
    }
    return codes;
}

// The parameter is a language code. The loader is pointed at the source tree's folder alone, so
// that a table found elsewhere cannot stand in for the one under test; an empty list puts the
// default back.
class TranslationFile : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override { setTranslationFoldersForTesting({kFolder}); }
    void TearDown() override { setTranslationFoldersForTesting({}); }
};

TEST_P(TranslationFile, LoadsTranslatesEveryTextAndKeepsItsConversions) {
    const QString code = GetParam();
    // Japanese and English count as fully covered without a file, so a table for either is
    // rejected like one for an unlisted code.
    ASSERT_TRUE(AppLanguage::isListed(code) && code != QLatin1String("ja") && code != QLatin1String("en"))
        << "a table for a code that is not offered: " << code.toStdString();
    const QJsonObject source = sourceList();
    ASSERT_FALSE(source.isEmpty());
    const TranslationTable table = loadTranslationTable(code);
    ASSERT_FALSE(table.isEmpty()) << "the table does not load (not an object of strings?)";

    // Missing texts are collected first, so that one failure gives their total and the first
    // twenty instead of a failure for each.
    QStringList untranslated;
    for (auto it = source.begin(); it != source.end(); ++it) {
        if (!table.contains(it.key())) {
            untranslated.append(it.key());
        }
    }
    EXPECT_TRUE(untranslated.isEmpty())
        << untranslated.size() << " untranslated, run scripts/missing-translations: "
        << untranslated.mid(0, 20).join(QStringLiteral(" | ")).toStdString();
    // The application's own figure has to agree with the comparison above.
    EXPECT_DOUBLE_EQ(translationCoverage(code), 1.0);

    // Goes through the table rather than the source list, so plural entries are checked too. "%d
    // events##one" is held against "%d events": a singular form has to keep its "%d" as well.
    for (auto it = table.begin(); it != table.end(); ++it) {
        const QString english = it.key().section(kPluralSeparator, 0, 0);
        EXPECT_EQ(conversionsOf(it.value()), conversionsOf(english))
            << it.key().toStdString() << " → " << it.value().toStdString();
    }
}

TEST_P(TranslationFile, HoldsThePluralEntriesOfItsLanguage) {
    const QJsonObject source = sourceList();
    QSet<QString> pluralTexts;
    for (auto it = source.begin(); it != source.end(); ++it) {
        // The value in the source list marks a text as plural; the key is the English text itself.
        if (it.value().toString() == QLatin1String("plural")) {
            pluralTexts.insert(it.key());
        }
    }
    // Without this, a changed marker would leave nothing to require of the table.
    ASSERT_FALSE(pluralTexts.isEmpty()) << "no text of _source.json is marked \"plural\"";
    const QStringList problems = pluralProblems(loadTranslationTable(GetParam()), GetParam(), pluralTexts);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
}

// gtest takes only letters, digits and underscores in case names, hence the replaced hyphen. The
// parameter is const, so the name is changed in a copy.
INSTANTIATE_TEST_SUITE_P(Shipped, TranslationFile, ::testing::ValuesIn(tableCodes()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             QString name = info.param;
                             return name.replace(u'-', u'_').toStdString();
                         });
// With no table in the folder the list of codes is empty, which gtest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TranslationFile);

}  // namespace

}  // namespace translation_files_test
