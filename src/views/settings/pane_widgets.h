#pragma once

#include "views/style/following_text_color.h"

#include <QString>

class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// Small widgets the settings panes are built from.
namespace PaneWidgets {

// A word-wrapping label that shows its text as it stands (outside text: addresses, names, errors).
[[nodiscard]] QLabel* plainLabel(QWidget* parent);
// Caption size in the given tone or colour, which follows the light or dark look as it changes.
void caption(QLabel* label, TextTone tone);
void caption(QLabel* label, NamedColor color);
// A button drawn as text only.
[[nodiscard]] QPushButton* borderlessButton(QWidget* parent, const QString& objectName, const QString& text);
// Deletes every item of the layout and its widgets at once (never from a handler of one of them).
void clear(QLayout* layout);
// The same for a handler of one of its widgets (a click that rebuilds the list): the widgets are hidden
// now and deleted once the handler has returned.
void clearLater(QLayout* layout);
// A text for a check box or button label as it stands: "&" would otherwise mark a shortcut.
[[nodiscard]] QString literalMnemonicText(const QString& text);

}  // namespace PaneWidgets
