// The booking pane's form for a new link and its list of created links.
#include "foundation/color_text.h"
#include "foundation/text_chooser.h"
#include "logic/slot_finder.h"
#include "views/plain_text_clipboard.h"
#include "views/settings/booking_pane.h"
#include "views/settings/pane_widgets.h"
#include "views/style/app_font.h"
#include "views/style/busy_indicator.h"
#include "views/style/following_text_color.h"
#include "views/style/named_colors.h"
#include "views/style/plain_widgets.h"
#include "views/style/symbol_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Meeting lengths in minutes. The state's starting value, 30, has to stay in this list: refill()
// leaves the picker blank for a value that is not offered.
const int kDurations[] = {15, 30, 45, 60, 90, 120};
// Each count here needs its own label in daysText(). A new entry such as 60 without a case there
// would fall through to the default and read "Next 30 days".
const int kDayCounts[] = {3, 7, 14, 30};
constexpr int kHourPickerWidth = 90;

// The default branch doubles as the label for 30, the one offered count without a case of its own.
QString daysText(int days) {
    switch (days) {
        case 3:
            return L(QStringLiteral("3日先まで"), QStringLiteral("Next 3 days"));
        case 7:
            return L(QStringLiteral("7日先まで"), QStringLiteral("Next 7 days"));
        case 14:
            return L(QStringLiteral("14日先まで"), QStringLiteral("Next 14 days"));
        default:
            return L(QStringLiteral("30日先まで"), QStringLiteral("Next 30 days"));
    }
}

// Fills a picker with values and labels and selects `current` (none when it is not offered), quietly.
void refill(QComboBox* picker, const QList<std::pair<QVariant, QString>>& choices, const QVariant& current) {
    // The pickers are refilled on each redraw, so their signals are held back until the function
    // returns; clearing and adding items would otherwise report index changes that no user made.
    const QSignalBlocker blocker(picker);
    picker->clear();
    for (const auto& [value, label] : choices) {
        picker->addItem(label, value);
    }
    // QComboBox selects the first item by itself when it is added to an empty box, so the
    // selection has to be set explicitly. findData() gives -1 for a missing value and
    // setCurrentIndex(-1) shows nothing: a duration of 25 leaves the picker blank instead of
    // claiming 15.
    picker->setCurrentIndex(picker->findData(current));
}

// Draws a circle 8 logical pixels wide that stays sharp on dense screens. With a ratio of 2 the
// pixmap holds 16 by 16 device pixels, and because the ratio is set before painting starts, the
// painter still works in 8 by 8 coordinates.
QPixmap dot(const std::optional<QString>& colorHex, qreal ratio) {
    QPixmap pixmap(QSize(8, 8) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap has undefined contents, so the corners outside the circle must be cleared
    // first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A calendar without a colour of its own gets this fixed one.
    painter.setBrush(colorFromHex(colorHex.value_or(QStringLiteral("#4285F4"))).toQColor());
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    return pixmap;
}

// The button shows only an icon, so the tooltip is the one place where its action is put into
// words. The parent owns the button and deletes it together with its row.
QToolButton* symbolButton(QWidget* parent, const QString& objectName, const QString& symbol,
                          const QString& help) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIcon(symbolIcon(symbol));
    button->setToolTip(help);
    return button;
}

}  // namespace

