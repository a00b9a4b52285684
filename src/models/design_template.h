#pragma once

#include "foundation/record_coding.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A saved look: theme, background and the strengths drawn over it.
struct DesignTemplate {
    QString id;
    QString name;
    QString themeId;
    std::optional<QString> backgroundImagePath;
    double backgroundDim = 0;
    std::optional<double> itemOpacity;
    std::optional<QString> fontDesignId;
    std::optional<double> eventFillStrength;

    bool operator==(const DesignTemplate&) const = default;
};

[[nodiscard]] QJsonObject toJson(const DesignTemplate& designTemplate);
template <>
std::optional<DesignTemplate> fromJson<DesignTemplate>(const QJsonObject& object);
