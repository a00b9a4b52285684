// The real application on a small screen of its own: the main window opens inside the screen's area.
#include "support/patience.h"
#include "support/private_x_server.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace first_window_size_test {

namespace {

// Starts the built application as a separate process on a private X server of 1024 by 768 and
// measures its windows from outside with xdotool. The environment is prepared before the start so
// that the process uses a temporary home and that server alone. The largest visible window is
// taken as the main window and its size compared.
TEST(FirstWindowSize, OnA1024By768ScreenTheMainWindowOpensInsideIt) {
    START_PRIVATE_X_SERVER_OR_SKIP(server, QSize(1024, 768));
    QTemporaryDir home;
    // Starting from the system environment keeps variables the process may need, such as the
    // library paths; the lines below replace only what must be isolated.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server->displayName()));
    // A socket that does not exist keeps the application away from the session bus of the desktop
    // running the tests.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    for (const char* name : {"GOOGLE_CALENDAR", "GOOGLE_ACCOUNTS", "GOOGLE_OAUTH2", "GOOGLE_APIS", "NEWS"}) {
        // Builds names such as DAYMOSAIC_NEWS_URL and points them at a local port, so the test
        // does not depend on the real services.
        environment.insert(QStringLiteral("DAYMOSAIC_%1_URL").arg(QLatin1String(name)),
                           QStringLiteral("http://127.0.0.1:9"));
    }
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(DAYMOSAIC_APP_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted(kTestPatienceMs));

    // xdotool waits for the window itself (and gives up after its own time limit).
    const std::optional<QString> found = server->xdotoolOutput(
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
         QStringLiteral("--pid"), QString::number(app.processId())});
    ASSERT_TRUE(found.has_value()) << "the main window appeared";
    // A default QSize is -1 by -1, whose product is 1, so a window must cover more than one pixel
    // to replace it.
    QSize largest;
    // The search prints one window id per line, and the process may own more than one window.
    for (const QString& window : found->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const std::optional<QString> shape =
            server->xdotoolOutput({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        ASSERT_TRUE(shape.has_value());
        const QRegularExpressionMatch width =
            QRegularExpression(QStringLiteral("WIDTH=(\\d+)")).match(*shape);
        const QRegularExpressionMatch height =
            QRegularExpression(QStringLiteral("HEIGHT=(\\d+)")).match(*shape);
        ASSERT_TRUE(width.hasMatch() && height.hasMatch()) << shape->toStdString();
        const QSize size(width.captured(1).toInt(), height.captured(1).toInt());
        if (size.width() * size.height() > largest.width() * largest.height()) {
            largest = size;
        }
    }
    app.kill();
    app.waitForFinished(kTestPatienceMs);
    // The expected size is 40 pixels less than the screen both ways: 1024 - 40 = 984 and 768 - 40
    // = 728.
    EXPECT_EQ(largest, QSize(984, 728)) << "the screen less room for the window's frame, not 1200 by 800";
}

}  // namespace

}  // namespace first_window_size_test
