// The Language tab over translation tables in a temporary folder: coverage in the picker and the list,
// the checkmark, choosing by picker and by row, and the pane changing language in place.
#include "views/settings/language_pane.h"

#include "foundation/app_language.h"
#include "foundation/translation_tables.h"
#include "state/state_fakes.h"
#include "support/locale_scopes.h"
#include "views/style/app_palette.h"
#include "views/style/named_colors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace language_pane_test {

namespace {

// 1000 source texts; German translates all but one of them, French has no table at all.
class TranslationFolder {
public:
    // The source table ends with exactly 1000 keys: the four named texts plus "text 0" to "text
    // 995". German gets the four and "text 1" to "text 995", so 999 of 1000. The percentages
    // expected in the tests rest on these counts.
    TranslationFolder() {
        QJsonObject source;
        QJsonObject german{{QStringLiteral("General"), QStringLiteral("Allgemein")},
                           {QStringLiteral("Language"), QStringLiteral("Sprache")},
                           {QStringLiteral("Display language"), QStringLiteral("Anzeigesprache")},
                           {QStringLiteral("Complete"), QStringLiteral("Vollständig")}};
        // The named German keys must be in the source as well, so that they count towards the 1000
        // and the loop below adds only 996 more.
        for (auto it = german.begin(); it != german.end(); ++it) {
            source.insert(it.key(), QString());
        }
        for (int i = 0; source.size() < 1000; ++i) {
            source.insert(QStringLiteral("text %1").arg(i), QString());
            // Leaving out i = 0 is what keeps German one text short of complete.
            if (i > 0) {
                german.insert(QStringLiteral("text %1").arg(i), QStringLiteral("Text %1").arg(i));
            }
        }
        write(QStringLiteral("_source.json"), source);
        write(QStringLiteral("de.json"), german);
        // Set only after both files are written and closed, so a lookup in this folder finds whole
        // tables.
        setTranslationFoldersForTesting({m_dir.path()});
    }
    // The body runs before m_dir is destroyed, so the override is withdrawn while the folder still
    // exists.
    ~TranslationFolder() { setTranslationFoldersForTesting({}); }

private:
    void write(const QString& name, const QJsonObject& table) {
        QFile file(m_dir.path() + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(table).toJson());
    }
    QTemporaryDir m_dir;
};

class LanguagePaneTest : public StateFixture {
protected:
    // Members are built from top to bottom: the tables and the language are in place before the
    // state and the pane. They are destroyed in reverse, so the pane goes before the state it was
    // given by reference.
    TranslationFolder m_tables;
    InterfaceLanguage m_english{QStringLiteral("en")};
    std::unique_ptr<AppState> m_state = makeState();
    std::unique_ptr<LanguagePane> m_pane;

    // Called by each test instead of the fixture's setup, so a test can prepare the surroundings
    // first, as the palette test does.
    void open() {
        m_pane = std::make_unique<LanguagePane>(*m_state);
        m_pane->show();
    }
    // Gives the position in AppLanguage::all(), which is also the row number in the pane. An
    // unknown code gives -1, and the callers pass the result straight to row(), so use listed
    // codes only.
    [[nodiscard]] int indexOf(const QString& code) const {
        const QList<AppLanguage>& all = AppLanguage::all();
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].code == code) {
                return i;
            }
        }
        return -1;
    }
    [[nodiscard]] QString completeness(const QString& code) const {
        return m_pane->row(indexOf(code))->findChild<QLabel*>(QStringLiteral("completeness"))->text();
    }
    // Looks the entry up by the code stored as its data, since the visible text may carry a
    // percentage.
    [[nodiscard]] QString option(const QString& code) const {
        return m_pane->picker().itemText(m_pane->picker().findData(code));
    }
    // Collects every marked row in list order, so a second checkmark left behind would make the
    // comparison fail.
    [[nodiscard]] QStringList checked() const {
        QStringList codes;
        for (int i = 0; i < AppLanguage::all().size(); ++i) {
            if (m_pane->row(i)->property("chosen").toBool()) {
                codes.append(AppLanguage::all()[i].code);
            }
        }
        return codes;
    }
};

