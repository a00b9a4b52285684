// Downloading a picture: the body of any HTTP answer, a failure without one, and never a local file.
#include "services/picture_downloader.h"
#include "foundation/app_error.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace picture_downloader_test {

namespace {

// Runs NetworkPictureDownloader against a fake HTTP server and waits for each task with awaitTask.
// Once an answer arrives its body is returned whatever the status, while a dropped connection and
// a URL that is not HTTP both end in AppError.
TEST(PictureDownloader, ReturnsTheBodyOfAnyAnswer) {
    FakeHttpServer server;
    server.on("GET", QStringLiteral("/photo"), {200, QByteArrayLiteral("\x89PNG bytes"), "image/png"});
    server.on("GET", QStringLiteral("/gone"), {404, QByteArrayLiteral("<html>gone</html>"), "text/html"});
    NetworkPictureDownloader downloader;

    EXPECT_EQ(awaitTask(downloader.download(QUrl(server.url(QStringLiteral("/photo"))))),
              QByteArrayLiteral("\x89PNG bytes"));
    // Whether a body is a picture is for the caller to find out.
    EXPECT_EQ(awaitTask(downloader.download(QUrl(server.url(QStringLiteral("/gone"))))),
              QByteArrayLiteral("<html>gone</html>"));
    // A count of one shows that the body came from a single GET, with no probing or repeated
    // request.
    EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/photo")).size(), 1);
}

TEST(PictureDownloader, FailsWithoutAnAnswer) {
    FakeHttpServer server;
    server.on("GET", QStringLiteral("/photo"), {.dropConnection = true});
    NetworkPictureDownloader downloader;

    EXPECT_THROW(awaitTask(downloader.download(QUrl(server.url(QStringLiteral("/photo"))))), AppError);
}

TEST(PictureDownloader, ReadsNoLocalFileOrResource) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.png"));
    // The file must exist and be readable: a missing one would make the download fail by itself,
    // and the test would pass without showing that the scheme is refused.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("local bytes");
    file.close();
    NetworkPictureDownloader downloader;

    // Qt's network access can serve file:, qrc: and data: URLs without any server, so each of the
    // three schemes is tried.
    EXPECT_THROW(awaitTask(downloader.download(QUrl::fromLocalFile(path))), AppError);
    EXPECT_THROW(awaitTask(downloader.download(
                     QUrl(QStringLiteral("qrc:/qt-project.org/qmessagebox/images/qtlogo-64.png")))),
                 AppError);
    EXPECT_THROW(awaitTask(downloader.download(QUrl(QStringLiteral("data:image/png;base64,iVBORw0KGgo=")))),
                 AppError);
}

}  // namespace

}  // namespace picture_downloader_test
