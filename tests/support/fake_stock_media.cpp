/*
 * Serves a stock media backend from one HTTP server, with searches and fixed files handled in two
 * ways. Catalogue and media answers are registered on the server by method and path, while
 * searches go through a handler that looks up a stored JSON answer by type and query. The free
 * functions at the end turn records into the JSON that is served, and build sample records whose
 * addresses point back at this server. Such a record does not make its files available: a test has
 * to put each one with putMedia.
 */
#include "support/fake_stock_media.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Storing and looking up must build the same key, so both go through here. Type "image" with query
// "sea" gives "image|sea", which keeps image and video answers for one query apart.
QString searchKey(const QString& type, const QString& query) {
    return type + QLatin1Char('|') + query;
}

}  // namespace

FakeStockMedia::FakeStockMedia() {
    m_server.setHandler([this](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
        // The handler takes the search path alone and declines everything else with an empty
        // optional.
        if (request.path != QLatin1String("/api/backgrounds/search")) {
            return std::nullopt;
        }
        // Decoded fully, so that a query sent as "blue%20sea" matches the answer stored under
        // "blue sea".
        const QString type = request.query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded);
        const QString query = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        const QString key = searchKey(type, query);
        if (m_searchAnswers.contains(key)) {
            return jsonAnswer(200, m_searchAnswers.value(key));
        }
        // A search that nothing was stored for still succeeds, with an empty list under the member
        // that fits its type. Any type other than "video", also a missing one, gets "images".
        const QString listKey =
            type == QLatin1String("video") ? QStringLiteral("videos") : QStringLiteral("images");
        return jsonAnswer(200, QJsonObject{{listKey, QJsonArray()}});
    });
}

void FakeStockMedia::putCatalog(const BackgroundCatalog& catalog) {
    m_server.on("GET", QStringLiteral("/api/backgrounds/catalog"),
                jsonAnswer(200, backgroundCatalogJson(catalog)));
}

void FakeStockMedia::putMedia(const QString& path, const QByteArray& bytes, bool announce) {
    ScriptedResponse get;
    get.body = bytes;
    // The type follows from the ending of the path alone: ".mp4" is a video and everything else a
    // JPEG, whatever the bytes are.
    get.contentType = path.endsWith(QLatin1String(".mp4")) ? "video/mp4" : "image/jpeg";
    m_server.on("GET", path, get);
    // HEAD starts as a copy of the GET answer, so both have the same content type. The body is
    // dropped and its length announced separately: a file of 64 bytes announces 64 and sends none.
    ScriptedResponse head = get;
    head.body.clear();
    head.announcedLength = bytes.size();
    // A refused HEAD announces no length, while GET still delivers the file. A client then learns
    // the size only from the download.
    if (!announce) {
        head.status = 405;  // hosts that refuse HEAD
        head.announcedLength = 0;
    }
    m_server.on("HEAD", path, head);
}

void FakeStockMedia::putSearchImages(const QString& query, const QList<StockImage>& images) {
    QJsonArray array;
    for (const StockImage& image : images) {
        array.append(stockImageJson(image));
    }
    // Replaces an earlier answer for the same query. The videos of that query have a key of their
    // own and stay.
    m_searchAnswers.insert(searchKey(QStringLiteral("image"), query),
                           QJsonObject{{QStringLiteral("images"), array}});
}

void FakeStockMedia::putSearchVideos(const QString& query, const QList<StockVideo>& videos) {
    QJsonArray array;
    for (const StockVideo& video : videos) {
        array.append(stockVideoJson(video));
    }
    m_searchAnswers.insert(searchKey(QStringLiteral("video"), query),
                           QJsonObject{{QStringLiteral("videos"), array}});
}

QList<RecordedRequest> FakeStockMedia::requestsTo(const QString& path) const {
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : m_server.requests()) {
        if (request.path == path) {
            found.append(request);
        }
    }
    return found;
}

QList<RecordedRequest> FakeStockMedia::searchRequests() const {
    return requestsTo(QStringLiteral("/api/backgrounds/search"));
}

QJsonObject stockImageJson(const StockImage& image) {
    return {{QStringLiteral("id"), image.id},
            {QStringLiteral("thumb"), image.thumb},
            {QStringLiteral("full"), image.full},
            {QStringLiteral("credit"), image.credit},
            {QStringLiteral("creditURL"), image.creditURL},
            {QStringLiteral("source"), image.source},
            {QStringLiteral("width"), image.width},
            {QStringLiteral("height"), image.height}};
}

QJsonObject stockVideoJson(const StockVideo& video) {
    return {{QStringLiteral("id"), video.id},
            {QStringLiteral("thumb"), video.thumb},
            {QStringLiteral("videoURL"), video.videoURL},
            {QStringLiteral("credit"), video.credit},
            {QStringLiteral("width"), video.width},
            {QStringLiteral("height"), video.height},
            {QStringLiteral("duration"), video.duration}};
}

QJsonObject backgroundCatalogJson(const BackgroundCatalog& catalog) {
    QJsonArray entries;
    for (const BackgroundCatalog::Entry& entry : catalog.entries) {
        QJsonArray images;
        for (const StockImage& image : entry.images) {
            images.append(stockImageJson(image));
        }
        QJsonArray videos;
        for (const StockVideo& video : entry.videos) {
            videos.append(stockVideoJson(video));
        }
        entries.append(QJsonObject{{QStringLiteral("bucket"), entry.bucket},
                                   {QStringLiteral("taste"), entry.taste},
                                   {QStringLiteral("query"), entry.query},
                                   {QStringLiteral("images"), images},
                                   {QStringLiteral("videos"), videos}});
    }
    return {{QStringLiteral("updated"), catalog.updated}, {QStringLiteral("entries"), entries}};
}

StockImage stockImage(const FakeStockMedia& media, const QString& id, qint64 width) {
    return StockImage{id,
                      media.mediaUrl(QStringLiteral("/thumb/") + id + QStringLiteral(".jpg")),
                      media.mediaUrl(QStringLiteral("/img/") + id + QStringLiteral(".jpg")),
                      QStringLiteral("Author ") + id,
                      QStringLiteral("https://example.com/") + id,
                      QStringLiteral("Unsplash"),
                      width,
                      width * 9 / 16};
}

StockVideo stockVideo(const FakeStockMedia& media, const QString& id, qint64 width, qint64 duration) {
    return StockVideo{id,
                      media.mediaUrl(QStringLiteral("/thumb/") + id + QStringLiteral(".jpg")),
                      media.mediaUrl(QStringLiteral("/video/") + id + QStringLiteral(".mp4")),
                      QStringLiteral("Author ") + id,
                      width,
                      width * 9 / 16,
                      duration};
}

QByteArray mp4Bytes(int size) {
    // The length is passed because the text begins with zero bytes, at which a plain C string
    // would end. The literal is split because "f" is a hex digit and would otherwise become part
    // of the "\x18" escape.
    QByteArray bytes(
        "\0\0\0\x18"
        "ftypisom",
        12);
    // Fills up to `size`: 64 means 12 bytes of header and 52 of filler. A size below 12 still
    // returns the whole header.
    bytes.append(QByteArray(qMax(0, size - 12), 'm'));
    return bytes;
}
