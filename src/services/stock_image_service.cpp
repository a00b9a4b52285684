/*
 * Downloads stock pictures and videos from a fixed set of origins, and asks a backend for the
 * background catalog and for searches. A download checks its address and every redirect against
 * the allowed origins, collects the body in a temporary file under a size limit, looks at the
 * content and only then renames the file to its destination. Signal handlers and the waiting
 * coroutine talk through shared flags, which are set before the reply is aborted. Backend calls
 * share one request builder and one capped fetch; their failures become an older catalog or no
 * result instead of an exception.
 */
#include "services/stock_image_service.h"

#include "foundation/blank_trimming.h"
#include "foundation/clock.h"
#include "foundation/endpoints.h"
#include "foundation/text_chooser.h"
#include "services/capped_download.h"
#include "services/network_error.h"
#include "services/reply_timeout.h"
#include "services/service_network.h"

#include <QCoro/QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <filesystem>
#include <memory>

namespace {

// Set on a download that cancelDownloads aborted.
constexpr const char* kCancelledProperty = "daymosaicCancelled";

// The status is absent when no HTTP answer arrived, for example after a failed connection; that
// counts as no success.
bool isSuccess(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
}

QUrl origin(const QUrl& address) {
    QUrl result;
    result.setScheme(address.scheme().toLower());
    result.setHost(address.host().toLower());
    result.setPort(address.port(address.scheme().toLower() == QLatin1String("https") ? 443 : 80));
    return result;
}

// Whether the file holds what was asked for: a picture Qt can decode, or an MP4/QuickTime container.
bool holdsMedia(const QString& path, StockMediaKind kind) {
    switch (kind) {
        case StockMediaKind::any:
            return true;
        case StockMediaKind::image: {
            QImageReader reader(path);
            // The temporary file's name has no suffix that would tell the format, so the content
            // decides.
            reader.setDecideFormatFromContent(true);
            return reader.canRead();
        }
        case StockMediaKind::video: {
            QFile file(path);
            // The container begins with a four-byte box size followed by the box type, so bytes 4
            // to 7 are compared. A file shorter than eight bytes cannot match.
            return file.open(QIODevice::ReadOnly) && file.read(8).mid(4) == "ftyp";
        }
    }
    return false;
}

}  // namespace

StockError::StockError(Kind kind, QString japanese, QString english)
    : AppError(std::move(japanese), std::move(english)), m_kind(kind) {}

StockError StockError::fetchFailed() {
    return StockError(Kind::fetchFailed, QStringLiteral("フリー素材の取得に失敗しました。"),
                      QStringLiteral("The free stock content could not be fetched."));
}

StockError StockError::tooLarge() {
    return StockError(Kind::tooLarge, QStringLiteral("素材のファイルサイズが大きすぎます。"),
                      QStringLiteral("The stock file is too large."));
}

StockImageService::StockImageService(std::optional<QUrl> backendRoot, QList<QUrl> allowedOrigins)
    : m_backendRoot(std::move(backendRoot)) {
    // Kept in the same reduced form that isAllowed builds, without which the comparison there
    // would miss on a path or an implied port.
    for (const QUrl& allowed : allowedOrigins) {
        m_allowedOrigins.append(origin(allowed));
    }
}

StockImageService::~StockImageService() = default;

std::optional<QUrl> StockImageService::defaultBackendRoot() {
    return Endpoints::secureRoot(bookingEndpoint());
}

QList<QUrl> StockImageService::defaultAllowedOrigins() {
    return {QUrl(QStringLiteral("https://images.unsplash.com")), QUrl(QStringLiteral("https://pixabay.com")),
            QUrl(QStringLiteral("https://cdn.pixabay.com")),
            QUrl(QStringLiteral("https://images.pexels.com"))};
}

QString StockImageService::noServiceText() {
    return L(QStringLiteral("このビルドにはフリー素材のサービスがありません。"),
             QStringLiteral("This build has no free stock service."));
}

namespace {
// Not owned: whoever sets a replacement keeps it alive while shared() may hand it out. Setting
// null brings the built-in service back.
StockImageService* s_sharedReplacement = nullptr;
}  // namespace

