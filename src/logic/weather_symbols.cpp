#include "logic/weather_symbols.h"

QString weatherSymbolName(int code) {
    switch (code) {
        case 0:
        case 1:
            return QStringLiteral("sun.max.fill");
        case 2:
            return QStringLiteral("cloud.sun.fill");
        case 45:
        case 48:
            return QStringLiteral("cloud.fog.fill");
        case 51:
        case 53:
        case 55:
            return QStringLiteral("cloud.drizzle.fill");
        case 56:
        case 57:
        case 66:
        case 67:
            return QStringLiteral("cloud.sleet.fill");
        case 61:
        case 63:
        case 65:
            return QStringLiteral("cloud.rain.fill");
        case 71:
        case 73:
        case 75:
        case 77:
        case 85:
        case 86:
            return QStringLiteral("cloud.snow.fill");
        case 80:
        case 81:
        case 82:
            return QStringLiteral("cloud.heavyrain.fill");
        case 95:
        case 96:
        case 99:
            return QStringLiteral("cloud.bolt.rain.fill");
        default:
            return QStringLiteral("cloud.fill");
    }
}
