// The rows of the event editor's form that show the model's own fields: date and time, repeat, alert,
// place and map, calendar and notes. Each row writes the model at once and follows its changes.
#include "foundation/blank_trimming.h"
#include "foundation/color_text.h"
#include "foundation/text_chooser.h"
#include "logic/calendar_choice_groups.h"
#include "logic/editor_choices.h"
#include "state/app_state.h"
#include "state/event_editor_model.h"
#include "views/editor/chevron_menu_button.h"
#include "views/editor/event_date_field.h"
#include "views/editor/event_edit_view.h"
#include "views/map/mini_map_view.h"
#include "views/segmented_picker.h"
#include "views/source_label.h"
#include "views/style/app_font.h"
#include "views/style/color_dot.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The picker's options carry these tags rather than their words, which change with the language.
// The tags are used both ways: dateTimeRow turns a picked tag into the boolean for editAllDay, and
// showSchedule turns the model's boolean back into a tag.
const QString kTimed = QStringLiteral("timed");
const QString kAllDay = QStringLiteral("allDay");

// Base is the palette role a text field fills its background with, so a transparent one lets the
// form show through. The place field and the notes share this look.
void plainField(QWidget* field) {
    QPalette colors = field->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(colors);
    followPlaceholderColor(field, TextTone::muted);
    field->setFont(AppFont::font(14));
}

}  // namespace

// ---- date and time

QWidget* EventEditView::dateTimeRow() {
    // Only the widgets and their connections are made here. The values come from showSchedule,
    // which followModel calls once all rows exist.
    auto* inner = new QWidget(this);
    auto* stack = new QVBoxLayout(inner);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    // The options start with empty titles, and the two calls below give them words that follow the
    // language. button(0) and button(1) follow the order of this list, so both must be changed
    // together.
    m_allDayPicker = new SegmentedPicker({{QString(), kTimed}, {QString(), kAllDay}}, inner);
    LanguageTexts::text(m_allDayPicker->button(0), QStringLiteral("時間指定"),
                        QStringLiteral("At a set time"));
    LanguageTexts::text(m_allDayPicker->button(1), QStringLiteral("終日"), QStringLiteral("All day"));
    m_allDayPicker->setObjectName(QStringLiteral("allDayPicker"));
    connect(m_allDayPicker, &SegmentedPicker::picked, m_model,
            [this](const QString& tag) { m_model->editAllDay(tag == kAllDay); });
    stack->addWidget(m_allDayPicker, 0, Qt::AlignLeading);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(8);
    // This accent serves only until showCalendar hands both fields the calendar's colour, which
    // happens before the editor's constructor ends.
    const QColor accent = palette().color(QPalette::Highlight);
    // The field gets a reader and a writer instead of a date, so the model stays the one place
    // where the start is kept. The all-day flag passed here is renewed by showSchedule, while the
    // first day of the week is read once, when the row is built.
    m_startField =
        new EventDateField({[this] { return m_model->start.value(); },
                            [this](const QDateTime& date) { m_model->editStart(date); }},
                           m_model->isAllDay.value(), m_state.weekStartsMonday.value(), accent, false, inner);
    m_startField->setObjectName(QStringLiteral("startField"));
    m_endField = new EventDateField(
        {[this] { return m_model->end.value(); }, [this](const QDateTime& date) { m_model->editEnd(date); }},
        m_model->isAllDay.value(), m_state.weekStartsMonday.value(), accent, false, inner);
    m_endField->setObjectName(QStringLiteral("endField"));
    // From the start to the end: leftwards right to left, also after the language changed the direction.
    auto* arrow = new QLabel(inner);
    arrow->setObjectName(QStringLiteral("scheduleArrow"));
    showFollowingSymbol(arrow, QStringLiteral("arrow.right"), 11, TextTone::muted,
                        SymbolTurn::withLayoutDirection);
    fields->addWidget(m_startField);
    fields->addWidget(arrow);
    fields->addWidget(m_endField);
    fields->addStretch();
    stack->addLayout(fields);
    return formRow(QStringLiteral("clock"), inner, Qt::AlignTop, 12);
}

// Runs for each scheduleChanged, once while the editor is built and again after a change of
// language. It needs the date, alert and repeat rows to exist, since it reaches into all three.
void EventEditView::showSchedule() {
    const bool allDay = m_model->isAllDay.value();
    m_allDayPicker->setSelectedTag(allDay ? kAllDay : kTimed);
    for (EventDateField* field : {m_startField, m_endField}) {
        // The mode is set before the refresh, so that the field reads its date again already
        // knowing whether a time belongs to it.
        field->setAllDay(allDay);
        field->refresh();
    }
    showAlert();        // an alert is told differently for an all-day event
    showRepeatRules();  // the labels follow the start
}

