#pragma once

#include <QColor>

class QPushButton;

// The prominent look of a window's main button: filled with `tint` (the accent colour, or the colour
// of what it creates), its text in whichever of white and black reads better on that fill.
void makeProminent(QPushButton* button, const QColor& tint);
