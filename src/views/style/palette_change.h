#pragma once

#include <functional>

class QWidget;

// Runs `recolor` after each change of the widget's palette (a theme switch, the desktop turning light or
// dark, an ancestor given another window colour), once the event loop is back: by then every widget has
// taken the new palette, so colours read from the children's palettes are the new ones too. Several
// changes in a row run it once.
void onPaletteChange(QWidget* widget, std::function<void()> recolor);
