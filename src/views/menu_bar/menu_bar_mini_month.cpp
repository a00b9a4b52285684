/*
 * Shows one month as a small grid and opens the day that is clicked. Everything hangs on
 * m_monthAnchor: the buttons move it, reload() turns it into the list of days, their event marks
 * and the title, and paintEvent draws from those lists. Changes from outside go through m_reloads,
 * which is also told when the widget is shown and hidden, while the month buttons reload at once.
 * The title row consists of real widgets in a layout; the weekday names and days are painted below
 * it, and their geometry comes from weekdayRow() and gridArea() for drawing and clicks alike.
 */
#include "views/menu_bar/menu_bar_mini_month.h"

#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "logic/menu_bar_sections.h"
#include "logic/month_grid.h"
#include "state/app_state.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/symbol_icons.h"
#include "views/style/weekend_color.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kLeftRight = 12;
constexpr int kTop = 10;
constexpr int kBottom = 6;
constexpr int kMiniRowSpacing = 6;
constexpr double kWeekdayRowHeight = 13;
constexpr double kNumberHeight = 18;
constexpr double kNumberToDot = 1;
constexpr double kDot = 4;
constexpr double kMiniCellHeight = kNumberHeight + kNumberToDot + kDot;
constexpr double kWeekSpacing = 2;
constexpr double kTodayCircle = 20;
// A cell is 18 + 1 + 4 = 23 high, so with the spacing of 2 a new week starts every 25. Six weeks
// take 6 * 23 + 5 * 2 = 148, with no spacing after the last one.
constexpr double kGridHeight = kGridWeeks * kMiniCellHeight + (kGridWeeks - 1) * kWeekSpacing;

