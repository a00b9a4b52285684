// The application's folders and the files it writes into them are its user's alone, whatever the umask:
// every writer, against real files under a temporary home.
#include "foundation/private_files.h"
#include "foundation/app_paths.h"
#include "foundation/stored_record_list.h"
#include "foundation/sync_log.h"
#include "models/calendar_event.h"
#include "models/design_template.h"
#include "platform/desktop_notifier.h"
#include "platform/lifecycle_events.h"
#include "platform/preferences_store.h"
#include "platform/vdir_calendar_store.h"
#include "support/scoped_umask.h"
#include "support/settable_clock.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace private_files_test {

namespace {

void setMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Truncating keeps the mode of an existing file. A new one gets 0666 less the umask, which is 0644
// under the fixture's 022. The folder must already exist.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// With umask 022, folders and files made with default modes come out as 0755 and 0644, so 0700 and
// 0600 can only come from code that asks for them. The umask is set before the temporary home is
// made.
class PrivateFilesTest : public ::testing::Test {
protected:
    [[nodiscard]] QString dataFolder() const { return m_home.dataHome() + QStringLiteral("/daymosaic"); }
    [[nodiscard]] QString configFolder() const { return m_home.configHome() + QStringLiteral("/daymosaic"); }

    ScopedUmask m_umask{022};
    TempHome m_home;
    SettableClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(3, 0), Qt::UTC)};
};

TEST_F(PrivateFilesTest, EveryWriterLeavesFoldersAndFilesToTheOwnerAlone) {
    // Preferences, with a file that cannot be read copied aside first.
    {
        // This first save also creates the config folder, which the writeFile call below relies
        // on.
        JsonFilePreferencesStore store(JsonFilePreferencesStore::defaultFilePath());
        store.setValue(QStringLiteral("googleClientSecret"), QStringLiteral("GOCSPX-secret"));
    }
    writeFile(configFolder() + QStringLiteral("/preferences.json"), "{\"a\": {\"nonsense\": 1}}");
    {
        JsonFilePreferencesStore store(JsonFilePreferencesStore::defaultFilePath());
        ASSERT_TRUE(store.readProblem());
        store.setValue(QStringLiteral("travelHomeAddress"), QStringLiteral("1-2-3 Shibuya"));
    }

    // The sync log, appended to and trimmed.
    SyncLog::log(QStringLiteral("予定「歯医者」を追加しました"));
    // The message alone is as long as the threshold, so together with the line before it the log
    // must exceed it and be trimmed.
    SyncLog::log(QString(SyncLog::kTrimThresholdBytes, QLatin1Char('x')));
    // The size is read from disk next, so pending log writes have to finish first.
    SyncLog::waitForIdle();
    ASSERT_LT(QFileInfo(SyncLog::filePath()).size(), SyncLog::kTrimThresholdBytes) << "the trim rewrote it";

    // A list of records in a file of its own, and the copy of one that did not read.
    StoredRecordList<EventTemplate> templates(StoredRecordFile{QStringLiteral("event_templates.json")});
    ASSERT_EQ(templates.save(
                  {EventTemplate{QStringLiteral("t1"), QStringLiteral("Dentist"), QStringLiteral("Dentist"),
                                 30, QStringLiteral("Clinic"), false, false}}),
              std::nullopt);
    // A new file, so it starts as 0644. The load below meets content that is not a list, and the
    // save then has to leave an owner-only file and a copy of the old content.
    writeFile(dataFolder() + QStringLiteral("/design_templates.json"), "{\"not\": \"a list\"}");
    StoredRecordList<DesignTemplate> looks(StoredRecordFile{QStringLiteral("design_templates.json")});
    (void)looks.load();
    ASSERT_EQ(looks.save({}), std::nullopt);
    ASSERT_FALSE(looks.recoveredCopyPath().isEmpty());

    // The notifications waiting for their time.
    {
        LifecycleEvents lifecycle;
        LifecycleEvents::setShared(&lifecycle);
        // No connection was ever registered under this name, so it is not connected and the
        // notifier runs without a bus.
        DesktopNotifier notifier(QDBusConnection(QStringLiteral("daymosaic-no-bus")),
                                 dataFolder() + QStringLiteral("/pending_notifications.json"));
        // Due at 04:00, an hour after the fixture's fixed clock, so the notification is still
        // pending and belongs in the file.
        notifier.add({QStringLiteral("n1"), QStringLiteral("Dentist"), std::nullopt, QStringLiteral("Clinic"),
                      m_clock.now().addSecs(3600)});
        QCoreApplication::processEvents();
        // The shared pointer refers to a local of this block, so it is cleared before the block
        // ends.
        LifecycleEvents::setShared(nullptr);
    }

    // The local store: its state file, a calendar's metadata and an event.
    VdirCalendarStore calendars(VdirCalendarStore::defaultRootPath());
    ASSERT_TRUE(calendars.requestEventAccess());
    StoreEventDraft draft;
    draft.title = QStringLiteral("Dentist");
    draft.start = m_clock.now();
    draft.end = m_clock.now().addSecs(1800);
    ASSERT_FALSE(calendars.createEvent(calendars.eventCalendars().first().id, draft).isEmpty());

    // Both trees are checked after all the writers have run. The returned names are relative to
    // the folder, which is why the patterns below can start with "recovered/" or "calendars/".
    const QStringList config = expectOwnerOnlyTree(configFolder());
    EXPECT_TRUE(config.contains(QStringLiteral("preferences.json")));
    EXPECT_EQ(config.filter(QStringLiteral("preferences.json.unreadable-")).size(), 1);
    const QStringList data = expectOwnerOnlyTree(dataFolder());
    for (const QString& written :
         {QStringLiteral("sync.log"), QStringLiteral("event_templates.json"),
          QStringLiteral("design_templates.json"), QStringLiteral("pending_notifications.json"),
          QStringLiteral("calendars")}) {
        EXPECT_TRUE(data.contains(written)) << written.toStdString();
    }
    EXPECT_EQ(
        data.filter(QRegularExpression(QStringLiteral("^recovered/design_templates-.*\\.json$"))).size(), 1);
    // Events lie two levels down, in a folder for each calendar. One event was created, so exactly
    // one such file is expected.
    EXPECT_EQ(data.filter(QRegularExpression(QStringLiteral("^calendars/[^/]+/[^/]+\\.ics$"))).size(), 1);
}

