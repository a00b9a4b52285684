#include "views/window_to_front.h"

#include <QWidget>

void bringWindowToFront(QWidget* window) {
    window->show();
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    window->raise();
    window->activateWindow();
}
