#pragma once

#include <QSize>

class QWidget;

// The main window's frame kept between runs: its size always, and its place where the desktop lets an
// application place its windows (not on Wayland). Either is made to fit the available area of the
// screen it opens on; the first time it opens at 1200 by 800, or smaller on a screen that cannot hold it.
namespace MainWindowFrame {

inline constexpr QSize kFirstSize{1200, 800};

// Sizes (and places) the window before it is first shown.
void restore(QWidget& window);
// Once the window is on screen and its frame is known: moves the frame restore gave it, and shrinks it (and
// its minimum) where the screen is too small, so that the whole window with the frame around it lies inside
// the available area. A window sized otherwise since is left as it is.
void keepOnScreen(QWidget& window);
// Keeps the window's present frame (its normal frame while maximised) for the next run.
void remember(const QWidget& window);

}  // namespace MainWindowFrame