// ---- repeat

QWidget* EventEditView::repeatRow() {
    // This container and its layout live as long as the row. It starts empty, and showRepeatRules
    // replaces what is inside it.
    m_repeatRows = new QWidget(this);
    m_repeatRows->setObjectName(QStringLiteral("repeatRows"));
    auto* stack = new QVBoxLayout(m_repeatRows);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    return formRow(QStringLiteral("repeat"), m_repeatRows, Qt::AlignTop, 12);
}

// The rows are made afresh on the next turn: a menu's action may be running inside the button that a
// rebuild would delete.
void EventEditView::showRepeatRules() {
    // Several requests in one turn end in a single rebuild. While the editor opens, showSchedule,
    // showDetails and showCalendar each ask for one: the first sets the flag and starts the timer,
    // the other two return here.
    if (m_repeatRowsStale) {
        return;
    }
    m_repeatRowsStale = true;
    // With the editor as the timer's context, the rebuild is dropped if the editor is destroyed
    // before the next turn.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work starts, so that a request arriving during the rebuild schedules
        // another one instead of being lost.
        m_repeatRowsStale = false;
        QLayout* stack = m_repeatRows->layout();
        // takeAt hands over the layout item but not the widget it holds, so each is disposed of
        // separately. deleteLater lets a widget finish the event it may still be handling.
        while (QLayoutItem* item = stack->takeAt(0)) {
            if (item->widget()) {
                item->widget()->deleteLater();
            }
            delete item;
        }
        const QList<RecurrenceRule> rules = m_model->recurrences.value();
        const QDateTime start = m_model->start.value();
        // Fills one button's menu with rules, each worded for the model's start. An empty
        // `checked` equals no rule, so nothing is ticked then. The action keeps its own copies of
        // `pick` and `rule`, because both references end long before the user chooses something.
        auto menuOf = [this](ChevronMenuButton* button, const QList<RecurrenceRule>& items,
                             std::optional<RecurrenceRule> checked,
                             const std::function<void(RecurrenceRule)>& pick) {
            for (RecurrenceRule rule : items) {
                QAction* action = button->choices()->addAction(labelForStart(rule, m_model->start.value()));
                if (checked == rule) {
                    action->setCheckable(true);
                    action->setChecked(true);
                }
                connect(action, &QAction::triggered, m_model, [pick, rule] { pick(rule); });
            }
        };
        // Without a rule there is a single button whose menu sets the first one. The early return
        // leaves out the button for adding, as this menu already does that job.
        if (rules.isEmpty()) {
            auto* none = new ChevronMenuButton(m_repeatRows);
            none->setObjectName(QStringLiteral("repeatNone"));
            none->setLabel(L(QStringLiteral("繰り返さない"), QStringLiteral("Does not repeat")), true);
            menuOf(none, EditorChoices::repeatChoices(), std::nullopt,
                   [this](RecurrenceRule rule) { m_model->setOnlyRepeatRule(rule); });
            stack->addWidget(none);
            return;
        }
        // The lambdas below keep `index`, a position in the list as it was read at the start of
        // this rebuild. With three rules, removing number 0 turns the old number 1 into number 0,
        // so the lines must be made again after each change of the list.
        for (qsizetype index = 0; index < rules.size(); ++index) {
            auto* line = new QWidget(m_repeatRows);
            line->setObjectName(QStringLiteral("repeatRule%1").arg(index));
            auto* layout = new QHBoxLayout(line);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            auto* menu = new ChevronMenuButton(line);
            menu->setLabel(labelForStart(rules[index], start));
            menuOf(menu, EditorChoices::repeatChoices(), rules[index],
                   [this, index](RecurrenceRule rule) { m_model->replaceRepeatRule(index, rule); });
            auto* remove = new QToolButton(line);
            remove->setObjectName(QStringLiteral("removeRepeat"));
            remove->setAutoRaise(true);
            showFollowingSymbol(remove, QStringLiteral("xmark.circle.fill"), 13, TextTone::muted);
            // Made with L and not bound to the language: a change of language calls
            // showRepeatRules through followModel, and the new button gets the new words.
            remove->setToolTip(L(QStringLiteral("この繰り返しを削除"), QStringLiteral("Remove this repeat")));
            remove->setAccessibleName(remove->toolTip());
            connect(remove, &QToolButton::clicked, m_model,
                    [this, index] { m_model->removeRepeatRule(index); });
            layout->addWidget(menu);
            layout->addWidget(remove);
            layout->addStretch();
            stack->addWidget(line);
        }
        // The button for adding appears only while there is a rule left to offer, so its menu is
        // not empty.
        const QList<RecurrenceRule> addable = EditorChoices::addableRepeatRules(rules);
        if (!addable.isEmpty()) {
            auto* add = new QToolButton(m_repeatRows);
            add->setObjectName(QStringLiteral("addRepeat"));
            add->setAutoRaise(true);
            add->setPopupMode(QToolButton::InstantPopup);
            add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            add->setText(L(QStringLiteral("繰り返しを追加"), QStringLiteral("Add a repeat")));
            add->setFont(AppFont::font(13, QFont::Medium));
            add->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
            // The tint is baked into the text and the icon at this moment. A later change of
            // calendar reaches them only because showCalendar asks for a rebuild.
            const QColor tint = calendarTint();
            setTextColor(add, tint);
            add->setIcon(QIcon(symbolPixmap(QStringLiteral("plus.circle"), 12, tint, devicePixelRatioF())));
            auto* menu = new QMenu(add);
            for (RecurrenceRule rule : addable) {
                QAction* action = menu->addAction(labelForStart(rule, start));
                connect(action, &QAction::triggered, m_model, [this, rule] { m_model->addRepeatRule(rule); });
            }
            add->setMenu(menu);
            stack->addWidget(add);
        }
    });
}