StockImageService& StockImageService::shared() {
    if (s_sharedReplacement) {
        return *s_sharedReplacement;
    }
    static StockImageService service;
    return service;
}

void StockImageService::setShared(StockImageService* service) {
    s_sharedReplacement = service;
}

QNetworkAccessManager& StockImageService::network() {
    return serviceNetworkManager(m_network);
}

bool StockImageService::isAllowed(const QUrl& address) const {
    return address.isValid() && !address.host().isEmpty() && m_allowedOrigins.contains(origin(address));
}

QNetworkRequest StockImageService::makeRequest(const QString& address) const {
    // Strict parsing makes a malformed address invalid instead of repairing it, so isAllowed
    // judges the text as given. The throw comes before anything is sent.
    const QUrl url(address, QUrl::StrictMode);
    if (!isAllowed(url)) {
        throw StockError::fetchFailed();
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(kRequestTimeout.count()));
    request.setRawHeader(QByteArrayLiteral("User-Agent"), kUserAgent);
    // Under this policy a redirect waits until redirectAllowed is emitted, which is what gives
    // guardRedirects its say. A request with this policy and no such handler would not get past a
    // redirect.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    return request;
}

// Judges each redirect target by the same rule as the first address. The flag is shared because
// the handler and the coroutine both hold it, and it lets the coroutine tell a refusal from a
// network error.
void StockImageService::guardRedirects(QNetworkReply* reply, const std::shared_ptr<bool>& refused) const {
    QObject::connect(reply, &QNetworkReply::redirected, reply, [this, reply, refused](const QUrl& target) {
        if (isAllowed(target)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            *refused = true;
            // The flag is set first, since abort() finishes the reply and the waiting coroutine
            // may read the flag as soon as it resumes.
            reply->abort();
        }
    });
}

// Asks for the headers only. Gives nothing when the server refuses the method, redirects elsewhere
// or names no positive length; throws only when no HTTP answer came at all.
QCoro::Task<std::optional<qint64>> StockImageService::remoteSize(QNetworkRequest request) {
    auto refused = std::make_shared<bool>(false);
    const OwnedReply reply(network().head(request));
    guardRedirects(reply.get(), refused);
    co_await reply.get();
    // A refused redirect also leaves an error on the reply, so it is excluded here. An answer with
    // a status such as 404 or 405 is not a network failure and ends as an unknown size.
    if (const std::optional<NetworkError> failure = NetworkError::fromReply(*reply); failure && !*refused) {
        if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            throw *failure;
        }
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (*refused || !isSuccess(*reply) || !length.isValid() || length.toLongLong() <= 0) {
        co_return std::nullopt;
    }
    co_return length.toLongLong();
}

void StockImageService::cancelDownloads() {
    // Walks over a copy, because an abort can resume a download whose guard removes its reply from
    // m_downloads.
    for (QNetworkReply* reply : QSet<QNetworkReply*>(m_downloads)) {
        // Marked before the abort, as download reads the mark when it resumes.
        reply->setProperty(kCancelledProperty, true);
        reply->abort();
    }
}

