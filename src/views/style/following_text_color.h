#pragma once

#include "views/style/named_colors.h"

class QLabel;
class QString;
class QWidget;

// The tones of text that are not a named colour of their own.
enum class TextTone { muted, faint };

// Writes the widget's text in the colour for its palette's scheme now, and again whenever its palette
// changes (a theme switch, the desktop turning light or dark), so that a colour given once at
// construction never goes stale. A later call replaces the colour the widget follows.
void followTextColor(QWidget* widget, NamedColor color);
void followTextColor(QWidget* widget, TextTone tone);
// The same for the placeholder text of a field.
void followPlaceholderColor(QWidget* widget, TextTone tone);
// Shows the symbol in the label, `pixelSize` pixels square, in the tone's colour for the label's palette
// now and again whenever that palette changes.
void showFollowingSymbol(QLabel* label, const QString& symbol, int pixelSize, TextTone tone);
