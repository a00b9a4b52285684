// The stock media service against a fake backend and media host: the catalogue cache, the allow-list,
// the byte limits by HEAD and while streaming, redirects, the checks of what arrived, and the search.
#include "services/stock_image_service.h"

#include "services/network_error.h"
#include "support/await_task.h"
#include "support/fake_stock_media.h"
#include "support/png_bytes.h"
#include "support/settable_clock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stock_image_service_test {

namespace {

// Drives StockImageService against a fake that is backend and media host at once, its root being
// the only allowed origin. Catalogue and search answer nothing on failure, while a download
// throws. A download passes the origin check, a HEAD if there is a limit, the streamed GET and a
// check of the content before the destination is replaced. The tests therefore look both at the
// requests the fake recorded and at the files left in a temporary folder.
class StockImageServiceTest : public ::testing::Test {
protected:
    // The order of these members matters. The clock is set before the service is built and
    // outlives it, and the service's initialiser already reads the root of m_media.
    SettableClock m_clock{QDateTime(QDate(2026, 4, 15), QTime(3, 0), Qt::UTC)};
    FakeStockMedia m_media;
    StockImageService m_service{m_media.root(), {m_media.root()}};
    QTemporaryDir m_dir;

    [[nodiscard]] QString destination() const { return m_dir.filePath(QStringLiteral("auto-1.jpg")); }
    // The marker keeps a file that cannot be opened apart from one that is empty.
    [[nodiscard]] static QByteArray fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Hidden files are listed too, so a partial download under a dot name would also be noticed.
    [[nodiscard]] QStringList folderEntries() const {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    }
    // Expects the download to fail with a StockError; another exception, such as NetworkError,
    // passes through and fails the test. Most callers expect fetchFailed, the very value returned
    // after a success, so ADD_FAILURE is what exposes an unexpected success. A maxBytes of 0 means
    // no limit.
    [[nodiscard]] StockError::Kind downloadFailure(const QString& address, qint64 maxBytes,
                                                   StockMediaKind kind = StockMediaKind::any) {
        try {
            awaitTask(m_service.download(address, destination(), maxBytes, kind));
        } catch (const StockError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "the download of " << address.toStdString() << " succeeded";
        return StockError::Kind::fetchFailed;
    }
};

// The entry is the same for every catalogue; tests tell them apart by `updated` alone.
BackgroundCatalog catalogOf(const FakeStockMedia& media, const QString& updated) {
    return {updated,
            {{"morning", "default", "sunrise", {stockImage(media, "i1")}, {stockVideo(media, "v1")}}}};
}

TEST_F(StockImageServiceTest, CatalogueIsKeptHalfAnHourAndAFailedRefreshKeepsTheLastGoodOne) {
    m_media.putCatalog(catalogOf(m_media, "first"));
    const auto catalogRequests = [this] { return m_media.requestsTo("/api/backgrounds/catalog").size(); };

    EXPECT_EQ(awaitTask(m_service.catalog()), catalogOf(m_media, "first"));
    // Tests both sides of the boundary: at 1799 seconds the kept catalogue still answers, and one
    // second later, at 1800, it is stale and fetched again.
    m_clock.advance(1799);
    m_media.putCatalog(catalogOf(m_media, "second"));
    EXPECT_EQ(awaitTask(m_service.catalog())->updated, "first");
    EXPECT_EQ(catalogRequests(), 1);
    m_clock.advance(1);
    EXPECT_EQ(awaitTask(m_service.catalog())->updated, "second");
    EXPECT_EQ(catalogRequests(), 2);

    // Stale now; each failure answers the stale catalogue and the next call asks again.
    m_clock.advance(1800);
    QJsonObject broken = backgroundCatalogJson(catalogOf(m_media, "third"));
    QJsonObject entry = broken["entries"].toArray().at(0).toObject();
    QJsonObject image = entry["images"].toArray().at(0).toObject();
    // A width has to be a whole number. This one value makes the service refuse the whole
    // catalogue, instead of rounding it or dropping the image.
    image["width"] = 1920.5;
    // Qt's JSON objects and arrays are values, so the changed image has to be written back level
    // by level: into the entry, then into the catalogue.
    entry["images"] = QJsonArray{image};
    broken["entries"] = QJsonArray{entry};
    const ScriptedResponse failures[] = {{500, "{}"}, jsonAnswer(200, broken), {404, "{}"}};
    for (const ScriptedResponse& failure : failures) {
        m_media.server().on("GET", "/api/backgrounds/catalog", failure);
        EXPECT_EQ(awaitTask(m_service.catalog())->updated, "second");
    }
    // Two requests from before plus one for each of the three failures. A failure does not start a
    // new half hour, or the second and third would not have been asked.
    EXPECT_EQ(catalogRequests(), 5);

    StockImageService fresh(m_media.root(), {m_media.root()});
    // The host still answers 404, and a new service has no earlier catalogue to fall back on, so
    // the result is nothing.
    EXPECT_EQ(awaitTask(fresh.catalog()), std::nullopt);
}

TEST_F(StockImageServiceTest, WithoutABackendNothingIsSent) {
    // An origin for media is still allowed here; it is only the backend that is absent, so
    // catalogue and search answer nothing without a request.
    StockImageService noBackend(std::nullopt, {m_media.root()});
    EXPECT_FALSE(noBackend.hasBackend());
    EXPECT_EQ(awaitTask(noBackend.catalog()), std::nullopt);
    EXPECT_EQ(awaitTask(noBackend.searchImages("sea", "image", 1920, 0)), std::nullopt);
    EXPECT_TRUE(m_media.server().requests().isEmpty());
}

TEST_F(StockImageServiceTest, OnlyAllowedOriginsAreAskedForMedia) {
    m_media.putMedia("/img/a.jpg", pngBytes(Qt::red));
    QUrl otherPort = m_media.root();
    // Any port other than the real one will do: 1, or 2 if the server itself sits on 1. Nothing
    // has to listen there, as no request may go out.
    otherPort.setPort(m_media.root().port() == 1 ? 2 : 1);
    // The first three addresses each differ from the allowed origin in one part: scheme, host or
    // port. The last two are no web addresses at all.
    const QString refused[] = {
        "https://" + m_media.root().authority() + "/img/a.jpg",                       // another scheme
        "http://localhost:" + QString::number(m_media.root().port()) + "/img/a.jpg",  // another host
        otherPort.toString() + "/img/a.jpg",
        "not an address",
        "file:///etc/passwd",
    };
    for (const QString& address : refused) {
        EXPECT_EQ(downloadFailure(address, 0), StockError::Kind::fetchFailed) << address.toStdString();
    }
    EXPECT_TRUE(m_media.server().requests().isEmpty());
    // A service built without arguments brings its own allow-list, which ties the host to https.
    EXPECT_EQ(StockImageService().isAllowed(QUrl("https://images.unsplash.com/photo-1")), true);
    EXPECT_EQ(StockImageService().isAllowed(QUrl("http://images.unsplash.com/photo-1")), false);
}

TEST_F(StockImageServiceTest, LimitIsCheckedOnTheAnnouncedSizeAndWhileStreaming) {
    const QByteArray bytes = pngBytes(Qt::blue, QSize(40, 40));
    // Taken from the real bytes, so `size` and `size - 1` lie exactly on either side of the limit.
    const qint64 size = bytes.size();
    m_media.putMedia("/img/a.jpg", bytes);

    // Exactly the limit is accepted, with the product's User-Agent on both requests.
    awaitTask(m_service.download(m_media.mediaUrl("/img/a.jpg"), destination(), size, StockMediaKind::image));
    EXPECT_EQ(fileBytes(destination()), bytes);
    for (const RecordedRequest& request : m_media.requestsTo("/img/a.jpg")) {
        EXPECT_EQ(request.header("User-Agent"), "Daymosaic/1.0 (macOS)");
    }
    // One HEAD and one GET. The count also matters for the loop above, which would pass without
    // checking anything if no request had been recorded.
    EXPECT_EQ(m_media.requestsTo("/img/a.jpg").size(), 2);

    // One byte less allowed: refused on the HEAD's length, before any GET.
    const qsizetype before = m_media.server().requestsTo("GET", "/img/a.jpg").size();
    EXPECT_EQ(downloadFailure(m_media.mediaUrl("/img/a.jpg"), size - 1), StockError::Kind::tooLarge);
    EXPECT_EQ(m_media.server().requestsTo("GET", "/img/a.jpg").size(), before);

    // A host that refuses HEAD and streams without a length: cut off while streaming, and the old file
    // stays.
    ScriptedResponse chunked{200, bytes, "image/png"};
    // The body arrives in pieces of 100 bytes, so the service has to add up what it has received.
    chunked.chunkSize = 100;
    m_media.server().on("GET", "/img/a.jpg", chunked);
    ScriptedResponse headRefused;
    headRefused.status = 405;
    m_media.server().on("HEAD", "/img/a.jpg", headRefused);
    // The refused HEAD does not fail the download; it only leaves the size unknown. The GET
    // follows, and its last byte is the one that exceeds `size - 1`.
    EXPECT_EQ(downloadFailure(m_media.mediaUrl("/img/a.jpg"), size - 1), StockError::Kind::tooLarge);
    EXPECT_EQ(fileBytes(destination()), bytes);
    // The same stream passes with a limit of exactly `size`, so it was the byte count that failed
    // the attempt before, not the 405.
    awaitTask(m_service.download(m_media.mediaUrl("/img/a.jpg"), destination(), size));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"auto-1.jpg"})
        << "no partial file is left behind";