QCoro::Task<> StockImageService::download(QString address, QString destination, qint64 maxBytes,
                                          StockMediaKind kind) {
    QNetworkRequest request = makeRequest(address);
    // A limit of zero or less means no limit, and then the size is not asked for. With a limit of
    // 1000, an announced 1500 fails here without starting the download; an unknown size goes on
    // and is watched below.
    if (maxBytes > 0) {
        std::optional<qint64> announced;
        try {
            announced = co_await remoteSize(request);
        } catch (const NetworkError&) {
            // The download itself says whether the server can be reached.
        }
        if (announced && *announced > maxBytes) {
            throw StockError::tooLarge();
        }
    }

    // The temporary file lies in the destination's own folder, because a rename does not work
    // across file systems. Until the end it removes itself, so every throw below leaves nothing
    // behind.
    const QString folder = QFileInfo(destination).absolutePath();
    QTemporaryFile partial(folder + QStringLiteral("/.download-XXXXXX"));
    if (!partial.open()) {
        throw StockError::fetchFailed();
    }

    auto refused = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    auto writeFailed = std::make_shared<bool>(false);
    auto received = std::make_shared<qint64>(0);
    const OwnedReply reply(network().get(request));
    QNetworkReply* raw = reply.get();
    guardRedirects(raw, refused);
    m_downloads.insert(raw);
    // Runs on each way out, exceptions included, and before the reply is released, so that
    // cancelDownloads does not meet a reply that has been let go.
    const auto forget = qScopeGuard([this, raw] { m_downloads.remove(raw); });
    const auto stop = [raw](const std::shared_ptr<bool>& flag) {
        *flag = true;
        raw->abort();
    };
    // The download's own headers can state a length that the earlier request did not. Only a
    // successful answer is judged, so the length of an error page is not taken for the file's.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, maxBytes, tooLarge, stop] {
        const QVariant declared = raw->header(QNetworkRequest::ContentLengthHeader);
        if (maxBytes > 0 && isSuccess(*raw) && declared.isValid() && declared.toLongLong() > maxBytes) {
            stop(tooLarge);
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw,
                     [raw, &partial, maxBytes, received, tooLarge, writeFailed, stop] {
                         // Signals may still arrive after an abort; nothing more is counted or
                         // written then.
                         if (*tooLarge || *writeFailed) {
                             return;
                         }
                         const QByteArray chunk = raw->readAll();
                         *received += chunk.size();
                         // Counts what really arrives, as a stated length can be missing or wrong.
                         // With a limit of 1000 and 900 received, a chunk of 200 makes 1100 and
                         // stops before it is written.
                         if (maxBytes > 0 && *received > maxBytes) {
                             stop(tooLarge);
                         } else if (partial.write(chunk) != chunk.size()) {
                             stop(writeFailed);
                         }
                     });
    co_await raw;
    raw->disconnect(raw);  // no late signal reaches the file below

    // Our own reasons come before the reply's error: an abort leaves an error there too, which
    // would hide why the download was stopped.
    if (*tooLarge) {
        throw StockError::tooLarge();
    }
    if (*refused || *writeFailed || raw->property(kCancelledProperty).toBool()) {
        throw StockError::fetchFailed();
    }
    // Without a status no server answered, so the caller gets the network's reason and not the
    // general stock error.
    if (!raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        throw NetworkError::fromReply(*raw).value_or(NetworkError(NetworkError::Kind::other));
    }
    // Writes are buffered, so a full disk may show only at the flush. It has to succeed before the
    // content is examined.
    if (!isSuccess(*raw) || raw->error() != QNetworkReply::NoError || !partial.flush()) {
        throw StockError::fetchFailed();
    }
    partial.close();
    if (!holdsMedia(partial.fileName(), kind)) {
        throw StockError::fetchFailed();
    }

    std::error_code error;
    // Replaces an existing destination. Using the error code instead of an exception lets the
    // failure be reported as an AppError.
    std::filesystem::rename(partial.fileName().toStdString(), destination.toStdString(), error);
    if (error) {
        throw AppError(QStringLiteral("ファイルを保存できませんでした: %@"),
                       QStringLiteral("The file could not be saved: %@"),
                       {QString::fromStdString(error.message())});
    }
    partial.setAutoRemove(false);  // it is the destination now
}

QCoro::Task<QByteArray> StockImageService::fetchData(QNetworkRequest request) {
    const CappedDownload answer = co_await cappedDownload(network(), request, kMaxDocumentBytes);
    // An answer cut off for its size is no network failure, even when it carries no status; it
    // falls to the stock error below.
    if (!answer.status && !answer.tooLarge) {
        throw NetworkError(NetworkError::kindOf(answer.error, answer.timedOut), answer.errorText);
    }
    if (!answer.isSuccess()) {
        throw StockError::fetchFailed();
    }
    co_return answer.body;
}

