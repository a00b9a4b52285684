/*
 * Paints a column's backdrop: the base colour, then either a child video view or a cached, scaled
 * picture under a veil. Changes of appearance or settings run refresh(), which gives the child its
 * address and veil and shows or hides it; paintEvent() reads the child's visibility to decide
 * whether to draw the picture itself. An event filter on the column keeps both widgets at its
 * size.
 */
#include "views/background/window_background.h"

#include "logic/app_theme.h"
#include "logic/auto_background.h"
#include "state/app_state.h"
#include "views/background/looping_video_view.h"
#include "views/style/named_colors.h"

#include <QDir>
#include <QPainter>

#include <algorithm>

WindowBackground::WindowBackground(AppState& state, QWidget* column)
    : QWidget(column), m_state(state), m_video(new LoopingVideoView(this)) {
    setObjectName(QStringLiteral("windowBackground"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_video->hide();
    column->installEventFilter(this);
    setGeometry(column->rect());
    lower();
    connect(&m_state, &AppState::appearanceChanged, this, &WindowBackground::refresh);
    connect(&m_state, &AppState::settingsChanged, this, &WindowBackground::refresh);
    refresh();
}

bool WindowBackground::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        m_video->setGeometry(rect());
        lower();
    }
    return QWidget::eventFilter(watched, event);
}

QColor WindowBackground::baseColor() const {
    const AppTheme theme = AppTheme::themeForId(m_state.themeId.value());
    return theme.background ? *theme.background : namedColor(NamedColor::windowBackground, this);
}

void WindowBackground::refresh() {
    const std::optional<QString> video = m_state.backgroundVideoPath.value();
    const bool showsVideo = video && !video->isEmpty();
    // A name that fails the check gives the view an empty URL, so nothing is loaded. showsVideo
    // stays true all the same, so the picture is not drawn either and the base colour remains.
    if (showsVideo && isSafeBackgroundName(*video)) {
        m_video->setUrl(QUrl::fromLocalFile(QDir(AppState::backgroundsDirectory()).filePath(*video)));
    } else {
        m_video->setUrl(QUrl());
    }
    QColor veil = baseColor();
    // Clamped to the range setAlphaF() accepts: a dim of 1.4 becomes 1.0, an opaque veil.
    veil.setAlphaF(std::clamp(m_state.backgroundDim.value(), 0.0, 1.0));
    m_video->setVeil(veil);
    m_video->setGeometry(rect());
    // Made visible after setUrl(), so that the show event loads the new address and not the
    // previous one.
    m_video->setVisible(showsVideo);
    update();
}

void WindowBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor base = baseColor();
    painter.fillRect(rect(), base);
    if (m_video->isVisible()) {
        return;  // the video paints itself and its veil; a video that cannot play leaves the base colour
    }
    const std::optional<QImage>& image = m_state.backgroundImage.value();
    if (!image || image->isNull()) {
        return;
    }
    // Smooth scaling a screen-sized picture costs more than a frame: done once per picture, size and
    // pixel ratio (a move to a screen of another density scales again).
    const qreal ratio = devicePixelRatioF();
    if (m_scaledImage != image->cacheKey() || m_scaled.devicePixelRatio() != ratio ||
        m_scaled.deviceIndependentSize() != QSizeF(size())) {
        // An 800x600 widget at ratio 2 gets a 1600x1200 pixmap. The ratio is set before the
        // painter opens, so drawing still uses the widget's 800x600 coordinates.
        m_scaled = QPixmap(size() * ratio);
        m_scaled.setDevicePixelRatio(ratio);
        m_scaled.fill(Qt::transparent);
        QPainter scaling(&m_scaled);
        scaling.setRenderHint(QPainter::SmoothPixmapTransform);
        scaling.drawImage(aspectFillRect(image->size(), rect()), *image);
        m_scaledImage = image->cacheKey();
    }
    painter.drawPixmap(0, 0, m_scaled);
    QColor veil = base;
    veil.setAlphaF(std::clamp(m_state.backgroundDim.value(), 0.0, 1.0));
    painter.fillRect(rect(), veil);
}