// Runs once, from the constructor, and must come before the first renderNewLinkSection(), because
// the member pointers it sets have no initial value. Labels and pickers stay empty here: texts,
// choices and values come from the state at each redraw, which also lets them follow the language.
void BookingPane::buildNewLinkForm() {
    m_titleLabel = new QLabel(this);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("newLinkTitle"));
    m_ownerLabel = new QLabel(this);
    m_owner = new QLineEdit(this);
    m_owner->setObjectName(QStringLiteral("newLinkOwner"));
    m_durationLabel = new QLabel(this);
    m_duration = new QComboBox(this);
    m_duration->setObjectName(QStringLiteral("newLinkDuration"));
    m_hoursLabel = new QLabel(this);
    m_workStart = new QComboBox(this);
    m_workStart->setObjectName(QStringLiteral("newLinkWorkStart"));
    setWidthAtLeast(m_workStart, kHourPickerWidth);
    m_hoursSeparator = new QLabel(this);
    m_workEnd = new QComboBox(this);
    m_workEnd->setObjectName(QStringLiteral("newLinkWorkEnd"));
    setWidthAtLeast(m_workEnd, kHourPickerWidth);
    m_weekdaysOnly = new QCheckBox(this);
    m_weekdaysOnly->setObjectName(QStringLiteral("newLinkWeekdaysOnly"));
    m_daysLabel = new QLabel(this);
    m_days = new QComboBox(this);
    m_days->setObjectName(QStringLiteral("newLinkDays"));
    m_calendarLabel = new QLabel(this);
    m_calendar = new QComboBox(this);
    m_calendar->setObjectName(QStringLiteral("newLinkCalendar"));
    m_conflictHeading = new QLabel(this);
    m_conflictRows = new QWidget(this);
    m_conflictRows->setObjectName(QStringLiteral("conflictCalendars"));
    m_create = new QPushButton(this);
    m_create->setObjectName(QStringLiteral("createBookingLink"));
    m_creating = new BusyIndicator(kInlineProgressScale, this);
    m_creating->setObjectName(QStringLiteral("creatingBookingLink"));
    m_created = new QWidget(this);
    m_created->setObjectName(QStringLiteral("createdBookingLink"));
    // The icon, the address and the copy button are children of m_created, so showing or hiding
    // that one widget covers all three. The note below is a separate child and is switched on its
    // own.
    m_createdIcon = new QLabel(m_created);
    m_createdUrl = PaneWidgets::plainLabel(m_created);
    m_createdUrl->setObjectName(QStringLiteral("createdBookingLinkUrl"));
    // The address stays on one line and can be selected with the mouse, so part or all of it can
    // also be copied by hand.
    m_createdUrl->setWordWrap(false);
    m_createdUrl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_copyCreated = new QPushButton(m_created);
    m_copyCreated->setObjectName(QStringLiteral("copyCreatedBookingLink"));
    m_copyCreated->setFlat(true);
    m_createdNote = PaneWidgets::plainLabel(this);
    m_createdNote->setObjectName(QStringLiteral("createdBookingLinkNote"));
    m_newLinkFooter = PaneWidgets::plainLabel(this);

    // Installing the layout on the group box also moves the widgets under it, although they were
    // created with the pane as parent. This is why hiding m_newLinkSection hides the whole form.
    auto* column = new QVBoxLayout(m_newLinkSection);
    auto* form = new QFormLayout;
    form->addRow(m_titleLabel, m_title);
    form->addRow(m_ownerLabel, m_owner);
    form->addRow(m_durationLabel, m_duration);
    column->addLayout(form);
    auto* hours = new QHBoxLayout;
    hours->addWidget(m_hoursLabel);
    hours->addStretch(1);
    hours->addWidget(m_workStart);
    hours->addWidget(m_hoursSeparator);
    hours->addWidget(m_workEnd);
    column->addLayout(hours);
    column->addWidget(m_weekdaysOnly);
    auto* choices = new QFormLayout;
    choices->addRow(m_daysLabel, m_days);
    choices->addRow(m_calendarLabel, m_calendar);
    column->addLayout(choices);
    auto* conflicts = new QVBoxLayout;
    conflicts->setContentsMargins(0, 4, 0, 4);
    conflicts->setSpacing(6);
    conflicts->addWidget(m_conflictHeading);
    // This inner layout holds nothing but the calendar checkboxes. A redraw empties it through
    // m_conflictRows->layout(), and the heading survives because it sits in the layout outside.
    auto* conflictRows = new QVBoxLayout(m_conflictRows);
    conflictRows->setContentsMargins(0, 0, 0, 0);
    conflictRows->setSpacing(6);
    conflicts->addWidget(m_conflictRows);
    column->addLayout(conflicts);
    auto* create = new QHBoxLayout;
    create->addWidget(m_create);
    create->addWidget(m_creating);
    create->addStretch(1);
    column->addLayout(create);
    auto* created = new QHBoxLayout(m_created);
    created->setContentsMargins(0, 0, 0, 0);
    created->setSpacing(8);
    created->addWidget(m_createdIcon);
    created->addWidget(m_createdUrl);
    created->addStretch(1);
    created->addWidget(m_copyCreated);
    column->addWidget(m_created);
    column->addWidget(m_createdNote);
    column->addWidget(m_newLinkFooter);

    // textEdited is emitted for the user's typing but not for setText(), so the redraw can write
    // the state into the field without the text coming back here.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) { m_s.newLinkTitle = text; });
    connect(m_owner, &QLineEdit::textEdited, this, [this](const QString& text) { m_s.newLinkOwner = text; });
    // activated reports only a choice made by the user. No redraw is needed, since nothing else in
    // the form depends on the duration.
    connect(m_duration, &QComboBox::activated, this,
            [this] { m_s.newLinkDuration = m_duration->currentData().toInt(); });
    // The two hours decide together whether Create Link is enabled, so each change asks for a
    // redraw. It is queued, so the picker is not refilled while its own signal is still being
    // handled.
    connect(m_workStart, &QComboBox::activated, this, [this] {
        m_s.newLinkWorkStart = m_workStart->currentData().toInt();
        render();
    });
    connect(m_workEnd, &QComboBox::activated, this, [this] {
        m_s.newLinkWorkEnd = m_workEnd->currentData().toInt();
        render();
    });
    // Unlike activated and textEdited, toggled also fires when code changes the box;
    // renderNewLinkSection() blocks the signal for that reason.
    connect(m_weekdaysOnly, &QCheckBox::toggled, this, [this](bool on) { m_s.newLinkWeekdaysOnly = on; });
    connect(m_days, &QComboBox::activated, this, [this] { m_s.newLinkDays = m_days->currentData().toInt(); });
    // A new booking calendar moves the locked, required row in the conflict list, hence the
    // redraw.
    connect(m_calendar, &QComboBox::activated, this, [this] {
        setNewLinkCalId(m_calendar->currentData().toString());
        render();
    });
    // The returned task is dropped on purpose of the slot alone: a QCoro task starts at once and
    // runs on without its handle.
    connect(m_create, &QPushButton::clicked, this, [this] { createBookingLink(); });
    // The address is read from the state at the moment of the click, so the button copies the
    // latest link, and does nothing when there is none.
    connect(m_copyCreated, &QPushButton::clicked, this, [this] {
        if (m_s.lastCreatedURL) {
            copyPlainText(*m_s.lastCreatedURL);
        }
    });
}

