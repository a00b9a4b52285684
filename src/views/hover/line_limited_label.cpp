/*
 * Wraps text to a width, cuts it to a number of lines and paints the result. limitedLines() does
 * the wrapping for both heightForWidth() and paintEvent(), so the height a layout reserves fits
 * the lines that are drawn. Nothing is cached: each of these calls wraps the text again.
 */
#include "views/hover/line_limited_label.h"

#include "logic/layout_mirror.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

LineLimitedLabel::LineLimitedLabel(const QString& text, const QFont& font, const QColor& color,
                                   int maximumLines, double extraLineSpacing, QWidget* parent)
    : QWidget(parent),
      m_text(text),
      m_font(font),
      m_color(color),
      m_maximumLines(std::max(1, maximumLines)),
      m_extraLineSpacing(extraLineSpacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts that the height depends on the width, in step with hasHeightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineLimitedLabel::setTextColor(const QColor& color) {
    if (color != m_color) {
        m_color = color;
        update();
    }
}

QStringList limitedLines(const QString& source, const QFont& font, double width, int maximumLines) {
    QStringList lines;
    const int most = std::max(1, maximumLines);
    // QTextLayout breaks at a line separator but not at a line feed. The swap is one character for
    // one.
    const QString text = QString(source).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    bool cut = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        // One line more than allowed is created just to learn whether text is left: with a limit
        // of 2, a valid third line sets `cut` and is not kept.
        if (lines.size() == most) {
            cut = true;
            break;
        }
        QString piece = text.mid(line.textStart(), line.textLength());
        // The separator counts as part of its line and would otherwise be measured and drawn.
        while (piece.endsWith(QChar::LineSeparator)) {
            piece.chop(1);
        }
        lines.append(piece);
    }
    layout.endLayout();
    if (cut && !lines.isEmpty()) {
        const QFontMetricsF metrics(font);
        // The "…" is added first, so a last line that fits keeps all its words and a longer one is
        // shortened to make room. The check below adds it again if eliding returned text without
        // it.
        lines.last() = metrics.elidedText(lines.last() + QStringLiteral("…"), Qt::ElideRight, width);
        if (!lines.last().endsWith(QStringLiteral("…"))) {
            lines.last() += QStringLiteral("…");
        }
    }
    return lines;
}

QStringList LineLimitedLabel::linesFor(double width) const {
    return limitedLines(m_text, m_font, width, m_maximumLines);
}

int LineLimitedLabel::heightForWidth(int width) const {
    const QFontMetricsF metrics(m_font);
    const qsizetype count = std::max<qsizetype>(1, linesFor(width).size());
    // Three lines of height 15 with 2 extra give 45 + 4 = 49; the extra space goes only between
    // lines.
    return int(std::ceil(count * metrics.height() + (count - 1) * m_extraLineSpacing));
}

QSize LineLimitedLabel::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    double widest = 0;
    for (const QString& line : m_text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // The spare pixel keeps rounding from wrapping a line that just fits.
    const int width = int(std::ceil(widest)) + 1;
    return {width, heightForWidth(width)};
}

QSize LineLimitedLabel::minimumSizeHint() const {
    return {1, QFontMetricsF(m_font).height() > 0 ? int(std::ceil(QFontMetricsF(m_font).height())) : 1};
}

void LineLimitedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(m_font);
    const QFontMetricsF metrics(m_font);
    // Lines start at the leading edge: the right one right to left.
    const LayoutMirror mirror{0, double(width()), isRightToLeft()};
    double y = metrics.ascent();
    for (const QString& line : linesFor(width())) {
        const double lineWidth = metrics.horizontalAdvance(line);
        const double left = mirror.x(0, lineWidth);
        painter.setPen(m_color);
        painter.drawText(QPointF(left, y), line);
        if (m_strikeColor) {
            // The strike position is measured upwards from the baseline, which is what `y` holds.
            const double middle = y - metrics.strikeOutPos();
            painter.setPen(QPen(*m_strikeColor, std::max(1.0, metrics.lineWidth())));
            painter.drawLine(QPointF(left, middle), QPointF(left + lineWidth, middle));
        }
        y += metrics.height() + m_extraLineSpacing;
    }
}
