#pragma once

// Small plain widgets the windows share: thin rules and buttons.

#include <QString>
#include <Qt>

class QFrame;
class QPushButton;
class QWidget;

// A thin rule in the separator colour of `parent`'s scheme, `opacity` times as strong.
[[nodiscard]] QFrame* separatorLine(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal,
                                    double opacity = 1);

// A one-pixel horizontal rule in the palette's mid tone, which follows light and dark.
[[nodiscard]] QFrame* midToneLine(QWidget* parent);

// A push button named `objectName` that Return does not press: in the sheets Return belongs to the
// text fields.
[[nodiscard]] QPushButton* plainButton(const QString& text, const char* objectName, QWidget* parent);
