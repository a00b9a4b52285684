#pragma once

#include <QEvent>
#include <QPixmap>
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
    // The picture as last painted: scaled to fill this size, made again only for a new picture or size.
    [[nodiscard]] const QPixmap& scaledPicture() const { return m_scaled; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    [[nodiscard]] QColor baseColor() const;

    AppState& m_state;
    LoopingVideoView* m_video;
    QPixmap m_scaled;
    qint64 m_scaledImage = 0;  // the cache key of the picture m_scaled was made from
};
