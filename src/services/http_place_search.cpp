#include "services/http_place_search.h"

#include "services/service_network.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// A coordinate given as a text, as the search service writes it: a decimal number in the C locale.
std::optional<double> degreesOf(const QJsonValue& value) {
    bool ok = false;
    const double degrees = value.toString().trimmed().toDouble(&ok);
    if (!value.isString() || !ok || !std::isfinite(degrees)) {
        return std::nullopt;
    }
    return degrees;
}

}  // namespace

QUrl HttpPlaceSearch::searchAddress(const QUrl& root, const QString& text) {
    // Built by hand: QUrlQuery would leave "+" as it is, and the server reads that as a space.
    QByteArray address = root.adjusted(QUrl::RemoveFragment).toEncoded();
    address += root.hasQuery() ? "&q=" : "?q=";
    address += QUrl::toPercentEncoding(text);
    address += "&format=jsonv2&limit=1";
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

std::optional<Coordinate> HttpPlaceSearch::firstCoordinate(const QByteArray& reply) {
    const QJsonArray places = QJsonDocument::fromJson(reply).array();
    if (places.isEmpty()) {
        return std::nullopt;
    }
    const QJsonObject first = places.first().toObject();
    const std::optional<double> latitude = degreesOf(first.value("lat"));
    const std::optional<double> longitude = degreesOf(first.value("lon"));
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180) {
        return std::nullopt;
    }
    return Coordinate{*latitude, *longitude};
}

QCoro::Task<PlaceSearchAnswer> HttpPlaceSearch::search(QString text) {
    const QUrl address = searchAddress(Endpoints::root(kPlaceSearchEndpoint), text);
    if (!address.isValid()) {
        co_return PlaceSearchAnswer{};
    }
    const CappedDownload reply =
        co_await MapServiceRequest::get(serviceNetworkManager(m_network), m_pacer, address);
    PlaceSearchAnswer answer;
    answer.answered = reply.status.has_value() || reply.tooLarge;
    if (reply.isSuccess()) {
        answer.coordinate = firstCoordinate(reply.body);
    }
    co_return answer;
}
