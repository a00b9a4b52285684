#pragma once

#include <QString>

#include <optional>

// The text of each subscription's feed as its last successful fetch read it, kept in the cache folder
// ($XDG_CACHE_HOME/daymosaic/subscriptions/) so that a start without the feed still shows the events
// read last time. Files are 0600, written whole; a subscription's file is named after a digest of its
// identifier, so no identifier reaches a path. Safe from any thread; failures are logged and otherwise
// ignored (the cache only saves a fetch).
namespace SubscriptionFeedCache {

void save(const QString& subscriptionId, const QString& text);
// None when nothing was kept (or it cannot be read).
[[nodiscard]] std::optional<QString> load(const QString& subscriptionId);
[[nodiscard]] bool exists(const QString& subscriptionId);
// Deletes what was kept; a fetch of the subscription that ends later keeps nothing.
void remove(const QString& subscriptionId);

}  // namespace SubscriptionFeedCache
