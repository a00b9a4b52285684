/*
 * Lays a dimmed layer over the area given to it, centres the chart's card on it and reports a left
 * click on the dimmed part through the close callback. Resizing the panel resizes the card, and
 * the card's own resize event then cuts the chart to the rounded shape. Press and release share
 * one flag, so a release without a press on the backdrop closes nothing.
 */
#include "views/stocks/stock_chart_panel.h"

#include "logic/stock_chart_card.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr double kPanelCornerRadius = 14;

QPainterPath roundedCard(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, kPanelCornerRadius, kPanelCornerRadius);
    return path;
}

// The card behind the chart: a slightly see-through fill of the window colour in a rounded rectangle.
class ChartCard final : public QWidget {
public:
    explicit ChartCard(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_NoMousePropagation);  // a click on the chart is no click on the backdrop
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.94);
        painter.fillPath(roundedCard(rect()), fill);
    }
    void resizeEvent(QResizeEvent*) override {
        // The chart keeps inside the rounded corners.
        if (QWidget* chart = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // A child paints over its parent's corners, so the mask is cut anew at each size. The
            // card's layout has no margins, so the card's rectangle fits the chart's own
            // coordinates.
            chart->setMask(QRegion(roundedCard(rect()).toFillPolygon().toPolygon()));
        }
    }
};

}  // namespace

StockChartPanel::StockChartPanel(QWidget* chart, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_onClose(std::move(onClose)), m_card(new ChartCard(this)), m_chart(chart) {
    setObjectName(QStringLiteral("stockChartPanel"));
    m_card->setObjectName(QStringLiteral("stockChartCard"));
    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chart);
    setFocusProxy(chart);  // Escape and the chart's keys reach the chart
    auto* shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setColor(QColor(0, 0, 0, qRound(0.33 * 255)));
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 0);
    m_card->setGraphicsEffect(shadow);
}

void StockChartPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.28 * 255)));
}

void StockChartPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize card = stockChartCardSize(QSizeF(size())).toSize();
    // Half of the leftover space goes on each side: a 1000 × 760 card in a 1400 × 900 panel starts
    // at (200, 70).
    m_card->setGeometry(QRect(QPoint((width() - card.width()) / 2, (height() - card.height()) / 2), card));
}

void StockChartPanel::mousePressEvent(QMouseEvent* event) {
    m_pressedOnBackdrop = event->button() == Qt::LeftButton;
    event->accept();
}

void StockChartPanel::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that took the press even when the pointer has left it, so
    // the position is checked: dragging out of the panel cancels the click.
    const bool tapped =
        m_pressedOnBackdrop && event->button() == Qt::LeftButton && rect().contains(event->pos());
    m_pressedOnBackdrop = false;
    event->accept();
    if (tapped && m_onClose) {
        m_onClose();
    }
}
