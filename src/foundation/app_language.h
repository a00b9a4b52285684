#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One selectable interface language. Its identity is `code`.
struct AppLanguage {
    QString code;    // used for the translation tables, the plural rules and the date formatters' locale
    QString native;  // the language's name in that language, shown in the language picker

    bool operator==(const AppLanguage&) const = default;

    // The 32 selectable languages, in the order the picker lists them.
    static const QList<AppLanguage>& all();
    [[nodiscard]] static bool isListed(const QString& code);
};

size_t qHash(const AppLanguage& language, size_t seed = 0);

// The codes whose windows are laid out right to left.
[[nodiscard]] bool isRightToLeftLanguage(const QString& code);

// Maps the system's preferred languages (locale identifiers such as "ja-JP", "zh-Hant-TW", "pt_PT") to
// one of the codes of AppLanguage::all(); "en" when none matches.
[[nodiscard]] QString systemDefaultLanguage(const QStringList& preferredLanguages);
// The same for the system's own preferred languages.
[[nodiscard]] QString systemDefaultLanguage();
