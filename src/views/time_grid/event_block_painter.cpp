#include "views/time_grid/event_block_painter.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "logic/event_block_style.h"
#include "logic/time_grid_geometry.h"
#include "views/style/app_font.h"
#include "views/style/painting.h"
#include "views/time_grid/block_title_lines.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBlockCornerRadius = 6;
constexpr double kBlockStripeRadius = 2;
constexpr double kDraggedOpacity = 0.85;
constexpr double kTimeTextOpacity = 0.92;
constexpr double kPainterTitleLineHeight = 14;
constexpr double kPainterTimeLineHeight = 13;
constexpr double kBlockSymbolSize = 10;
constexpr qsizetype kMaximumStoredBlockTexts = 4000;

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

struct WrapKey {
    int fontId = 0;
    double width = 0;
    int maximumLines = 0;
    QString title;

    bool operator==(const WrapKey&) const = default;
};

size_t qHash(const WrapKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.fontId, key.width, key.maximumLines, key.title);
}

// Forgets everything once it holds too much; the texts of a few weeks fit.
template <typename Key, typename Value>
void makeRoom(QHash<Key, Value>& stored) {
    if (stored.size() >= kMaximumStoredBlockTexts) {
        stored.clear();
    }
}

}  // namespace

EventBlockPainter::EventBlockPainter(const Style& style)
    : m_style(style),
      m_titleLines(AppFont::pixelFont(11 * style.fontScale, QFont::DemiBold)),
      m_timeLines(AppFont::pixelFont(10 * style.fontScale)),
      m_rangeSeparator(L(QStringLiteral("〜"), QStringLiteral("–"))),
      m_timeFormat(&cachedDateFormatter(QStringLiteral("jmm"))) {}

QRectF EventBlockPainter::textArea(const QRectF& frame, double visibleTop) const {
    if (visibleTop <= frame.top()) {
        return frame;
    }
    const double minimum = TimeGridGeometry::minimumBlockHeight(m_style.fontScale);
    const double top = std::min(visibleTop, std::max(frame.top(), frame.bottom() - minimum));
    return QRectF(frame.left(), top, frame.width(), frame.bottom() - top);
}

const EventBlockPainter::Colors& EventBlockPainter::colorsFor(const QColor& eventColor) const {
    auto found = m_colors.constFind(eventColor.rgba());
    if (found == m_colors.cend()) {
        Colors colors;
        colors.fill = blockFillColor(eventColor, m_style.windowBackground, m_style.fillStrength);
        colors.text = blockTextColor(colors.fill);
        colors.stripe = blockStripeColor(eventColor, colors.fill);
        found = m_colors.insert(eventColor.rgba(), colors);
    }
    return *found;
}

QString EventBlockPainter::timeText(const QDateTime& moment) const {
    // Formatting is slow next to drawing; the formatter stands for the language and the zone.
    static QHash<std::pair<const DateFormatter*, qint64>, QString> formatted;
    const auto key = std::make_pair(m_timeFormat, moment.toMSecsSinceEpoch());
    if (const auto found = formatted.constFind(key); found != formatted.cend()) {
        return *found;
    }
    makeRoom(formatted);
    return *formatted.insert(key, m_timeFormat->format(moment));
}

void EventBlockPainter::paint(QPainter& painter, const CalendarEvent& event, const QRectF& frame,
                              bool dragged, double visibleTop) const {
    const double s = m_style.fontScale;
    const Colors& colors = colorsFor(eventBaseColor(event));
    const double alpha = m_style.itemOpacity * (dragged ? kDraggedOpacity : 1.0);

    // Parts are placed from the block's left edge; right to left they are shown from its right edge.
    const LayoutMirror mirror{frame.left(), frame.width(), m_style.rightToLeft};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, frame, kBlockCornerRadius, withAlpha(colors.fill, alpha));
    fillRoundedRect(
        painter, mirror.rect(QRectF(frame.left() + 1, frame.top() + 2, 3, std::max(1.0, frame.height() - 4))),
        kBlockStripeRadius, withAlpha(colors.stripe, alpha));

    const QRectF area = textArea(frame, visibleTop);
    const std::optional<int> titleLines = blockTitleLineCount(area.height(), s);
    const double x = area.left() + 6;
    const double width = std::max(10.0, area.width() - 12);
    const QColor titleColor = withAlpha(colors.text, alpha);

    double advance = 0;
    if (const std::optional<QString> name = symbolName(event)) {
        const double side = kBlockSymbolSize * s;
        painter.setOpacity(alpha);
        if (drawSymbol(painter, *name, mirror.rect(QRectF(x, area.top() + (titleLines ? 5 : 3), side, side)),
                       titleColor)) {
            advance = side + 3;
        }
        painter.setOpacity(1);
    }
    const double titleWidth = std::max(10.0, width - advance);
    QString title = event.summary;
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));

    painter.setPen(titleColor);
    if (!titleLines) {
        drawLine(painter, m_titleLines, timeText(event.start) + QLatin1Char(' ') + title,
                 QRectF(x + advance, area.top() + 1, titleWidth, kPainterTitleLineHeight * s), mirror);
        painter.restore();
        return;
    }
    const double lineHeight = kPainterTitleLineHeight * s;
    const QStringList lines = wrappedTitle(title, titleWidth, *titleLines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        drawLine(painter, m_titleLines, lines[i],
                 QRectF(x + advance, area.top() + 3 + i * lineHeight, titleWidth, lineHeight), mirror);
    }
    const double titleHeight =
        std::min(*titleLines * lineHeight, std::max(lineHeight, lines.size() * lineHeight));
    painter.setPen(withAlpha(colors.text, alpha * kTimeTextOpacity));
    drawLine(
        painter, m_timeLines,
        timeText(event.start) + QLatin1Char(' ') + m_rangeSeparator + QLatin1Char(' ') + timeText(event.end),
        QRectF(x, area.top() + 4 + titleHeight, width, kPainterTimeLineHeight * s), mirror);
    painter.restore();
}

QStringList EventBlockPainter::wrappedTitle(const QString& title, double width, int maximumLines) const {
    static QHash<WrapKey, QStringList> wrapped;
    const WrapKey key{m_titleLines.fontId(), width, maximumLines, title};
    if (const auto found = wrapped.constFind(key); found != wrapped.cend()) {
        return *found;
    }
    const QStringList lines = blockTitleLines(title, m_titleLines.font(), width, maximumLines);
    makeRoom(wrapped);
    wrapped.insert(key, lines);
    return lines;
}

void EventBlockPainter::drawLine(QPainter& painter, const PreparedLines& lines, const QString& text,
                                 const QRectF& box, const LayoutMirror& mirror) {
    // The glyphs' ascent and descent centred in the box, so a line fits the design's line height.
    const QFontMetricsF& metrics = lines.metrics();
    const double top = box.top() + (box.height() - metrics.ascent() - metrics.descent()) / 2;
    lines.draw(painter, QPointF(box.left(), top), text, box.width(), mirror);
}
