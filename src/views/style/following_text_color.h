#pragma once

#include "views/style/named_colors.h"

class QAbstractButton;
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
// Whether a followed symbol points the other way right to left (an arrow from a start to an end).
enum class SymbolTurn { never, withLayoutDirection };

// Shows the symbol, `pixelSize` pixels square, as the label's picture or the button's icon, in the colour
// for the widget's palette now and again whenever that palette changes (and, when it turns, whenever the
// layout direction changes). A later call replaces the symbol the widget follows.
void showFollowingSymbol(QLabel* label, const QString& symbol, int pixelSize, TextTone tone,
                         SymbolTurn turn = SymbolTurn::never);
void showFollowingSymbol(QLabel* label, const QString& symbol, int pixelSize, NamedColor color);
void showFollowingSymbol(QAbstractButton* button, const QString& symbol, int pixelSize, TextTone tone);
void showFollowingSymbol(QAbstractButton* button, const QString& symbol, int pixelSize, NamedColor color);