    // Without a limit no HEAD is sent.
    const qsizetype heads = m_media.server().requestsTo("HEAD", "/img/a.jpg").size();
    awaitTask(m_service.download(m_media.mediaUrl("/img/a.jpg"), destination(), 0));
    EXPECT_EQ(m_media.server().requestsTo("HEAD", "/img/a.jpg").size(), heads);
}

TEST_F(StockImageServiceTest, FailedDownloadsLeaveTheDestinationAlone) {
    QFile existing(destination());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("previous background");
    existing.close();

    // A second server has another port and so another origin. It offers a proper picture, so a
    // redirect followed by mistake would succeed and show up in its requests.
    FakeHttpServer foreign;
    foreign.on("GET", "/img/x.jpg", {200, pngBytes(Qt::green), "image/png"});
    ScriptedResponse away{302, {}, "text/plain"};
    away.headers = {{"Location", foreign.url("/img/x.jpg").toUtf8()}};
    m_media.server().on("GET", "/away.jpg", away);
    // These two paths end in .jpg and .mp4, so the name does not give away the wrong content; the
    // service has to look at what arrived.
    m_media.putMedia("/page.jpg", "<!doctype html><html><body>Rate limited</body></html>");
    m_media.putMedia("/clip.mp4", pngBytes(Qt::green));

    struct Case {
        const char* name;
        QString address;
        StockMediaKind kind;
    };
    const Case cases[] = {
        {"404", m_media.mediaUrl("/missing.jpg"), StockMediaKind::any},
        {"redirect to a foreign host", m_media.mediaUrl("/away.jpg"), StockMediaKind::any},
        {"HTML for an image", m_media.mediaUrl("/page.jpg"), StockMediaKind::image},
        {"a picture for a video", m_media.mediaUrl("/clip.mp4"), StockMediaKind::video},
    };
    for (const Case& c : cases) {
        // The limit is 40 × 1024 × 1024 bytes, far more than any body here, so none of these
        // failures is about size.
        EXPECT_EQ(downloadFailure(c.address, 41943040, c.kind), StockError::Kind::fetchFailed) << c.name;
        EXPECT_EQ(fileBytes(destination()), "previous background") << c.name;
    }
    EXPECT_TRUE(foreign.requests().isEmpty());
    EXPECT_EQ(folderEntries(), QStringList{"auto-1.jpg"});

    // A redirect within the allowed origins is followed; a real clip is kept.
    away.headers = {{"Location", m_media.mediaUrl("/video/v.mp4").toUtf8()}};
    m_media.server().on("GET", "/away.jpg", away);
    m_media.putMedia("/video/v.mp4", mp4Bytes(200));
    // The destination is still called auto-1.jpg. The requested kind decides what content is
    // accepted, not the name of the file.
    awaitTask(m_service.download(m_media.mediaUrl("/away.jpg"), destination(), 0, StockMediaKind::video));
    EXPECT_EQ(fileBytes(destination()), mp4Bytes(200));
}