std::optional<QNetworkRequest> StockImageService::backendRequest(
    const QString& path, const QList<std::pair<QString, QString>>& query) const {
    if (!m_backendRoot) {
        return std::nullopt;
    }
    QUrl url = *m_backendRoot;
    QString root = url.path();
    // Avoids a doubled slash: a root path "/v1/" with "/api/backgrounds/catalog" gives
    // "/v1/api/backgrounds/catalog".
    while (root.endsWith(QLatin1Char('/'))) {
        root.chop(1);
    }
    url.setPath(root + path);
    if (!query.isEmpty()) {
        // Every reserved character encoded, "+" too, so that no server reads it as a space.
        QByteArrayList items;
        // A value "a+b & c" becomes "a%2Bb%20%26%20c", so its "&" cannot split the query.
        for (const auto& [key, value] : query) {
            items.append(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
        }
        url.setQuery(QString::fromLatin1(items.join('&')), QUrl::StrictMode);
    }
    if (!url.isValid()) {
        return std::nullopt;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(kRequestTimeout.count()));
    return request;
}

QCoro::Task<std::optional<BackgroundCatalog>> StockImageService::catalog() {
    // Copies: QCoro moves from a member named in co_return, which would empty the cache.
    const auto cached = [this] { return m_cachedCatalog; };
    const QDateTime now = Clock::shared().now();
    // A copy young enough is returned without a request. Past that age it is still the fallback
    // for every failure below, so a caller gets nothing only if no catalog was ever decoded.
    if (m_cachedCatalog && m_catalogFetchedAt.isValid() &&
        m_catalogFetchedAt.secsTo(now) < kCatalogMaxAgeSeconds) {
        co_return cached();
    }
    const std::optional<QNetworkRequest> request =
        backendRequest(QStringLiteral("/api/backgrounds/catalog"), {});
    if (!request) {
        co_return cached();
    }
    std::optional<QByteArray> body;
    try {
        body = co_await fetchData(*request);
    } catch (const AppError&) {
        // The fetch time is left as it was, so the next call tries the server again.
        co_return cached();
    }
    std::optional<BackgroundCatalog> fetched = decodeBackgroundCatalog(*body);
    if (!fetched) {
        co_return cached();
    }
    // Copy and time change together, and only after decoding worked. The time is read anew, so the
    // age counts from the answer and not from the request.
    m_cachedCatalog = std::move(fetched);
    m_catalogFetchedAt = Clock::shared().now();
    co_return cached();
}

QCoro::Task<std::optional<QByteArray>> StockImageService::searchBody(QString query, QString type,
                                                                     qint64 minWidth, qint64 minDuration) {
    // Only the ends are trimmed; spaces between words are part of the search. Blank text sends no
    // request.
    const QString trimmed = trimmedWhere(query, [](QChar c) { return isSpaceOrTab(c) || isLineBreak(c); });
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    const std::optional<QNetworkRequest> request =
        backendRequest(QStringLiteral("/api/backgrounds/search"),
                       {{QStringLiteral("q"), trimmed},
                        {QStringLiteral("type"), type},
                        {QStringLiteral("minWidth"), QString::number(minWidth)},
                        {QStringLiteral("minDuration"), QString::number(minDuration)}});
    if (!request) {
        co_return std::nullopt;
    }
    // Errors end here, so both searches see a failed request exactly like blank text or a missing
    // backend: as nothing.
    try {
        co_return co_await fetchData(*request);
    } catch (const AppError&) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QList<StockImage>>> StockImageService::searchImages(QString query, QString type,
                                                                              qint64 minWidth,
                                                                              qint64 minDuration) {
    const std::optional<QByteArray> body = co_await searchBody(query, type, minWidth, minDuration);
    co_return body ? decodeImageSearchBody(*body) : std::nullopt;
}

QCoro::Task<std::optional<QList<StockVideo>>> StockImageService::searchVideos(QString query, QString type,
                                                                              qint64 minWidth,
                                                                              qint64 minDuration) {
    // The type is passed on unchecked, so the caller has to ask for the one whose answer the video
    // decoder reads.
    const std::optional<QByteArray> body = co_await searchBody(query, type, minWidth, minDuration);
    co_return body ? decodeVideoSearchBody(*body) : std::nullopt;
}
