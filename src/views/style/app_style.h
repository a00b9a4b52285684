#pragma once

class QStyle;

// The widgets' style: Fusion, with push buttons that show a symbol and a text laid out right to left as
// left to right, mirrored. Fusion aligns such a text to the wrong side right to left: it stood against
// the button's left border, away from its symbol.
[[nodiscard]] QStyle* makeApplicationStyle();
[[nodiscard]] bool isApplicationStyle(const QStyle* style);
