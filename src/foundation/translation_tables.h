#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

using TranslationTable = QHash<QString, QString>;

enum class PluralCategory { zero, one, two, few, many, other };

// "zero", "one", "two", "few", "many" or "other": the suffix of plural keys ("in %d days##few").
[[nodiscard]] QString pluralCategoryName(PluralCategory category);

// The plural category of `count` in the language `code` (compared as a whole text).
[[nodiscard]] PluralCategory pluralCategory(qint64 count, const QString& code);

// Where the table "<code>.json" is looked for, in order: the installed data folder
// (<prefix>/share/daymosaic/localizations next to the executable), then the source tree's
// resources/localizations. Only the codes of AppLanguage::all() and "_source" name a file; any other
// code gives no location, so a code can never lead outside these folders.
[[nodiscard]] QStringList translationURLs(const QString& code);

// The first usable table for `code`, without its empty entries; an empty table when no file is usable.
// A file whose root is not an object of strings is skipped as a whole.
[[nodiscard]] TranslationTable loadTranslationTable(const QString& code);

// The share of the source texts ("_source.json") that the table of `code` translates, 0.0 to 1.0;
// 1.0 for "ja" and "en". Cached per code for the life of the process.
[[nodiscard]] double translationCoverage(const QString& code);

// Tests: replace the folders searched (empty list restores the defaults); the figures counted in the
// folders before are forgotten.
void setTranslationFoldersForTesting(const QStringList& folders);
