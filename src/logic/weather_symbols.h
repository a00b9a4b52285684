#pragma once

#include <QString>

// The symbol that shows a WMO weather code ("sun.max.fill", "cloud.rain.fill", ...): "cloud.fill" for
// overcast (3) and for every code without a symbol of its own, negative and unknown codes included.
[[nodiscard]] QString weatherSymbolName(int code);
