#pragma once

#include <QIcon>
#include <QString>

#include <optional>

// The colour of a calendar in calendar choosers: a filled circle 10 of 12 units across, centred with a
// transparent margin. The icon draws itself at any size and pixel ratio, and keeps its own colour in
// every mode (a highlighted menu row, a disabled item), never tinted as symbols are. One icon per colour
// text for the life of the process; main thread.
class ColorDot {
public:
    // `colorHex` "#RRGGBB" (Color.fromHex rules: anything else is the fixed blue); absent: "#4285F4".
    // Cached under the text exactly as given, or "default" when absent: the same text gives the same
    // icon (equal cacheKey()).
    [[nodiscard]] static QIcon image(const std::optional<QString>& colorHex);
};
