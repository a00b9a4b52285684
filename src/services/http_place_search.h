#pragma once

#include "foundation/endpoints.h"
#include "platform/place_search.h"
#include "services/map_service_request.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;

// The public place search: "<root>?q=<text>&format=jsonv2&limit=1", answered with a JSON list of places
// whose "lat" and "lon" are texts.
inline const Endpoint kPlaceSearchEndpoint{QStringLiteral("PLACE_SEARCH"),
                                           QStringLiteral("https://nominatim.openstreetmap.org/search")};

// Place search over HTTP. A reply that is not a success, not JSON, or whose first place has no possible
// coordinate finds nothing.
class HttpPlaceSearch final : public PlaceSearch {
public:
    explicit HttpPlaceSearch(std::chrono::milliseconds spacing = MapServiceRequest::kDefaultSpacing)
        : m_pacer(spacing) {}

    QCoro::Task<PlaceSearchAnswer> search(QString text) override;

    // The search address for a text; every character but the unreserved ones is percent-encoded.
    [[nodiscard]] static QUrl searchAddress(const QUrl& root, const QString& text);
    // The coordinate of the first place of a reply.
    [[nodiscard]] static std::optional<Coordinate> firstCoordinate(const QByteArray& reply);

private:
    QPointer<QNetworkAccessManager> m_network;
    RequestPacer m_pacer;
};
