#pragma once

#include <QString>

#include <functional>

class QPalette;
class QWidget;

// Sets the widget's style sheet made by `make` from the palette the widget sits in (the one behind its
// parent, else the application's), now and again whenever that palette changes: a theme switch, the desktop
// turning light or dark, a window given a palette of its own. A style sheet pins the palette its widget has
// when it is set, so a sheet with colours written out would otherwise keep the look it was made in. A later
// call replaces what the widget follows.
void followStyleSheet(QWidget* widget, std::function<QString(const QPalette& surroundings)> make);
