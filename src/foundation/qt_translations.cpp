#include "foundation/qt_translations.h"

#include "foundation/locale_settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>

QtTranslations::QtTranslations(QObject* parent) : QObject(parent) {
    LocaleSettings& settings = LocaleSettings::shared();
    connect(&settings, &LocaleSettings::codeChanged, this, [this, &settings] { install(settings.code()); });
    install(settings.code());
}

QtTranslations::~QtTranslations() {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
}

QString QtTranslations::catalogueLocale(const QString& code) {
    if (code == QLatin1String("en") || code == QLatin1String("nb")) {
        // Qt ships Nynorsk ("nn") only; Bokmål readers get Qt's English rather than the other written form.
        return {};
    }
    if (code == QLatin1String("zh-Hans")) {
        return QStringLiteral("zh_CN");
    }
    if (code == QLatin1String("zh-Hant")) {
        return QStringLiteral("zh_TW");
    }
    QString locale = code;
    return locale.replace(u'-', u'_');
}

void QtTranslations::install(const QString& code) {
    bool announced = false;  // adding or taking away a catalogue tells every window itself
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
        announced = true;
    }
    const QString locale = catalogueLocale(code);
    auto translator = std::make_unique<QTranslator>();
    // "qt_<locale>" names Qt's catalogues of all its modules; the loader falls back from "pt_PT" to "pt".
    if (!locale.isEmpty() && translator->load(QStringLiteral("qt_") + locale,
                                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        m_translator = std::move(translator);
        announced = true;
    }
    if (!announced && QCoreApplication::instance()) {
        // Between two languages without a catalogue the windows still hear of the change: what they
        // paint themselves is painted again in the new language.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    }
}