// Only changes the state; the caller asks for the redraw. With A as booking calendar and ticks
// {A}, choosing B gives ticks {A, B}: B's row becomes locked and A's can now be unticked. Setting
// the same id again returns early and leaves the ticks as they are.
void BookingPane::setNewLinkCalId(const QString& calendarId) {
    if (calendarId == m_s.newLinkCalId) {
        return;
    }
    m_s.newLinkCalId = calendarId;
    // The calendar that was the booking calendar before stays ticked, now a choice of its own.
    if (!calendarId.isEmpty() && isManaged(m_s.bookingSelectedAccount)) {
        m_s.newLinkBusyIds.insert(calendarId);
    }
}

// The booking calendar cannot be unticked. Its checkbox is disabled, but the test against the
// state also holds in the moment between a new choice and the queued redraw that disables the row.
// No redraw is asked for, as the checkbox already shows the new value.
void BookingPane::setConflictChecked(const QString& calendarId, bool checked) {
    if (calendarId == m_s.newLinkCalId) {
        return;
    }
    if (checked) {
        m_s.newLinkBusyIds.insert(calendarId);
    } else {
        m_s.newLinkBusyIds.remove(calendarId);
    }
}

// Puts the draft together from the state alone, without reading widgets. Emptied fields get a
// fallback: the account's address for the owner and a default title in the current language. Only
// a truly empty text counts, so a title of spaces is sent as typed.
BookingLinkDraft BookingPane::newLinkDraft() const {
    BookingLinkDraft draft;
    draft.ownerName = m_s.newLinkOwner.isEmpty() ? m_s.bookingSelectedAccount : m_s.newLinkOwner;
    draft.meetingTitle = m_s.newLinkTitle.isEmpty()
                             ? L(QStringLiteral("打ち合わせ"), QStringLiteral("Meeting"))
                             : m_s.newLinkTitle;
    draft.durationMinutes = m_s.newLinkDuration;
    draft.calId = m_s.newLinkCalId;
    // Only calendars of the managed account: ticks left from another account's calendars never go out
    // with this account's link. The booking calendar always counts.
    for (const BackendCalendar& calendar : m_s.backendCalendars) {
        // Walking the calendar list, not the set, gives the ids in list order, which a QSet does
        // not keep. With calendars A, B, C, ticks {C, X} and B as booking calendar, the result is
        // B, C; X belongs to no listed calendar and is left out.
        if (m_s.newLinkBusyIds.contains(calendar.id) || calendar.id == m_s.newLinkCalId) {
            draft.busyCalIds.append(calendar.id);
        }
    }
    // Covers a booking calendar that is not in the loaded list, for example while that list is
    // empty. The contains() test keeps it from being added twice.
    if (!m_s.newLinkCalId.isEmpty() && !draft.busyCalIds.contains(m_s.newLinkCalId)) {
        draft.busyCalIds.append(m_s.newLinkCalId);
    }
    draft.workStartHour = m_s.newLinkWorkStart;
    draft.workEndHour = m_s.newLinkWorkEnd;
    draft.daysAhead = m_s.newLinkDays;
    draft.weekdaysOnly = m_s.newLinkWeekdaysOnly;
    // The form has no control for a buffer, so the draft carries none.
    draft.bufferMinutes = 0;
    return draft;
}

