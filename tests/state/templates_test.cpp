// Design and event templates: what a saved look holds, the order in which applying it assigns the
// settings, and the two files (read element by element, written whole and atomically).
#include "behaviour_fakes.h"
#include "foundation/app_paths.h"
#include "support/locale_scopes.h"
#include "support/sync_log_messages.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/resource.h>
#include <csignal>

namespace templates_test {

namespace {

// Fixture for the template tests: each test changes settings on a real AppState or applies a look
// to it, then checks both the state in memory and the JSON files in the app support directory.
// Reading the files directly, not through the state, shows what a later start would find. m_home
// is declared before m_state, so it is constructed first and destroyed last.
class TemplatesTest : public BehaviourFixture {
protected:
    TempHome m_home;
    std::unique_ptr<AppState> m_state = makeState();

    static QString dataFile(const QString& name) { return AppPaths::appSupportDirectory() + "/" + name; }
    // Opening with WriteOnly truncates, so the bytes replace any earlier content, and the file is
    // closed on return, before a test loads it. A failed assertion leaves only this helper, not
    // the calling test.
    static void writeDataFile(const QString& name, const QByteArray& bytes) {
        QFile file(dataFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty, so a missing file and an empty one look the
    // same here.
    static QByteArray readDataFile(const QString& name) {
        QFile file(dataFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Text that is not a JSON array gives an empty array, so callers check the size before they
    // trust an index.
    static QJsonArray fileArray(const QString& name) {
        return QJsonDocument::fromJson(readDataFile(name)).array();
    }
};

TEST_F(TemplatesTest, SavedLookHoldsEverySettingUnderATrimmedOrNumberedName) {
    m_state->themeId = QStringLiteral("midnight");
    m_state->backgroundDim = 0.3;
    m_state->itemOpacity = 0.8;
    m_state->fontFamilyId = QStringLiteral("rounded");
    m_state->eventFillStrength = 0.5;
    m_state->backgroundVideoPath = QStringLiteral("auto-1.mp4");  // not part of a look

    // The ideographic space U+3000 counts as white space too, so it is trimmed together with the
    // ordinary space and the line break.
    m_state->saveDesignTemplate(QStringLiteral(" \u3000Night\n "));
    const QJsonArray stored = fileArray("design_templates.json");
    ASSERT_EQ(stored.size(), 1);
    const QJsonObject night = stored.at(0).toObject();
    EXPECT_EQ(night.value("name").toString(), "Night");
    // The id is a UUID in upper-case hexadecimal without braces.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(night.value("id").toString())
                    .hasMatch())
        << night.value("id").toString().toStdString();
    // QJsonObject::keys() returns the keys sorted, so the expected list is alphabetical and says
    // nothing about the order of writing. The list is complete, which also shows that the video
    // path set above is not stored.
    EXPECT_EQ(night.keys(), (QStringList{"backgroundDim", "eventFillStrength", "fontDesignId", "id",
                                         "itemOpacity", "name", "themeId"}))
        << "no background image: its key is left out, never null";
    EXPECT_EQ(night.value("themeId").toString(), "midnight");
    EXPECT_EQ(night.value("fontDesignId").toString(), "rounded");
    EXPECT_EQ(night.value("itemOpacity").toDouble(), 0.8);

    m_state->backgroundImagePath = QStringLiteral("bg-1.png");
    m_state->saveDesignTemplate(QStringLiteral("Day"));
    EXPECT_EQ(fileArray("design_templates.json").at(1).toObject().value("backgroundImagePath").toString(),
              "bg-1.png");

    struct Case {
        const char* language;
        QString expected;
    };
    // Two looks are stored at this point, so a name of nothing but spaces becomes number 3, worded
    // in the interface language.
    for (const Case& c : {Case{"en", "Template 3"}, Case{"ja", "テンプレート3"}}) {
        InterfaceLanguage language(QString::fromLatin1(c.language));
        m_state->saveDesignTemplate(QStringLiteral("   "));
        EXPECT_EQ(m_state->designTemplates->last().name, c.expected);
        // Removing the numbered look brings the count back to two; otherwise the second language
        // would not get number 3 again.
        m_state->deleteDesignTemplate(m_state->designTemplates->last().id);
    }
}

TEST_F(TemplatesTest, ApplyingALookAssignsThemeFirstAndTheBackgroundImageLast) {
    // The automatic name belongs to the picture, not to the video. Applying a look without a
    // picture should therefore clear the picture and this name but leave the video alone.
    m_state->autoBackgroundName = QStringLiteral("auto-5.jpg");
    m_state->backgroundImagePath = QStringLiteral("auto-5.jpg");
    m_state->backgroundVideoPath = QStringLiteral("auto-6.mp4");
    // Drops the calls recorded during the setup, so the positions looked up below come from
    // applying the look.
    m_subsystems.calls.clear();

    // A look stored by an older version: no opacity, fill or font.
    const DesignTemplate look{"T1", "Plain",      "paper",      std::nullopt,
                              0.6,  std::nullopt, std::nullopt, std::nullopt};
    m_state->applyDesignTemplate(look);

    EXPECT_EQ(m_state->themeId.value(), "paper");
    EXPECT_EQ(m_state->backgroundDim.value(), 0.6);
    // Values missing from the look fall back to fixed defaults, 1.0 for opacity and fill and
    // "system" for the font, so the result does not depend on what was set before.
    EXPECT_EQ(m_state->itemOpacity.value(), 1.0);
    EXPECT_EQ(m_state->eventFillStrength.value(), 1.0);
    EXPECT_EQ(m_state->fontFamilyId.value(), "system");
    EXPECT_EQ(m_state->autoBackgroundName.value(), std::nullopt);
    EXPECT_EQ(m_state->backgroundImagePath.value(), std::nullopt);
    EXPECT_EQ(m_state->backgroundVideoPath.value(), "auto-6.mp4");
    const QStringList calls = m_subsystems.calls;
    // The appearance call is recorded with arguments after its name, so it is found by its prefix.
    // If nothing matches, value(0) gives a default string instead of reading past the end.
    const qsizetype appearance =
        calls.indexOf(calls.filter(QRegularExpression("^applyAppearance ")).value(0));
    const qsizetype font = calls.indexOf("setFontFamily system");
    const qsizetype image = calls.indexOf("loadBackgroundImage none");
    // A call that was not made has position -1, which would satisfy a "less than" check, so all
    // three must be found before their order means anything.
    ASSERT_TRUE(appearance >= 0 && font >= 0 && image >= 0) << calls.join(", ").toStdString();
    EXPECT_LT(appearance, font);
    EXPECT_LT(font, image);
}

TEST_F(TemplatesTest, LookWithAPictureTakesThePlaceOfTheVideo) {
    // Here the automatic name belongs to the video, so it has to go when the look's picture
    // replaces that video.
    m_state->autoBackgroundName = QStringLiteral("auto-6.mp4");
    m_state->backgroundVideoPath = QStringLiteral("auto-6.mp4");
    DesignTemplate look;
    look.id = QStringLiteral("T2");
    look.themeId = QStringLiteral("paper");
    look.backgroundImagePath = QStringLiteral("bg-1.png");

    m_state->applyDesignTemplate(look);

    EXPECT_EQ(m_state->backgroundImagePath.value(), "bg-1.png");
    EXPECT_EQ(m_state->backgroundVideoPath.value(), std::nullopt) << "the video would hide the picture";
    EXPECT_EQ(m_state->autoBackgroundName.value(), std::nullopt);
}

TEST_F(TemplatesTest, UnreadableElementsStayHiddenAndAreWrittenBackOnTheNextSave) {
    // D2 lacks backgroundDim and cannot be read as a look. The unknown key in D3 does no harm:
    // that look is still loaded. In the other file, E2 lacks both flags and is the unreadable one.
    writeDataFile("design_templates.json",
                  R"([{"id":"D1","name":"Night","themeId":"midnight","backgroundDim":0.3},
                      {"id":"D2","name":"Broken","themeId":"paper"},
                      {"id":"D3","name":"Day","themeId":"paper","backgroundDim":0.1,"extra":1}])");
    writeDataFile(
        "event_templates.json",
        R"([{"id":"E1","name":"1:1","title":"1:1","durationMinutes":30,"isAllDay":false,"isZoom":true},
                      {"id":"E2","name":"No flags","title":"x","durationMinutes":30}])");
    // Taken before anything is rewritten, as the reference for E2 coming back unchanged.
    const QJsonArray originalEvents = QJsonDocument::fromJson(readDataFile("event_templates.json")).array();

    m_state->loadTemplates();
    ASSERT_EQ(m_state->designTemplates->size(), 2);
    EXPECT_EQ(m_state->designTemplates->at(1).id, "D3");
    ASSERT_EQ(m_state->eventTemplates->size(), 1);

    // E1 is the only event template that could be read, so after its removal the file holds just
    // the unreadable E2.
    m_state->deleteEventTemplate(QStringLiteral("E1"));
    EXPECT_EQ(fileArray("event_templates.json"), QJsonArray{originalEvents.at(1)});
    // An unknown id removes nothing but still rewrites the file. The readable looks D1 and D3 come
    // first and the unreadable D2 follows, at index 2.
    m_state->deleteDesignTemplate(QStringLiteral("nothing-has-this-id"));
    const QJsonArray designs = fileArray("design_templates.json");
    ASSERT_EQ(designs.size(), 3) << "rewritten with the unchanged list and the broken element";
    EXPECT_EQ(designs.at(2).toObject().value("name").toString(), "Broken");

    // A file that is no list leaves the shown list alone, and is copied aside before it is replaced.
    writeDataFile("design_templates.json", "not json");
    m_state->loadTemplates();
    EXPECT_EQ(m_state->designTemplates->size(), 2);
    m_state->saveDesignTemplate(QStringLiteral("Third"));
    // The three are D1 and D3 from memory plus the new look. D2 is no longer among them: the
    // elements set aside belong to the last load, and that file held none.
    EXPECT_EQ(fileArray("design_templates.json").size(), 3);
    // The copy's name has a varying part after the dash, so it is found by pattern.
    const QStringList copies =
        QDir(AppPaths::appSupportDirectory() + "/recovered").entryList({"design_templates-*.json"});
    ASSERT_EQ(copies.size(), 1);
    QFile copy(AppPaths::appSupportDirectory() + "/recovered/" + copies.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "not json");
}

// Limits the size of any file this process writes, so that the next large write fails as a full disk
// would (also for root, whom permissions do not stop).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Going over the limit raises SIGXFSZ, whose default action ends the process. While it is
        // ignored, the write returns an error instead, so this comes before the limit is lowered.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        // Only the soft limit changes. An unprivileged process may raise that again up to the hard
        // limit, which the destructor relies on.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // Undone in reverse order: the limit is lifted before the old signal handling returns, so
        // no write can meet the limit with the default action in force.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // The limit and the signal handling belong to the whole process, and a copy would restore them
    // a second time when destroyed.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = nullptr;
};

TEST_F(TemplatesTest, FailedWriteKeepsTheOldFileWholeAndSaysSo) {
    InterfaceLanguage english("en");
    m_state->saveDesignTemplate(QStringLiteral("Kept"));
    const QByteArray before = readDataFile("design_templates.json");
    ASSERT_FALSE(before.isEmpty());
    (void)syncLogMessages();  // every earlier line is written before the limit

    {
        const FileSizeLimit limit(64 * 1024);
        // The name alone takes 102400 bytes in the file, well over the limit of 65536, so the
        // write fails whatever the other fields need. The block ends before the checks, which run
        // without the limit.
        m_state->saveDesignTemplate(QString(100 * 1024, QLatin1Char('x')));
    }

    EXPECT_EQ(readDataFile("design_templates.json"), before);
    ASSERT_TRUE(m_state->errorMessage.value().has_value());
    EXPECT_TRUE(m_state->errorMessage.value()->startsWith("The template could not be saved: "))
        << m_state->errorMessage.value()->toStdString();
    EXPECT_EQ(m_state->designTemplates->size(), 2) << "the list in memory keeps the change";
    // The pattern also matches names that merely begin like the target, so a leftover temporary
    // file named after it would show up.
    EXPECT_EQ(QDir(AppPaths::appSupportDirectory()).entryList({"design_templates*"}, QDir::Files),
              QStringList{"design_templates.json"})
        << "no temporary file is left behind";
    // The log line is in Japanese although the interface language is English here; only the
    // message shown to the user is translated.
    EXPECT_FALSE(syncLogMessages().filter("design_templates.json を保存できませんでした").isEmpty());

    // With the limit gone, saving the unchanged list again writes both looks, so the change that
    // failed to reach the disk was not lost.
    EXPECT_TRUE(m_state->saveDesignTemplates());
    EXPECT_EQ(fileArray("design_templates.json").size(), 2);
}

}  // namespace

}  // namespace templates_test
