#pragma once

// The light or dark look of a window.
enum class ColorScheme { light, dark };
