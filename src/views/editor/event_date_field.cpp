// The editor's date controls: the field, its month popover and the time menu. The arithmetic is in
// logic/date_popover; these widgets draw it and hand every choice to the binding at once.
#include "views/editor/event_date_field.h"

#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "logic/date_popover.h"
#include "logic/layout_mirror.h"
#include "logic/month_grid.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/plain_widgets.h"
#include "views/style/symbol_icons.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Tab reaches these buttons, but a click does not move the focus to them.
QToolButton* borderlessButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

}  // namespace

// ---- TimeDropdown

TimeDropdown::TimeDropdown(DateBinding binding, QWidget* parent)
    : QToolButton(parent), m_binding(std::move(binding)) {
    setObjectName(QStringLiteral("timeDropdown"));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    auto* times = new QMenu(this);
    for (const DatePopover::TimeChoice& choice : DatePopover::timeChoices()) {
        QAction* action = times->addAction(choice.label);
        // The lambda outlives the loop, so it keeps two plain numbers and no reference to the
        // loop's element.
        const int hour = choice.hour;
        const int minute = choice.minute;
        connect(action, &QAction::triggered, this, [this, hour, minute] { setTime(hour, minute); });
    }
    setMenu(times);
    refresh();
}

// The dropdown holds no date of its own, so this has to run after each change of the bound date.
// The new text can change the width, hence the new layout.
void TimeDropdown::refresh() {
    setText(makeDateFormatter(QStringLiteral("jmm")).format(m_binding.get()));
    updateGeometry();
    update();
}

// Only writes; the label is not touched here. In the popover the binding's setter is
// CalendarPopover::write(), which calls refresh() on this dropdown afterwards.
void TimeDropdown::setTime(int hour, int minute) {
    m_binding.set(DatePopover::setTime(m_binding.get(), hour, minute));
}

QSize TimeDropdown::sizeHint() const {
    QFont font = AppFont::font(13, QFont::Medium);
    const QFontMetrics metrics(font);
    // Margin, text, gap, chevron, margin: a text 40 wide gives 10 + 40 + 5 + 9 + 10 = 74.
    // paintEvent() repeats these offsets, so change both together.
    return {10 + metrics.horizontalAdvance(text()) + 5 + 9 + 10, metrics.height() + 10};
}

void TimeDropdown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(namedColor(NamedColor::label, this), 0.07));
    painter.drawRoundedRect(QRectF(rect()), 7, 7);
    QFont font = AppFont::font(13, QFont::Medium);
    font.setStyleHint(QFont::Monospace);  // digits of equal width
    painter.setFont(font);
    painter.setPen(namedColor(NamedColor::label, this));
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    // The time, then the chevron, from the leading edge.
    const LayoutMirror mirror{0, double(width()), isRightToLeft()};
    painter.drawText(mirror.rect(QRectF(10, 0, textWidth, height())), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
    painter.drawPixmap(
        mirror.rect(QRectF(10 + textWidth + 5, (height() - 9) / 2, 9, 9)).toRect(),
        symbolPixmap(QStringLiteral("chevron.down"), 9, mutedTextColor(this), devicePixelRatioF()));
}

// ---- PopoverMonthGrid

PopoverMonthGrid::PopoverMonthGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("popoverMonthGrid"));
    // Without tracking, move events arrive only while a button is held, and the hover mark would
    // not follow the pointer.
    setMouseTracking(true);
    setFixedSize(sizeHint());
}

QSize PopoverMonthGrid::sizeHint() const {
    // With the default cell width this is 7 * 38 + 6 * 2 = 278 by 6 * 34 + 5 * 2 = 214.
    return {kWeekColumns * m_cellWidth + (kWeekColumns - 1) * kSpacing,
            kGridWeeks * kCellHeight + (kGridWeeks - 1) * kSpacing};
}

void PopoverMonthGrid::setCellWidth(int width) {
    if (width == m_cellWidth) {
        return;
    }
    // Has to be stored before the next line, because sizeHint() reads it.
    m_cellWidth = width;
    setFixedSize(sizeHint());
    update();
}

