#include "models/design_template.h"

#include "models/strict_json.h"

QJsonObject toJson(const DesignTemplate& designTemplate) {
    QJsonObject object{{QStringLiteral("id"), designTemplate.id},
                       {QStringLiteral("name"), designTemplate.name},
                       {QStringLiteral("themeId"), designTemplate.themeId}};
    StrictJsonWriter::putOptional(object, QStringLiteral("backgroundImagePath"),
                                  designTemplate.backgroundImagePath);
    object.insert(QStringLiteral("backgroundDim"), designTemplate.backgroundDim);
    StrictJsonWriter::putOptional(object, QStringLiteral("itemOpacity"), designTemplate.itemOpacity);
    StrictJsonWriter::putOptional(object, QStringLiteral("fontDesignId"), designTemplate.fontDesignId);
    StrictJsonWriter::putOptional(object, QStringLiteral("eventFillStrength"),
                                  designTemplate.eventFillStrength);
    return object;
}

template <>
std::optional<DesignTemplate> fromJson<DesignTemplate>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    DesignTemplate designTemplate{
        reader.text(QStringLiteral("id")),
        reader.text(QStringLiteral("name")),
        reader.text(QStringLiteral("themeId")),
        reader.optionalText(QStringLiteral("backgroundImagePath")),
        reader.number(QStringLiteral("backgroundDim")),
        reader.optionalNumber(QStringLiteral("itemOpacity")),
        reader.optionalText(QStringLiteral("fontDesignId")),
        reader.optionalNumber(QStringLiteral("eventFillStrength")),
    };
    if (!reader.ok()) {
        return std::nullopt;
    }
    return designTemplate;
}
