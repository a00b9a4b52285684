#include "models/travel_mode.h"

#include "foundation/text_chooser.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

QString toRaw(TravelMode mode) {
    switch (mode) {
        case TravelMode::automobile:
            return QStringLiteral("automobile");
        case TravelMode::walking:
            return QStringLiteral("walking");
        case TravelMode::transit:
            return QStringLiteral("transit");
    }
    return {};
}

const QList<TravelMode>& allTravelModes() {
    static const QList<TravelMode> modes{TravelMode::automobile, TravelMode::walking, TravelMode::transit};
    return modes;
}

template <>
std::optional<TravelMode> fromRaw<TravelMode>(const QString& raw) {
    for (const TravelMode mode : allTravelModes()) {
        if (toRaw(mode) == raw) {
            return mode;
        }
    }
    return std::nullopt;
}

size_t qHash(TravelMode mode, size_t seed) {
    return qHash(toRaw(mode), seed);
}

TravelMode travelModeOrDefault(const QString& raw) {
    return fromRaw<TravelMode>(raw).value_or(TravelMode::automobile);
}

QString durationText(double seconds) {
    const qint64 minutes = std::llround(seconds / 60.0);  // halves away from zero
    if (minutes <= 59) {
        return Lf(QStringLiteral("約%d分"), QStringLiteral("about %d min"), std::max<qint64>(minutes, 1));
    }
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0) {
        return Lf(QStringLiteral("約%d時間"), QStringLiteral("about %d hr"), hours);
    }
    return Lf(QStringLiteral("約%1$d時間%2$d分"), QStringLiteral("about %1$d hr %2$d min"), hours, rest);
}
