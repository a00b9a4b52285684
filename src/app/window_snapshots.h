#pragma once

#include <QList>
#include <QString>

class AppState;
class QWidget;

// Two diagnostics of the debug snapshot tool: a picture of one window ("snapshot.png" in the data
// folder) and a sync-log line of every window with its appearance ("light" or "dark", from the palette).
namespace WindowSnapshots {

// The application's windows in window order that show widgets and are wider than 200 pixels.
[[nodiscard]] QList<QWidget*> candidateWindows();
// The tray's small windows.
[[nodiscard]] QList<QWidget*> menuBarWindows();
// <data folder>/snapshot.request and <data folder>/snapshot.png.
[[nodiscard]] QString requestPath();
[[nodiscard]] QString imagePath();

// The window whose title contains `title` (case-sensitive), or without a title the largest candidate
// (the first among equals), or the sheet open on it. Writes its picture, or logs why there is none.
void snapshotWindow(const QString& title = {});
// Renders the window, writes the picture (readable by the user only) and logs its size, title,
// visibility and appearance. The line is logged whether or not the file could be written.
void writeWindowSnapshot(QWidget* window);
// "外観（label）: テーマ=... 更新回数=... NSApp=... ウィンドウ[...] メニューバー[...]". `state` may be null.
void logWindowList(const QString& label, const AppState* state);

// "light" or "dark" after the window colour of the widget's palette.
[[nodiscard]] QString appearanceName(const QWidget& widget);

}  // namespace WindowSnapshots
