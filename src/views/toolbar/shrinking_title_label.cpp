/*
 * Paints one line of text at the largest whole pixel size that fits the current width. The fit is
 * worked out anew at each paint, so a resize needs no stored result.
 */
#include "views/toolbar/shrinking_title_label.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

ShrinkingTitleLabel::ShrinkingTitleLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ShrinkingTitleLabel::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    // The size hint depends on the text, so the layout has to ask again; update() alone would only
    // repaint.
    updateGeometry();
    update();
}

void ShrinkingTitleLabel::setTitleFont(const QFont& font) {
    if (font == m_font) {
        return;
    }
    m_font = font;
    updateGeometry();
    update();
}

QFont ShrinkingTitleLabel::sized(int pixelSize) const {
    QFont font = m_font;
    // Qt does not accept a pixel size of 0 or less.
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

// Tries whole sizes downwards, and the first that fits wins. A 24 pixel font stops at 15, since 24
// × 0.6 = 14.4 is rounded up to stay above the minimum scale.
ShrinkingTitleLabel::Fitted ShrinkingTitleLabel::fittedAt(int width) const {
    const int full = m_font.pixelSize() > 0 ? m_font.pixelSize() : qRound(QFontMetricsF(m_font).height());
    const int smallest = int(std::ceil(full * kMinimumScale));
    for (int size = full; size >= smallest; --size) {
        if (QFontMetricsF(sized(size)).horizontalAdvance(m_text) <= width) {
            return {size, m_text};
        }
    }
    return {smallest, QFontMetrics(sized(smallest)).elidedText(m_text, Qt::ElideRight, width)};
}

QSize ShrinkingTitleLabel::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    return {int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height()))};
}

QSize ShrinkingTitleLabel::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void ShrinkingTitleLabel::paintEvent(QPaintEvent*) {
    const Fitted fitted = fittedAt(width());
    QPainter painter(this);
    painter.setFont(sized(fitted.pixelSize));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeading | Qt::AlignVCenter, fitted.text);
}
