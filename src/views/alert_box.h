#pragma once

class QMessageBox;
class QWidget;

// A message box (an alert or a question) whose texts read in the interface's direction, aligned to their
// leading edge, in every language. Nothing else is set: the caller gives it its texts and buttons.
[[nodiscard]] QMessageBox* newAlertBox(QWidget* parent);

// Opens the box window-modal over its parent's window. A box asked for while that window is shown but not
// on the screen (still to be mapped at start, minimized, on another desktop) brings the window to the
// front and opens once the window is on the screen, and comes to the top: a window manager that stacks
// the window it maps last over the others would otherwise hide the box under the window it blocks.
void openAlert(QMessageBox* box);
