#pragma once

#include <QString>

// Whether "&apos;" is among the entities decoded: page previews decode it, note search leaves it as written.
enum class AposEntity { decoded, kept };

// The text with the common entities "&lt;", "&gt;", "&quot;", "&#39;", "&apos;" (unless kept), "&nbsp;" (a
// plain space) and, last, "&amp;" replaced, one after another over the whole text; every other reference
// stays as written. "&amp;" goes last so that an escaped entity ("&amp;lt;") is decoded once, to its own
// text ("&lt;").
[[nodiscard]] QString decodeBasicEntities(QString text, AposEntity apos = AposEntity::decoded);
