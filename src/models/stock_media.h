#pragma once

#include "foundation/record_coding.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Records of the stock media backend: its background catalogue and its search answers. Every key is
// required, integers must be whole, unknown keys are ignored; one bad record fails the whole document.

// One stock photograph; `full` is what a background download fetches.
struct StockImage {
    QString id;
    QString thumb;
    QString full;
    QString credit;
    QString creditURL;
    QString source;
    qint64 width = 0;
    qint64 height = 0;

    bool operator==(const StockImage&) const = default;
};

// One stock video clip; `videoURL` is what a background download fetches. `duration` in whole seconds.
struct StockVideo {
    QString id;
    QString thumb;
    QString videoURL;
    QString credit;
    qint64 width = 0;
    qint64 height = 0;
    qint64 duration = 0;

    bool operator==(const StockVideo&) const = default;
};

// The ready-made backgrounds the backend publishes: per time-of-day bucket and look ("taste").
struct BackgroundCatalog {
    struct Entry {
        QString bucket;
        QString taste;
        QString query;
        QList<StockImage> images;
        QList<StockVideo> videos;

        bool operator==(const Entry&) const = default;
    };

    QString updated;  // the backend's own mark, never interpreted
    QList<Entry> entries;

    bool operator==(const BackgroundCatalog&) const = default;
};

template <>
std::optional<StockImage> fromJson<StockImage>(const QJsonObject& object);
template <>
std::optional<StockVideo> fromJson<StockVideo>(const QJsonObject& object);

// Whole documents: the catalogue, and the search answers {"images": [...]} and {"videos": [...]}.
[[nodiscard]] std::optional<BackgroundCatalog> decodeBackgroundCatalog(const QByteArray& body);
[[nodiscard]] std::optional<QList<StockImage>> decodeImageSearchBody(const QByteArray& body);
[[nodiscard]] std::optional<QList<StockVideo>> decodeVideoSearchBody(const QByteArray& body);
