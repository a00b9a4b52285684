#pragma once

#include "foundation/app_error.h"
#include "models/stock_media.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The stock media service's own failures; transport failures come as NetworkError.
class StockError : public AppError {
public:
    enum class Kind {
        fetchFailed,  // no allowed address, no success status, a refused redirect, or not the media asked for
        tooLarge,     // over the caller's byte limit, announced or streamed
    };

    static StockError fetchFailed();
    static StockError tooLarge();
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    StockError(Kind kind, QString japanese, QString english);
    Kind m_kind;
};

// What a downloaded file must hold; anything else fails with fetchFailed and is not kept.
enum class StockMediaKind {
    any,
    image,  // a picture Qt can decode
    video,  // an MP4 or QuickTime file ("ftyp" at byte 4)
};

// The one way to the free stock media: the product backend's background catalogue (kept 30 minutes) and
// search, and downloads of images and videos from the stock hosts into files. Lives on the main thread;
// callers await its operations, which may interleave while they wait for the network.
//
// Media are fetched only from the allowed origins (scheme, host and port), also after a redirect; the
// backend is reached only when the build has its root ("BOOKING" endpoint): without one nothing is sent.
class QNetworkReply;

class StockImageService {
public:
    static constexpr std::chrono::milliseconds kRequestTimeout{60000};
    static constexpr qint64 kCatalogMaxAgeSeconds = 1800;
    // The catalogue and search answers are read up to this size.
    static constexpr qint64 kMaxDocumentBytes = 8 * 1024 * 1024;
    static inline const QByteArray kUserAgent = QByteArrayLiteral("Daymosaic/1.0 (macOS)");

    explicit StockImageService(std::optional<QUrl> backendRoot = defaultBackendRoot(),
                               QList<QUrl> allowedOrigins = defaultAllowedOrigins());
    ~StockImageService();
    StockImageService(const StockImageService&) = delete;
    StockImageService& operator=(const StockImageService&) = delete;

    // The "BOOKING" endpoint's root when it is https (or http on a loopback host), else none.
    [[nodiscard]] static std::optional<QUrl> defaultBackendRoot();
    // https on the image host of Unsplash, the two download hosts of Pixabay and the image host of Pexels.
    [[nodiscard]] static QList<QUrl> defaultAllowedOrigins();
    // Whether the build has a backend at all.
    [[nodiscard]] bool hasBackend() const { return m_backendRoot.has_value(); }
    // The text shown where the backend is needed and the build has none.
    [[nodiscard]] static QString noServiceText();

    // The catalogue, from memory while younger than 1800 seconds; every failure answers the last good
    // catalogue (stale or none) and leaves the fetch time alone, so the next call tries again.
    QCoro::Task<std::optional<BackgroundCatalog>> catalog();

    // Streams the file at `address` into `destination` (replacing it only on success). With `maxBytes` > 0
    // an announced (HEAD) or streamed size above it fails with tooLarge; a HEAD that fails or announces
    // nothing does not stop the download. The file arrives under a temporary name in the destination's
    // folder that starts with ".download-" and is gone when this ends.
    QCoro::Task<> download(QString address, QString destination, qint64 maxBytes,
                           StockMediaKind kind = StockMediaKind::any);
    // Aborts every download under way; each fails with fetchFailed.
    void cancelDownloads();

    // A GET of an allowed address with the product's User-Agent; throws fetchFailed otherwise.
    [[nodiscard]] QNetworkRequest makeRequest(const QString& address) const;
    [[nodiscard]] bool isAllowed(const QUrl& address) const;

    // The length a HEAD of the request announces with a success status, else nothing.
    QCoro::Task<std::optional<qint64>> remoteSize(QNetworkRequest request);

    // The body of a success answer, at most kMaxDocumentBytes; throws fetchFailed for any other status or
    // a longer body, NetworkError without an answer.
    QCoro::Task<QByteArray> fetchData(QNetworkRequest request);

    // The backend's search ("/api/backgrounds/search"); nothing on any failure (no backend, blank query,
    // no success answer, an answer that does not decode), else the records in the backend's order.
    QCoro::Task<std::optional<QList<StockImage>>> searchImages(QString query, QString type, qint64 minWidth,
                                                               qint64 minDuration);
    QCoro::Task<std::optional<QList<StockVideo>>> searchVideos(QString query, QString type, qint64 minWidth,
                                                               qint64 minDuration);

    static StockImageService& shared();
    // Does not take ownership; nullptr restores the default instance.
    static void setShared(StockImageService* service);

private:
    QNetworkAccessManager& network();
    [[nodiscard]] std::optional<QNetworkRequest> backendRequest(
        const QString& path, const QList<std::pair<QString, QString>>& query) const;
    QCoro::Task<std::optional<QByteArray>> searchBody(QString query, QString type, qint64 minWidth,
                                                      qint64 minDuration);
    // Follows a redirect only to an allowed origin; any other aborts the reply and sets `refused`.
    void guardRedirects(QNetworkReply* reply, const std::shared_ptr<bool>& refused) const;

    std::optional<QUrl> m_backendRoot;
    QList<QUrl> m_allowedOrigins;
    std::optional<BackgroundCatalog> m_cachedCatalog;
    QDateTime m_catalogFetchedAt;  // invalid: never
    QPointer<QNetworkAccessManager> m_network;
    QSet<QNetworkReply*> m_downloads;  // under way
};
