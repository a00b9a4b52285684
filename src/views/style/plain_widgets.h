#pragma once

// Small plain widgets the windows share: thin rules and buttons.

#include <QString>
#include <Qt>

class QFrame;
class QPushButton;
class QToolButton;
class QWidget;

// A thin rule in the separator colour of `parent`'s scheme, `opacity` times as strong.
[[nodiscard]] QFrame* separatorLine(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal,
                                    double opacity = 1);

// A one-pixel horizontal rule in the palette's mid tone, which follows light and dark.
[[nodiscard]] QFrame* midToneLine(QWidget* parent);

// A width given in points for a control with text (a picker, a menu, a value): the control takes that
// width, or the width its texts need in its font when that is more, so that no text is cut in a language
// with longer words or at a larger text size.
void setWidthAtLeast(QWidget* widget, int width);

// A menu button without the small arrow of its menu. Only a style sheet takes the arrow away, and a widget
// keeps the palette it had when its style sheet was set: the sheet is set again whenever the palette
// around the button changes (a theme switch, the desktop turning light or dark), so that its plate and
// text follow the look as the buttons beside it do.
void hideMenuIndicator(QToolButton* button);

// A push button named `objectName` that Return does not press: in the sheets Return belongs to the
// text fields.
[[nodiscard]] QPushButton* plainButton(const QString& text, const char* objectName, QWidget* parent);
// The same with a Japanese/English text that follows the interface language.
[[nodiscard]] QPushButton* plainButton(const QString& ja, const QString& en, const char* objectName,
                                       QWidget* parent);
