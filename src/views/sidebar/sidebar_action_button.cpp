/*
 * Draws a symbol and a wrapping text as one button and tells the layout how high it must be for a
 * given width. The measuring methods and `paintEvent` take their geometry from `iconSide`,
 * `textLeft` and the padding constants, so a change to one of these reaches both. Hover is tracked
 * in a flag by the enter and leave events.
 */
#include "views/sidebar/sidebar_action_button.h"

#include "views/style/named_colors.h"
#include "views/style/painting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kButtonPaddingX = 6;
constexpr int kButtonPaddingY = 4;
constexpr int kButtonSpacing = 7;
constexpr double kHoverRadius = 6;

}  // namespace

SidebarActionButton::SidebarActionButton(QString symbolName, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbolName)) {
    // A text too long for the sidebar wraps onto more lines: the height for the width is the least, and a
    // fixed height would hold the button to one line.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

int SidebarActionButton::iconSide() const {
    return int(std::ceil(QFontMetricsF(font()).height() * 0.9));
}

// The size on one line: with that font and a text 80 wide, 12 + 15 + 7 + 80 = 114 by 16 + 8 = 24.
QSize SidebarActionButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double height = std::max<double>(iconSide(), metrics.height()) + 2 * kButtonPaddingY;
    return {
        int(std::ceil(2 * kButtonPaddingX + iconSide() + kButtonSpacing + metrics.horizontalAdvance(text()))),
        int(std::ceil(height))};
}

QSize SidebarActionButton::minimumSizeHint() const {
    return {2 * kButtonPaddingX + iconSide(), sizeHint().height()};
}

double SidebarActionButton::textLeft() const {
    return kButtonPaddingX + iconSide() + kButtonSpacing;
}

int SidebarActionButton::heightForWidth(int width) const {
    // The same width that `paintEvent` gives the text; if they differed, lines would wrap
    // otherwise than measured and be cut. At width 100 the room is 100 - 28 - 6 = 66, and never
    // less than 1.
    const double room = std::max(1.0, width - textLeft() - kButtonPaddingX);
    // The rectangle is practically endless downwards, so the height found is that of all the
    // wrapped lines.
    const QRectF lines =
        QFontMetricsF(font()).boundingRect(QRectF(0, 0, room, 1e6), Qt::AlignLeft | Qt::TextWordWrap, text());
    return std::max(sizeHint().height(), int(std::ceil(lines.height() + 2 * kButtonPaddingY)));
}

void SidebarActionButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarActionButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor label = namedColor(NamedColor::label, this);
    const QColor color = isEnabled() ? label : mutedTextColor(this);
    // A disabled button gets no fill, even if the pointer is still on it; a pressed one gets the
    // stronger fill.
    if (isEnabled() && (m_hovered || isDown())) {
        fillRoundedRect(painter, rect(), kHoverRadius, withAlpha(label, isDown() ? 0.14 : 0.08));
    }
    const int side = iconSide();
    drawSymbol(painter, m_symbol, QRectF(kButtonPaddingX, (height() - side) / 2.0, side, side), color);
    const double left = textLeft();
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(QRectF(left, 0, width() - left - kButtonPaddingX, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
}
