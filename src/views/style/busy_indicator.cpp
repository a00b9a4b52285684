#include "views/style/busy_indicator.h"

#include "views/style/named_colors.h"

#include <QPainter>
#include <QtMath>

namespace {

constexpr int kBaseSize = 20;
constexpr int kStepMs = 80;

}  // namespace

BusyIndicator::BusyIndicator(qreal scale, QWidget* parent) : QWidget(parent), m_scale(scale) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

QSize BusyIndicator::sizeHint() const {
    const int side = qMax(8, qRound(kBaseSize * m_scale));
    return {side, side};
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor color = namedColor(NamedColor::label, this);
    QPen pen(color, qMax<qreal>(1.0, side / 10.0), Qt::SolidLine, Qt::RoundCap);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // The newest spoke darkest, the others fading behind it.
        const int age = (m_step - spoke + kSpokes) % kSpokes;
        color.setAlphaF(float(1.0 - 0.8 * age / (kSpokes - 1)));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(spoke * 360.0 / kSpokes);
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
        painter.restore();
    }
}
