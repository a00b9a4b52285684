#pragma once

class QWidget;

// Shows the window, brings it back when it is minimized (keeping it maximized or full screen when it
// was), moves it from another virtual desktop to the one on the screen, and raises and activates it.
void bringWindowToFront(QWidget* window);
