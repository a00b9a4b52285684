/*
 * Carries the main window's size and place from one run to the next through a single map in the
 * preferences store. On restore, the stored values are checked, fitted to a screen's available
 * area and applied, and the resulting geometry is noted in a property on the window. The later
 * on-screen correction reads that property, so it acts only after a restore and only while the
 * size is unchanged.
 */
#include "app/main_window_frame.h"

#include "logic/window_fit.h"
#include "platform/preferences_store.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariantMap>
#include <QWidget>

#include <optional>

namespace {

const QString kKey = QStringLiteral("mainWindowFrame");
// The frame restore gave the window; keepOnScreen leaves a window that was sized otherwise since.
const char* const kRestoredFrame = "restoredMainWindowFrame";

// Wayland gives a window no say in where it goes, and reports no place worth keeping.
bool desktopPlacesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

struct Remembered {
    QSize size;
    std::optional<QPoint> place;
};

// Gives nothing unless the stored value is a map with a readable, positive width and height;
// restore then falls back to the first size.
std::optional<Remembered> remembered() {
    const std::optional<QVariant> stored = PreferencesStore::shared().value(kKey);
    if (!stored || stored->typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap map = stored->toMap();
    bool widthRead = false;
    bool heightRead = false;
    const int width = map.value(QStringLiteral("width")).toInt(&widthRead);
    const int height = map.value(QStringLiteral("height")).toInt(&heightRead);
    if (!widthRead || !heightRead || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    Remembered frame{{width, height}, std::nullopt};
    bool xRead = false;
    bool yRead = false;
    const int x = map.value(QStringLiteral("x")).toInt(&xRead);
    const int y = map.value(QStringLiteral("y")).toInt(&yRead);
    // A place needs both coordinates, and one stored under another platform is ignored on Wayland.
    if (xRead && yRead && !desktopPlacesWindows()) {
        frame.place = QPoint(x, y);
    }
    return frame;
}

// Without a place, or with one that lies on no screen, the primary screen counts; with no screen
// at all the result is empty.
QRect availableArea(std::optional<QPoint> place) {
    QScreen* screen = place ? QGuiApplication::screenAt(*place) : nullptr;
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

void MainWindowFrame::restore(QWidget& window) {
    const std::optional<Remembered> frame = remembered();
    const std::optional<QPoint> place = frame ? frame->place : std::nullopt;
    const QRect available = availableArea(place);
    const QRect fitted =
        fittedWindowFrame(frame ? frame->size : kFirstSize, place, window.minimumSize(), available);
    // The minimum is lowered first, since Qt would hold the window to it: a 900 minimum on an area
    // 800 wide becomes 800.
    if (!available.isEmpty() && window.minimumWidth() > available.width()) {
        window.setMinimumWidth(available.width());
    }
    if (!available.isEmpty() && window.minimumHeight() > available.height()) {
        window.setMinimumHeight(available.height());
    }
    if (place) {
        window.setGeometry(fitted);
    } else {
        window.resize(fitted.size());
    }
    window.setProperty(kRestoredFrame, window.geometry());
}

void MainWindowFrame::keepOnScreen(QWidget& window) {
    const QVariant restored = window.property(kRestoredFrame);
    // Clearing the mark makes this a one-time correction: a second call finds no valid value and
    // returns.
    window.setProperty(kRestoredFrame, QVariant());
    if (window.isMaximized() || window.isFullScreen() || !restored.isValid() ||
        restored.toRect().size() != window.size()) {
        return;
    }
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    const QRect available = availableArea(outer.center());
    if (available.isEmpty() || available.contains(outer)) {
        return;
    }
    // The thickness of the frame on each side: an outer left of 100 and an inner left of 108 give
    // 8.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QRect inside = windowInsideArea(inner, frame, available);
    window.setMinimumSize(window.minimumSize().boundedTo(inside.size()));
    window.setGeometry(inside);
}

void MainWindowFrame::remember(const QWidget& window) {
    const QRect frame =
        window.isMaximized() || window.isFullScreen() ? window.normalGeometry() : window.geometry();
    // An empty frame leaves the stored one untouched.
    if (frame.isEmpty()) {
        return;
    }
    QVariantMap map{{QStringLiteral("width"), frame.width()}, {QStringLiteral("height"), frame.height()}};
    if (!desktopPlacesWindows()) {
        map.insert(QStringLiteral("x"), frame.x());
        map.insert(QStringLiteral("y"), frame.y());
    }
    PreferencesStore::shared().setValue(kKey, map);
}