// Copies the state into the form, and is called by renderNow() only while an account is managed.
// Texts are set again each time, so a language change needs no path of its own. Nothing here may
// write back to the state, which is why values are set quietly or through calls that do not emit
// the connected signals.
void BookingPane::renderNewLinkSection() {
    // QGroupBox reads "&" in its title as a shortcut marker, and an e-mail address may contain
    // one.
    m_newLinkSection->setTitle(PaneWidgets::literalMnemonicText(Lf(QStringLiteral("新しい予約リンク（%@）"),
                                                                   QStringLiteral("New booking link (%@)"),
                                                                   m_s.bookingSelectedAccount)));
    m_titleLabel->setText(L(QStringLiteral("タイトル（予定名）"), QStringLiteral("Title (event name)")));
    m_ownerLabel->setText(L(QStringLiteral("あなたの表示名"), QStringLiteral("Your display name")));
    m_durationLabel->setText(L(QStringLiteral("所要時間"), QStringLiteral("Duration")));
    m_hoursLabel->setText(L(QStringLiteral("受付時間"), QStringLiteral("Available hours")));
    m_hoursSeparator->setText(L(QStringLiteral("〜"), QStringLiteral("–")));
    m_weekdaysOnly->setText(L(QStringLiteral("平日のみ"), QStringLiteral("Weekdays only")));
    m_daysLabel->setText(L(QStringLiteral("公開する期間"), QStringLiteral("Booking window")));
    m_calendarLabel->setText(
        L(QStringLiteral("予約の作成先カレンダー"), QStringLiteral("Calendar for new bookings")));
    m_conflictHeading->setText(
        L(QStringLiteral("空き判定に含めるカレンダー"), QStringLiteral("Calendars checked for conflicts")));
    m_conflictHeading->setFont(AppFont::pixelFont(13));
    followTextColor(m_conflictHeading, TextTone::muted);
    m_newLinkFooter->setText(
        L(QStringLiteral("「予約の作成先」に予約が入ります。「空き判定に含めるカレンダー」で内部用など非公開"
                         "カレンダーも選ぶと、"
                         "そこで埋まっている時間は予約できなくなります（ダブルブッキング防止）。"),
          QStringLiteral(
              "Bookings are created in the calendar you choose. If you also tick private calendars under "
              "“Calendars checked for conflicts”, times that are busy there cannot be booked, so you never "
              "get double booked.")));
    PaneWidgets::caption(m_newLinkFooter, TextTone::muted);

    // setText() moves the cursor to the end and drops the undo history, so it is called only when
    // the text differs. While the user types, the state already equals the field and a redraw
    // leaves the cursor alone.
    if (m_title->text() != m_s.newLinkTitle) {
        m_title->setText(m_s.newLinkTitle);
    }
    if (m_owner->text() != m_s.newLinkOwner) {
        m_owner->setText(m_s.newLinkOwner);
    }
    QList<std::pair<QVariant, QString>> durations;
    for (const int minutes : kDurations) {
        durations.append({minutes, slotDurationText(minutes)});
    }
    refill(m_duration, durations, m_s.newLinkDuration);
    QList<std::pair<QVariant, QString>> starts;
    QList<std::pair<QVariant, QString>> ends;
    // Starts run from 0:00 to 23:00 and ends from 1:00 to 24:00, so a day can reach midnight but
    // cannot start there at its end. The lists do not depend on each other: 17:00 to 10:00 can be
    // picked, and is stopped at the Create button below.
    for (int hour = 0; hour <= 24; ++hour) {
        const QString label = QString::number(hour) + QStringLiteral(":00");
        if (hour < 24) {
            starts.append({hour, label});
        }
        if (hour > 0) {
            ends.append({hour, label});
        }
    }
    refill(m_workStart, starts, m_s.newLinkWorkStart);
    refill(m_workEnd, ends, m_s.newLinkWorkEnd);
    {
        // setChecked() would emit toggled; the braces end the blocking right after it.
        const QSignalBlocker blocker(m_weekdaysOnly);
        m_weekdaysOnly->setChecked(m_s.newLinkWeekdaysOnly);
    }
    QList<std::pair<QVariant, QString>> dayCounts;
    for (const int days : kDayCounts) {
        dayCounts.append({days, daysText(days)});
    }
    refill(m_days, dayCounts, m_s.newLinkDays);
    QList<std::pair<QVariant, QString>> calendars;
    for (const BackendCalendar& calendar : m_s.backendCalendars) {
        // The id travels as item data, so two calendars with the same name stay distinct, and the
        // mark for the main one is part of the label only.
        calendars.append({calendar.id, calendar.primary ? Lf(QStringLiteral("%@（メイン）"),
                                                             QStringLiteral("%@ (main)"), calendar.summary)
                                                        : calendar.summary});
    }
    refill(m_calendar, calendars, m_s.newLinkCalId);

    // The rows are made anew each time, as the calendars, their names and the locked row may all
    // have changed.
    PaneWidgets::clear(m_conflictRows->layout());
    for (const BackendCalendar& calendar : m_s.backendCalendars) {
        const bool isTarget = calendar.id == m_s.newLinkCalId;
        const QString text = isTarget ? Lf(QStringLiteral("%@（作成先・必須）"),
                                           QStringLiteral("%@ (booking target, required)"), calendar.summary)
                                      : calendar.summary;
        auto* toggle = new QCheckBox(PaneWidgets::literalMnemonicText(text), m_conflictRows);
        toggle->setObjectName(QStringLiteral("conflictCalendar"));
        toggle->setProperty("calendarId", calendar.id);
        toggle->setFont(AppFont::pixelFont(13));
        // The calendar's colour also on the booking calendar's row, which is disabled.
        QIcon colour(dot(calendar.backgroundColor, devicePixelRatioF()));
        // Without a pixmap for the disabled state, QIcon derives a greyed one from the normal
        // picture.
        colour.addPixmap(dot(calendar.backgroundColor, devicePixelRatioF()), QIcon::Disabled);
        toggle->setIcon(colour);
        toggle->setIconSize(QSize(8, 8));
        // The booking calendar shows as ticked even if its id is missing from the set, which
        // matches what newLinkDraft() sends. The box is set before the signal is connected, so
        // drawing does not count as a user's tick.
        toggle->setChecked(m_s.newLinkBusyIds.contains(calendar.id) || isTarget);
        toggle->setEnabled(!isTarget);
        // The handler keeps its own copy of the id, because the loop's reference ends here and the
        // list may be replaced while the row is still on screen.
        const QString id = calendar.id;
        connect(toggle, &QCheckBox::toggled, this,
                [this, id](bool checked) { setConflictChecked(id, checked); });
        m_conflictRows->layout()->addWidget(toggle);
    }

    m_create->setText(L(QStringLiteral("リンクを発行"), QStringLiteral("Create Link")));
    m_create->setIcon(symbolIcon(QStringLiteral("link.badge.plus")));
    // Needs no creation under way, a booking calendar, and a start before the end: 10 to 17
    // passes, 17 to 17 does not. The first condition blocks a second press while a link is being
    // made.
    m_create->setEnabled(!m_s.creatingLink && !m_s.newLinkCalId.isEmpty() &&
                         m_s.newLinkWorkStart < m_s.newLinkWorkEnd);
    m_creating->setVisible(m_s.creatingLink);

    m_created->setVisible(m_s.lastCreatedURL.has_value());
    m_createdNote->setVisible(m_s.lastCreatedURL.has_value());
    showFollowingSymbol(m_createdIcon, QStringLiteral("checkmark.circle.fill"), 16, NamedColor::systemGreen);
    m_createdUrl->setText(m_s.lastCreatedURL.value_or(QString()));
    m_createdUrl->setFont(AppFont::pixelFont(12));
    m_copyCreated->setIcon(symbolIcon(QStringLiteral("doc.on.doc")));
    m_copyCreated->setToolTip(L(QStringLiteral("URLをコピー"), QStringLiteral("Copy URL")));
    m_createdNote->setText(
        L(QStringLiteral("URLをコピーしました。相手に送ると、空き枠から予約してもらえます。"),
          QStringLiteral("URL copied. Send it to someone and they can book an open slot.")));
    PaneWidgets::caption(m_createdNote, TextTone::muted);
}

