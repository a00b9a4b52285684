/*
 * Finds the JSON string tables of each language, measures how much of the source text a language
 * covers, and picks the plural category for a count. A language code becomes a list of candidate
 * paths, and the first file that parses as an object of strings supplies the whole table; folders
 * are not merged. Coverage compares that table with the keys of the "_source" file. The source
 * keys and finished figures stay in file-level variables with no lock, so calls that touch them
 * must not overlap.
 */
#include "foundation/translation_tables.h"

#include "foundation/app_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

// When not empty, these replace the usual folders entirely.
QStringList g_testFolders;
// Unset means not read yet; an empty list means the read gave no keys, and that result is kept
// until the folders are set again.
std::optional<QStringList> g_sourceKeys;
QHash<QString, double> g_coverageCache;

QStringList searchFolders() {
    if (!g_testFolders.isEmpty()) {
        return g_testFolders;
    }
    QStringList folders;
    // applicationDirPath needs an application object, so without one only the source tree is
    // searched. With one, the installed folder comes first and wins.
    if (QCoreApplication::instance()) {
        folders << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../") +
                                   QStringLiteral(DAYMOSAIC_DATA_SUBDIR) + QStringLiteral("/localizations"));
    }
    folders << QStringLiteral(DAYMOSAIC_SOURCE_DIR "/resources/localizations");
    return folders;
}

// The whole object when it is an object of strings.
std::optional<QJsonObject> readTableFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a string rejects the whole file, and the search moves on to the
        // next folder.
        if (!it.value().isString()) {
            return std::nullopt;
        }
    }
    return object;
}

// An empty object still counts as usable and ends the search.
std::optional<QJsonObject> firstUsableFile(const QString& code) {
    for (const QString& path : translationURLs(code)) {
        if (auto object = readTableFile(path)) {
            return object;
        }
    }
    return std::nullopt;
}

}  // namespace

QString pluralCategoryName(PluralCategory category) {
    switch (category) {
        case PluralCategory::zero:
            return QStringLiteral("zero");
        case PluralCategory::one:
            return QStringLiteral("one");
        case PluralCategory::two:
            return QStringLiteral("two");
        case PluralCategory::few:
            return QStringLiteral("few");
        case PluralCategory::many:
            return QStringLiteral("many");
        case PluralCategory::other:
            return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

// Codes are matched exactly, so "en-GB" falls through to the last line. A negative count is judged
// by its magnitude.
PluralCategory pluralCategory(qint64 count, const QString& code) {
    using P = PluralCategory;
    // Negating in unsigned arithmetic keeps the lowest qint64 defined: -2^63 becomes 2^63, where a
    // signed negation would overflow.
    const quint64 n = count < 0 ? 0 - static_cast<quint64>(count) : static_cast<quint64>(count);
    const quint64 mod10 = n % 10;
    const quint64 mod100 = n % 100;
    const auto in = [&code](std::initializer_list<const char*> codes) {
        for (const char* candidate : codes) {
            if (code == QLatin1String(candidate)) {
                return true;
            }
        }
        return false;
    };
    if (in({"ja", "ko", "th", "vi", "id", "ms", "zh-Hans", "zh-Hant"})) {
        return P::other;
    }
    if (in({"en", "de", "nl", "sv", "da", "fi", "nb", "el", "hu", "tr"})) {
        return n == 1 ? P::one : P::other;
    }
    if (in({"hi"})) {
        return n <= 1 ? P::one : P::other;
    }
    if (in({"fr", "pt", "pt-BR"})) {
        if (n <= 1) {
            return P::one;
        }
        // 2000000 gives many, 1500000 gives other.
        return n % 1000000 == 0 ? P::many : P::other;
    }
    if (in({"es", "it"})) {
        // Zero must leave first, since 0 % 1000000 is also 0 and would give many.
        if (n == 0) {
            return P::other;
        }
        if (n == 1) {
            return P::one;
        }
        return n % 1000000 == 0 ? P::many : P::other;
    }
    if (in({"ru", "uk"})) {
        // 21 gives one, but 11 and 111 go on to many.
        if (mod10 == 1 && mod100 != 11) {
            return P::one;
        }
        // 22 gives few; 12 to 14 and 112 to 114 give many.
        if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14)) {
            return P::few;
        }
        return P::many;
    }
    if (in({"pl"})) {
        // Only 1 itself is one here, so 21 gives many.
        if (n == 1) {
            return P::one;
        }
        if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14)) {
            return P::few;
        }
        return P::many;
    }
    if (in({"cs", "sk"})) {
        if (n == 1) {
            return P::one;
        }
        // The whole number is tested, not its last digit: 22 gives other.
        return (n >= 2 && n <= 4) ? P::few : P::other;
    }
    if (in({"ro"})) {
        if (n == 0) {
            return P::few;
        }
        if (n == 1) {
            return P::one;
        }
        // 101 and 119 give few; 20, 100 and 120 give other.
        return (mod100 >= 1 && mod100 <= 19) ? P::few : P::other;
    }
    if (in({"he"})) {
        if (n == 1) {
            return P::one;
        }
        return n == 2 ? P::two : P::other;
    }
    if (in({"ar"})) {
        if (n == 0) {
            return P::zero;
        }
        if (n == 1) {
            return P::one;
        }
        if (n == 2) {
            return P::two;
        }
        // 103 gives few and 111 many, while 100, 101 and 102 reach other.
        if (mod100 >= 3 && mod100 <= 10) {
            return P::few;
        }
        if (mod100 >= 11 && mod100 <= 99) {
            return P::many;
        }
        return P::other;
    }
    return n == 1 ? P::one : P::other;
}