QToolButton* titleButton(const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

MenuBarMiniMonth::MenuBarMiniMonth(AppState& state, std::function<void()> dayOpened, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_dayOpened(std::move(dayOpened)),
      m_monthAnchor(Clock::shared().now()),
      m_title(new QLabel(this)),
      m_previous(titleButton("previousMonth", this)),
      m_today(titleButton("currentMonth", this)),
      m_next(titleButton("nextMonth", this)),
      m_reloads(*this, [this] { reload(); }) {
    setObjectName(QStringLiteral("menuBarMiniMonth"));
    m_title->setObjectName(QStringLiteral("monthTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(AppFont::pixelFont(13, QFont::DemiBold));
    m_today->setFont(AppFont::pixelFont(11));
    m_today->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_previous);
    header->addWidget(m_today);
    header->addWidget(m_next);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kLeftRight, kTop, kLeftRight, kBottom);
    column->setSpacing(kMiniRowSpacing);
    column->addLayout(header);
    // The weekday row and the grid are drawn below the title row, in room kept here.
    column->addSpacing(int(kWeekdayRowHeight + kMiniRowSpacing + kGridHeight));

    connect(m_previous, &QToolButton::clicked, this, [this] { shiftMonth(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { shiftMonth(1); });
    connect(m_today, &QToolButton::clicked, this, &MenuBarMiniMonth::showCurrentMonth);
    // Changes of events, settings, appearance or language may come in bursts, so they are handed
    // to m_reloads instead of calling reload() directly.
    m_reloads.follow(m_state,
                     {&AppState::eventsChanged, &AppState::settingsChanged, &AppState::appearanceChanged});
    LanguageTexts::follow(&m_reloads, [this] { m_reloads.schedule(); });
    // Fills the days and the title now, so that days() and the first paint have something to work
    // with.
    reload();
}

// Rebuilds what depends on the anchor, the week start, the events, the language and the colours.
// m_days and m_hasEvents are filled side by side and must keep the same order, since paintEvent
// reads both with one index.
void MenuBarMiniMonth::reload() {
    // Reported on every path, also when a button called reload() directly, so that m_reloads knows
    // the content is current.
    m_reloads.reloaded();
    m_days = monthGridDays(m_monthAnchor, m_state.weekStartsMonday.value());
    m_hasEvents.clear();
    for (const QDateTime& day : m_days) {
        m_hasEvents.append(!m_state.eventsOnDay(day).isEmpty());
    }
    m_title->setText(cachedDateFormatter(QStringLiteral("yMMMM")).format(m_monthAnchor));
    m_today->setText(L(QStringLiteral("今日"), QStringLiteral("Today")));
    // The arrow icons are pixmaps with this colour drawn in, so a new palette does not reach them
    // until they are made again here.
    const QColor muted = mutedTextColor(this);
    followTextColor(m_title, TextTone::muted);
    followTextColor(m_today, TextTone::muted);
    // Each arrow points the way it moves: earlier months lie to the right in a right-to-left layout.
    m_previous->setIcon(
        QIcon(symbolPixmap(directionalSymbol(QStringLiteral("chevron.left"), layoutDirection()), 12, muted,
                           devicePixelRatioF())));
    m_next->setIcon(QIcon(symbolPixmap(directionalSymbol(QStringLiteral("chevron.right"), layoutDirection()),
                                       12, muted, devicePixelRatioF())));
    update();
}

// Negative counts go back in time. The move starts from the month on show, not from today.
void MenuBarMiniMonth::shiftMonth(int months) {
    m_monthAnchor = shiftedMonthAnchor(m_monthAnchor, months);
    reload();
}

// Asks the clock again instead of keeping the moment of construction, so a window left open into a
// new month still finds the right one.
void MenuBarMiniMonth::showCurrentMonth() {
    m_monthAnchor = Clock::shared().now();
    reload();
}

void MenuBarMiniMonth::openDay(const QDateTime& day) {
    m_state.openDay(day);
    // The callback is optional, and calling an empty std::function would throw.
    if (m_dayOpened) {
        m_dayOpened();
    }
}

// Measured from the live heights of the title widgets, so the result is right once the layout has
// placed them. With a title row 20 high the names start at 10 + 20 + 6 = 36 and the grid at 36 +
// 13 + 6 = 55.
QRectF MenuBarMiniMonth::weekdayRow() const {
    const double top = kTop + std::max(m_title->height(), m_today->height()) + kMiniRowSpacing;
    return {double(kLeftRight), top, double(width() - 2 * kLeftRight), kWeekdayRowHeight};
}

QRectF MenuBarMiniMonth::gridArea() const {
    const QRectF names = weekdayRow();
    return {names.left(), names.bottom() + kMiniRowSpacing, names.width(), kGridHeight};
}

// Index 9 is row 1, column 2: its top lies 1 * 25 below the grid's top, and CellGrid supplies the
// column's left edge, counted from the right in a right-to-left layout. The row is worked out here
// because the weeks have spacing between them.
QRect MenuBarMiniMonth::cellRect(int index) const {
    const CellGrid grid{gridArea(), kWeekColumns, kGridWeeks, isRightToLeft()};
    const int row = index / kWeekColumns;
    return QRectF(grid.columnLeft(index % kWeekColumns),
                  grid.area.top() + row * (kMiniCellHeight + kWeekSpacing), grid.cellWidth(), kMiniCellHeight)
        .toRect();
}

void MenuBarMiniMonth::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const bool mondayFirst = m_state.weekStartsMonday.value();
    const QColor muted = mutedTextColor(scheme);
    const QColor accent = namedColor(NamedColor::controlAccent, scheme);

    const CellGrid names{weekdayRow(), kWeekColumns, 1, isRightToLeft()};
    const QFont nameFont = AppFont::pixelFont(10, QFont::Medium);
    painter.setFont(nameFont);
    const QStringList symbols = shortWeekdaySymbols(mondayFirst);
    // Stops at the shorter of the two, so a short list of names cannot be read past its end.
    for (int column = 0; column < kWeekColumns && column < symbols.size(); ++column) {
        // No value means an ordinary weekday, which takes the muted colour.
        const std::optional<NamedColor> weekend = weekendColor(weekdayOfColumn(column, mondayFirst));
        painter.setPen(weekend ? namedColor(*weekend, scheme) : muted);
        painter.drawText(names.cell(column), Qt::AlignCenter, symbols[column]);
    }

    const AppCalendar calendar = AppCalendar::current();
    const QDate shownMonth = calendar.dateOf(m_monthAnchor);
    // Read at paint time, so the circle moves to the new day with the first repaint after
    // midnight, without a reload.
    const QDate today = calendar.dateOf(Clock::shared().now());
    const QFont regular = AppFont::pixelFont(11);
    const QFont bold = AppFont::pixelFont(11, QFont::Bold);
    const QColor label = namedColor(NamedColor::label, scheme);
    for (int index = 0; index < m_days.size() && index < kMonthGridDays; ++index) {
        const QDate date = calendar.dateOf(m_days[index]);
        const QRectF cell = cellRect(index);
        const QRectF number(cell.center().x() - 11, cell.top(), 22, kNumberHeight);
        const bool isToday = date == today;
        // The grid also holds days of the neighbouring months; they are drawn at half the muted
        // colour's opacity. Today keeps its circle and white number even among them.
        const bool inMonth = date.year() == shownMonth.year() && date.month() == shownMonth.month();
        if (isToday) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            // The circle is 20 across and the number's box 18 high, so it reaches 1 beyond the box
            // above and below.
            painter.drawEllipse(number.center(), kTodayCircle / 2, kTodayCircle / 2);
        }
        painter.setFont(isToday ? bold : regular);
        painter.setPen(isToday   ? QColor(Qt::white)
                       : inMonth ? label
                                 : withAlpha(muted, muted.alphaF() * 0.5));
        painter.drawText(number, Qt::AlignCenter, QString::number(date.day()));
        // value() gives false for an index past the end. The dot's centre lies 1 + 2 = 3 below the
        // number's box, so the dot spans 1 to 5 below it and ends at the cell's lower edge.
        if (m_hasEvents.value(index)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawEllipse(QPointF(cell.center().x(), number.bottom() + kNumberToDot + kDot / 2),
                                kDot / 2, kDot / 2);
        }
    }
}

void MenuBarMiniMonth::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && gridArea().contains(event->position())) {
        const int index =
            CellGrid{gridArea(), kWeekColumns, kGridWeeks, isRightToLeft()}.cellAt(event->position());
        // A cell without a day behind it falls through to the base class, as do other buttons and
        // clicks outside the grid.
        if (index < m_days.size()) {
            openDay(m_days[index]);
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void MenuBarMiniMonth::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_reloads.shown();
}

void MenuBarMiniMonth::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_reloads.hidden();
}

void MenuBarMiniMonth::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The arrows depend on both: their colour on the palette, their direction on the layout
    // direction.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange) {
        m_reloads.schedule();
    }
}