// ---- alert

QWidget* EventEditView::alertRow() {
    m_alertButton = new ChevronMenuButton(this);
    m_alertButton->setObjectName(QStringLiteral("alertMenu"));
    // The menu is filled each time it is about to open, so its choices and its tick match the
    // model at that moment and need no updating in between.
    connect(m_alertButton->choices(), &QMenu::aboutToShow, this, &EventEditView::fillAlertMenu);
    auto* holder = new QWidget(this);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_alertButton);
    layout->addStretch();
    return formRow(QStringLiteral("bell"), holder, Qt::AlignVCenter, 12);
}

void EventEditView::fillAlertMenu() {
    QMenu* menu = m_alertButton->choices();
    // The entries of the previous opening go first, otherwise they would pile up with each
    // opening.
    menu->clear();
    const bool allDay = m_model->isAllDay.value();
    // Both the list of choices and their wording depend on whether the event lasts all day, so the
    // same flag is handed to both calls.
    for (const EventAlert& choice : EditorChoices::alertChoices(allDay)) {
        QAction* action = menu->addAction(EditorChoices::alertLabel(choice, allDay));
        action->setData(choice.id());
        // Only the current alert is made checkable. If the model's alert is not among the choices,
        // nothing is ticked, but showAlert still names it on the button.
        if (choice == m_model->alert.value()) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        connect(action, &QAction::triggered, m_model, [this, choice] { m_model->alert = choice; });
    }
}

// Called for changes of the schedule as well as of the details, because the label depends on the
// all-day flag too. The label's second argument is false only for an alert held as MinutesBefore.
void EventEditView::showAlert() {
    const EventAlert& alert = m_model->alert.value();
    const bool chosenTime = std::holds_alternative<EventAlert::MinutesBefore>(alert.kind);
    m_alertButton->setLabel(EditorChoices::alertLabel(alert, m_model->isAllDay.value()), !chosenTime);
}

// ---- place and map

QWidget* EventEditView::locationRow() {
    auto* holder = new QWidget(this);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_locationField = new QLineEdit(holder);
    m_locationField->setObjectName(QStringLiteral("locationField"));
    m_locationField->setFrame(false);
    LanguageTexts::placeholder(m_locationField, QStringLiteral("場所を追加"),
                               QStringLiteral("Add a location"));
    plainField(m_locationField);
    // The timer must exist before the field's signals are connected, since both handlers use it:
    // one starts it and passLocationToMap stops it.
    m_mapDelay = new QTimer(this);
    m_mapDelay->setSingleShot(true);
    m_mapDelay->setInterval(kMapQueryDelayMs);
    connect(m_mapDelay, &QTimer::timeout, this, &EventEditView::passLocationToMap);
    // textEdited reports the user's typing but not setText, so the text that showDetails puts in
    // does not come back as an edit. Each keystroke writes the model at once and starts the delay
    // anew, so a place typed in ten quick strokes reaches the map once, after the last.
    connect(m_locationField, &QLineEdit::textEdited, m_model, [this](const QString& text) {
        m_model->location = text;
        m_mapDelay->start();  // the map looks the place up once typing pauses
    });
    // Return or leaving the field ends the wait: the place goes to the map at once and the running
    // timer is stopped.
    connect(m_locationField, &QLineEdit::editingFinished, this, &EventEditView::passLocationToMap);
    layout->addWidget(m_locationField, 1);
    m_openInMaps = new QToolButton(holder);
    m_openInMaps->setObjectName(QStringLiteral("openInMaps"));
    m_openInMaps->setAutoRaise(true);
    m_openInMaps->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    LanguageTexts::text(m_openInMaps, QStringLiteral("マップで開く"), QStringLiteral("Open in Maps"));
    m_openInMaps->setIcon(symbolIcon(QStringLiteral("map")));
    m_openInMaps->setFont(AppFont::font(11));
    // The place is read from the model at the click, so the button needs no update when the text
    // changes.
    connect(m_openInMaps, &QToolButton::clicked, this, [this] { openInMaps(m_model->location.value()); });
    layout->addWidget(m_openInMaps);
    return formRow(QStringLiteral("mappin.and.ellipse"), holder, Qt::AlignVCenter, 12);
}

