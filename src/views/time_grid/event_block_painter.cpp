#include "views/time_grid/event_block_painter.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "logic/event_block_style.h"
#include "logic/time_grid_geometry.h"
#include "views/style/app_font.h"
#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCornerRadius = 6;
constexpr double kStripeRadius = 2;
constexpr double kDraggedOpacity = 0.85;
constexpr double kTimeTextOpacity = 0.92;
constexpr double kTitleLineHeight = 14;
constexpr double kTimeLineHeight = 13;
constexpr double kSymbolSize = 10;

// The symbol in front of the title: a bell for an event with alerts, else the user's reply mark.
std::optional<QString> symbolName(const CalendarEvent& event) {
    if (event.reminderMinutes && !event.reminderMinutes->isEmpty()) {
        return QStringLiteral("bell.fill");
    }
    if (const std::optional<ResponseStatusMark> mark = event.responseStatusMark()) {
        return mark->symbolName;
    }
    return std::nullopt;
}

QString timeText(const QDateTime& moment) {
    return cachedDateFormatter(QStringLiteral("jmm")).format(moment);
}

}  // namespace

EventBlockPainter::EventBlockPainter(const Style& style)
    : m_style(style),
      m_titleFont(AppFont::pixelFont(11 * style.fontScale, QFont::DemiBold)),
      m_timeFont(AppFont::pixelFont(10 * style.fontScale)),
      m_rangeSeparator(L(QStringLiteral("〜"), QStringLiteral("–"))) {}

QRectF EventBlockPainter::textArea(const QRectF& frame, double visibleTop) const {
    if (visibleTop <= frame.top()) {
        return frame;
    }
    const double minimum = TimeGridGeometry::minimumBlockHeight(m_style.fontScale);
    const double top = std::min(visibleTop, std::max(frame.top(), frame.bottom() - minimum));
    return QRectF(frame.left(), top, frame.width(), frame.bottom() - top);
}

void EventBlockPainter::paint(QPainter& painter, const CalendarEvent& event, const QRectF& frame,
                              bool dragged, double visibleTop) const {
    const double s = m_style.fontScale;
    const QColor eventColor = eventBaseColor(event);
    const QColor fill = blockFillColor(eventColor, m_style.windowBackground, m_style.fillStrength);
    const QColor text = blockTextColor(fill);
    const QColor stripe = blockStripeColor(eventColor, fill);
    const double alpha = m_style.itemOpacity * (dragged ? kDraggedOpacity : 1.0);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, frame, kCornerRadius, withAlpha(fill, alpha));
    fillRoundedRect(painter, QRectF(frame.left() + 1, frame.top() + 2, 3, std::max(1.0, frame.height() - 4)),
                    kStripeRadius, withAlpha(stripe, alpha));

    const QRectF area = textArea(frame, visibleTop);
    const std::optional<int> titleLines = blockTitleLineCount(area.height(), s);
    const double x = area.left() + 6;
    const double width = std::max(10.0, area.width() - 12);
    const QColor titleColor = withAlpha(text, alpha);

    double advance = 0;
    if (const std::optional<QString> name = symbolName(event)) {
        if (isKnownSymbol(*name)) {
            const double side = kSymbolSize * s;
            painter.setOpacity(alpha);
            drawSymbol(painter, *name, QRectF(x, area.top() + (titleLines ? 5 : 3), side, side), titleColor);
            painter.setOpacity(1);
            advance = side + 3;
        }
    }
    const double titleWidth = std::max(10.0, width - advance);
    QString title = event.summary;
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));

    painter.setPen(titleColor);
    if (!titleLines) {
        drawLine(painter, timeText(event.start) + QLatin1Char(' ') + title, m_titleFont,
                 QRectF(x + advance, area.top() + 1, titleWidth, kTitleLineHeight * s));
        painter.restore();
        return;
    }
    const double lineHeight = kTitleLineHeight * s;
    const QStringList lines = wrappedLines(title, m_titleFont, titleWidth, *titleLines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        drawLine(painter, lines[i], m_titleFont,
                 QRectF(x + advance, area.top() + 3 + i * lineHeight, titleWidth, lineHeight));
    }
    const double titleHeight =
        std::min(*titleLines * lineHeight, std::max(lineHeight, lines.size() * lineHeight));
    painter.setPen(withAlpha(text, alpha * kTimeTextOpacity));
    drawLine(
        painter,
        timeText(event.start) + QLatin1Char(' ') + m_rangeSeparator + QLatin1Char(' ') + timeText(event.end),
        m_timeFont, QRectF(x, area.top() + 4 + titleHeight, width, kTimeLineHeight * s));
    painter.restore();
}

QStringList EventBlockPainter::wrappedLines(const QString& text, const QFont& font, double width,
                                            int maximumLines) {
    QStringList lines;
    if (text.isEmpty()) {
        return lines;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < maximumLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        if (lines.size() == maximumLines - 1) {
            // The last line the block has room for takes the rest of the title, cut at its tail.
            lines.append(QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void EventBlockPainter::drawLine(QPainter& painter, const QString& text, const QFont& font,
                                 const QRectF& box) {
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width());
    const double baseline = box.top() + (box.height() + metrics.ascent() - metrics.descent()) / 2;
    painter.setFont(font);
    painter.drawText(QPointF(box.left(), baseline), shown);
}
