#pragma once

#include "models/stock_media.h"
#include "support/fake_http_server.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

// The stock media backend and a media host in one fake server on 127.0.0.1: the catalogue
// ("/api/backgrounds/catalog"), the search ("/api/backgrounds/search", answering per query and type
// from what `putSearch*` stored, an empty list otherwise) and media files, each answering HEAD with its
// length and GET with its bytes, like the stock hosts.
class FakeStockMedia {
public:
    FakeStockMedia();

    FakeHttpServer& server() { return m_server; }
    // The backend root and the one allowed media origin, both this server.
    [[nodiscard]] QUrl root() const { return QUrl(m_server.url()); }
    [[nodiscard]] QString mediaUrl(const QString& path) const { return m_server.url(path); }

    void putCatalog(const BackgroundCatalog& catalog);
    // A file at `path`; without `announce` HEAD is refused with 405, as some hosts do.
    void putMedia(const QString& path, const QByteArray& bytes, bool announce = true);
    void putSearchImages(const QString& query, const QList<StockImage>& images);
    void putSearchVideos(const QString& query, const QList<StockVideo>& videos);

    [[nodiscard]] QList<RecordedRequest> requestsTo(const QString& path) const;
    [[nodiscard]] QList<RecordedRequest> searchRequests() const;

private:
    FakeHttpServer m_server;
    QHash<QString, QJsonObject> m_searchAnswers;  // "type|query" -> answer
};

// The records in the backend's JSON form.
[[nodiscard]] QJsonObject stockImageJson(const StockImage& image);
[[nodiscard]] QJsonObject stockVideoJson(const StockVideo& video);
[[nodiscard]] QJsonObject backgroundCatalogJson(const BackgroundCatalog& catalog);

// Records whose addresses point at `media` ("/img/<id>.jpg", "/video/<id>.mp4", thumbs under "/thumb/").
[[nodiscard]] StockImage stockImage(const FakeStockMedia& media, const QString& id, qint64 width = 1920);
[[nodiscard]] StockVideo stockVideo(const FakeStockMedia& media, const QString& id, qint64 width = 1920,
                                    qint64 duration = 15);
// A few bytes that are an MP4 container as far as the checks go ("ftyp" at byte 4).
[[nodiscard]] QByteArray mp4Bytes(int size = 64);
