#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <list>
#include <optional>
#include <utility>

// Decoded pictures by key, the least recently used going first once either limit would be passed.
class ThumbnailCache {
public:
    ThumbnailCache(qsizetype countLimit, qint64 costLimit)
        : m_countLimit(countLimit), m_costLimit(costLimit) {}

    // The picture stored under the key, which then counts as the most recently used.
    [[nodiscard]] std::optional<QImage> find(const QString& key);
    // Stores the picture, replacing one of the same key; a picture above the cost limit alone is not kept.
    void insert(const QString& key, const QImage& image);

    [[nodiscard]] bool contains(const QString& key) const { return m_index.contains(key); }
    [[nodiscard]] qsizetype count() const { return m_index.size(); }
    [[nodiscard]] qint64 totalCost() const { return m_totalCost; }

    // 4 bytes per pixel.
    [[nodiscard]] static qint64 costOf(const QImage& image);

private:
    using Entry = std::pair<QString, QImage>;
    void remove(std::list<Entry>::iterator entry);

    qsizetype m_countLimit;
    qint64 m_costLimit;
    qint64 m_totalCost = 0;
    std::list<Entry> m_entries;  // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
};

// Small pictures from the web (news previews, stock media), downloaded and decoded straight to a
// bounded size, kept in memory (at most 60 pictures and 32 MiB of pixels) so that one address at one
// size is fetched once while it stays there. Nothing is written to disk and no failure is kept: the next
// load of a picture that failed tries again. Main thread; several loads may run at once.
class ThumbnailLoader : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kCountLimit = 60;
    static constexpr qint64 kCostLimit = 33'554'432;
    static constexpr qint64 kDefaultMaxBodyBytes = 20 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kIdleTimeout{60'000};

    explicit ThumbnailLoader(QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // The picture at `url` with its longer side at most `maxPixel` (never enlarged), upright; nothing
    // when the address is not http or https, the server answers no 2xx, the body passes the size limit
    // or is no picture. Never throws.
    QCoro::Task<std::optional<QImage>> load(QUrl url, int maxPixel);

    // The picture in `data`, decoded at a size whose longer side is at most `maxPixel` (the decoder
    // makes it at that size where it can), its orientation applied; nothing for bytes that are no
    // picture the decoder may read within its allocation limit. Any thread.
    [[nodiscard]] static std::optional<QImage> downsample(const QByteArray& data, int maxPixel);

    // "<address>|<maxPixel>".
    [[nodiscard]] static QString cacheKey(const QUrl& url, int maxPixel);
    [[nodiscard]] const ThumbnailCache& cache() const { return m_cache; }

    // A body that grows beyond this gives nothing.
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }

    static ThumbnailLoader& shared();
    // Tests: nullptr restores the default instance. Does not take ownership.
    static void setShared(ThumbnailLoader* loader);

private:
    QNetworkAccessManager& network();

    ThumbnailCache m_cache{kCountLimit, kCostLimit};
    QPointer<QNetworkAccessManager> m_network;
    qint64 m_maxBodyBytes = kDefaultMaxBodyBytes;
};