// Replaces all that the grid draws in one go. m_pointerCell stays, as it is a position and not a
// day: after a change of month it stands for the day now in that cell. This overload hides
// QWidget::show() for callers that hold a PopoverMonthGrid.
void PopoverMonthGrid::show(const QList<QDateTime>& days, const QDateTime& bound,
                            const QDateTime& visibleMonth, const std::optional<QDateTime>& hoverDay,
                            const QColor& accent) {
    m_days = days;
    m_bound = bound;
    m_visibleMonth = visibleMonth;
    m_hoverDay = hoverDay;
    m_accent = accent;
    update();
}

// Painting and hit testing share this geometry. At the default width, index 9 is row 1, column 2:
// x = 2 * 40 = 80 and y = 36. From right to left its left edge is 278 - 80 - 38 = 160.
QRect PopoverMonthGrid::cellRect(int index) const {
    const int row = index / kWeekColumns;
    const int column = index % kWeekColumns;
    const int x = column * (m_cellWidth + kSpacing);
    const int left = layoutDirection() == Qt::RightToLeft ? width() - x - m_cellWidth : x;
    return {left, row * (kCellHeight + kSpacing), m_cellWidth, kCellHeight};
}

int PopoverMonthGrid::cellAt(const QPoint& point) const {
    for (int index = 0; index < m_days.size(); ++index) {
        if (cellRect(index).contains(point)) {
            return index;
        }
    }
    // The pointer is in the gap between two cells or outside the days, which counts as no cell.
    return -1;
}

// Turns pointer moves into pairs of signals: first the old cell is left, then the new one is
// entered. Moves within one cell emit nothing.
void PopoverMonthGrid::moveHoverTo(int cell) {
    if (cell == m_pointerCell) {
        return;
    }
    const AppCalendar calendar = AppCalendar::current();
    // Evaluated anew for each signal, because the popover answers hoverChanged by calling show(),
    // which replaces m_hoverDay and m_days while this method is still running.
    auto wasHovered = [&](int index) {
        return m_hoverDay && calendar.isSameDay(*m_hoverDay, m_days.value(index));
    };
    if (m_pointerCell >= 0 && m_pointerCell < m_days.size()) {
        // The cell is cleared before the signal goes out, so the receiver sees no pointer cell.
        // value() returns a copy of the day, which stays valid when the receiver replaces m_days.
        const int left = m_pointerCell;
        m_pointerCell = -1;
        Q_EMIT hoverChanged(false, m_days.value(left), wasHovered(left));
    }
    m_pointerCell = cell;
    if (cell >= 0 && cell < m_days.size()) {
        Q_EMIT hoverChanged(true, m_days.value(cell), wasHovered(cell));
    }
}

void PopoverMonthGrid::mouseMoveEvent(QMouseEvent* event) {
    moveHoverTo(cellAt(event->position().toPoint()));
}

void PopoverMonthGrid::leaveEvent(QEvent*) {
    moveHoverTo(-1);
}

void PopoverMonthGrid::mouseReleaseEvent(QMouseEvent* event) {
    const int cell = cellAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && cell >= 0) {
        // Again a copy: choosing a day makes the popover refill m_days during the signal.
        Q_EMIT dayChosen(m_days.value(cell));
    }
}

void PopoverMonthGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read once, so that every cell agrees on today even if midnight passes while painting.
    const QDateTime now = Clock::shared().now();
    const AppCalendar calendar = AppCalendar::current();
    const QColor label = namedColor(NamedColor::label, this);
    const QColor outside = withAlpha(namedColor(NamedColor::secondaryLabel, this), 0.4);
    const QFont regular = AppFont::font(13);
    const QFont bold = AppFont::font(13, QFont::Bold);
    for (int index = 0; index < m_days.size(); ++index) {
        const QDateTime& day = m_days[index];
        const DatePopover::DayMarks marks =
            DatePopover::dayMarks(day, m_bound, m_visibleMonth, m_hoverDay, now);
        const QRect cell = cellRect(index);
        // QRect::center() rounds down: a 38 by 34 cell at the origin gives (18, 16), so the circle
        // starts at (3.5, 1.5) and is centred on the middle of that pixel.
        const QRectF circle(cell.center().x() - 14.5, cell.center().y() - 14.5, 30, 30);
        switch (DatePopover::dayCircle(marks)) {
            case DatePopover::DayCircle::selectedFill:
                painter.setPen(Qt::NoPen);
                painter.setBrush(m_accent);
                painter.drawEllipse(circle);
                break;
            case DatePopover::DayCircle::hoverFill:
                painter.setPen(Qt::NoPen);
                painter.setBrush(withAlpha(label, 0.1));
                painter.drawEllipse(circle);
                break;
            case DatePopover::DayCircle::todayRing:
                painter.setPen(QPen(m_accent, 1.5));
                painter.setBrush(Qt::NoBrush);
                // The inset is half the pen's width, so the ring's outer edge matches that of the
                // filled circles.
                painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
                break;
            case DatePopover::DayCircle::none:
                break;
        }
        QColor number = label;
        // The order matters: the chosen day is white on the accent even on a weekend or outside
        // the month, and days outside the month stay pale even on a weekend.
        if (marks.selected) {
            number = Qt::white;
        } else if (!marks.inMonth) {
            // This calendar counts 1 for Sunday and 7 for Saturday. The popover's weekday row uses
            // Qt's numbers, where Sunday is 7 and Saturday 6; do not mix the two.
            number = outside;
        } else if (const int weekday = calendar.weekday(day); weekday == 1) {
            number = namedColor(NamedColor::systemRed, this);
        } else if (weekday == 7) {
            number = namedColor(NamedColor::systemBlue, this);
        }
        painter.setPen(number);
        painter.setFont(marks.selected ? bold : regular);
        painter.drawText(cell, Qt::AlignCenter, QString::number(calendar.dateOf(day).day()));
    }
}

// ---- CalendarPopover

