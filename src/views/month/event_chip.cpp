/*
 * Draws one event as a small rounded chip: a stripe and a tinted fill, the time for a timed event,
 * the marks and the title. EventChipInfo::of() prepares the values that belong to the event, and
 * an EventChip holds the style, fonts and colours shared by the chips it paints. paint() places a
 * cached background, then moves an x position through time, marks and title. Positions are
 * computed from left to right and mirrored at the moment of drawing. Shapes, time colours,
 * backgrounds and time widths are cached, so each cache key has to cover what its value depends
 * on.
 */
#include "views/month/event_chip.h"

#include "foundation/app_time_zone.h"
#include "foundation/date_formatting.h"
#include "foundation/locale_settings.h"
#include "logic/app_theme.h"
#include "logic/event_block_style.h"
#include "views/event_badges.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Sizes at font scale 1. Height, badges, text and minimum time width are multiplied by the scale;
// corners, stripe, paddings and spacing keep their size.
constexpr double kChipMinimumHeight = 16;
constexpr double kChipCornerRadius = 5;
constexpr double kStripeWidth = 3;
constexpr double kStripeRadius = 2;
constexpr double kLeadingPadding = 5;
constexpr double kTrailingPadding = 6;
constexpr double kChipSpacing = 4;
constexpr double kChipMeetingBadge = 11;
constexpr double kChipStatusBadge = 9;
constexpr double kChipTextSize = 10;
constexpr double kMinimumTimeWidth = 34;
constexpr double kTimeContrast = 4.5;
// Brightness added to every channel of a chip under the pointer.
constexpr int kHoverBrightness = 15;  // 0.06 × 255

constexpr qsizetype kMaximumStoredBackgrounds = 512;

// Text is drawn from its top edge, so half the line height is taken off the centre: centre 8,
// ascent 10 and descent 3 give a top of 1.5.
double centeredTextTop(const QFontMetricsF& metrics, double centerY) {
    return centerY - (metrics.ascent() + metrics.descent()) / 2;
}

}  // namespace

// Works out the colour, marks and time text once, so that painting does not repeat it. The time
// text of an all-day event stays empty.
EventChipInfo EventChipInfo::of(const CalendarEvent& event) {
    EventChipInfo info;
    info.event = event;
    info.color = eventBaseColor(event);
    info.marks = eventMarks(event);
    if (!event.isAllDay) {
        info.timeText = cachedDateFormatter(QStringLiteral("jmm")).format(event.start);
    }
    return info;
}

// The label colours are read from the widget here and not again, so a change of palette needs a
// new EventChip. The widget pointer is kept without ownership and used while painting, so it must
// outlive this object.
EventChip::EventChip(const Style& style, const QWidget* widget)
    : m_style(style),
      m_widget(widget),
      m_label(namedColor(NamedColor::label, widget)),
      m_secondary(namedColor(NamedColor::secondaryLabel, widget)),
      m_timeLines(AppFont::pixelFont(kChipTextSize * style.fontScale, QFont::DemiBold)),
      m_titleLines(AppFont::pixelFont(kChipTextSize * style.fontScale)),
      m_allDayTitleLines(AppFont::pixelFont(kChipTextSize * style.fontScale, QFont::Medium)),
      m_timeWidth(eventChipTimeWidth(style.fontScale)) {}

double EventChip::height(double fontScale) {
    return kChipMinimumHeight * fontScale;
}

QColor EventChip::fillColor(const EventChipInfo& chip) const {
    return eventFillColor(chip.color, m_style.background, m_style.fillStrength,
                          chip.event.isAllDay ? kAllDayChipColorShare : kMonthTimedChipColorShare);
}

// Cached by the event colour alone, though the fill also depends on whether the event is all-day.
// That works because paint() asks for it for timed chips, which share one fill strength.
QColor EventChip::timeColor(const EventChipInfo& chip) const {
    auto found = m_timeColors.constFind(chip.color.rgba());
    if (found == m_timeColors.cend()) {
        found = m_timeColors.insert(chip.color.rgba(),
                                    AppTheme::ensureContrast(fillColor(chip), chip.color, kTimeContrast));
    }
    return *found;
}

// The key counts in 1/64 units, so sizes that differ by rounding noise share an entry: widths 100
// and 100.005 both give 6400.
const EventChip::Shapes& EventChip::shapesFor(const QSizeF& size) const {
    // Every chip of a month has the same size: the shapes are made once per paint.
    const std::pair<int, int> key(qRound(size.width() * 64), qRound(size.height() * 64));
    auto found = m_shapes.constFind(key);
    if (found == m_shapes.cend()) {
        Shapes shapes;
        const QRectF bounds(QPointF(0, 0), size);
        shapes.outline.addRoundedRect(bounds, kChipCornerRadius, kChipCornerRadius);
        QPainterPath stripe;
        stripe.addRoundedRect(QRectF(0, 0, kStripeWidth, size.height()), kStripeRadius, kStripeRadius);
        // Cut with the outline, so the stripe follows the rounded corners of the chip instead of
        // sticking out of them.
        shapes.stripe = shapes.outline.intersected(stripe);
        // Apart, so that a translucent chip shows each pixel once.
        shapes.fill = shapes.outline.subtracted(shapes.stripe);
        found = m_shapes.insert(key, shapes);
    }
    return *found;
}

