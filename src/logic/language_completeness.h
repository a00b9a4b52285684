#pragma once

#include <QString>

// How complete a language's translation is, as the language settings show it. `coverage` is the share
// of the source texts translated, 0.0 to 1.0; 1.0 or more is complete.

// The whole percentage, cut rather than rounded: 0.999 gives 99.
[[nodiscard]] int coveragePercent(double coverage);

// A picker option: the language's own name, followed by "（45%）" while the translation is incomplete.
[[nodiscard]] QString languageOptionLabel(const QString& name, double coverage);

// "完成" / "Complete" for a complete translation, else the percentage ("45%").
[[nodiscard]] QString completenessText(double coverage);
