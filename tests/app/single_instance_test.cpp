// One running application per user and configuration folder: the socket protocol, a stale socket left by
// a crash, and the real executable handing a second launch's address to the first.
#include "app/single_instance.h"
#include "support/patience.h"

#include "foundation/sync_log.h"
#include "platform/vdir_calendar_store.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace single_instance_test {

namespace {

TEST(SingleInstance, TheSocketIsPerConfigurationFolderInTheRuntimeFolder) {
    QTemporaryDir runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString first = SingleInstance::socketPath(QStringLiteral("/home/a/.config/daymosaic"));
    const QString second = SingleInstance::socketPath(QStringLiteral("/home/b/.config/daymosaic"));
    const QString sameWithSlash = SingleInstance::socketPath(QStringLiteral("/home/a/.config/daymosaic/"));
    qputenv("XDG_RUNTIME_DIR", saved);
    EXPECT_TRUE(first.startsWith(runtime.path() + QStringLiteral("/daymosaic-")));
    EXPECT_NE(first, second);
    EXPECT_EQ(first, sameWithSlash);
}

TEST(SingleInstance, TheMessageIsTheFirstAddressOfOurSchemeElseShow) {
    EXPECT_EQ(SingleInstance::messageForArguments({"daymosaic"}), SingleInstance::kShowMessage);
    EXPECT_EQ(SingleInstance::messageForArguments({"daymosaic", "--flag", "https://example.com/"}),
              SingleInstance::kShowMessage);
    EXPECT_EQ(
        SingleInstance::messageForArguments({"daymosaic", "DAYMOSAIC://zoom?handoff=a%20b", "daymosaic://x"}),
        QByteArray("daymosaic://zoom?handoff=a%20b"));
}

TEST(SingleInstance, QuickEntryTravelsWithTheLaunchsActivationToken) {
    ActivationToken x11;
    x11.startupId = QByteArray("host;1234 daymosaic,x_TIME777");
    ActivationToken wayland;
    wayland.waylandToken = QByteArray("tok/en=1");
    for (const ActivationToken& token : {ActivationToken(), x11, wayland}) {
        const QByteArray message =
            SingleInstance::messageForArguments({"daymosaic", "daymosaic://x", "--quick-entry"}, token);
        EXPECT_FALSE(message.contains('\n'));
        EXPECT_FALSE(message.contains(' ') && token == ActivationToken()) << message.constData();
        EXPECT_EQ(SingleInstance::quickEntryRequest(message), token) << message.constData();
    }
    EXPECT_EQ(x11.effectiveXTime(), 777u) << "the time a startup id carries";
    EXPECT_EQ(SingleInstance::quickEntryRequest(SingleInstance::kShowMessage), std::nullopt);
    EXPECT_EQ(SingleInstance::quickEntryRequest("daymosaic://quick-entry"), std::nullopt);
}

TEST(SingleInstance, ALineSentToTheSocketArrivesAsAMessage) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("test.socket"));
    SingleInstance instance;
    ASSERT_TRUE(instance.listen(path));
    // Only the owner may connect.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    QSignalSpy received(&instance, &SingleInstance::messageReceived);
    QLocalSocket client;
    client.connectToServer(path);
    client.write("daymosaic://zoom?handoff=x\n");
    ASSERT_TRUE(received.wait(kTestPatienceMs));
    EXPECT_EQ(received.first().first().toByteArray(), QByteArray("daymosaic://zoom?handoff=x"));
    EXPECT_FALSE(SingleInstance::handOver(folder.filePath(QStringLiteral("nobody.socket")), "show", 500));
}

TEST(SingleInstance, ASocketLeftByACrashIsTakenOver) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stale.socket"));
    // A bound socket file that nobody listens on any more.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    ASSERT_LT(static_cast<size_t>(encoded.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    SingleInstance instance;
    EXPECT_TRUE(instance.listen(path));
    // A second instance does not take over a socket that answers.
    SingleInstance second;
    EXPECT_FALSE(second.listen(path));
}

// The real application in two processes sharing one temporary home.
class TwoProcesses : public ::testing::Test {
protected:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QString m_socket;

