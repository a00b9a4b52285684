#pragma once

#include "models/travel_mode.h"
#include "platform/locator.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

// The notice that the place-search and routing data ask to be shown wherever their answers are used,
// and where mistakes in the routes are reported.
inline const QString kRouteDataNotice =
    QStringLiteral("© OpenStreetMap contributors");  // the licence's own wording, in every language
inline const QUrl kRouteCorrectionsURL{QStringLiteral("https://www.openstreetmap.org/fixthemap")};

// Coordinates of place texts and travel times between them. One shared instance, used on the GUI thread.
class TravelTimeService {
public:
    virtual ~TravelTimeService() = default;
    // The coordinate of an address or place name; nothing when it cannot be found.
    virtual QCoro::Task<std::optional<Coordinate>> geocode(QString place) = 0;
    // Seconds from one place text to another, leaving now; nothing when either place cannot be found or no
    // route comes back.
    virtual QCoro::Task<std::optional<double>> travelTime(QString origin, QString destination,
                                                          TravelMode mode) = 0;
    // Whether travel times can be had for the mode at all.
    [[nodiscard]] virtual bool hasRoute(TravelMode mode) const = 0;

    static TravelTimeService& shared();
    // Tests; nullptr restores the default. Does not take ownership.
    static void setShared(TravelTimeService* service);
};