TEST_F(StockImageServiceTest, TransportFailureIsANetworkError) {
    m_media.server().on("GET", "/img/a.jpg", {.dropConnection = true});
    // With a limit of 0 the GET is the first request, and it is the one scripted to drop. The
    // error type sets a broken connection apart from an answer that was refused, which is a
    // StockError.
    EXPECT_THROW(awaitTask(m_service.download(m_media.mediaUrl("/img/a.jpg"), destination(), 0)),
                 NetworkError);
}

TEST_F(StockImageServiceTest, SearchSendsItsFourKeysAndFailsAsNothing) {
    const QList<StockImage> images{stockImage(m_media, "a"), stockImage(m_media, "b")};
    m_media.putSearchImages("sea+sky & sun", images);
    // The blanks around the query are trimmed, including the ideographic space U+3000, while those
    // inside it stay.
    EXPECT_EQ(awaitTask(m_service.searchImages(" \u3000sea+sky & sun\n", "image", 1920, 0)), images);
    ASSERT_EQ(m_media.searchRequests().size(), 1);
    // The query's own + and & have to be escaped: a bare + may be read as a space, and a bare &
    // would begin another key.
    EXPECT_EQ(m_media.searchRequests().at(0).target,
              "/api/backgrounds/search?q=sea%2Bsky%20%26%20sun&type=image&minWidth=1920&minDuration=0");
    // The product's User-Agent belongs to media downloads; requests to the backend go out without
    // it.
    EXPECT_EQ(m_media.searchRequests().at(0).header("User-Agent").startsWith("Daymosaic"), false);

    // A search that finds nothing gives an empty list, which callers can tell from the nullopt of
    // a failed or blank search.
    EXPECT_EQ(awaitTask(m_service.searchVideos("nothing here", "video", 0, 15)), QList<StockVideo>{});
    EXPECT_EQ(awaitTask(m_service.searchImages(" \n ", "image", 0, 0)), std::nullopt);
    EXPECT_EQ(m_media.searchRequests().size(), 2) << "a blank query sends nothing";

    // The handler picks the kind of failure from the query text, so the loop below only has to
    // vary the query.
    m_media.server().setHandler([](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
        if (request.query.queryItemValue("q") == "broken") {
            // An image with nothing but an id is incomplete, and it makes the whole answer count
            // as nothing.
            return ScriptedResponse{200, R"({"images":[{"id":"x"}]})"};
        }
        if (request.query.queryItemValue("q") == "large") {
            // One byte more than the service accepts for a document.
            return ScriptedResponse{200, QByteArray(StockImageService::kMaxDocumentBytes + 1, ' ')};
        }
        return ScriptedResponse{500, "{}"};
    });
    for (const char* query : {"broken", "large", "server down"}) {
        EXPECT_EQ(awaitTask(m_service.searchImages(query, "image", 0, 0)), std::nullopt) << query;
    }
}

TEST_F(StockImageServiceTest, AnySuccessStatusCountsForData) {
    // A 204 has no body, so success is shown by an empty byte array and no exception. Accepting
    // status 200 alone would fail here.
    m_media.server().on("GET", "/api/empty", {204, {}, {}});
    QNetworkRequest request(QUrl(m_media.mediaUrl("/api/empty")));
    EXPECT_EQ(awaitTask(m_service.fetchData(request)), QByteArray());
}

}  // namespace

}  // namespace stock_image_service_test
