#pragma once

class QWidget;

// Shows the window, brings it back when it is minimized (keeping it maximized or full screen when it
// was), and raises and activates it, which a window manager answers by putting it on the screen (from
// another desktop too).
void bringWindowToFront(QWidget* window);
