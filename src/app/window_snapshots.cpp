/*
 * Picks among the application's top-level windows, saves a picture of one as a PNG in the data
 * folder, and logs which windows look light or dark. windowsInOrder is the common source:
 * candidateWindows and menuBarWindows filter its list and keep its order. snapshotWindow makes the
 * choice and writeWindowSnapshot does the drawing, saving and logging. Nothing is kept between
 * calls. As all of it touches widgets, it has to run on the GUI thread.
 */
#include "app/window_snapshots.h"

#include "foundation/app_paths.h"
#include "foundation/private_files.h"
#include "foundation/sync_log.h"
#include "state/app_state.h"
#include "views/menu_bar_window.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QHash>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

namespace WindowSnapshots {

namespace {

// Every top-level widget that has a native window, in the order of the application's window list.
QList<QWidget*> windowsInOrder() {
    // The widgets are keyed by their native window first, because the order to keep is that of
    // topLevelWindows, not that of topLevelWidgets.
    QHash<QWindow*, QWidget*> widgets;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The handle is null until a native window has been created, so a widget that was never
        // shown is usually left out.
        if (QWindow* window = widget->windowHandle()) {
            widgets.insert(window, widget);
        }
    }
    QList<QWidget*> ordered;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // A window with no widget behind it gives null here and is skipped.
        if (QWidget* widget = widgets.value(window)) {
            ordered.append(widget);
        }
    }
    return ordered;
}

// Lightness runs from 0 to 255 and the split is in the middle: a window colour of #202020 has 32
// and is "dark", white has 255 and is "light", and exactly 128 counts as light.
QString paletteName(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128 ? QStringLiteral("dark")
                                                             : QStringLiteral("light");
}

// The sheet open on the window: a visible window-modal dialog of it.
QWidget* attachedSheet(QWidget* window) {
    // The search covers nested children too, so a dialog whose parent is some inner widget is
    // found. The first match wins.
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        if (dialog->isVisible() && dialog->isWindow() && dialog->windowModality() == Qt::WindowModal) {
            return dialog;
        }
    }
    return nullptr;
}

}  // namespace

QList<QWidget*> candidateWindows() {
    QList<QWidget*> candidates;
    for (QWidget* widget : windowsInOrder()) {
        // The width includes the window frame and must exceed 200, so exactly 200 is left out.
        // Visibility is not checked: a hidden window that still has its native window stays a
        // candidate.
        if (widget->frameGeometry().width() > 200) {
            candidates.append(widget);
        }
    }
    return candidates;
}

QList<QWidget*> menuBarWindows() {
    QList<QWidget*> windows;
    for (QWidget* widget : windowsInOrder()) {
        if (qobject_cast<MenuBarWindow*>(widget)) {
            windows.append(widget);
        }
    }
    return windows;
}

QString requestPath() {
    return QDir(AppPaths::appSupportDirectory()).filePath(QStringLiteral("snapshot.request"));
}

QString imagePath() {
    return QDir(AppPaths::appSupportDirectory()).filePath(QStringLiteral("snapshot.png"));
}

QString appearanceName(const QWidget& widget) {
    return paletteName(widget.palette());
}

// A given title settles the choice either way: the first match is drawn itself, without looking
// for a sheet on it, and no match logs the candidates' titles instead of falling back to the
// largest window.
void snapshotWindow(const QString& title) {
    const QList<QWidget*> candidates = candidateWindows();
    if (!title.isEmpty()) {
        for (QWidget* window : candidates) {
            if (window->windowTitle().contains(title)) {
                writeWindowSnapshot(window);
                return;
            }
        }
        QStringList titles;
        for (QWidget* window : candidates) {
            titles.append(window->windowTitle());
        }
        SyncLog::log(QStringLiteral("スナップショット: 「") + title +
                     QStringLiteral("」を含むウィンドウが無い（候補: ") + titles.join(QStringLiteral(" / ")) +
                     QStringLiteral("）"));
        return;
    }
    QWidget* chosen = nullptr;
    // Starting below zero lets even a window of zero area be chosen, so null afterwards means that
    // there were no candidates.
    qint64 largest = -1;
    for (QWidget* window : candidates) {
        const QRect frame = window->frameGeometry();
        const qint64 area = qint64(frame.width()) * frame.height();
        if (area > largest) {
            largest = area;
            chosen = window;
        }
    }
    if (!chosen) {
        // The number counts every top-level window, narrow ones included, so it can be above zero
        // although no candidate was found.
        SyncLog::log(QStringLiteral("スナップショット: 対象ウィンドウが無い（開いているウィンドウ ") +
                     QString::number(QGuiApplication::topLevelWindows().size()) + QStringLiteral("個）"));
        return;
    }
    // grab() draws a widget with its children but not dialogs that are windows of their own, so an
    // open sheet would be missing from its parent's picture.
    if (QWidget* sheet = attachedSheet(chosen)) {
        chosen = sheet;
    }
    writeWindowSnapshot(chosen);
}

void writeWindowSnapshot(QWidget* window) {
    const QPixmap picture = window->grab();
    if (picture.isNull()) {
        return;
    }
    // The PNG is encoded in memory first, so a failed encoding returns before the file is touched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        return;
    }
    // Written whole or not at all, readable by the user only: a window may show private events.
    PrivateFiles::writeAtomically(imagePath(), png);
    // This is the size in logical pixels without the frame. On a screen with a pixel ratio of 2, a
    // window logged as 800x600 gives a picture of 1600x1200.
    const QSize size = window->size();
    SyncLog::log(QStringLiteral("スナップショット出力 %1x%2 ウィンドウ「%3」 可視=%4 外観=%5")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(window->windowTitle(),
                          window->isVisible() ? QStringLiteral("true") : QStringLiteral("false"),
                          appearanceName(*window)));
}

void logWindowList(const QString& label, const AppState* state) {
    QStringList windows;
    for (QWidget* window : candidateWindows()) {
        const QString title =
            window->windowTitle().isEmpty() ? QStringLiteral("無題") : window->windowTitle();
        windows.append(title + QLatin1Char('=') + appearanceName(*window));
    }
    QStringList menuBar;
    for (QWidget* window : menuBarWindows()) {
        // The attribute tells whether the window was given a palette of its own. Without one the
        // first value reads "なし", while the second still shows the palette in effect.
        const QString chosen = window->testAttribute(Qt::WA_SetPalette) ? paletteName(window->palette())
                                                                        : QStringLiteral("なし");
        menuBar.append(QStringLiteral("指定=") + chosen + QStringLiteral(" 実際=") + appearanceName(*window));
    }
    SyncLog::log(QStringLiteral("外観（") + label + QStringLiteral("）: テーマ=") +
                 (state ? state->themeId.value() : QStringLiteral("?")) + QStringLiteral(" 更新回数=") +
                 QString::number(state ? state->appearanceTick.value() : -1) + QStringLiteral(" NSApp=") +
                 paletteName(QApplication::palette()) + QStringLiteral(" ウィンドウ[") +
                 windows.join(QStringLiteral(" / ")) + QStringLiteral("] メニューバー[") +
                 menuBar.join(QStringLiteral(" / ")) + QLatin1Char(']'));
}

}  // namespace WindowSnapshots