CalendarPopover::CalendarPopover(DateBinding binding, bool isAllDay, bool weekStartsMonday, QColor accent,
                                 QWidget* parent)
    : QWidget(parent, Qt::Popup),
      m_binding(std::move(binding)),
      m_isAllDay(isAllDay),
      m_weekStartsMonday(weekStartsMonday),
      m_accent(std::move(accent)),
      m_visibleMonth(AppCalendar::current().startOfDay(m_binding.get())) {
    // The initial m_visibleMonth is read through m_binding, not through the moved-from parameter,
    // so m_binding must stay declared before it.
    setObjectName(QStringLiteral("calendarPopover"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMouseReplay);  // a press on the field closes the popover and opens nothing
    setFixedWidth(kWidth);               // and wider when its texts need it (fitToTexts)

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setFont(AppFont::font(15, QFont::DemiBold));
    header->addWidget(m_title);
    header->addStretch();
    m_previous = borderlessButton(this);
    m_previous->setObjectName(QStringLiteral("previousMonth"));
    connect(m_previous, &QToolButton::clicked, this, [this] { shiftMonth(-1); });
    m_today = borderlessButton(this);
    LanguageTexts::text(m_today, QStringLiteral("今日"), QStringLiteral("Today"));
    m_today->setFont(AppFont::font(12));
    connect(m_today, &QToolButton::clicked, this, &CalendarPopover::showToday);
    m_next = borderlessButton(this);
    m_next->setObjectName(QStringLiteral("nextMonth"));
    connect(m_next, &QToolButton::clicked, this, [this] { shiftMonth(1); });
    // Needs both arrow buttons, so it comes after they are created.
    pointArrows();
    header->addWidget(m_previous);
    header->addWidget(m_today);
    header->addWidget(m_next);
    layout->addLayout(header);

    // The names stand over the grid's columns, as wide and as far apart.
    auto* weekdays = new QHBoxLayout;
    weekdays->setSpacing(PopoverMonthGrid::kSpacing);
    // Equal stretches on both sides centre the names, as the grid below is centred; fitToTexts()
    // gives each name the width of a cell.
    weekdays->addStretch(1);
    for (int column = 0; column < kWeekColumns; ++column) {
        auto* name = new QLabel(this);
        name->setAlignment(Qt::AlignCenter);
        name->setFont(AppFont::font(11, QFont::Medium));
        const int weekday = weekdayOfColumn(column, m_weekStartsMonday);
        if (weekday == Qt::Sunday) {
            followTextColor(name, NamedColor::systemRed);
        } else if (weekday == Qt::Saturday) {
            followTextColor(name, NamedColor::systemBlue);
        } else {
            followTextColor(name, TextTone::muted);
        }
        weekdays->addWidget(name);
        // Kept in column order, since nameWeekdays() matches names to labels by index.
        m_weekdays.append(name);
    }
    weekdays->addStretch(1);
    layout->addLayout(weekdays);
    nameWeekdays();

    m_grid = new PopoverMonthGrid(this);
    connect(m_grid, &PopoverMonthGrid::dayChosen, this, &CalendarPopover::selectDay);
    connect(m_grid, &PopoverMonthGrid::hoverChanged, this, &CalendarPopover::updateHover);
    layout->addWidget(m_grid, 0, Qt::AlignHCenter);

    // An all-day date gets no time row: m_time, m_stepUp and m_stepDown stay null, and users of
    // them have to check.
    if (!m_isAllDay) {
        layout->addWidget(separatorLine(this));
        auto* timeRow = new QHBoxLayout;
        timeRow->setSpacing(8);
        auto* clock = new QLabel(this);
        showFollowingSymbol(clock, QStringLiteral("clock"), 12, TextTone::muted);
        timeRow->addWidget(clock);
        // Reads the same date, but sends a chosen time through write(), so that the grid and the
        // label follow.
        const DateBinding own{m_binding.get, [this](const QDateTime& date) { write(date); }};
        m_time = new TimeDropdown(own, this);
        timeRow->addWidget(m_time);
        m_stepDown = borderlessButton(this);
        m_stepDown->setObjectName(QStringLiteral("stepDown"));
        m_stepDown->setArrowType(Qt::DownArrow);
        // Holding the button down repeats clicked, one minute each time.
        m_stepDown->setAutoRepeat(true);
        m_stepUp = borderlessButton(this);
        m_stepUp->setObjectName(QStringLiteral("stepUp"));
        m_stepUp->setArrowType(Qt::UpArrow);
        m_stepUp->setAutoRepeat(true);
        // The step works on the full date: one minute after 23:59 is 00:00 of the next day, and
        // the marked day moves with it while the shown month stays.
        connect(m_stepUp, &QToolButton::clicked, this, [this] { write(m_binding.get().addSecs(60)); });
        connect(m_stepDown, &QToolButton::clicked, this, [this] { write(m_binding.get().addSecs(-60)); });
        timeRow->addWidget(m_stepDown);
        timeRow->addWidget(m_stepUp);
        timeRow->addStretch();
        layout->addLayout(timeRow);
    }
    // After a change of language the names are set first, because refresh() measures them.
    LanguageTexts::follow(this, [this] {
        nameWeekdays();
        refresh();
    });
    refresh();
}

void CalendarPopover::nameWeekdays() {
    const QStringList names = shortWeekdaySymbols(m_weekStartsMonday);
    for (int column = 0; column < names.size() && column < m_weekdays.size(); ++column) {
        m_weekdays[column]->setText(names[column]);
    }
}

// Sizes the columns to the longest weekday name, then the popover to its rows. A name 40 wide
// makes cells of 46, so the grid takes 7 * 46 + 6 * 2 = 334 and with the side margins 362, more
// than kWidth. With short names the cells stay at 38, and the grid's 278 + 28 = 306 fits in 320.
void CalendarPopover::fitToTexts() {
    int widestName = 0;
    for (const QLabel* name : std::as_const(m_weekdays)) {
        widestName = std::max(widestName, name->fontMetrics().horizontalAdvance(name->text()));
    }
    constexpr int kNameRoom = 6;  // a little space between two names, so that long ones never touch
    const int cell = std::max(int(PopoverMonthGrid::kCellWidth), widestName + kNameRoom);
    m_grid->setCellWidth(cell);
    for (QLabel* name : std::as_const(m_weekdays)) {
        name->setFixedWidth(cell);
    }
    layout()->activate();  // a row changed its hint: every row measures again
    setFixedWidth(std::max(kWidth, layout()->sizeHint().width()));
}

QList<QDateTime> CalendarPopover::gridDays() const {
    return DatePopover::gridDays(m_visibleMonth, m_weekStartsMonday);
}

// The day, time and stepper controls all change the date here. The binding is set first, because
// refresh() reads the date back from it. When the field opened the popover, its setter has already
// refreshed it once; the second pass only reads the date.
void CalendarPopover::write(const QDateTime& date) {
    m_binding.set(date);
    refresh();
}

// The shown month is left alone, so a click on a pale day of a neighbouring month does not move
// the grid under the pointer.
void CalendarPopover::selectDay(const QDateTime& day) {
    write(DatePopover::selectDay(m_binding.get(), day, m_isAllDay));
}

void CalendarPopover::shiftMonth(int months) {
    m_visibleMonth = DatePopover::shiftMonth(m_visibleMonth, months);
    refresh();
}

// Only turns the view to today's month; the bound date stays as it is.
void CalendarPopover::showToday() {
    m_visibleMonth = AppCalendar::current().startOfDay(Clock::shared().now());
    refresh();
}

// Reached from the grid's hoverChanged. The result goes back to the grid through refresh(), so the
// grid's own hover day is just a copy of m_hoverDay.
void CalendarPopover::updateHover(bool hovering, const QDateTime& day, bool wasHovered) {
    m_hoverDay = DatePopover::updateHover(m_hoverDay, hovering, day, wasHovered);
    refresh();
}

// The title comes before fitToTexts(), because a longer month name can widen the popover. m_time
// is null for an all-day date.
void CalendarPopover::refresh() {
    m_title->setText(DatePopover::monthTitle(m_visibleMonth));
    fitToTexts();
    m_grid->show(gridDays(), m_binding.get(), m_visibleMonth, m_hoverDay, m_accent);
    if (m_time) {
        m_time->refresh();
    }
}

// Each arrow points the way it moves: right to left, earlier months lie to the right.
void CalendarPopover::pointArrows() {
    m_previous->setIcon(symbolIcon(directionalSymbol(QStringLiteral("chevron.left"), layoutDirection())));
    m_next->setIcon(symbolIcon(directionalSymbol(QStringLiteral("chevron.right"), layoutDirection())));
}

void CalendarPopover::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // openPopover() sets the direction after construction, so the arrows chosen in the constructor
    // may have to turn.
    if (event->type() == QEvent::LayoutDirectionChange) {
        pointArrows();
    }
}

void CalendarPopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Sent before close(), so the field has already let go of this popover when its deletion is
    // set in motion by WA_DeleteOnClose.
    Q_EMIT closed();
    close();  // a popup hidden by a click outside is done
}

void CalendarPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(palette().color(QPalette::Window));
    painter.setPen(QPen(namedColor(NamedColor::separator, this), 1));
    // The half-pixel inset puts the 1-pixel line on whole pixels, inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---- EventDateField

EventDateField::EventDateField(DateBinding binding, bool isAllDay, bool weekStartsMonday, QColor accent,
                               bool autoOpen, QWidget* parent)
    : QAbstractButton(parent),
      m_binding(std::move(binding)),
      m_isAllDay(isAllDay),
      m_weekStartsMonday(weekStartsMonday),
      m_accent(std::move(accent)),
      m_autoOpen(autoOpen) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &EventDateField::togglePopover);
    refresh();
}

QString EventDateField::labelText() const {
    return DatePopover::fieldLabel(m_binding.get(), m_isAllDay);
}

void EventDateField::setAllDay(bool isAllDay) {
    if (isAllDay == m_isAllDay) {
        return;
    }
    m_isAllDay = isAllDay;
    if (m_popover) {
        // Closing hides the popover, and its closed signal clears m_popover at once, so the
        // refresh() below no longer reaches it. The next opening builds one with the new flag.
        m_popover->close();  // the popover's time row comes and goes with the flag
    }
    refresh();
}

