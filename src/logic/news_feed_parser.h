#pragma once

#include "models/feed_records.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The headlines of an RSS 2.0 or Atom document, at most `limit` titled items in document order. Element
// names keep their prefixes ("dc:date"). Not an error: a document broken part-way gives the items
// completed before the fault, one that is not a feed (or not XML) an empty list. Items past the limit
// are read and dropped. Pure; any thread.
[[nodiscard]] QList<NewsItem> parseNewsFeed(const QByteArray& body, int limit);

// A feed's date: the RFC 822 form of RSS ("Tue, 02 Jan 2024 03:04:05 +0900", also "GMT" as the zone),
// else ISO 8601 with seconds and a zone ("2024-01-02T03:04:05Z", "+09:00"); fractions of a second and a
// missing zone give nothing. In UTC. Any thread.
[[nodiscard]] std::optional<QDateTime> parseFeedDate(const QString& text);
