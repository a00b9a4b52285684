#include "foundation/qt_translations.h"
#include "support/qstring_printer.h"
#include "texts_fixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace qt_translations_test {

namespace {

using QtTranslationsTest = TextsFixture;

// Qt's standard button text as a dialog would show it.
QString cancelText() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

TEST_F(QtTranslationsTest, StandardTextsFollowTheLanguageAndFallBackToEnglish) {
    const QtTranslations translations;
    struct Case {
        const char* code;
        const char* cancel;
    };
    // Switching back and forth also shows that each change replaces the catalogue before it.
    for (const Case& c :
         {Case{"de", "Abbrechen"}, Case{"ja", "キャンセル"}, Case{"ru", "Отмена"}, Case{"th", "Cancel"},
          Case{"zh-Hans", "取消"}, Case{"en", "Cancel"}, Case{"pt-BR", "Cancelar"}, Case{"nb", "Cancel"}}) {
        LocaleSettings::shared().setSelection(QString::fromUtf8(c.code));
        EXPECT_EQ(cancelText(), QString::fromUtf8(c.cancel)) << c.code;
    }
}

TEST_F(QtTranslationsTest, LanguageInEffectAtStartIsInstalledAndRemovedWithTheObject) {
    LocaleSettings::shared().setSelection(QStringLiteral("fr"));
    {
        const QtTranslations translations;
        EXPECT_EQ(cancelText(), QStringLiteral("Annuler"));
    }
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

}  // namespace

}  // namespace qt_translations_test