TEST_F(LanguagePaneTest, CoverageShowsInThePickerAndTheList) {
    open();
    EXPECT_EQ(completeness(QStringLiteral("ja")), QStringLiteral("Complete"));
    EXPECT_EQ(completeness(QStringLiteral("en")), QStringLiteral("Complete"));
    EXPECT_EQ(option(QStringLiteral("ja")), QStringLiteral("日本語"));
    EXPECT_EQ(option(QStringLiteral("en")), QStringLiteral("English"));
    // 999 of 1000 is 99.9%, shown as 99%: the share is cut down, not rounded up to a 100% that
    // would hide the missing text.
    EXPECT_EQ(completeness(QStringLiteral("de")), QStringLiteral("99%"));
    EXPECT_EQ(option(QStringLiteral("de")), QStringLiteral("Deutsch（99%）"));
    EXPECT_EQ(completeness(QStringLiteral("fr")), QStringLiteral("0%")) << "no table";
    EXPECT_EQ(option(QStringLiteral("fr")), QStringLiteral("Français（0%）"));
    // "Use system setting", a separator, then the 32 languages in order.
    ASSERT_EQ(m_pane->picker().count(), 34);
    EXPECT_EQ(m_pane->picker().itemText(0), QStringLiteral("Use system setting"));
    // The system entry and the separator take indexes 0 and 1, so language i sits at i + 2: the
    // first at 2 and the last, i = 31, at 33.
    EXPECT_EQ(m_pane->picker().itemData(2).toString(), QStringLiteral("ja"));
    EXPECT_EQ(m_pane->picker().itemData(33).toString(), QStringLiteral("he"));
}

TEST_F(LanguagePaneTest, OnlyTheChosenCodeCarriesTheCheckmark) {
    open();
    EXPECT_EQ(checked(), QStringList{QStringLiteral("en")});
    // An empty selection stands for following the system, which the picker shows as its entry 0.
    LocaleSettings::shared().setSelection(QString());
    EXPECT_TRUE(checked().isEmpty()) << "following the system marks no row";
    EXPECT_EQ(m_pane->picker().currentIndex(), 0);

    m_pane->row(indexOf(QStringLiteral("ja")))->click();
    EXPECT_EQ(LocaleSettings::shared().selection(), QStringLiteral("ja"));
    EXPECT_EQ(checked(), QStringList{QStringLiteral("ja")});
    // Created after the first click, so it counts only what the second click on the same row
    // emits.
    QSignalSpy stored(&LocaleSettings::shared(), &LocaleSettings::selectionChanged);
    m_pane->row(indexOf(QStringLiteral("ja")))->click();
    EXPECT_EQ(stored.count(), 0) << "the checked row again changes nothing";
}

TEST_F(LanguagePaneTest, ChoosingGermanRetitlesThePaneWhereTheTableHasTexts) {
    open();
    const int german = m_pane->picker().findData(QStringLiteral("de"));
    m_pane->picker().setCurrentIndex(german);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it to play that choice.
    Q_EMIT m_pane->picker().activated(german);
    EXPECT_EQ(LocaleSettings::shared().code(), QStringLiteral("de"));
    EXPECT_EQ(m_pane->findChild<QGroupBox*>(QStringLiteral("displayLanguageSection"))->title(),
              QStringLiteral("Anzeigesprache"));
    // The English row's own coverage has not changed; its word "Complete" is one of the four named
    // texts and so appears in German.
    EXPECT_EQ(completeness(QStringLiteral("en")), QStringLiteral("Vollständig"));
    // Untranslated texts stay English; language names stay as listed.
    EXPECT_EQ(m_pane->picker().itemText(0), QStringLiteral("Use system setting"));
    EXPECT_EQ(m_pane->row(indexOf(QStringLiteral("ko")))->findChild<QLabel*>(QStringLiteral("name"))->text(),
              QStringLiteral("한국어"));
    // Retitling the entries must not lose the selection.
    EXPECT_EQ(m_pane->picker().currentIndex(), german);
}

TEST_F(LanguagePaneTest, TheRowsTakeTheirColoursAgainWhenTheLookTurnsDark) {
    const QPalette saved = QApplication::palette();
    // The palette belongs to the whole application, so the guard puts it back even when an ASSERT
    // leaves the test early.
    const auto restore = qScopeGuard([&saved] { QApplication::setPalette(saved); });
    QApplication::setPalette(appPalette(ColorScheme::light));
    open();
    // English is the chosen language, so its row is the one with a checkmark to compare.
    const auto* english =
        m_pane->row(indexOf(QStringLiteral("en")))->findChild<QLabel*>(QStringLiteral("mark"));
    const auto* german = m_pane->row(indexOf(QStringLiteral("de")));
    // The labels are fetched once and read again after the switch, so the existing rows have to
    // recolour themselves; replacing them would leave these pointers dangling.
    const auto* completeness = german->findChild<QLabel*>(QStringLiteral("completeness"));
    ASSERT_EQ(completeness->palette().color(QPalette::WindowText), mutedTextColor(ColorScheme::light));
    const QImage lightMark = english->pixmap().toImage();

    QApplication::setPalette(appPalette(ColorScheme::dark));
    // Lets pending events run before the colours are read again.
    drainEvents();
    EXPECT_EQ(completeness->palette().color(QPalette::WindowText), mutedTextColor(ColorScheme::dark));
    EXPECT_NE(english->pixmap().toImage(), lightMark) << "the checkmark is drawn in the dark accent";
    EXPECT_EQ(checked(), QStringList{QStringLiteral("en")});
}

}  // namespace

}  // namespace language_pane_test