TEST_F(PrivateFilesTest, FoldersAndOwnFilesFoundWiderAreNarrowed) {
    // As an earlier version left them.
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    ASSERT_TRUE(QDir().mkpath(configFolder()));
    // Set with chmod, since the umask of 022 would have kept the group's write bit out of 0775.
    setMode(dataFolder(), 0755);
    setMode(configFolder(), 0775);
    const QString log = dataFolder() + QStringLiteral("/sync.log");
    const QString preferences = configFolder() + QStringLiteral("/preferences.json");
    writeFile(log, "[2026-01-01 00:00:00] old line\n");
    writeFile(preferences, "{}");
    setMode(log, 0644);
    setMode(preferences, 0644);

    // Asking for the folder is enough to narrow it from 0755 to 0700. PrivateFiles::makeFolder, by
    // contrast, leaves an existing folder's mode alone, as the next test shows.
    EXPECT_EQ(fileModeOf(AppPaths::appSupportDirectory()), 0700u);
    SyncLog::log(QStringLiteral("新しい行"));
    SyncLog::waitForIdle();
    JsonFilePreferencesStore(preferences).setValue(QStringLiteral("k"), true);

    // Comparing the whole list also shows that the writers left no temporary files or copies
    // behind.
    EXPECT_EQ(expectOwnerOnlyTree(dataFolder()), QStringList{QStringLiteral("sync.log")});
    EXPECT_EQ(expectOwnerOnlyTree(configFolder()), QStringList{QStringLiteral("preferences.json")});
}

TEST_F(PrivateFilesTest, AtomicWritesKeepOrNarrowAnExistingModeAsAsked) {
    const QString folder = m_home.path() + QStringLiteral("/a/b");
    ASSERT_TRUE(PrivateFiles::makeFolder(folder));
    EXPECT_EQ(fileModeOf(m_home.path() + QStringLiteral("/a")), 0700u)
        << "missing folders above are made too";
    EXPECT_EQ(fileModeOf(folder), 0700u);

    const QString shared = folder + QStringLiteral("/shared.ics");
    const QString own = folder + QStringLiteral("/own.json");
    writeFile(shared, "old");
    writeFile(own, "old");
    setMode(shared, 0640);
    setMode(own, 0640);
    // Both files start at 0640. With keep the replacement stays 0640, while the default narrows it
    // to 0600.
    EXPECT_EQ(PrivateFiles::writeAtomically(shared, "new", PrivateFiles::ExistingMode::keep), std::nullopt);
    EXPECT_EQ(PrivateFiles::writeAtomically(own, "new"), std::nullopt);
    EXPECT_EQ(fileModeOf(shared), 0640u);
    EXPECT_EQ(fileModeOf(own), 0600u);

    // A folder that another program made stays as it was; a write into a missing folder fails whole.
    const QString wide = m_home.path() + QStringLiteral("/wide");
    ASSERT_TRUE(QDir().mkdir(wide));
    setMode(wide, 0755);
    ASSERT_TRUE(PrivateFiles::makeFolder(wide));
    EXPECT_EQ(fileModeOf(wide), 0755u);
    // The result is empty on success and holds a value on failure. The missing folder is not
    // created on the way.
    EXPECT_TRUE(PrivateFiles::writeAtomically(m_home.path() + QStringLiteral("/missing/f"), "x").has_value());
}

}  // namespace

}  // namespace private_files_test
