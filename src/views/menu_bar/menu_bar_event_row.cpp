/*
 * Paints one event of the tray window straight onto a widget. setEvent works out the time and
 * countdown texts once and stores them; paintEvent then lays out the bar, the title and the second
 * line from what was stored, taking the colours from the current scheme at each paint. The
 * countdown therefore stands still until setEvent is called again with a later moment. Positions
 * are computed as if for left to right, and a LayoutMirror turns them round at the moment of
 * drawing.
 */
#include "views/menu_bar/menu_bar_event_row.h"

#include "foundation/color_text.h"
#include "foundation/date_texts.h"
#include "logic/app_theme.h"
#include "logic/event_block_style.h"
#include "logic/layout_mirror.h"
#include "logic/menu_bar_sections.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kSideInset = 14;
constexpr double kVerticalInset = 6;
constexpr double kRowBarWidth = 4;
constexpr double kBarRadius = 2;
constexpr double kBarToText = 10;
constexpr double kTitleToTime = 2;
constexpr double kTimeToCountdown = 6;
constexpr int kLeastHeight = 44;

QFont titleFont() {
    return AppFont::pixelFont(13, QFont::Medium);
}

QFont timeFont() {
    return AppFont::pixelFont(12);
}

}  // namespace

MenuBarEventRow::MenuBarEventRow(QWidget* parent) : QWidget(parent) {
    setFixedHeight(rowHeight());
}

// With line heights of 16 and 15 the sum is 12 + 16 + 2 + 15 = 45, which beats the least height of
// 44; smaller lines stay at 44. Rounding up keeps a fractional height from cutting the lower line.
int MenuBarEventRow::rowHeight() {
    const double lines =
        QFontMetricsF(titleFont()).height() + kTitleToTime + QFontMetricsF(timeFont()).height();
    return std::max(kLeastHeight, int(std::ceil(2 * kVerticalInset + lines)));
}

void MenuBarEventRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {  // the family was changed
        // The height was fixed from the old font's metrics, so it has to be measured again for the
        // new ones.
        setFixedHeight(rowHeight());
    }
}

void MenuBarEventRow::setEvent(const CalendarEvent& event, const QDateTime& now) {
    m_event = event;
    m_timeText = menuBarEventTimeText(event, now);
    // The leading :: reaches the free function; without it the name would find the member
    // accessor, which takes no arguments.
    m_countdownText = ::countdownText(event.start, now);
    update();
}

QColor MenuBarEventRow::referenceBackground(ColorScheme scheme) {
    const double white = scheme == ColorScheme::dark ? 0.16 : 0.95;
    return QColor::fromRgbF(white, white, white);
}

QColor MenuBarEventRow::barColor(const CalendarEvent& event, ColorScheme scheme) {
    return AppTheme::ensureContrast(referenceBackground(scheme), eventBaseColor(event), 3.0);
}

QColor MenuBarEventRow::countdownColor(const CalendarEvent& event, ColorScheme scheme) {
    return AppTheme::ensureContrast(referenceBackground(scheme), eventBaseColor(event), 4.5);
}

void MenuBarEventRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QRectF area = QRectF(rect()).adjusted(kSideInset, kVerticalInset, -kSideInset, -kVerticalInset);
    // Laid out from the leading edge: the bar, then the texts; right to left both start at the right.
    const LayoutMirror mirror{area.left(), area.width(), isRightToLeft()};
    fillRoundedRect(painter, mirror.rect(QRectF(area.left(), area.top(), kRowBarWidth, area.height())),
                    kBarRadius, barColor(m_event, scheme));

    const double textLeft = area.left() + kRowBarWidth + kBarToText;
    const double textWidth = std::max(0.0, area.right() - textLeft);
    // The :: is needed here too: the local variable of the same name is already in scope inside
    // its own initialiser.
    const QFont titleFont = ::titleFont();
    const QFont timeFont = ::timeFont();
    const QFont countdownFont = AppFont::pixelFont(12, QFont::Medium);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF timeMetrics(timeFont);
    const auto drawText = [&painter, &mirror](const QString& text, const QFont& font, double left,
                                              double top) {
        // The mirror is given the text's width because drawing starts at the left edge, which
        // right to left depends on how long the text is.
        drawTextAt(painter, mirror.topLeft(QPointF(left, top), QFontMetricsF(font).horizontalAdvance(text)),
                   text, font);
    };

    painter.setPen(namedColor(NamedColor::label, scheme));
    drawText(titleMetrics.elidedText(m_event.summary, Qt::ElideRight, textWidth), titleFont, textLeft,
             area.top());

    const double lineTop = area.top() + titleMetrics.height() + kTitleToTime;
    const QString time = timeMetrics.elidedText(m_timeText, Qt::ElideRight, textWidth);
    painter.setPen(mutedTextColor(scheme));
    drawText(time, timeFont, textLeft, lineTop);
    // Measured from the time as drawn, after any shortening. When the time fills the line, this
    // can lie beyond the right edge, so the room for the countdown is held at 0 or more below.
    const double countdownLeft = textLeft + timeMetrics.horizontalAdvance(time) + kTimeToCountdown;
    painter.setPen(countdownColor(m_event, scheme));
    drawText(QFontMetricsF(countdownFont)
                 .elidedText(m_countdownText, Qt::ElideRight, std::max(0.0, area.right() - countdownLeft)),
             countdownFont, countdownLeft, lineTop);
}