// Each badge brings its own gap. At scale 1 a meeting badge takes 11 + 4 = 15, a status badge 9 +
// 4 = 13, and both together 28.
double EventChip::badgesWidth(const EventChipInfo& chip) const {
    const double s = m_style.fontScale;
    return (chip.marks.meeting ? kChipMeetingBadge * s + kChipSpacing : 0) +
           (chip.marks.hasStatusMark ? kChipStatusBadge * s + kChipSpacing : 0);
}

// Where the title begins. An all-day chip centres marks and title as one group: at width 100 the
// room is 89, so with a meeting badge of 15 and a title of 40 the group starts at 5 + 17 = 22 and
// the title at 37. A title too long for the room is counted as the room left, which puts the group
// at the left padding. A timed title follows the time column.
double EventChip::titleLeft(const EventChipInfo& chip, double width) const {
    if (chip.event.isAllDay) {
        const double room = std::max(0.0, width - kLeadingPadding - kTrailingPadding);
        const double title = std::min(m_allDayTitleLines.metrics().horizontalAdvance(chip.event.summary),
                                      std::max(0.0, room - badgesWidth(chip)));
        return kLeadingPadding + (room - badgesWidth(chip) - title) / 2 + badgesWidth(chip);
    }
    return kLeadingPadding + m_timeWidth + kChipSpacing + badgesWidth(chip);
}

void EventChip::drawTitle(QPainter& painter, const PreparedLines& lines, const EventChipInfo& chip, double x,
                          double centerY, double width, const LayoutMirror& mirror) const {
    // A narrow chip can have no room left after the time and the marks; the title is then left
    // out.
    if (width <= 0) {
        return;
    }
    QString title = chip.event.summary;
    // A line break in the summary would make the text taller than the chip's one line.
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QStaticText line = lines.line(title, width);
    const double top = centeredTextTop(lines.metrics(), centerY);
    painter.setPen(m_label);
    painter.setFont(lines.font());
    painter.drawStaticText(mirror.topLeft(QPointF(x, top), line.size().width()), line);
    if (chip.marks.declined) {
        const QFontMetricsF& metrics = lines.metrics();
        // The strike line is placed from the baseline, top plus ascent, up by the font's
        // strike-out position. It is filled by hand because a struck-out font would draw it in the
        // text colour, not the secondary one.
        const double y = top + metrics.ascent() - metrics.strikeOutPos();
        painter.fillRect(
            mirror.rect(QRectF(x, y - metrics.lineWidth() / 2, line.size().width(), metrics.lineWidth())),
            m_secondary);
    }
}

// Returns the stripe and fill as a picture, from a cache shared by all EventChip objects. The key
// therefore names everything that changes the pixels: size, pixel ratio, fill and stripe colour. A
// new influence on the drawing has to enter the key as well. The cache has no lock and holds
// pixmaps, so this belongs to the GUI thread.
QPixmap EventChip::background(const QSizeF& size, const EventChipInfo& chip, qreal devicePixelRatio) const {
    // Filling two rounded shapes costs more than drawing them once made: a month draws hundreds of
    // chips of one size in a few colours.
    static QHash<QString, QPixmap> stored;
    const QColor fill = fillColor(chip);
    const QString key = QStringLiteral("%1x%2@%3:%4:%5")
                            .arg(qRound(size.width() * 64))
                            .arg(qRound(size.height() * 64))
                            .arg(devicePixelRatio)
                            .arg(fill.rgba())
                            .arg(chip.color.rgba());
    if (const auto found = stored.constFind(key); found != stored.cend()) {
        return *found;
    }
    const Shapes& shapes = shapesFor(size);
    // Made in device pixels: a chip of 100 by 16 at ratio 2 needs 200 by 32.
    QPixmap picture((size * devicePixelRatio).toSize());
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the cache and
        // returned.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shapes.fill, fill);
        painter.fillPath(shapes.stripe, chip.color);
    }
    // Emptied as a whole when full, which needs no record of use; the backgrounds still in demand
    // are made again as they are painted.
    if (stored.size() >= kMaximumStoredBackgrounds) {
        stored.clear();
    }
    stored.insert(key, picture);
    return picture;
}