// Rebuilds the list from the state, with either one line saying there are no links or one row per
// link. m_linkRows is the group box's own layout, so clearing it empties the whole section.
void BookingPane::renderLinks() {
    m_linksSection->setTitle(L(QStringLiteral("発行済みのリンク"), QStringLiteral("Links you created")));
    PaneWidgets::clear(m_linkRows);
    if (m_s.bookingLinks.isEmpty()) {
        auto* none = PaneWidgets::plainLabel(m_linksSection);
        none->setObjectName(QStringLiteral("noBookingLinks"));
        none->setText(L(QStringLiteral("まだ発行したリンクはありません。"),
                        QStringLiteral("You have not created any links yet.")));
        PaneWidgets::caption(none, TextTone::muted);
        m_linkRows->addWidget(none);
        return;
    }
    for (const BookingLink& link : m_s.bookingLinks) {
        auto* row = new QWidget(m_linksSection);
        row->setObjectName(QStringLiteral("bookingLinkRow"));
        row->setProperty("linkId", link.id);
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(0, 2, 0, 2);
        column->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        auto* title = PaneWidgets::plainLabel(row);
        title->setText(link.meetingTitle);
        title->setFont(AppFont::pixelFont(14, QFont::Medium));
        auto* copy = symbolButton(row, QStringLiteral("copyBookingLink"), QStringLiteral("doc.on.doc"),
                                  L(QStringLiteral("URLをコピー"), QStringLiteral("Copy URL")));
        auto* remove = symbolButton(row, QStringLiteral("deleteBookingLink"), QStringLiteral("trash"),
                                    L(QStringLiteral("リンクを削除"), QStringLiteral("Delete link")));
        // The row's buttons capture copies, not the loop's reference, since the list in the state
        // can change before a button is pressed.
        const QString url = link.url;
        const QString id = link.id;
        connect(copy, &QToolButton::clicked, this, [url] { copyPlainText(url); });
        connect(remove, &QToolButton::clicked, this, [this, id] { deleteBookingLink(id); });
        // The stretch gives the title the spare width and keeps both buttons at the right edge.
        top->addWidget(title, 1);
        top->addWidget(copy);
        top->addWidget(remove);
        column->addLayout(top);
        auto* address = PaneWidgets::plainLabel(row);
        address->setObjectName(QStringLiteral("bookingLinkUrl"));
        address->setWordWrap(false);
        address->setText(link.url);
        address->setTextInteractionFlags(Qt::TextSelectableByMouse);
        address->setFont(AppFont::pixelFont(12));
        followTextColor(address, TextTone::muted);
        column->addWidget(address);
        auto* summary = PaneWidgets::plainLabel(row);
        summary->setObjectName(QStringLiteral("bookingLinkSummary"));
        summary->setText(link.summaryText());
        summary->setFont(AppFont::pixelFont(11));
        followTextColor(summary, TextTone::muted);
        column->addWidget(summary);
        m_linkRows->addWidget(row);
    }
}
