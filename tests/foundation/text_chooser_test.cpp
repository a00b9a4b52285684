/*
 * Checks that interface texts follow the chosen language. L, Lf and Lplural are given a Japanese
 * and an English text and may use a JSON table keyed by the English one. Japanese and English come
 * straight from the call; for other codes the table is asked first and the English text fills its
 * gaps. LocaleSettings holds the selection, stores it and announces changes, so most tests write a
 * table, select a code and then ask for texts. A table changed later is picked up by apply().
 */
#include "foundation/text_chooser.h"
#include "foundation/app_error.h"
#include "foundation/app_language.h"
#include "foundation/date_formatting.h"
#include "foundation/locale_settings.h"
#include "support/qstring_printer.h"
#include "texts_fixture.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace text_chooser_test {

namespace {

const QString kKey = QStringLiteral("appLanguage");

// Fresh preferences, one table folder and a chooser that starts afresh.
class TextChooserTest : public TextsFixture {
protected:
    static void select(const QString& code) { LocaleSettings::shared().setSelection(code); }
    // Plain std::string lets results be compared with char literals by content and printed
    // readably on failure.
    static std::string s(const QString& text) { return text.toStdString(); }
};

TEST_F(TextChooserTest, JapaneseIgnoresAnyTable) {
    writeTable(QStringLiteral("ja"), R"({"Starting soon": "table", "in %d days": "table"})");
    select(QStringLiteral("ja"));
    EXPECT_TRUE(isJapaneseUI());
    EXPECT_EQ(s(L(QStringLiteral("まもなく"), QStringLiteral("Starting soon"))), "まもなく");
    EXPECT_EQ(s(Lf(QStringLiteral("あと%d分"), QStringLiteral("in %d min"), 5)), "あと5分");
    // The count chooses a form but is not inserted, so "%d" stays in the result for the caller to
    // fill. Japanese has a single form here.
    EXPECT_EQ(
        s(Lplural(QStringLiteral("あと%d日"), QStringLiteral("in %d day"), QStringLiteral("in %d days"), 3)),
        "あと%d日");
}

TEST_F(TextChooserTest, EnglishTextsAndPlural) {
    writeTable(QStringLiteral("en"), R"({"Starting soon": "table", "in %d days##one": "table"})");
    select(QStringLiteral("en"));
    EXPECT_FALSE(isJapaneseUI());
    EXPECT_EQ(s(L(QStringLiteral("まもなく"), QStringLiteral("Starting soon"))), "Starting soon");
    // Just the count 1 takes the singular; 0, -1 and 11 are plural. The "##one" entry in the table
    // has no effect, as English does not consult its table.
    for (const qint64 count : {1, 0, 2, -1, 11}) {
        EXPECT_EQ(s(Lplural(QStringLiteral("あと%d日"), QStringLiteral("in %d day"),
                            QStringLiteral("in %d days"), count)),
                  count == 1 ? "in %d day" : "in %d days")
            << count;
    }
}

TEST_F(TextChooserTest, GermanTableWithMismatchedEntries) {
    // Plural entries are keyed by the English plural text with "##" and the category, or by that
    // text alone. Some entries differ from their key on purpose: one has lost its second "%d", one
    // has "%d" in place of "%@", and one swaps its arguments by position, so 3 and 10 give "10 von
    // 3".
    writeTable(QStringLiteral("de"), R"({
        "Starting soon": "Beginnt gleich",
        "in %d min": "in %d Min.",
        "in %d hr %d min": "in %d Std.",
        "Today, %@": "Heute, %d",
        "%d of %d": "%2$d von %1$d",
        "in %d days##one": "in %d Tag",
        "in %d days": "in %d Tagen"
    })");
    select(QStringLiteral("de"));
    EXPECT_EQ(s(L(QStringLiteral("まもなく"), QStringLiteral("Starting soon"))), "Beginnt gleich");
    // The table has no entry for this text, so the English one is used and not an empty string or
    // the Japanese.
    EXPECT_EQ(s(L(QStringLiteral("進行中"), QStringLiteral("In progress"))), "In progress");
    EXPECT_EQ(s(Lf(QStringLiteral("あと%d分"), QStringLiteral("in %d min"), 5)), "in 5 Min.");
    EXPECT_EQ(s(Lf(QStringLiteral("%d件中%d件"), QStringLiteral("%d of %d"), 3, 10)), "10 von 3");
    // Entries that lost or changed a conversion still give a defined text.
    EXPECT_EQ(s(Lf(QStringLiteral("あと%d時間%d分"), QStringLiteral("in %d hr %d min"), 1, 30)), "in 1 Std.");
    EXPECT_EQ(s(Lf(QStringLiteral("今日 %@"), QStringLiteral("Today, %@"), QStringLiteral("So., 9. März"))),
              "Heute, So., 9. März");
    const auto days = [](qint64 count) {
        return s(Lplural(QStringLiteral("あと%d日"), QStringLiteral("in %d day"),
                         QStringLiteral("in %d days"), count));
    };
    EXPECT_EQ(days(1), "in %d Tag");
    EXPECT_EQ(days(2), "in %d Tagen");  // no "##other" entry: the plain entry
}

TEST_F(TextChooserTest, RussianPluralFallsBackToPlainEntryThenEnglish) {
    const auto days = [](qint64 count) {
        return s(Lplural(QStringLiteral("あと%d日"), QStringLiteral("in %d day"),
                         QStringLiteral("in %d days"), count));
    };
    // The search goes from the entry of the category to the plain entry and then to the English
    // text. In Russian 3 is "few", which has its own entry, and 5 is "many", which does not.
    writeTable(QStringLiteral("ru"), R"({"in %d days##few": "через %d дня", "in %d days": "через %d дн."})");
    select(QStringLiteral("ru"));
    EXPECT_EQ(days(3), "через %d дня");
    EXPECT_EQ(days(5), "через %d дн.");  // many: no entry of its own

    writeTable(QStringLiteral("ru"), R"({"in %d days": "через %d дн."})");
    // Selecting "ru" again would do nothing because the selection is unchanged, so apply() is what
    // makes the new table count.
    LocaleSettings::shared().apply();
    EXPECT_EQ(days(3), "через %d дн.");

    writeTable(QStringLiteral("ru"), R"({"Starting soon": "Скоро"})");
    LocaleSettings::shared().apply();
    EXPECT_EQ(days(3), "in %d days");
    EXPECT_EQ(days(1), "in %d day");
    EXPECT_EQ(days(21), "in %d days");  // category one in Russian, but the English text for 21 is plural
}

TEST_F(TextChooserTest, ChooserFollowsTheStoredChoiceBeforeTheSettingsObjectExists) {
    writeTable(QStringLiteral("de"), R"({"Starting soon": "Beginnt gleich"})");
    m_store.setValue(kKey, QStringLiteral("de"));
    // Nothing in this test has called LocaleSettings::shared() yet, so the chooser must find the
    // stored code by itself.
    EXPECT_EQ(s(L(QStringLiteral("まもなく"), QStringLiteral("Starting soon"))), "Beginnt gleich");
    // The reset makes the next text start from the store again; otherwise the "de" choice would
    // still be in effect.
    LocaleSettings::resetForTesting();
    m_store.setValue(kKey, QStringLiteral("ja"));
    EXPECT_EQ(s(L(QStringLiteral("まもなく"), QStringLiteral("Starting soon"))), "まもなく");
}

TEST_F(TextChooserTest, InitialSelectionComesFromTheStoreAndWritesNothing) {
    m_store.setValue(kKey, QStringLiteral("fr"));
    EXPECT_EQ(s(LocaleSettings::shared().selection()), "fr");
    EXPECT_EQ(s(LocaleSettings::shared().code()), "fr");

    LocaleSettings::resetForTesting();
    m_store.setValue(kKey, 5);  // not a text: follow the system
    EXPECT_EQ(s(LocaleSettings::shared().selection()), "");
    EXPECT_EQ(LocaleSettings::shared().code(), systemDefaultLanguage());
    // The unusable value is ignored but not cleaned up: reading a selection must not change the
    // store.
    EXPECT_EQ(m_store.value(kKey), QVariant(5LL));
}

TEST_F(TextChooserTest, AssigningTheSameSelectionWritesAndReappliesNothing) {
    select(QStringLiteral("de"));
    EXPECT_EQ(m_store.value(kKey), QVariant(QStringLiteral("de")));
    // The key is taken out behind the settings' back. If selecting "de" a second time wrote
    // anything, the key would be there again. The spy is created after the first selection, so it
    // counts from zero.
    m_store.remove(kKey);
    QSignalSpy changed(&LocaleSettings::shared(), &LocaleSettings::changed);
    select(QStringLiteral("de"));
    EXPECT_FALSE(m_store.contains(kKey));
    EXPECT_EQ(changed.count(), 0);

    select(QString());  // follow the system: stored as the empty text, not removed
    // The empty text is a choice of its own, and storing it overwrites an earlier code. The
    // effective code then comes from the system.
    EXPECT_EQ(m_store.value(kKey), QVariant(QString()));
    EXPECT_EQ(LocaleSettings::shared().code(), systemDefaultLanguage());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(TextChooserTest, SwitchingLanguageReplacesFlagAndTable) {
    writeTable(QStringLiteral("de"), R"({"Starting soon": "Beginnt gleich"})");
    QSignalSpy codeChanged(&LocaleSettings::shared(), &LocaleSettings::codeChanged);
    // Each code differs from the one before, and the first replaces the starting code, which gives
    // four announcements. Coming back to "de" at the end shows that its table is loaded again
    // after two languages without one.
    for (const char* code : {"de", "ja", "en", "de"}) {
        select(QString::fromUtf8(code));
        EXPECT_EQ(s(LocaleSettings::shared().code()), code);
    }
    EXPECT_EQ(codeChanged.count(), 4);
    EXPECT_EQ(s(L(QStringLiteral("まもなく"), QStringLiteral("Starting soon"))), "Beginnt gleich");
    select(QStringLiteral("en"));
    EXPECT_EQ(s(L(QStringLiteral("まもなく"), QStringLiteral("Starting soon"))), "Starting soon");
}

// Windows rebuild their texts when the code changes: by then the chooser must speak the new language.
TEST_F(TextChooserTest, TheNewLanguageIsInEffectWhenTheCodeChangeIsAnnounced) {
    writeTable(QStringLiteral("de"), R"({"Starting soon": "Beginnt gleich"})");
    // Starting from "ja" before connecting makes the three selections below real changes of code,
    // whatever the system's own language is.
    select(QStringLiteral("ja"));
    QStringList heard;
    QObject::connect(&LocaleSettings::shared(), &LocaleSettings::codeChanged, [&heard] {
        heard.append(L(QStringLiteral("まもなく"), QStringLiteral("Starting soon")));
    });
    for (const char* code : {"en", "de", "ja"}) {
        select(QString::fromUtf8(code));
    }
    EXPECT_EQ(heard, (QStringList{QStringLiteral("Starting soon"), QStringLiteral("Beginnt gleich"),
                                  QStringLiteral("まもなく")}));
}

TEST_F(TextChooserTest, UnknownCodesGiveEnglishTextsAndStillBecomeTheCode) {
    select(QStringLiteral("fr"));  // listed, but no table
    EXPECT_EQ(s(LocaleSettings::shared().code()), "fr");
    EXPECT_EQ(s(L(QStringLiteral("まもなく"), QStringLiteral("Starting soon"))), "Starting soon");
    // Noon in Tokyo is 03:00 UTC, so the day is the 9th in both zones. Dates do not depend on a
    // text table: "fr" has none, yet the month comes out in French.
    const QDateTime ninthOfMarch(QDate(2025, 3, 9), QTime(12, 0), QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(s(makeDateFormatter(QStringLiteral("MMMd")).format(ninthOfMarch)), "9 mars");

    writeTable(QStringLiteral("de"), R"({"Starting soon": "Beginnt gleich"})");
    // The first code looks like a path that leads to a table named "de". It must be treated as an
    // unknown code, so the German text must not appear, though code() returns it unchanged. Dates
    // need not have a certain form here, but they must not be empty.
    for (const char* code : {"../localizations/de", "xx"}) {
        select(QString::fromUtf8(code));
        EXPECT_EQ(s(LocaleSettings::shared().code()), code);
        EXPECT_EQ(s(L(QStringLiteral("まもなく"), QStringLiteral("Starting soon"))), "Starting soon");
        EXPECT_EQ(s(Lplural(QStringLiteral("あと%d日"), QStringLiteral("in %d day"),
                            QStringLiteral("in %d days"), 1)),
                  "in %d day");
        EXPECT_FALSE(makeDateFormatter(QStringLiteral("MMMd")).format(ninthOfMarch).isEmpty());
    }
}

TEST(SystemDefaultLanguage, MapsPreferredLanguagesToTheList) {
    struct Case {
        QStringList preferred;
        const char* code;
    };
    // The first preferred language that can be mapped wins: Swahili and "C" are passed over, and
    // "en" is the answer when nothing is left. Chinese is traditional for the regions HK, TW and
    // MO or for the script Hant; "zh-Hans-HK" shows the region winning over the script. Portuguese
    // is "pt-BR" unless the region is PT. Forms such as "pt_PT.UTF-8" are accepted like the ones
    // with a hyphen.
    const Case cases[] = {
        {{QStringLiteral("zh-HK")}, "zh-Hant"},
        {{QStringLiteral("zh-TW")}, "zh-Hant"},
        {{QStringLiteral("zh-MO")}, "zh-Hant"},
        {{QStringLiteral("zh-CN")}, "zh-Hans"},
        {{QStringLiteral("zh")}, "zh-Hans"},
        {{QStringLiteral("zh-Hant-CN")}, "zh-Hant"},
        {{QStringLiteral("zh-Hans-HK")}, "zh-Hant"},
        {{QStringLiteral("pt")}, "pt-BR"},
        {{QStringLiteral("pt-PT")}, "pt-PT"},
        {{QStringLiteral("pt_PT.UTF-8")}, "pt-PT"},
        {{QStringLiteral("pt-AO")}, "pt-BR"},
        {{QStringLiteral("no-NO")}, "nb"},
        {{QStringLiteral("nb")}, "nb"},
        {{QStringLiteral("sw-KE"), QStringLiteral("fr-CA")}, "fr"},
        {{QStringLiteral("sw-KE")}, "en"},
        {{}, "en"},
        {{QStringLiteral("C"), QStringLiteral("ja_JP.UTF-8")}, "ja"},
        {{QStringLiteral("de-DE"), QStringLiteral("ja-JP")}, "de"},
        {{QStringLiteral("he-IL")}, "he"},
        {{QStringLiteral("en-US"), QStringLiteral("ja")}, "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(systemDefaultLanguage(c.preferred).toStdString(), c.code)
            << c.preferred.join(',').toStdString();
    }
}

// In Arabic and Hebrew a message that begins with a file name or a title in Latin letters would be laid
// out left to right (a text takes its direction from its first strong letter): each inserted text is
// isolated, so the message keeps the interface's direction and the name reads as one piece. Numbers,
// the other languages and texts that become an event's data are left as they are.
TEST_F(TextChooserTest, InsertedTextsAreIsolatedInRightToLeftLanguages) {
    writeTable(QStringLiteral("ar"), R"({"“%@” is a read-only calendar.": "“%@” تقويم للقراءة فقط.",
                                        "%1$@ · starts %2$@": "%1$@ · يبدأ %2$@", "in %d min": "بعد %d دقيقة"})");
    writeTable(QStringLiteral("he"), R"({"“%@” is a read-only calendar.": "“%@” הוא לוח שנה לקריאה בלבד."})");
    writeTable(QStringLiteral("de"), R"({"“%@” is a read-only calendar.": "„%@“ ist schreibgeschützt."})");
    const QString file = QStringLiteral("work/old-4f2a.ics");
    // U+2068 opens an isolate that takes its direction from its own first strong letter, and
    // U+2069 closes it.
    const QString isolated = QChar(0x2068) + file + QChar(0x2069);
    // The text is looked up at every call, so the same lambda gives the message in whichever
    // language is selected at that moment.
    const auto message = [&file] {
        return Lf(QStringLiteral("「%@」は書き込めないカレンダーです。"),
                  QStringLiteral("“%@” is a read-only calendar."), file);
    };

    select(QStringLiteral("ar"));
    EXPECT_EQ(s(message()), s(QStringLiteral("“") + isolated + QStringLiteral("” تقويم للقراءة فقط.")));
    // The file name holds the first strong letters of the message; isolated, they no longer decide
    // its direction, and the Arabic words do.
    EXPECT_TRUE(message().isRightToLeft());
    EXPECT_EQ(s(Lf(QStringLiteral("%1$@・%2$@ 開始"), QStringLiteral("%1$@ · starts %2$@"),
                   QStringLiteral("Standup"), QStringLiteral("9:00"))),
              s(QChar(0x2068) + QStringLiteral("Standup") + QChar(0x2069) + QStringLiteral(" · يبدأ ") +
                QChar(0x2068) + QStringLiteral("9:00") + QChar(0x2069)));
    EXPECT_EQ(s(Lf(QStringLiteral("あと%d分"), QStringLiteral("in %d min"), 5)),
              s(QStringLiteral("بعد 5 دقيقة")));
    // The Arabic table has no entry for this key, so the English text is used. An empty argument
    // gets no isolate marks, which would otherwise be invisible characters in the result.
    EXPECT_EQ(s(Lf(QStringLiteral("移動: %@"), QStringLiteral("Travel: %@"), QString())), "Travel: ")
        << "nothing to isolate";
    // LfPlain inserts the text bare even while Arabic is selected.
    EXPECT_EQ(s(LfPlain(QStringLiteral("移動: %@"), QStringLiteral("Travel: %@"), QStringLiteral("Kyoto"))),
              "Travel: Kyoto");
    const AppError error(QStringLiteral("「%@」は書き込めないカレンダーです。"),
                         QStringLiteral("“%@” is a read-only calendar."), {file});
    // An AppError keeps both texts and its arguments apart, and its description must come out
    // exactly as Lf builds it, isolates included.
    EXPECT_EQ(s(error.description()), s(message()));

    select(QStringLiteral("he"));
    EXPECT_EQ(s(message()), s(QStringLiteral("“") + isolated + QStringLiteral("” הוא לוח שנה לקריאה בלבד.")));
    EXPECT_TRUE(message().isRightToLeft());

    // Being translated is not what decides: "de" has a table entry here and still gets no
    // isolates, because it runs left to right.
    for (const char* code : {"en", "de", "ja"}) {
        select(QString::fromLatin1(code));
        EXPECT_FALSE(message().contains(QChar(0x2068))) << code;
        EXPECT_TRUE(message().contains(file)) << code;
    }
}

TEST(RightToLeft, OnlyArabicAndHebrew) {
    // Running through the whole language list means that a newly listed language is tested too and
    // has to count as left to right unless this condition is extended.
    for (const AppLanguage& language : AppLanguage::all()) {
        const bool expected = language.code == QLatin1String("ar") || language.code == QLatin1String("he");
        EXPECT_EQ(isRightToLeftLanguage(language.code), expected) << language.code.toStdString();
    }
}

}  // namespace

}  // namespace text_chooser_test
