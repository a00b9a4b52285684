/*
 * Puts a window before the user; show() comes first because the desktop move needs a window
 * handle, which may not exist earlier.
 */
#include "views/window_to_front.h"

#include "platform/window_activation.h"

#include <QWidget>
#include <QWindow>

void bringWindowToFront(QWidget* window) {
    window->show();
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    if (window->windowHandle()) {
        moveWindowToCurrentDesktop(window->windowHandle());
    }
    window->raise();
    window->activateWindow();
}
