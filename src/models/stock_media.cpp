#include "models/stock_media.h"

#include "models/strict_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

std::optional<QJsonObject> documentObject(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

// Every element of the array under `key` as a T; nothing when the key is missing, holds no array or
// one element does not read.
template <typename T>
std::optional<QList<T>> recordArray(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isArray()) {
        return std::nullopt;
    }
    QList<T> records;
    for (const QJsonValue& element : value.toArray()) {
        std::optional<T> record = element.isObject() ? fromJson<T>(element.toObject()) : std::nullopt;
        if (!record) {
            return std::nullopt;
        }
        records.append(std::move(*record));
    }
    return records;
}

std::optional<BackgroundCatalog::Entry> catalogEntry(const QJsonObject& object) {
    StrictJsonReader reader(object);
    BackgroundCatalog::Entry entry{reader.text(QStringLiteral("bucket")),
                                   reader.text(QStringLiteral("taste")),
                                   reader.text(QStringLiteral("query")),
                                   {},
                                   {}};
    std::optional<QList<StockImage>> images = recordArray<StockImage>(object, QStringLiteral("images"));
    std::optional<QList<StockVideo>> videos = recordArray<StockVideo>(object, QStringLiteral("videos"));
    if (!reader.ok() || !images || !videos) {
        return std::nullopt;
    }
    entry.images = std::move(*images);
    entry.videos = std::move(*videos);
    return entry;
}

}  // namespace

template <>
std::optional<StockImage> fromJson<StockImage>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    StockImage image{reader.text(QStringLiteral("id")),        reader.text(QStringLiteral("thumb")),
                     reader.text(QStringLiteral("full")),      reader.text(QStringLiteral("credit")),
                     reader.text(QStringLiteral("creditURL")), reader.text(QStringLiteral("source")),
                     reader.integer(QStringLiteral("width")),  reader.integer(QStringLiteral("height"))};
    if (!reader.ok()) {
        return std::nullopt;
    }
    return image;
}

template <>
std::optional<StockVideo> fromJson<StockVideo>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    StockVideo video{reader.text(QStringLiteral("id")),         reader.text(QStringLiteral("thumb")),
                     reader.text(QStringLiteral("videoURL")),   reader.text(QStringLiteral("credit")),
                     reader.integer(QStringLiteral("width")),   reader.integer(QStringLiteral("height")),
                     reader.integer(QStringLiteral("duration"))};
    if (!reader.ok()) {
        return std::nullopt;
    }
    return video;
}

std::optional<BackgroundCatalog> decodeBackgroundCatalog(const QByteArray& body) {
    const std::optional<QJsonObject> object = documentObject(body);
    if (!object) {
        return std::nullopt;
    }
    StrictJsonReader reader(*object);
    BackgroundCatalog catalog{reader.text(QStringLiteral("updated")), {}};
    const QJsonValue entries = object->value(QStringLiteral("entries"));
    if (!reader.ok() || !entries.isArray()) {
        return std::nullopt;
    }
    for (const QJsonValue& element : entries.toArray()) {
        std::optional<BackgroundCatalog::Entry> entry =
            element.isObject() ? catalogEntry(element.toObject()) : std::nullopt;
        if (!entry) {
            return std::nullopt;
        }
        catalog.entries.append(std::move(*entry));
    }
    return catalog;
}

std::optional<QList<StockImage>> decodeImageSearchBody(const QByteArray& body) {
    const std::optional<QJsonObject> object = documentObject(body);
    return object ? recordArray<StockImage>(*object, QStringLiteral("images")) : std::nullopt;
}

std::optional<QList<StockVideo>> decodeVideoSearchBody(const QByteArray& body) {
    const std::optional<QJsonObject> object = documentObject(body);
    return object ? recordArray<StockVideo>(*object, QStringLiteral("videos")) : std::nullopt;
}