QStringList translationURLs(const QString& code) {
    // The code becomes part of a file name, so an unlisted one gets no paths, and its table then
    // loads empty.
    if (code != QLatin1String("_source") && !AppLanguage::isListed(code)) {
        return {};
    }
    QStringList urls;
    for (const QString& folder : searchFolders()) {
        urls << folder + QLatin1Char('/') + code + QStringLiteral(".json");
    }
    return urls;
}

TranslationTable loadTranslationTable(const QString& code) {
    const auto object = firstUsableFile(code);
    TranslationTable table;
    if (!object) {
        return table;
    }
    for (auto it = object->begin(); it != object->end(); ++it) {
        const QString value = it.value().toString();
        // An empty value is dropped, so it looks like a missing key and does not count as
        // translated.
        if (!value.isEmpty()) {
            table.insert(it.key(), value);
        }
    }
    return table;
}

double translationCoverage(const QString& code) {
    if (code == QLatin1String("ja") || code == QLatin1String("en")) {
        return 1.0;
    }
    if (const auto cached = g_coverageCache.constFind(code); cached != g_coverageCache.constEnd()) {
        return cached.value();
    }
    if (!g_sourceKeys) {
        const auto source = firstUsableFile(QStringLiteral("_source"));
        g_sourceKeys = source ? source->keys() : QStringList();
    }
    // Also keeps the division below from having a zero divisor.
    if (g_sourceKeys->isEmpty()) {
        return 0.0;
    }
    const TranslationTable table = loadTranslationTable(code);
    qsizetype translated = 0;
    for (const QString& key : *g_sourceKeys) {
        // Only source keys count, so extra keys in the table add nothing: 3 of 4 source keys found
        // gives 0.75.
        if (table.contains(key)) {
            ++translated;
        }
    }
    const double figure =
        std::min(1.0, static_cast<double>(translated) / static_cast<double>(g_sourceKeys->size()));
    g_coverageCache.insert(code, figure);
    return figure;
}

// An empty list brings the usual folders back.
void setTranslationFoldersForTesting(const QStringList& folders) {
    g_testFolders = folders;
    // The figures kept were counted in the folders read before.
    g_sourceKeys.reset();
    g_coverageCache.clear();
}
