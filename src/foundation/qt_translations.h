#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QTranslator;

// Qt's own texts (standard buttons, file dialogs, the line edit's menu, key names) follow the interface
// language: Qt's catalogue for the language in effect is installed in the application and replaced when
// the language changes. A language Qt has no catalogue for shows Qt's English texts.
class QtTranslations final : public QObject {
    Q_OBJECT

public:
    // Follows LocaleSettings::shared() from now on.
    explicit QtTranslations(QObject* parent = nullptr);
    ~QtTranslations() override;

    // The locale part of Qt's catalogue name for a language code ("zh_CN" for "zh-Hans"); empty for
    // English, whose texts Qt has built in, and for a language whose catalogue would be another one's.
    [[nodiscard]] static QString catalogueLocale(const QString& code);

private:
    void install(const QString& code);

    std::unique_ptr<QTranslator> m_translator;
};
