/*
 * Checks how a font family id becomes a real font: first the face name, then the weight and size
 * of the QFont, and last the face the font database resolves for it. The expectations name
 * installed fonts, so the tests depend on the machine's fonts as well as on the code. Calls
 * without an id use the current family, which is process-wide state kept by AppFont and the
 * preferences store. The fixture clears both around each test so that no choice leaks into the
 * next one.
 */
#include "views/style/app_font.h"
#include "platform/preferences_store.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace app_font_test {

namespace {

class AppFontTest : public ::testing::Test {
protected:
    // The stored value goes first and the held id second, so the next read of the current family
    // starts from an empty store.
    void SetUp() override {
        PreferencesStore::shared().remove(QStringLiteral("fontFamilyId"));
        AppFont::resetCurrentFamilyIdForTesting();
    }
    void TearDown() override {
        PreferencesStore::shared().remove(QStringLiteral("fontFamilyId"));
        AppFont::resetCurrentFamilyIdForTesting();
    }
};

TEST_F(AppFontTest, EveryFamilyIsSetInItsInstalledDebianFace) {
    struct Case {
        const char* id;
        const char* face;
    };
    const Case cases[] = {
        {"system", "Noto Sans CJK JP"}, {"rounded", "MotoyaLMaru"}, {"mincho", "IPAexMincho"},
        {"tsukushi", "MotoyaLMaru"},    {"klee", "Klee One"},       {"yukyo", "Klee One"},
    };
    const QStringList installed = QFontDatabase::families();
    for (const Case& c : cases) {
        const QString face = AppFont::faceFamily(QString::fromLatin1(c.id));
        EXPECT_EQ(face, QLatin1String(c.face)) << c.id;
        // Kept apart from the name check above: a failure here means the font is not installed,
        // not that the id maps to the wrong face.
        EXPECT_TRUE(installed.contains(face))
            << c.id << " needs " << c.face << " (scripts/setup installs it)";
        // QFontInfo reports the font that was matched, not the one requested, so a silent
        // substitution shows up here.
        EXPECT_EQ(QFontInfo(AppFont::font(QString::fromLatin1(c.id), 13)).family(), QLatin1String(c.face))
            << c.id;
    }
}

TEST_F(AppFontTest, TheFamilyListNamesTheFacesActuallyUsed) {
    QStringList ids;
    for (const FontFamily& family : AppFont::families()) {
        ids.append(family.id);
        for (const char* desktopFace :
             {"San Francisco", "SF Rounded", "ヒラギノ", "Hiragino", "游教科書体", "Yu Kyokasho"}) {
            EXPECT_FALSE(family.note.contains(QString::fromUtf8(desktopFace))) << family.note.toStdString();
        }
    }
    // List equality also fixes the order of the families.
    EXPECT_EQ(ids, (QStringList{"system", "rounded", "mincho", "tsukushi", "klee", "yukyo"}));
}

TEST_F(AppFontTest, NamedFamiliesHaveARegularAndABoldFace) {
    // Medium is still a regular request; semibold and heavier ask for the bold face.
    EXPECT_EQ(AppFont::font(QStringLiteral("mincho"), 12, QFont::Medium).weight(), QFont::Normal);
    EXPECT_EQ(AppFont::font(QStringLiteral("mincho"), 12, QFont::DemiBold).weight(), QFont::Bold);
    EXPECT_EQ(AppFont::font(QStringLiteral("klee"), 12, QFont::Light).weight(), QFont::Normal);
    const QFont kleeBold = AppFont::font(QStringLiteral("klee"), 12, QFont::Black);
    // This family's heavier face is a semibold one, so even a Black request comes back as
    // DemiBold, where mincho gives Bold.
    EXPECT_EQ(kleeBold.weight(), QFont::DemiBold);
    EXPECT_EQ(QFontInfo(kleeBold).styleName(), QStringLiteral("SemiBold"));
    EXPECT_EQ(QFontInfo(AppFont::font(QStringLiteral("yukyo"), 12)).styleName(), QStringLiteral("Regular"));
}

TEST_F(AppFontTest, SystemAndRoundedKeepTheRequestedWeight) {
    EXPECT_EQ(AppFont::font(QStringLiteral("system"), 12, QFont::ExtraBold).weight(), QFont::ExtraBold);
    EXPECT_EQ(AppFont::font(QStringLiteral("rounded"), 12, QFont::Light).weight(), QFont::Light);
}

TEST_F(AppFontTest, TheSizeIsTakenAsGiven) {
    EXPECT_DOUBLE_EQ(AppFont::font(QStringLiteral("klee"), 13 * 1.5).pointSizeF(), 19.5);
    EXPECT_DOUBLE_EQ(AppFont::font(9.25).pointSizeF(), 9.25);
}

TEST_F(AppFontTest, UnknownIdsAreTheSystemFamily) {
    // Ids are case-sensitive: "Mincho" is as unknown as "fancy" or a null string.
    for (const QString& id : {QStringLiteral("Mincho"), QString(), QStringLiteral("fancy")}) {
        EXPECT_EQ(AppFont::faceFamily(id), QStringLiteral("Noto Sans CJK JP")) << id.toStdString();
    }
}

TEST_F(AppFontTest, TheCurrentFamilyComesFromTheStoreThenFromTheHook) {
    EXPECT_EQ(AppFont::currentFamilyId(), QStringLiteral("system"));
    EXPECT_EQ(AppFont::faceFamily(std::nullopt), QStringLiteral("Noto Sans CJK JP"));

    // The id was already read above, so it is reset before the store is changed.
    AppFont::resetCurrentFamilyIdForTesting();
    PreferencesStore::shared().setValue(QStringLiteral("fontFamilyId"), QStringLiteral("mincho"));
    EXPECT_EQ(AppFont::currentFamilyId(), QStringLiteral("mincho"));
    EXPECT_EQ(QFontInfo(AppFont::font(14)).family(), QStringLiteral("IPAexMincho"));

    AppFont::setCurrentFamilyId(QStringLiteral("klee"));
    // The SemiBold style proves the switch to klee, although the test stored mincho.
    EXPECT_EQ(QFontInfo(AppFont::font(14, QFont::Bold)).styleName(), QStringLiteral("SemiBold"));
}

}  // namespace

}  // namespace app_font_test
