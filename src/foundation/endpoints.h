#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The root address of one external service. `name` forms the override variable
// DAYMOSAIC_<name>_URL, which holds a whole root address (scheme, host and path prefix).
struct Endpoint {
    QString name;
    QString defaultRoot;
};

// The product's own web service ("BOOKING": booking pages and links, the stock media catalogue). Its
// default root is the build's DAYMOSAIC_BOOKING_ROOT, empty unless given: such a build has no service.
[[nodiscard]] const Endpoint& bookingEndpoint();

// The update server ("UPDATE": the manifest "latest.json" per system and processor). Its default root is
// the build's DAYMOSAIC_UPDATE_ROOT, empty unless given: such a build checks for no updates.
[[nodiscard]] const Endpoint& updateEndpoint();

// Every client takes its root address from here, so tests can point it at a fake server on 127.0.0.1.
namespace Endpoints {

[[nodiscard]] QString overrideVariable(const Endpoint& endpoint);

// The override when its variable is set to a non-empty text, else the default root.
[[nodiscard]] QUrl root(const Endpoint& endpoint);

// The root with `path` appended ("/calendars" on "https://host/v3" gives "https://host/v3/calendars").
[[nodiscard]] QUrl url(const Endpoint& endpoint, const QString& path);

// Whether requests that carry credentials or fetch code may go to the address: https, or http on a loopback
// host (the fake servers of tests).
[[nodiscard]] bool isSecureAddress(const QUrl& address);

// The root when requests that carry credentials may go there: an https address, or an http address on a
// loopback host (the fake servers of tests). Nothing for an empty root or any other.
[[nodiscard]] std::optional<QUrl> secureRoot(const Endpoint& endpoint);

}  // namespace Endpoints
