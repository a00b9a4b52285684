/*
 * Shows one web picture that is fetched asynchronously. A show event or a new address calls
 * startLoad, which clears the old outcome and hands the request to a coroutine; its answer comes
 * back through finishLoad, and paintEvent draws whatever state is left. Each load takes a number
 * from m_latestLoad, and an answer counts only while its number is still the newest.
 */
#include "views/remote_thumbnail.h"

#include "services/thumbnail_loader.h"
#include "views/style/busy_indicator.h"
#include "views/style/named_colors.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <QPainter>
#include <QPointer>

#include <utility>

namespace {

constexpr qreal kBusyScale = 0.8;
constexpr qreal kLoadingFillOpacity = 0.08;
constexpr qreal kFailedFillOpacity = 0.1;

// The load outlives neither the loader nor, for its result, the thumbnail: the view may be gone when
// the loader answers.
QCoro::Task<> loadInto(QPointer<RemoteThumbnail> view, QUrl url, int maxPixel,
                       std::function<void(RemoteThumbnail&, std::optional<QImage>)> deliver) {
    std::optional<QImage> image = co_await ThumbnailLoader::shared().load(std::move(url), maxPixel);
    // The QPointer has turned null if the widget was destroyed during the wait; the answer is then
    // dropped.
    if (view) {
        deliver(*view, std::move(image));
    }
}

}  // namespace

RemoteThumbnail::RemoteThumbnail(QUrl url, int maxPixel, QWidget* parent)
    : QWidget(parent),
      m_url(std::move(url)),
      m_maxPixel(maxPixel),
      m_busy(new BusyIndicator(kBusyScale, this)) {
    m_busy->setAttribute(Qt::WA_TransparentForMouseEvents);
}

RemoteThumbnail::~RemoteThumbnail() = default;

void RemoteThumbnail::setUrl(const QUrl& url) {
    if (url == m_url) {
        return;
    }
    m_url = url;
    // While hidden only the address is stored, since showEvent starts a load anyway.
    if (isVisible()) {
        startLoad();
    }
}

void RemoteThumbnail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startLoad();
}

// Raising the number disowns the running load: if load 3 is under way, hiding makes the latest 4,
// and the answer to 3 is ignored.
void RemoteThumbnail::hideEvent(QHideEvent* event) {
    // A load under way when the thumbnail goes is of no use any more.
    ++m_latestLoad;
    QWidget::hideEvent(event);
}

void RemoteThumbnail::startLoad() {
    const quint64 load = ++m_latestLoad;
    m_image.reset();
    m_failed = false;
    m_busy->show();
    update();
    // The state is reset before this call because a QCoro task runs at once up to its first
    // suspension.
    loadInto(this, m_url, m_maxPixel, [load](RemoteThumbnail& view, std::optional<QImage> image) {
        view.finishLoad(load, std::move(image));
    });
}

void RemoteThumbnail::finishLoad(quint64 load, std::optional<QImage> image) {
    if (load != m_latestLoad) {
        return;
    }
    m_failed = !image;
    m_image = std::move(image);
    m_busy->hide();
    update();
    // Emitted last, so receivers already see the new image or failure.
    Q_EMIT loadFinished();
}

void RemoteThumbnail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBusyIndicator();
}

void RemoteThumbnail::placeBusyIndicator() {
    const QSize size = m_busy->sizeHint();
    m_busy->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void RemoteThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_image) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(rect());
        // Fill the rectangle, keeping the picture's proportions: the longer way overflows and is cut.
        const QSizeF drawn = QSizeF(m_image->size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        // A 200x100 picture in a 100x100 widget stays 200x100 and starts at x = -50, losing 50 on
        // each side.
        const QRectF target(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
        painter.drawImage(target, *m_image);
        return;
    }
    QColor fill = namedColor(NamedColor::secondaryLabel, this);
    fill.setAlphaF(float(fill.alphaF() * (m_failed ? kFailedFillOpacity : kLoadingFillOpacity)));
    painter.fillRect(rect(), fill);
}
