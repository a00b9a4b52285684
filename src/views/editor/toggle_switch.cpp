/*
 * Paints a switch over the checked state that its button base class keeps. The constructor makes
 * the button checkable and fixes its size; each repaint then derives the fill and the knob's place
 * from the present state, so nothing about the drawing is stored.
 */
#include "views/editor/toggle_switch.h"

#include "views/style/named_colors.h"
#include "views/style/painting.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(const QColor& tint, QWidget* parent) : QAbstractButton(parent), m_tint(tint) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    QColor fill = isChecked() ? m_tint : withAlpha(mutedTextColor(this), 0.35);
    if (!isEnabled()) {
        fill = withAlpha(fill, 0.5);
    }
    fillRoundedRect(painter, track, radius, fill);
    const double knob = track.height() - 4;
    // On lies at the right in a left-to-right layout and at the left in a mirrored one. At 36 by
    // 20 the track runs from x 1 to 35 and the knob is 14 wide, so it starts at 3 or at 19.
    const bool atEnd = isChecked() != (layoutDirection() == Qt::RightToLeft);
    const double left = atEnd ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(QPen(withAlpha(Qt::black, 0.12), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(left, track.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
}
