/*
 * Downloads web pictures, shrinks them to a pixel bound and keeps the results in a
 * least-recently-used memory cache. A load tries the cache, then downloads under a size cap and an
 * idle timeout, decodes on a worker thread and stores the picture if that worked. The cache has no
 * lock: it is touched only by the coroutine, not by the worker, so loads belong on one thread.
 */
#include "services/thumbnail_loader.h"

#include "logic/web_page_address.h"
#include "services/capped_download.h"
#include "services/reply_timeout.h"
#include "services/service_network.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImageReader>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace {

std::atomic<ThumbnailLoader*> s_replacementLoader{nullptr};

}  // namespace

std::optional<QImage> ThumbnailCache::find(const QString& key) {
    const auto found = m_index.constFind(key);
    if (found == m_index.cend()) {
        return std::nullopt;
    }
    // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, *found);
    return m_entries.front().second;
}

void ThumbnailCache::insert(const QString& key, const QImage& image) {
    // The old picture goes even if the new one turns out too large to keep, so a key does not give
    // an outdated picture.
    if (const auto old = m_index.constFind(key); old != m_index.cend()) {
        remove(*old);
    }
    const qint64 cost = costOf(image);
    // Decided before evicting, or an oversized picture would empty the cache for nothing.
    if (cost > m_costLimit || m_countLimit <= 0) {
        return;
    }
    while (!m_entries.empty() && (m_index.size() >= m_countLimit || m_totalCost + cost > m_costLimit)) {
        remove(std::prev(m_entries.end()));
    }
    m_entries.emplace_front(key, image);
    m_index.insert(key, m_entries.begin());
    m_totalCost += cost;
}

qint64 ThumbnailCache::costOf(const QImage& image) {
    // Widened first, so the product is not computed in int. A 1000 x 500 picture costs 2,000,000.
    return qint64(image.width()) * image.height() * 4;
}

void ThumbnailCache::remove(std::list<Entry>::iterator entry) {
    m_totalCost -= costOf(entry->second);
    // The index goes before the list node, because the key is read from the node that erase
    // destroys.
    m_index.remove(entry->first);
    m_entries.erase(entry);
}

ThumbnailLoader::ThumbnailLoader(QObject* parent) : QObject(parent) {}

ThumbnailLoader::~ThumbnailLoader() = default;

ThumbnailLoader& ThumbnailLoader::shared() {
    if (ThumbnailLoader* replaced = s_replacementLoader.load()) {
        return *replaced;
    }
    // Never destroyed: its network manager goes with the application object.
    static auto* loader = new ThumbnailLoader();
    return *loader;
}

void ThumbnailLoader::setShared(ThumbnailLoader* loader) {
    s_replacementLoader.store(loader);
}

QNetworkAccessManager& ThumbnailLoader::network() {
    return serviceNetworkManager(m_network);
}

QString ThumbnailLoader::cacheKey(const QUrl& url, int maxPixel) {
    // The size is part of the key, as one address may be wanted at several sizes.
    return url.toString(QUrl::FullyEncoded) + QLatin1Char('|') + QString::number(maxPixel);
}

QCoro::Task<std::optional<QImage>> ThumbnailLoader::load(QUrl url, int maxPixel) {
    const QString key = cacheKey(url, maxPixel);
    if (std::optional<QImage> cached = m_cache.find(key)) {
        co_return cached;
    }
    // The network manager would also read local files and built-in resources.
    if (!isWebLink(url) || maxPixel <= 0) {
        co_return std::nullopt;
    }
    const CappedDownload answer =
        co_await cappedDownload(network(), QNetworkRequest(url), m_maxBodyBytes,
                                [](QNetworkReply& reply) { ReplyTimeout::arm(&reply, kIdleTimeout); });
    if (!answer.isSuccess()) {
        co_return std::nullopt;
    }
    QFuture<std::optional<QImage>> decoding =
        QtConcurrent::run([body = answer.body, maxPixel] { return downsample(body, maxPixel); });
    std::optional<QImage> image = co_await decoding;
    if (image) {
        m_cache.insert(key, *image);
    }
    co_return image;
}

std::optional<QImage> ThumbnailLoader::downsample(const QByteArray& data, int maxPixel) {
    if (data.isEmpty() || maxPixel <= 0) {
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Formats that know their size up front decode straight to the smaller one (JPEG at a fraction of
    // the work); the rest are scaled after a full decode.
    const QSize stored = reader.size();
    const bool knowsSize = stored.isValid() && !stored.isEmpty();
    if (knowsSize && std::max(stored.width(), stored.height()) > maxPixel) {
        // A 4000 x 3000 picture with a bound of 400 is decoded at 400 x 300. For 5000 x 2 the
        // height would round down to 0, so it is raised to 1. The bound is square, so a later
        // quarter turn still fits.
        reader.setScaledSize(stored.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    // Catches formats that did not tell their size or did not decode to the one asked for.
    if (std::max(image.width(), image.height()) > maxPixel) {
        image = image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}
