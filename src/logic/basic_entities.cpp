/*
 * Decodes a fixed set of entities with one pass over the whole text for each, in table order.
 */
#include "logic/basic_entities.h"

#include <array>
#include <utility>

QString decodeBasicEntities(QString text, AposEntity apos) {
    static const QString aposEntity = QStringLiteral("&apos;");
    // "&amp;" must stay last so that nothing is decoded twice: "&amp;lt;" ends as "&lt;", not "<".
    static const std::array<std::pair<QString, QString>, 7> entities{{
        {QStringLiteral("&lt;"), QStringLiteral("<")},
        {QStringLiteral("&gt;"), QStringLiteral(">")},
        {QStringLiteral("&quot;"), QStringLiteral("\"")},
        {QStringLiteral("&#39;"), QStringLiteral("'")},
        {aposEntity, QStringLiteral("'")},
        {QStringLiteral("&nbsp;"), QStringLiteral(" ")},
        {QStringLiteral("&amp;"), QStringLiteral("&")},
    }};
    for (const auto& [entity, replacement] : entities) {
        // `kept` spares only "&apos;"; "&#39;" is still decoded.
        if (apos == AposEntity::kept && entity == aposEntity) {
            continue;
        }
        text.replace(entity, replacement);
    }
    return text;
}