void EventChip::paint(QPainter& painter, const QRectF& rect, const EventChipInfo& chip, bool hovered) const {
    const double s = m_style.fontScale;
    // The reference stays good across the call to background() below: it looks up the same size,
    // finds this entry and inserts nothing.
    const Shapes& shapes = shapesFor(rect.size());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    painter.translate(rect.topLeft());
    // Multiplied with the opacity the caller has set, not put in its place.
    painter.setOpacity(painter.opacity() * m_style.itemOpacity);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = rect.width();
    // Laid out from the left edge; right to left the parts are shown from the right edge, the stripe too.
    const LayoutMirror mirror{0, width, m_style.rightToLeft};
    // Flips the stored picture, so that x becomes width - x and the stripe at 0 to 3 of a chip 100
    // wide appears at 97 to 100. One cached picture thus serves both directions. The flip ends
    // before any text is drawn, which would otherwise come out reversed.
    if (m_style.rightToLeft) {
        painter.save();
        painter.translate(width, 0);
        painter.scale(-1, 1);
        painter.drawPixmap(QPointF(0, 0), background(rect.size(), chip, ratio));
        painter.restore();
    } else {
        painter.drawPixmap(QPointF(0, 0), background(rect.size(), chip, ratio));
    }

    const double centerY = rect.height() / 2;
    double x = kLeadingPadding;
    const double right = width - kTrailingPadding;
    const PreparedLines* titleLines = &m_titleLines;
    if (chip.event.isAllDay) {
        titleLines = &m_allDayTitleLines;
        // Steps back from the title to the start of the centred group, since the marks are painted
        // first and move x on again.
        x = titleLeft(chip, width) - badgesWidth(chip);
    } else {
        // The width given is far beyond the column, so that the limit does not shorten the time.
        const QStaticText time = m_timeLines.line(chip.timeText, std::max(m_timeWidth, 1.0) + 1000);
        painter.setPen(timeColor(chip));
        painter.setFont(m_timeLines.font());
        // Aligned to the right end of the column: in a column of 34 a time 28 wide starts at 5 +
        // 34 - 28 = 11. Times of different length so end at the same place.
        painter.drawStaticText(mirror.topLeft(QPointF(x + m_timeWidth - time.size().width(),
                                                      centeredTextTop(m_timeLines.metrics(), centerY)),
                                              time.size().width()),
                               time);
        x += m_timeWidth + kChipSpacing;
    }
    // Returns the position after the marks, where the title starts.
    x = paintTitleMarks(painter, x, centerY, chip.event, chip.marks, kChipMeetingBadge * s,
                        kChipStatusBadge * s, kChipSpacing, m_widget, mirror);
    drawTitle(painter, *titleLines, chip, x, centerY, right - x, mirror);

    if (hovered) {
        // Adding makes every covered pixel lighter, text and stripe included, and stops at 255: at
        // full opacity 200 becomes 215 and 250 becomes 255. It has to be the last step to reach
        // them all.
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.fillPath(shapes.outline, QColor(kHoverBrightness, kHoverBrightness, kHoverBrightness));
    }
    painter.restore();
}

// Paints one chip into a transparent pixmap of its own, through the same paint() as on screen, at
// the height that the font scale gives.
QPixmap EventChip::picture(const EventChipInfo& chip, double width, qreal devicePixelRatio) const {
    const QSizeF size(width, height(m_style.fontScale));
    QPixmap picture((size * devicePixelRatio).toSize());
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QRectF(QPointF(0, 0), size), chip);
    return picture;
}

// Measures the time of each of the 24 hours in the given font and returns the widest, because
// digits and day period markers can differ in width. Rounded up, so 31.2 gives 32 and no fraction
// of a glyph lacks room.
double eventChipTimeLabel(const QString& localeCode, const QFont& font) {
    const DateFormatter formatter = makeDateFormatter(QStringLiteral("jmm"), localeCode, appTimeZone());
    const AppCalendar calendar(appTimeZone());
    QDateTime base = calendar.startOfDay(QDate(2026, 1, 1));
    // If no valid start of the day comes back, the present moment still gives 24 times an hour
    // apart to measure.
    if (!base.isValid()) {
        base = QDateTime::currentDateTimeUtc();
    }
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (int hour = 0; hour < 24; ++hour) {
        widest = std::max(widest, metrics.horizontalAdvance(formatter.format(base.addSecs(hour * 3600))));
    }
    return std::ceil(widest);
}

// The width of the time column, the same for every timed chip so that the titles line up.
// Measuring formats 24 times, so the result is stored by locale, font and pixel size. At scale 1 a
// measured 29 is raised to the minimum of 34, while 41 stays 41.
double eventChipTimeWidth(double fontScale) {
    static QHash<QString, double> widths;
    const QFont font = AppFont::pixelFont(kChipTextSize * fontScale, QFont::DemiBold);
    const QString localeCode = LocaleSettings::shared().code();
    const QString key =
        localeCode + QLatin1Char('|') + font.key() + QLatin1Char('|') + QString::number(font.pixelSize());
    if (const auto found = widths.constFind(key); found != widths.cend()) {
        return *found;
    }
    const double measured = eventChipTimeLabel(localeCode, font);
    const double minimum = kMinimumTimeWidth * fontScale;
    const double width = measured >= minimum ? measured : minimum;  // a measurement that is not a number too
    widths.insert(key, width);
    return width;
}
