#pragma once

#include <QEvent>
#include <QWidget>

class AppState;
class LoopingVideoView;

// What lies behind the main window's detail column: the theme's background colour (the window colour
// when the theme has none), and over it the chosen looping video or, without one, the chosen picture
// scaled to fill (cropped), each under a veil of the base colour at `backgroundDim`. Placed as the
// lowest child of the column, it follows the column's size and lets no click through to itself.
class WindowBackground final : public QWidget {
    Q_OBJECT

public:
    WindowBackground(AppState& state, QWidget* column);

    [[nodiscard]] LoopingVideoView& video() const { return *m_video; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    [[nodiscard]] QColor baseColor() const;

    AppState& m_state;
    LoopingVideoView* m_video;
};
