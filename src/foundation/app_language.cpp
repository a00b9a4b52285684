#include "foundation/app_language.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

const QList<AppLanguage>& AppLanguage::all() {
    static const QList<AppLanguage> languages = {
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("pt-PT"), QStringLiteral("Português (Portugal)")},
        {QStringLiteral("pt-BR"), QStringLiteral("Português (Brasil)")},
        {QStringLiteral("sv"), QStringLiteral("Svenska")},
        {QStringLiteral("da"), QStringLiteral("Dansk")},
        {QStringLiteral("fi"), QStringLiteral("Suomi")},
        {QStringLiteral("nb"), QStringLiteral("Norsk bokmål")},
        {QStringLiteral("ru"), QStringLiteral("Русский")},
        {QStringLiteral("pl"), QStringLiteral("Polski")},
        {QStringLiteral("cs"), QStringLiteral("Čeština")},
        {QStringLiteral("sk"), QStringLiteral("Slovenčina")},
        {QStringLiteral("hu"), QStringLiteral("Magyar")},
        {QStringLiteral("ro"), QStringLiteral("Română")},
        {QStringLiteral("el"), QStringLiteral("Ελληνικά")},
        {QStringLiteral("uk"), QStringLiteral("Українська")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
        {QStringLiteral("zh-Hant"), QStringLiteral("繁體中文")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
        {QStringLiteral("th"), QStringLiteral("ไทย")},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt")},
        {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia")},
        {QStringLiteral("ms"), QStringLiteral("Bahasa Melayu")},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
        {QStringLiteral("he"), QStringLiteral("עברית")},
    };
    return languages;
}

bool AppLanguage::isListed(const QString& code) {
    for (const AppLanguage& language : all()) {
        if (language.code == code) {
            return true;
        }
    }
    return false;
}

size_t qHash(const AppLanguage& language, size_t seed) { return qHashMulti(seed, language.code, language.native); }

bool isRightToLeftLanguage(const QString& code) {
    return code == QLatin1String("ar") || code == QLatin1String("he");
}

namespace {

struct LocaleParts {
    QString language;
    QString script;
    QString region;
};

bool allLetters(const QString& text) {
    for (const QChar c : text) {
        if (!c.isLetter() || c.unicode() > 0x7F) {
            return false;
        }
    }
    return true;
}

// Splits a BCP 47 tag or a POSIX-style identifier into its language, script and region subtags.
LocaleParts parseIdentifier(const QString& identifier) {
    QString cleaned = identifier;
    const qsizetype dot = cleaned.indexOf(QLatin1Char('.'));  // "ja_JP.UTF-8"
    if (dot >= 0) {
        cleaned.truncate(dot);
    }
    const qsizetype at = cleaned.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        cleaned.truncate(at);
    }
    const QStringList subtags = cleaned.split(QRegularExpression(QStringLiteral("[-_]")));
    LocaleParts parts;
    if (subtags.isEmpty() || subtags[0].size() < 2 || subtags[0].size() > 3 || !allLetters(subtags[0])) {
        return parts;
    }
    parts.language = subtags[0].toLower();
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        const QString& subtag = subtags[i];
        if (parts.script.isEmpty() && parts.region.isEmpty() && subtag.size() == 4 && allLetters(subtag)) {
            parts.script = subtag.left(1).toUpper() + subtag.mid(1).toLower();
        } else if (parts.region.isEmpty() && subtag.size() == 2 && allLetters(subtag)) {
            parts.region = subtag.toUpper();
        } else if (parts.region.isEmpty() && subtag.size() == 3 && subtag.toInt() > 0) {
            parts.region = subtag;
        }
    }
    return parts;
}

}  // namespace

QString systemDefaultLanguage(const QStringList& preferredLanguages) {
    for (const QString& identifier : preferredLanguages) {
        const LocaleParts parts = parseIdentifier(identifier);
        if (parts.language.isEmpty()) {
            continue;
        }
        if (parts.language == QLatin1String("zh")) {
            const bool traditional = parts.script == QLatin1String("Hant") || parts.region == QLatin1String("TW") ||
                                     parts.region == QLatin1String("HK") || parts.region == QLatin1String("MO");
            return traditional ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans");
        }
        if (parts.language == QLatin1String("pt")) {
            return parts.region == QLatin1String("PT") ? QStringLiteral("pt-PT") : QStringLiteral("pt-BR");
        }
        if (parts.language == QLatin1String("nb") || parts.language == QLatin1String("no")) {
            return QStringLiteral("nb");
        }
        if (AppLanguage::isListed(parts.language)) {
            return parts.language;
        }
    }
    return QStringLiteral("en");
}

QString systemDefaultLanguage() { return systemDefaultLanguage(QLocale::system().uiLanguages()); }
