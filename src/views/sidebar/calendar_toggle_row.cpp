/*
 * Paints a sidebar row by hand: swatch, name and an optional mark right behind the name.
 * `paintSwatchRow` and `swatchRowSizeHint` are free functions that share the constants and the
 * font here, so that painted and requested sizes agree. `setCalendar` stores the calendar and
 * renews tip and accessible texts, while colour, name and mark are read from it at each paint. A
 * click only runs the owner's action.
 */
#include "views/sidebar/calendar_toggle_row.h"

#include "foundation/color_text.h"
#include "foundation/text_chooser.h"
#include "views/style/app_font.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include <cmath>

namespace {

constexpr double kSwatch = 13;
constexpr double kSwatchRadius = 3;
constexpr double kSwatchLine = 1.5;
constexpr double kToggleSpacing = 8;
constexpr double kNameSize = 13;
constexpr double kToggleMarkSize = 10;
constexpr double kVerticalPadding = 3;

QFont nameFont() {
    return AppFont::pixelFont(kNameSize);
}

}  // namespace

CalendarToggleRow::CalendarToggleRow(CalendarInfo calendar, std::function<void()> onToggle, QWidget* parent)
    : QAbstractButton(parent), m_calendar(std::move(calendar)) {
    setObjectName(QStringLiteral("calendarToggleRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Clicking a row does not take the keyboard focus from where it is.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(onToggle)] {
        if (action) {
            action();
        }
    });
    // The kind's tip is in the interface language; the owner hands the row no new calendar for that.
    LanguageTexts::follow(this, [this] { applyCalendar(); });
    applyCalendar();
}

// An equal calendar costs nothing, so the owner may hand over its whole list after each change.
void CalendarToggleRow::setCalendar(const CalendarInfo& calendar) {
    if (calendar == m_calendar) {
        return;
    }
    m_calendar = calendar;
    applyCalendar();
    update();
}

void CalendarToggleRow::applyCalendar() {
    const QString kind = kindText(m_calendar);
    setToolTip(kind);
    setAccessibleName(m_calendar.summary);
    setAccessibleDescription(kind);
}

// The group alone decides, and `kindSymbol` switches on the same call, so tip and mark appear for
// the same calendars.
QString CalendarToggleRow::kindText(const CalendarInfo& calendar) {
    switch (CalendarInfo::sidebarGroup(calendar.id, calendar.accessRole, calendar.isMutable)) {
        case CalendarInfo::SidebarGroup::sharedWithMe:
            return L(QStringLiteral("他の人から共有されたカレンダー"),
                     QStringLiteral("Shared with you by someone else"));
        case CalendarInfo::SidebarGroup::subscribedTo:
            return L(QStringLiteral("購読しているカレンダー"), QStringLiteral("A calendar you subscribe to"));
        case CalendarInfo::SidebarGroup::own:
            break;
    }
    return {};
}

QString CalendarToggleRow::kindSymbol(const CalendarInfo& calendar) {
    switch (CalendarInfo::sidebarGroup(calendar.id, calendar.accessRole, calendar.isMutable)) {
        case CalendarInfo::SidebarGroup::sharedWithMe:
            return QStringLiteral("person.2.fill");
        case CalendarInfo::SidebarGroup::subscribedTo:
            return QStringLiteral("arrow.down.circle");
        case CalendarInfo::SidebarGroup::own:
            break;
    }
    return {};
}

QColor CalendarToggleRow::calendarColor(const CalendarInfo& calendar) {
    return colorFromHex(calendar.backgroundColorHex.value_or(QStringLiteral("#4285F4"))).toQColor();
}

QSize swatchRowSizeHint() {
    // The taller of swatch and text sets the height: a font 16 high gives 16 + 2 × 3 = 22, and one
    // lower than the swatch gives 13 + 6 = 19.
    const double line = std::max(kSwatch, QFontMetricsF(nameFont()).height());
    return {200, int(std::ceil(line + 2 * kVerticalPadding))};
}

QRectF paintSwatchRow(QPainter& painter, const QWidget& row, const QColor& color, bool shown,
                      const QString& name, double reserveRight) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath swatch;
    // The outline is centred on the path, so the square starts half a line in, at 0.75; at 0 the
    // left half of the stroke would be cut off by the widget's edge.
    swatch.addRoundedRect(QRectF(kSwatchLine / 2, (row.height() - kSwatch) / 2, kSwatch, kSwatch),
                          kSwatchRadius, kSwatchRadius);
    if (shown) {
        painter.fillPath(swatch, color);
    }
    painter.setPen(QPen(color, kSwatchLine));
    painter.drawPath(swatch);

    const double nameLeft = kSwatch + kSwatchLine + kToggleSpacing;
    const QFont font = nameFont();
    const QFontMetricsF metrics(font);
    // The name starts at 13 + 1.5 + 8 = 22.5. A row 200 wide that reserves 18 leaves it 159.5; a
    // row too narrow gives 0, not a negative width.
    const double available = std::max(0.0, row.width() - nameLeft - reserveRight);
    const QString shownName = metrics.elidedText(name, Qt::ElideRight, available);
    painter.setPen(shown ? namedColor(NamedColor::label, &row) : mutedTextColor(&row));
    painter.setFont(font);
    // As wide as the text drawn, not as the room it had, so that a caller can put something
    // directly behind a short name.
    const QRectF nameRect(nameLeft, 0, metrics.horizontalAdvance(shownName), row.height());
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName);
    return nameRect;
}

QSize CalendarToggleRow::sizeHint() const {
    return swatchRowSizeHint();
}

// Room for the swatch, the gap and 20 pixels of name; a longer name is elided and so never forces
// the sidebar wider.
QSize CalendarToggleRow::minimumSizeHint() const {
    return {int(kSwatch + kToggleSpacing + 20), sizeHint().height()};
}

void CalendarToggleRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QString symbol = kindSymbol(m_calendar);
    // Kept free before the name is cut: 8 + 10 = 18, so the mark still fits behind an elided name.
    // An own calendar has no mark and gives its name the full width.
    const double markRoom = symbol.isEmpty() ? 0 : kToggleSpacing + kToggleMarkSize;
    const QRectF nameRect = paintSwatchRow(painter, *this, calendarColor(m_calendar), m_calendar.selected,
                                           m_calendar.summary, markRoom);
    if (!symbol.isEmpty()) {
        const QRectF mark(nameRect.right() + kToggleSpacing, (height() - kToggleMarkSize) / 2,
                          kToggleMarkSize, kToggleMarkSize);
        drawSymbol(painter, symbol, mark, mutedTextColor(this));
    }
}