QWidget* EventEditView::mapRow() {
    // The holder stays empty until passLocationToMap has a place to show. That keeps an event
    // without a place from creating a map at all.
    m_mapHolder = new QWidget(this);
    auto* layout = new QVBoxLayout(m_mapHolder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = formRow(QString(), m_mapHolder, Qt::AlignTop, 8);  // the symbol's column stays empty
    return frame;
}

void EventEditView::passLocationToMap() {
    // This runs from the timer, from the end of editing and from showDetails. Stopping the timer
    // first keeps a pending timeout from passing the same place a second time.
    m_mapDelay->stop();
    const QString place = m_model->location.value();
    // Trimming only decides whether there is a place. The map gets the text as it was written, and
    // the comparison below uses that same form.
    if (trimmedOfSpacesAndTabs(place).isEmpty()) {
        return;  // the row is hidden; the map keeps its last place
    }
    if (!m_miniMap) {
        m_miniMap = new MiniMapView(place, 140, m_mapHolder);
        m_miniMap->setObjectName(QStringLiteral("miniMap"));
        m_mapHolder->layout()->addWidget(m_miniMap);
    } else if (m_miniMap->query() != place) {
        m_miniMap->setQuery(place);
    }
}

// ---- calendar

QWidget* EventEditView::calendarRow() {
    auto* holder = new QWidget(this);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    // Decided once, when the row is built: either the label with its dot exists or the menu with
    // its warning. The other pair of members is not set here, so showCalendar tests before it uses
    // either.
    if (m_model->calendarIsFixed()) {
        m_fixedCalendar = new QLabel(holder);
        m_fixedCalendar->setObjectName(QStringLiteral("fixedCalendar"));
        m_fixedCalendar->setTextFormat(Qt::PlainText);
        m_fixedCalendar->setFont(AppFont::font(14));
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* dot = new QLabel(holder);
        dot->setObjectName(QStringLiteral("fixedCalendarDot"));
        dot->setFixedSize(10, 10);
        line->addWidget(dot);
        line->addWidget(m_fixedCalendar);
        line->addStretch();
        stack->addLayout(line);
        m_readOnlyFileNote = new QLabel(holder);
        m_readOnlyFileNote->setObjectName(QStringLiteral("readOnlyFileNote"));
        m_readOnlyFileNote->setTextFormat(Qt::PlainText);
        m_readOnlyFileNote->setWordWrap(true);
        m_readOnlyFileNote->setFont(AppFont::font(12));
        followTextColor(m_readOnlyFileNote, TextTone::muted);
        // Whether the note shows is settled here, while its words are fetched again by the bound
        // function when the language changes.
        m_readOnlyFileNote->setVisible(m_model->readOnlyFileNote().has_value());
        LanguageTexts::text(m_readOnlyFileNote,
                            [this] { return m_model->readOnlyFileNote().value_or(QString()); });
        stack->addWidget(m_readOnlyFileNote);
    } else {
        m_calendarButton = new ChevronMenuButton(holder);
        m_calendarButton->setObjectName(QStringLiteral("calendarMenu"));
        connect(m_calendarButton->choices(), &QMenu::aboutToShow, this, &EventEditView::fillCalendarMenu);
        stack->addWidget(m_calendarButton, 0, Qt::AlignLeading);
        m_recreationWarning = new QLabel(holder);
        LanguageTexts::text(
            m_recreationWarning,
            QStringLiteral("別のカレンダーへ作り直して移します。予定のURLは新しくなります。"),
            QStringLiteral("The event will be recreated in the other calendar, so its link will change."));
        m_recreationWarning->setObjectName(QStringLiteral("recreationWarning"));
        m_recreationWarning->setWordWrap(true);
        m_recreationWarning->setFont(AppFont::font(12));
        followTextColor(m_recreationWarning, TextTone::muted);
        stack->addWidget(m_recreationWarning);
    }
    return formRow(QStringLiteral("calendar"), holder, Qt::AlignVCenter, 12);
}

void EventEditView::fillCalendarMenu() {
    QMenu* menu = m_calendarButton->choices();
    menu->clear();
    const QString target = m_model->targetCalendarKey.value();
    // The groups are computed on each opening, so calendars that came, went or became read-only
    // since then are taken into account.
    for (const CalendarChoiceGroups::Group& group :
         CalendarChoiceGroups::groups(writableCalendars(m_state.calendars.value()))) {
        menu->addSection(menuText(sourceDisplayName(group.account)));
        for (const CalendarInfo& calendar : group.calendars) {
            QAction* action =
                menu->addAction(ColorDot::image(calendar.backgroundColorHex), menuText(calendar.summary));
            // The action keeps the key by value, as `calendar` refers to an element of a list that
            // is gone once the menu has been filled.
            const QString key = calendar.calendarKey();
            action->setData(key);
            action->setCheckable(true);
            action->setChecked(key == target);
            connect(action, &QAction::triggered, m_model, [this, key] {
                m_model->targetCalendarKey = key;  // choosing the chosen one again changes nothing
            });
        }
    }
}

// Repaints everything that carries the calendar's colour: the header, row symbols and save button
// through tint(), then the date fields, this row and the repeat rows.
void EventEditView::showCalendar() {
    tint();
    const QColor color = calendarTint();
    for (EventDateField* field : {m_startField, m_endField}) {
        field->setAccent(color);
    }
    if (m_fixedCalendar) {
        m_fixedCalendar->setText(m_model->calendarName());
        // The dot has no member of its own. It is found by its object name under the holder, so
        // the name here must stay the same as the one given in calendarRow.
        if (auto* dot =
                m_fixedCalendar->parentWidget()->findChild<QLabel*>(QStringLiteral("fixedCalendarDot"))) {
            dot->setPixmap(dotPixmap(color, 10, devicePixelRatioF()));
        }
    }
    // The warning is created together with the button, so this one test covers both.
    if (m_calendarButton) {
        m_calendarButton->setLeadingIcon(QIcon(dotPixmap(color, 10, devicePixelRatioF())), 10);
        m_calendarButton->setLabel(m_model->calendarName());
        m_calendarButton->setNote(m_model->calendarAddressNote().value_or(QString()));
        m_recreationWarning->setVisible(m_model->showsRecreationWarning());
    }
    showRepeatRules();  // "Add a repeat" is drawn in the calendar's colour
}

// ---- notes

QWidget* EventEditView::notesRow() {
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("notesEdit"));
    m_notes->setFrameShape(QFrame::NoFrame);
    LanguageTexts::bind(m_notes, QStringLiteral("placeholder"), [this] {
        m_notes->setPlaceholderText(L(QStringLiteral("メモを追加"), QStringLiteral("Add notes")));
    });
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notes->setMinimumHeight(220);
    // Tab moves on to the next field instead of putting a tab character into the notes.
    m_notes->setTabChangesFocus(true);
    plainField(m_notes);
    m_notes->viewport()->setAutoFillBackground(false);
    // textChanged fires for setPlainText too, so a text set by showDetails is written back to the
    // model. The comparison in showDetails ends that round, since both sides are then equal.
    connect(m_notes, &QPlainTextEdit::textChanged, m_model,
            [this] { m_model->notes = m_notes->toPlainText(); });
    return formRow(QStringLiteral("text.alignleft"), m_notes, Qt::AlignTop, 12);
}

// ---- following the model's details

void EventEditView::showDetails() {
    const QString& place = m_model->location.value();
    // While the user types, the model already holds the field's text, so this block is skipped:
    // the cursor stays where it is and the map still waits for the pause.
    if (m_locationField->text() != place) {
        m_locationField->setText(place);
        passLocationToMap();  // set from elsewhere (a parsed title): no typing to wait for
    }
    m_openInMaps->setVisible(!m_model->trimmedLocation().isEmpty());
    // Setting the text again would move the cursor and drop the undo history, so it is done only
    // when the model's notes differ.
    if (m_notes->toPlainText() != m_model->notes.value()) {
        m_notes->setPlainText(m_model->notes.value());
    }
    showAlert();
    showRepeatRules();
}