    void SetUp() override {
        const QString runtime = m_home.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"),
                             m_home.filePath(QStringLiteral(".local/share")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No session bus, no keyring; no service is reachable.
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                             QStringLiteral("unix:path=/nonexistent"));
        for (const char* name :
             {"GOOGLE_CALENDAR", "GOOGLE_ACCOUNTS", "GOOGLE_OAUTH2", "GOOGLE_APIS", "NEWS"}) {
            m_environment.insert(QStringLiteral("DAYMOSAIC_%1_URL").arg(QLatin1String(name)),
                                 QStringLiteral("http://127.0.0.1:9"));
        }
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        m_socket = SingleInstance::socketPath(m_environment.value(QStringLiteral("XDG_CONFIG_HOME")) +
                                              QStringLiteral("/daymosaic"));
        qputenv("XDG_RUNTIME_DIR", saved);
    }
    std::unique_ptr<QProcess> launch(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(DAYMOSAIC_APP_EXECUTABLE), arguments);
        EXPECT_TRUE(process->waitForStarted(kTestPatienceMs));
        return process;
    }
    [[nodiscard]] QString syncLog() const {
        QFile file(m_home.filePath(QStringLiteral(".local/share/daymosaic/sync.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static void stop(QProcess& process) {
        process.kill();
        process.waitForFinished(kTestPatienceMs);
    }
};

TEST_F(TwoProcesses, ASecondLaunchHandsItsAddressToTheFirstAndEnds) {
    std::unique_ptr<QProcess> first = launch({});
    ASSERT_TRUE(QTest::qWaitFor([this] { return QFile::exists(m_socket); }, kTestPatienceMs))
        << m_socket.toStdString();

    std::unique_ptr<QProcess> second = launch({QStringLiteral("daymosaic://zoom?handoff=secret-value")});
    ASSERT_TRUE(second->waitForFinished(kTestPatienceMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    // The first one got the address: logged without its value, and refused since no connection waits.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return syncLog().contains(QStringLiteral("Zoom 連携の引き継ぎを受け付けませんでした")); },
        kTestPatienceMs))
        << syncLog().toStdString();
    EXPECT_TRUE(syncLog().contains(QStringLiteral("外部から呼び出し daymosaic://zoom")));
    EXPECT_FALSE(syncLog().contains(QStringLiteral("secret-value")));

    // A crash leaves the socket behind; the next launch takes it over instead of handing over to nobody.
    stop(*first);
    ASSERT_TRUE(QFile::exists(m_socket));
    std::unique_ptr<QProcess> third = launch({});
    // It answers on the socket once it has taken it over (a slow start under load must not fail this).
    const bool answered = QTest::qWaitFor(
        [this, &third] {
            if (third->state() != QProcess::Running) {
                return true;
            }
            QLocalSocket probe;
            probe.connectToServer(m_socket);
            return probe.waitForConnected(200);
        },
        kTestPatienceMs);
    EXPECT_TRUE(answered);
    EXPECT_EQ(third->state(), QProcess::Running);
    stop(*third);
}

// The features with large libraries are opened when first used: a started application, its window
// shown and its event loop turning, has none of them mapped.
TEST_F(TwoProcesses, AStartedApplicationHasNoneOfTheEnginesLibrariesMapped) {
    std::unique_ptr<QProcess> first = launch({});
    ASSERT_TRUE(QTest::qWaitFor([this] { return QFile::exists(m_socket); }, kTestPatienceMs));
    std::unique_ptr<QProcess> second = launch({QStringLiteral("daymosaic://zoom?handoff=secret-value")});
    ASSERT_TRUE(second->waitForFinished(kTestPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return syncLog().contains(QStringLiteral("外部から呼び出し daymosaic://zoom")); },
        kTestPatienceMs))
        << "the first one took the address in its event loop";

    QFile maps(QStringLiteral("/proc/%1/maps").arg(first->processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libQt6Widgets"));
    for (const char* library : {"libdaymosaic-", "libtesseract", "liblept", "libheif", "libpocketsphinx",
                                "liblapack", "libQt6Pdf", "libQt6Multimedia"}) {
        EXPECT_FALSE(mapped.contains(library)) << library;
    }
    stop(*first);
}

// The local store lives on a thread of its own and ends there, even when the application quits while
// another program is writing into a calendar (the store's notice timer then runs): Qt warns of any object
// ended from another thread.
TEST_F(TwoProcesses, QuittingWhileAnotherProgramWritesIntoALocalCalendarEndsTheStoreOnItsThread) {
    const QString root = m_home.filePath(QStringLiteral(".local/share/daymosaic/calendars"));
    QString calendarFolder;
    {
        VdirCalendarStore store(root);
        ASSERT_TRUE(store.requestEventAccess());
        ASSERT_TRUE(store.defaultEventCalendar());
        calendarFolder = root + QLatin1Char('/') + store.defaultEventCalendar()->id;
    }
    QDir().mkpath(m_home.filePath(QStringLiteral(".config/daymosaic")));
    QFile preferences(m_home.filePath(QStringLiteral(".config/daymosaic/preferences.json")));
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.write(R"({"showSystemCalendars": {"bool": true}})");
    preferences.close();

    auto app = std::make_unique<QProcess>();
    app->setProcessEnvironment(m_environment);
    app->start(QStringLiteral(DAYMOSAIC_APP_EXECUTABLE), {});
    ASSERT_TRUE(app->waitForStarted(kTestPatienceMs));
    // Started in full once it has read the calendars: it then ends on SIGTERM as on Quit, and watches the
    // calendar's folder.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return syncLog().contains(QStringLiteral("取得 ")); }, kTestPatienceMs))
        << syncLog().toStdString();
    int written = 0;
    const auto writeOne = [&] {
        QFile item(QStringLiteral("%1/other-%2.ics").arg(calendarFolder).arg(written));
        ASSERT_TRUE(item.open(QIODevice::WriteOnly));
        item.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:other\r\nBEGIN:VEVENT\r\n"
                                  "UID:other-%1\r\nDTSTART:20261216T010000Z\r\nDTEND:20261216T020000Z\r\n"
                                  "SUMMARY:other %1\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
                       .arg(written++)
                       .toUtf8());
    };
    // Writes every 50 ms, so that the store's notice timer runs most of the time, before and during the quit.
    for (int i = 0; i < 20; ++i) {
        writeOne();
        QTest::qWait(50);
    }
    app->terminate();
    while (!app->waitForFinished(50)) {
        writeOne();
        ASSERT_LT(written, kTestPatienceMs / 50) << "the application did not quit";
    }
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    const QString errors = QString::fromLocal8Bit(app->readAllStandardError());
    EXPECT_FALSE(errors.contains(QStringLiteral("from another thread"))) << errors.toStdString();
}

}  // namespace

}  // namespace single_instance_test
