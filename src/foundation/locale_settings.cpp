#include "foundation/locale_settings.h"

#include "foundation/app_language.h"
#include "foundation/text_chooser.h"
#include "platform/preferences_store.h"

namespace {

const QString kAppLanguageKey = QStringLiteral("appLanguage");

bool g_initialized = false;
QString g_language;
bool g_japanese = false;
bool g_rightToLeft = false;
TranslationTable g_table;
LocaleSettings* g_shared = nullptr;

QString storedSelection() {
    const auto stored = PreferencesStore::shared().value(kAppLanguageKey);
    if (stored && stored->typeId() == QMetaType::QString) {
        return stored->toString();
    }
    return {};
}

TranslationTable tableFor(const QString& code) {
    if (code == QLatin1String("ja") || code == QLatin1String("en")) {
        return {};
    }
    return loadTranslationTable(code);
}

}  // namespace

namespace TextChooserState {

void set(const QString& code) {
    g_language = code;
    g_japanese = code == QLatin1String("ja");
    g_rightToLeft = isRightToLeftLanguage(code);
    g_table = tableFor(code);
    g_initialized = true;
}

void ensureInitialized() {
    if (g_initialized) {
        return;
    }
    const QString stored = storedSelection();
    set(stored.isEmpty() ? systemDefaultLanguage() : stored);
}

void reset() {
    g_initialized = false;
    g_language.clear();
    g_japanese = false;
    g_rightToLeft = false;
    g_table.clear();
}

}  // namespace TextChooserState

LocaleSettings& LocaleSettings::shared() {
    if (!g_shared) {
        g_shared = new LocaleSettings();
    }
    return *g_shared;
}

LocaleSettings::LocaleSettings() : m_selection(storedSelection()) {
    apply();
}

void LocaleSettings::setSelection(const QString& selection) {
    if (selection == m_selection) {
        return;
    }
    m_selection = selection;
    PreferencesStore::shared().setValue(kAppLanguageKey, selection);
    Q_EMIT selectionChanged();
    apply();
}

void LocaleSettings::apply() {
    const QString effective = m_selection.isEmpty() ? systemDefaultLanguage() : m_selection;
    // The chooser switches first, so whoever redraws on either signal gets the new language.
    TextChooserState::set(effective);
    if (effective != m_code) {
        m_code = effective;
        Q_EMIT codeChanged();
    }
    Q_EMIT changed();
}

void LocaleSettings::resetForTesting() {
    delete g_shared;
    g_shared = nullptr;
    TextChooserState::reset();
}

QString L(const QString& ja, const QString& en) {
    TextChooserState::ensureInitialized();
    if (g_japanese) {
        return ja;
    }
    if (!g_table.isEmpty()) {
        const auto it = g_table.constFind(en);
        if (it != g_table.constEnd()) {
            return it.value();
        }
    }
    return en;
}

QString LfList(const QString& ja, const QString& en, const QList<FormatArg>& arguments) {
    const QString chosen = L(ja, en);
    if (!g_rightToLeft) {
        return formatPrintf(chosen, arguments);
    }
    // A name, a title or a path in another script would otherwise set the direction of the whole text
    // where it comes first (an alert takes its direction from the first strong letter), and its neutral
    // signs would take the direction of the text around them.
    QList<FormatArg> isolated;
    isolated.reserve(arguments.size());
    for (const FormatArg& argument : arguments) {
        const QString* text = std::get_if<QString>(&argument.value());
        isolated.append(text && !text->isEmpty() ? FormatArg(directionIsolated(*text)) : argument);
    }
    return formatPrintf(chosen, isolated);
}

QString LfPlainList(const QString& ja, const QString& en, const QList<FormatArg>& arguments) {
    return formatPrintf(L(ja, en), arguments);
}

QString chosenLanguage() {
    TextChooserState::ensureInitialized();
    return g_language;
}

QString directionIsolated(const QString& text) {
    return QChar(0x2068) + text + QChar(0x2069);
}

QString Lplural(const QString& ja, const QString& one, const QString& other, qint64 count) {
    TextChooserState::ensureInitialized();
    if (g_japanese) {
        return ja;
    }
    const QString code = LocaleSettings::shared().code();
    if (code == QLatin1String("en")) {
        return count == 1 ? one : other;
    }
    const QString pluralKey = other + QStringLiteral("##") + pluralCategoryName(pluralCategory(count, code));
    if (const auto it = g_table.constFind(pluralKey); it != g_table.constEnd()) {
        return it.value();
    }
    if (const auto it = g_table.constFind(other); it != g_table.constEnd()) {
        return it.value();
    }
    return count == 1 ? one : other;
}

bool isJapaneseUI() {
    TextChooserState::ensureInitialized();
    return g_japanese;
}
