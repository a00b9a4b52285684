/*
 * Shows one reminder as a row whose measures all come from layout, worked out from the item, the
 * width and the font scale. The same rectangles place the two child widgets, the circle and the
 * title, and tell paintEvent where to draw the priority mark, the due text and the list's dot;
 * heightForWidth takes the height from there too. A new item or style goes through makeTitle,
 * which replaces the title label, places the children and asks for a new height.
 */
#include "views/reminder_row.h"

#include "foundation/clock.h"
#include "foundation/color_text.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "logic/layout_mirror.h"
#include "logic/reminder_order.h"
#include "state/app_state.h"
#include "views/hover/line_limited_label.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/view_environment.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Sizes at font scale 1. The circle and the three fonts grow with the scale; the spacings and the
// dot do not.
constexpr double kReminderSpacing = 8;
constexpr double kReminderTitleSpacing = 5;
constexpr double kReminderColumnSpacing = 2;
constexpr double kCircle = 15;
constexpr double kMarkSize = 11;
constexpr double kTitleSize = 13;
constexpr double kDueSize = 11;
constexpr double kReminderDot = 7;
constexpr double kDotTop = 4;
constexpr int kTitleLines = 2;
const QString kNoListColor = QStringLiteral("#8E8E93");

QFont markFont(double s) {
    return AppFont::pixelFont(kMarkSize * s, QFont::Bold);
}
QFont titleFont(double s) {
    return AppFont::pixelFont(kTitleSize * s);
}
QFont dueFont(double s) {
    return AppFont::pixelFont(kDueSize * s);
}

// The circle that ticks the task off, drawn as a symbol.
class DoneCircle final : public QAbstractButton {
public:
    // `item` is the row's own, which it keeps up to date.
    DoneCircle(const ReminderItem& item, QWidget* parent) : QAbstractButton(parent), m_item(item) {
        setToolTip(L(QStringLiteral("完了にする"), QStringLiteral("Mark as done")));
        setAccessibleName(toolTip());
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QString symbol =
            m_item.completed ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle");
        const QColor color =
            m_item.completed ? ReminderRow::listColor(m_item) : namedColor(NamedColor::secondaryLabel, this);
        // The largest centred square, so the symbol stays round when the button is not square.
        const double side = std::min(width(), height());
        drawSymbol(painter, symbol, QRectF((width() - side) / 2, (height() - side) / 2, side, side), color);
    }

private:
    const ReminderItem& m_item;
};

}  // namespace

ReminderRow::ReminderRow(AppState& state, ReminderItem item, bool showDue, QWidget* parent)
    : QWidget(parent), m_state(state), m_item(std::move(item)), m_showDue(showDue) {
    setObjectName(QStringLiteral("reminderRow"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth, and a title that wraps to a second
    // line in a narrow row would get too little room.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Made before makeTitle runs, since that calls placeChildren, which moves the circle.
    m_done = new DoneCircle(m_item, this);
    connect(m_done, &QAbstractButton::clicked, this, [this] {
        // Ticking an open task takes the row away at once (the list it sits in may delete it later).
        m_state.setReminderCompleted(m_item);
    });
    m_fontScale = viewStyle(this).fontScale;
    makeTitle();
}

// An equal item returns early, which spares the title label from being rebuilt.
void ReminderRow::setItem(const ReminderItem& item) {
    if (item == m_item) {
        return;
    }
    m_item = item;
    makeTitle();
    // The circle holds a reference to m_item, so it sees the new values and needs only a repaint.
    m_done->update();
}

// Empty without a due date; the time is added only when the item has one.
QString ReminderRow::dueText(const ReminderItem& item) {
    if (!item.due) {
        return {};
    }
    QString text = cachedDateFormatter(QStringLiteral("MMMdE")).format(*item.due);
    if (item.hasTime) {
        text += QLatin1Char(' ') + cachedDateFormatter(QStringLiteral("jmm")).format(*item.due);
    }
    return text;
}

// Compared with the clock at each call, so the colour is as of the last painting.
QColor ReminderRow::dueColor() const {
    const bool overdue = isReminderOverdue(m_item, Clock::shared().now());
    return namedColor(overdue ? NamedColor::systemRed : NamedColor::secondaryLabel, this);
}

QColor ReminderRow::listColor(const ReminderItem& item) {
    return colorFromHex(item.listColorHex.value_or(kNoListColor)).toQColor();
}

// Works from the left edge in both reading directions; the callers mirror the result. At width
// 240, scale 1 and no mark, the text column starts at 15 + 8 = 23 and is 240 - 23 - 16 - 7 = 194
// wide, so it ends at 217, two spacings before the dot at 233.
ReminderRow::Geometry ReminderRow::layout(const ReminderItem& item, bool showDue, double width,
                                          double fontScale) {
    const double s = fontScale;
    Geometry geometry;
    const double circle = kCircle * s;
    geometry.circle = QRectF(0, 0, circle, circle);
    geometry.dot = QRectF(std::max(0.0, width - kReminderDot), kDotTop, kReminderDot, kReminderDot);

    // Circle, text column, flexible space and dot, with the row's spacing between each.
    const double left = circle + kReminderSpacing;
    const double columnWidth = std::max(1.0, width - left - 2 * kReminderSpacing - kReminderDot);
    const QString mark = item.priorityMark();
    const QFontMetricsF markMetrics(markFont(s));
    const QFontMetricsF titleMetrics(titleFont(s));
    const double markWidth = mark.isEmpty() ? 0 : markMetrics.horizontalAdvance(mark);
    const double titleLeft = left + (mark.isEmpty() ? 0 : markWidth + kReminderTitleSpacing);
    // A mark takes its width and spacing from the title, whose right edge stays at the column's
    // end. The lower limit of 1 keeps the width positive in a very narrow row.
    const double titleWidth = std::max(1.0, left + columnWidth - titleLeft);
    // Uses the font and line limit that makeTitle gives the label, so the height kept free fits
    // what is shown. An empty title still counts as one line.
    const qsizetype lines =
        std::max<qsizetype>(1, limitedLines(item.title, titleFont(s), titleWidth, kTitleLines).size());
    const double titleHeight = lines * titleMetrics.height();
    // The taller of title and mark sets the line, and each is centred in it.
    const double lineHeight = std::max(titleHeight, mark.isEmpty() ? 0.0 : markMetrics.height());
    geometry.title = QRectF(titleLeft, (lineHeight - titleHeight) / 2, titleWidth, titleHeight);
    if (!mark.isEmpty()) {
        geometry.mark =
            QRectF(left, (lineHeight - markMetrics.height()) / 2, markWidth, markMetrics.height());
    }
    double column = lineHeight;
    // Otherwise the due rectangle stays empty, which is how paintEvent knows to draw no due text.
    if (showDue && item.due) {
        const double dueHeight = QFontMetricsF(dueFont(s)).height();
        geometry.due = QRectF(left, column + kReminderColumnSpacing, columnWidth, dueHeight);
        column += kReminderColumnSpacing + dueHeight;
    }
    // Rounded up because heightForWidth cuts to an int: a circle at scale 1.5 is 22.5 high and
    // needs 23.
    geometry.height = std::ceil(std::max({circle, column, kDotTop + kReminderDot}));
    return geometry;
}

void ReminderRow::makeTitle() {
    delete m_title;
    m_titleColor = namedColor(m_item.completed ? NamedColor::secondaryLabel : NamedColor::label, this);
    m_title = new LineLimitedLabel(m_item.title, titleFont(m_fontScale), m_titleColor, kTitleLines, 0, this);
    if (m_item.completed) {
        m_title->setStrikeThrough(namedColor(NamedColor::secondaryLabel, this));
    }
    // A child made after its parent is already visible stays hidden until it is shown.
    m_title->show();
    placeChildren();
    // The new title may take another number of lines, so the surrounding layout has to ask for the
    // height again.
    updateGeometry();
    update();
}

// m_fontScale and m_titleColor record what the present label was made with; it is replaced only
// when one of them differs.
void ReminderRow::refreshStyle() {
    const double fontScale = viewStyle(this).fontScale;
    const QColor titleColor =
        namedColor(m_item.completed ? NamedColor::secondaryLabel : NamedColor::label, this);
    if (fontScale == m_fontScale && titleColor == m_titleColor) {
        return;
    }
    m_fontScale = fontScale;
    makeTitle();
}

// The scale and colours are looked up through the widget, so a new parent may change them after
// the constructor has read them.
bool ReminderRow::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish) {
        refreshStyle();
    }
    return QWidget::event(event);
}

void ReminderRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refreshStyle();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        // The direction changes only the sides, not the sizes, so the label is kept and no new
        // height is asked for.
        placeChildren();
        update();
    }
}

void ReminderRow::placeChildren() {
    // Laid out from the left edge; right to left the circle stands at the right.
    const Geometry parts = geometry();
    const LayoutMirror mirror{0, double(width()), isRightToLeft()};
    // toAlignedRect rounds outwards to whole pixels, so a scaled circle or title is not cut off.
    m_done->setGeometry(mirror.rect(parts.circle).toAlignedRect());
    if (m_title) {
        m_title->setGeometry(mirror.rect(parts.title).toAlignedRect());
    }
}

void ReminderRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

// Works with the width it is asked about, which may differ from the row's present one.
int ReminderRow::heightForWidth(int width) const {
    return int(layout(m_item, m_showDue, width, m_fontScale).height);
}

QSize ReminderRow::sizeHint() const {
    const int width = 240;
    return {width, heightForWidth(width)};
}

// At scale 1 the width is 15 + 24 + 7 = 46, which leaves nothing for the text column. The height
// is reckoned at 120 instead.
QSize ReminderRow::minimumSizeHint() const {
    return {int(std::ceil(kCircle * m_fontScale + 3 * kReminderSpacing + kReminderDot)), heightForWidth(120)};
}

// Draws only the mark, the due text and the dot; the circle and the title are widgets that paint
// themselves.
void ReminderRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Geometry parts = geometry();
    const LayoutMirror mirror{0, double(width()), isRightToLeft()};
    const QString mark = m_item.priorityMark();
    if (!mark.isEmpty()) {
        painter.setPen(namedColor(NamedColor::systemRed, this));
        drawTextAt(painter, mirror.topLeft(parts.mark.topLeft(), parts.mark.width()), mark,
                   markFont(m_fontScale));
    }
    if (!parts.due.isEmpty()) {
        const QFont font = dueFont(m_fontScale);
        const QFontMetricsF metrics(font);
        const QString due = metrics.elidedText(dueText(m_item), Qt::ElideRight, parts.due.width());
        painter.setPen(dueColor());
        // Mirrored with the width of the shortened text, not of the column, so that right to left
        // a short text still begins at the column's edge beside the circle.
        drawTextAt(painter, mirror.topLeft(parts.due.topLeft(), metrics.horizontalAdvance(due)), due, font);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(listColor(m_item));
    painter.drawEllipse(mirror.rect(parts.dot));
}