void EventDateField::setAccent(const QColor& accent) {
    m_accent = accent;
    update();
}

// The text is set before the new layout is asked for, because sizeHint() measures it. An open
// popover is refreshed too, so changes made elsewhere in the editor show up in it.
void EventDateField::refresh() {
    setText(labelText());
    setAccessibleName(text());
    updateGeometry();
    update();
    if (m_popover) {
        m_popover->refresh();
    }
}

QSize EventDateField::sizeHint() const {
    const QFontMetrics metrics(AppFont::font(13, QFont::Medium));
    // 22 and 12 are twice the margins of 11 and 6 that paintEvent() leaves around the text.
    return {metrics.horizontalAdvance(text()) + 22, metrics.height() + 12};
}

void EventDateField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the outline's 1.5 pixels, so that the outline is not cut off at the widget's
    // edge.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const QColor label = namedColor(NamedColor::label, this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(label, 0.06));
    painter.drawRoundedRect(box, 8, 8);
    if (isShowing()) {
        painter.setPen(QPen(m_accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 8, 8);
    }
    painter.setFont(AppFont::font(13, QFont::Medium));
    painter.setPen(label);
    painter.drawText(rect().adjusted(11, 6, -11, -6), Qt::AlignCenter, text());
}

void EventDateField::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    if (m_autoOpen) {
        // Passing this as the context drops the call if the field is destroyed within the 400 ms.
        // The check inside covers a popover the user opened in the meantime.
        QTimer::singleShot(400, this, [this] {
            if (!m_popover) {
                openPopover();
            }
        });
    }
}

void EventDateField::togglePopover() {
    if (m_popover) {
        m_popover->close();
        return;
    }
    openPopover();
}

void EventDateField::openPopover() {
    // Wraps the field's own binding so that the label follows each choice. A click on a day runs
    // through selectDay() and write() to this setter, then to the editor's setter, and refresh()
    // updates the field and the popover.
    const DateBinding binding{m_binding.get, [this](const QDateTime& date) {
                                  m_binding.set(date);
                                  refresh();
                              }};
    auto* popover = new CalendarPopover(binding, m_isAllDay, m_weekStartsMonday, m_accent, this);
    // A popup is a window and does not take over its parent's direction, so it is passed on by
    // hand, before the popover is measured and placed.
    popover->setLayoutDirection(layoutDirection());
    m_popover = popover;
    connect(popover, &CalendarPopover::closed, this, [this] {
        // The QPointer would clear itself only when the popover is deleted, which is later than
        // the hiding; until then isShowing() would stay true and the outline would remain.
        m_popover = nullptr;
        update();
    });
    // The position below depends on the popover's width, so the size has to be settled first.
    popover->adjustSize();
    // Below the field, from its leading edge, within the editor and the screen.
    const QRect field(mapToGlobal(QPoint(0, 0)), size());
    const QWidget* editor = window();
    const QRect editorArea(editor->mapToGlobal(QPoint(0, 0)), editor->size());
    const QRect available = screen() ? screen()->availableGeometry() : QRect();
    popover->move(DatePopover::popoverLeft(field, popover->width(), editorArea, available, isRightToLeft()),
                  field.top() + height() + 4);
    popover->show();
    // Draws the accent outline, now that isShowing() is true.
    update();
}
