// The event editor's frame: the header band with the title, the scrolling form of twenty slots with
// their dividers and show rules, the footer, the overlay while saving, and the questions of a save.
// The rows themselves are in event_edit_rows.cpp.
#include "views/editor/event_edit_view.h"

#include "foundation/color_text.h"
#include "foundation/text_chooser.h"
#include "logic/editor_slots.h"
#include "state/app_state.h"
#include "state/event_editor_model.h"
#include "views/alert_box.h"
#include "views/editor/chevron_menu_button.h"
#include "views/editor/event_title_field.h"
#include "views/editor/toggle_switch.h"
#include "views/event_badges.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The header's background: the calendar's colour faintly over the window, a stripe along the leading
// edge and a rule along the bottom.
class HeaderBand final : public QWidget {
public:
    explicit HeaderBand(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("editorHeader")); }

    // Storing the colour alone would leave the old one on screen, so a repaint is asked for as
    // well.
    void setColor(const QColor& color) {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The window's colour goes down first, because the calendar's colour is laid over it at a
        // tenth of its strength and needs an opaque ground.
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.fillRect(rect(), withAlpha(m_color, 0.1));
        // The stripe is 5 wide and sits on the side where reading starts. In a band 500 wide it
        // begins at 0 from left to right, and at 495 from right to left.
        const int stripeLeft = layoutDirection() == Qt::RightToLeft ? width() - 5 : 0;
        painter.fillRect(QRect(stripeLeft, 0, 5, height()), m_color);
        painter.fillRect(QRect(0, height() - 1, width(), 1), withAlpha(m_color, 0.22));
    }

private:
    QColor m_color;
};

// The thin line between two rows, inset from the leading edge so that it starts under the contents.
class RowDivider final : public QWidget {
public:
    RowDivider(qreal opacity, int inset, QWidget* parent)
        : QWidget(parent), m_opacity(opacity), m_inset(inset) {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The inset is taken off on the leading side. With a width of 400 and an inset of 34, the
        // line covers 34 to 400 from left to right, and 0 to 366 from right to left.
        const QRect line = layoutDirection() == Qt::RightToLeft ? QRect(0, 0, width() - m_inset, 1)
                                                                : QRect(m_inset, 0, width() - m_inset, 1);
        painter.fillRect(line, withAlpha(namedColor(NamedColor::separator, this), m_opacity));
    }

private:
    qreal m_opacity;
    int m_inset;
};

// The rounded panel of the progress bar while a save runs.
class SavingPanel final : public QWidget {
public:
    explicit SavingPanel(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("savingOverlay"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        auto* progress = new QProgressBar(this);
        progress->setRange(0, 0);  // indeterminate
        progress->setTextVisible(false);
        progress->setFixedWidth(120);
        layout->addWidget(progress);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(namedColor(NamedColor::separator, this), 1));
        painter.setBrush(palette().color(QPalette::Window));
        // The outline is 1 wide and drawn centred on the path. Moving the path in by half a unit
        // keeps the whole stroke inside the widget instead of cutting its outer half.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

}  // namespace

QPixmap EventEditView::dotPixmap(const QColor& color, int size, qreal ratio) {
    // The pixmap is made in device pixels but drawn in logical units, since the ratio is set
    // before the painter begins. Size 10 at ratio 2 gives 20 by 20 pixels, and the circle is still
    // drawn from 0 to 10.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so the corners around the circle have to be cleared
    // first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, size, size));
    return pixmap;
}

namespace {

// What the window and its header say it does.
LanguageTexts::Pair headingOf(bool editing) {
    return editing ? LanguageTexts::Pair{QStringLiteral("予定を編集"), QStringLiteral("Edit event")}
                   : LanguageTexts::Pair{QStringLiteral("新しい予定"), QStringLiteral("New event")};
}

QMessageBox::ButtonRole boxRole(EditorDialog::Role role) {
    switch (role) {
        case EditorDialog::Role::destructive:
            return QMessageBox::DestructiveRole;
        case EditorDialog::Role::cancel:
            return QMessageBox::RejectRole;
        // A button without a special role leaves the switch and becomes an accepting one.
        case EditorDialog::Role::none:
            break;
    }
    return QMessageBox::AcceptRole;
}

}  // namespace

EventEditView::EventEditView(AppState& state, Inputs inputs, QWidget* parent, EventEditorActions* actions)
    : QDialog(parent),
      m_state(state),
      m_model(new EventEditorModel(state, std::move(inputs.event), std::move(inputs.initialDate),
                                   inputs.initialTime, std::move(inputs.prefill), actions, this)),
      m_onDismiss(std::move(inputs.onDismiss)) {
    setObjectName(QStringLiteral("eventEditor"));
    setWindowModality(Qt::WindowModal);
    const LanguageTexts::Pair heading = headingOf(m_model->isEditing());
    LanguageTexts::windowTitle(this, heading.ja, heading.en);
    setAutoFillBackground(true);
    // The rows read the model while they are being built, for instance to choose between a fixed
    // calendar and a menu, so the initial state is loaded first. followModel comes after
    // buildFrame because the show methods use the widgets without testing most of them.
    m_model->loadInitialState();
    buildFrame();
    followModel();

    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QWidget* window = parent ? parent->window() : nullptr;
    // The height of the parent's title bar and borders, which takes room from the screen as well.
    // A parent that is not on screen counts as 0, as its frame is not known before it is shown.
    const int frame = window && window->isVisible() ? window->frameGeometry().height() - window->height() : 0;
    setFixedSize(kWidth, sheetHeight(screen ? screen->availableGeometry().height() : kHeight, frame));
}

EventEditView::~EventEditView() {
    // Closing hands the focus on: the fields must not reach this half-destroyed dialog then.
    for (QWidget* field : {static_cast<QWidget*>(m_locationField), static_cast<QWidget*>(m_guestInput)}) {
        if (field) {
            // Cuts only the connections whose receiver is this dialog. For the place field that is
            // editingFinished, which a loss of focus emits and which would run passLocationToMap
            // during the destruction.
            field->disconnect(this);
        }
    }
}

QDialog* EventEditView::make(AppState& state, const std::optional<CalendarEvent>& event,
                             const QDateTime& initialDate, NewEventTime initialTime,
                             const std::optional<ParsedEvent>& prefill, std::function<void()> onDismiss,
                             QWidget* parent) {
    // The editor is created on the heap and returned without being shown, so opening it is up to
    // the caller. A given parent also owns it.
    return new EventEditView(state, {event, initialDate, initialTime, prefill, std::move(onDismiss)}, parent);
}

int EventEditView::sheetHeight(int availableHeight, int frameHeight) {
    // The lower of kHeight and the room left under the frame. An available height of 800 with a
    // frame of 28 allows at most 772. With 20 available the difference is -8 and the result 0, and
    // a negative frame height counts as 0.
    return std::max(0, std::min(kHeight, availableHeight - std::max(0, frameHeight)));
}

void EventEditView::buildFrame() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildHeader());

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("editorForm"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(22, 6, 22, 10);
    form->setSpacing(0);
    buildSlots(form);
    // Takes up the spare height, so that the rows stay together at the top when few slots are
    // shown.
    form->addStretch();
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    root->addWidget(m_scroll, 1);

    root->addWidget(new RowDivider(0.4, 0, this));
    root->addWidget(buildFooter());

    // The panel is not part of the layout: it floats over the form, and showSaving gives it its
    // size and place.
    m_savingOverlay = new SavingPanel(this);
    m_savingOverlay->hide();
}

QWidget* EventEditView::buildHeader() {
    auto* band = new HeaderBand(this);
    // Kept as a plain widget, as HeaderBand is known only inside this file. tint() casts it back,
    // so nothing but a HeaderBand may be stored here.
    m_header = band;
    auto* stack = new QVBoxLayout(band);
    stack->setContentsMargins(20, 18, 20, 18);
    stack->setSpacing(8);

    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(6);
    m_headerDot = new QLabel(band);
    m_headerDot->setFixedSize(7, 7);
    headerRow->addWidget(m_headerDot);
    m_headerLabel = new QLabel(band);
    m_headerLabel->setObjectName(QStringLiteral("headerLabel"));
    QFont labelFont = AppFont::font(11, QFont::DemiBold);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_headerLabel->setFont(labelFont);
    const LanguageTexts::Pair heading = headingOf(m_model->isEditing());
    LanguageTexts::text(m_headerLabel, heading.ja, heading.en);
    headerRow->addWidget(m_headerLabel);
    headerRow->addStretch();
    m_templatesButton = new QToolButton(band);
    m_templatesButton->setObjectName(QStringLiteral("templatesMenu"));
    m_templatesButton->setAutoRaise(true);
    m_templatesButton->setPopupMode(QToolButton::InstantPopup);
    m_templatesButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    LanguageTexts::text(m_templatesButton, QStringLiteral("テンプレート"), QStringLiteral("Templates"));
    m_templatesButton->setFont(AppFont::font(11, QFont::Medium));
    m_templatesButton->setIconSize(QSize(12, 12));
    // The menu starts empty and is filled by fillTemplatesMenu just before it opens, so it lists
    // the templates as they are then.
    m_templatesButton->setMenu(new QMenu(m_templatesButton));
    connect(m_templatesButton->menu(), &QMenu::aboutToShow, this, &EventEditView::fillTemplatesMenu);
    headerRow->addWidget(m_templatesButton);
    stack->addLayout(headerRow);

    // The title: the placeholder under the field, which has no background of its own.
    auto* titleStack = new QWidget(band);
    auto* layered = new QGridLayout(titleStack);
    layered->setContentsMargins(0, 0, 0, 0);
    m_titlePlaceholder = new QLabel(titleStack);
    LanguageTexts::text(m_titlePlaceholder, QStringLiteral("タイトルを入力"),
                        QStringLiteral("Enter a title"));
    m_titlePlaceholder->setFont(AppFont::font(22, QFont::DemiBold));
    followTextColor(m_titlePlaceholder, TextTone::faint);
    // The label shares a grid cell with the field. Letting the mouse through and raising the field
    // below make a click on the placeholder land in the title.
    m_titlePlaceholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleField = new EventTitleField(true, titleStack);
    m_titleField->setObjectName(QStringLiteral("titleField"));
    m_titleField->setFont(AppFont::font(22, QFont::DemiBold));
    // As tall as its font needs (its size hint): a height fixed in points cut off the descenders.
    layered->addWidget(m_titlePlaceholder, 0, 0, Qt::AlignLeading | Qt::AlignVCenter);
    layered->addWidget(m_titleField, 0, 0);
    m_titleField->raise();
    stack->addWidget(titleStack);

    // Each written text goes into the summary at once, and showTitle then updates the placeholder
    // and the save button. The other signals go directly to the model, which decides about
    // parsing, saving and cancelling.
    connect(m_titleField, &EventTitleField::textWritten, this,
            [this](const QString& text) { m_model->summary = text; });
    connect(m_titleField, &EventTitleField::committedChange, m_model, &EventEditorModel::applyTitleParse);
    connect(m_titleField, &EventTitleField::editingEnded, m_model, &EventEditorModel::commitParsedTitle);
    connect(m_titleField, &EventTitleField::submitted, m_model, &EventEditorModel::submitFromTitle);
    connect(m_titleField, &EventTitleField::cancelled, m_model, &EventEditorModel::requestCancel);
    return band;
}

QWidget* EventEditView::buildFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(22, 16, 22, 16);
    // The delete button exists only for an existing event, so its member is not set here for a new
    // one.
    if (m_model->isEditing()) {
        m_deleteButton = new QToolButton(footer);
        m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
        m_deleteButton->setAutoRaise(true);
        m_deleteButton->setIconSize(QSize(18, 18));
        showFollowingSymbol(m_deleteButton, QStringLiteral("trash"), 18, NamedColor::systemRed);
        LanguageTexts::bind(m_deleteButton, QStringLiteral("toolTip"), [this] {
            m_deleteButton->setToolTip(L(QStringLiteral("削除"), QStringLiteral("Delete")));
            m_deleteButton->setAccessibleName(m_deleteButton->toolTip());
        });
        connect(m_deleteButton, &QToolButton::clicked, m_model, &EventEditorModel::requestDelete);
        row->addWidget(m_deleteButton);
    }
    row->addStretch();
    // No button is the dialog's default: Return saves from the title field only (and on a focused
    // button), never from the place or the notes.
    m_cancelButton = new QPushButton(footer);
    LanguageTexts::text(m_cancelButton, QStringLiteral("キャンセル"), QStringLiteral("Cancel"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, m_model, &EventEditorModel::requestCancel);
    row->addWidget(m_cancelButton);
    m_saveButton = new QPushButton(footer);
    if (m_model->isEditing()) {
        LanguageTexts::text(m_saveButton, QStringLiteral("保存"), QStringLiteral("Save"));
    } else {
        LanguageTexts::text(m_saveButton, QStringLiteral("作成"), QStringLiteral("Create"));
    }
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setAutoDefault(false);
    connect(m_saveButton, &QPushButton::clicked, m_model, &EventEditorModel::requestSave);
    row->addWidget(m_saveButton);
    for (QPushButton* button : {m_cancelButton, m_saveButton}) {
        button->setFont(AppFont::font(13, QFont::Medium));
        button->setMinimumHeight(30);
    }
    return footer;
}

QWidget* EventEditView::formRow(const QString& symbol, QWidget* content, Qt::Alignment alignment,
                                int padding) {
    auto* frame = new QWidget(this);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, padding, 0, padding);
    layout->setSpacing(12);
    auto* icon = new QLabel(frame);
    icon->setFixedWidth(22);
    icon->setAlignment(Qt::AlignCenter);
    // The label is remembered with its symbol's name so that tint() can draw it again in another
    // colour. Without a symbol the label stays as an empty column 22 wide, which keeps the
    // contents of all rows aligned.
    if (!symbol.isEmpty()) {
        m_symbols.append({icon, symbol});
        icon->setPixmap(symbolPixmap(symbol, 15, calendarTint(), devicePixelRatioF()));
    }
    layout->addWidget(icon, 0, alignment);
    if (content) {
        layout->addWidget(content, 1, alignment);
    }
    return frame;
}

// Wraps one row in a frame that can be hidden together with its divider. The frame and the inner
// layout are filed under the slot's number: showSlots hides the first, slotHasContent counts the
// second. A null content gives an empty body, which a row can be put into later.
QWidget* EventEditView::addSlot(QVBoxLayout* form, int slot, QWidget* content, bool divider) {
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("slot%1").arg(slot));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    if (content) {
        body->addWidget(content);
    }
    layout->addLayout(body);
    if (divider) {
        // The inset of 34 is the symbol's column of 22 plus the spacing of 12 in formRow, so the
        // line starts exactly under the contents. A change to either number there has to be made
        // here too.
        layout->addWidget(new RowDivider(0.25, 34, frame));
    }
    form->addWidget(frame);
    m_slots.insert(slot, frame);
    m_slotBodies.insert(slot, body);
    return frame;
}

// The calls are in the order of the form from top to bottom. Each number from 1 to kCount must be
// added here, because showSlots and visibleSlots look all of them up and use the result without a
// test.
void EventEditView::buildSlots(QVBoxLayout* form) {
    using namespace EditorSlots;
    // The rows of the meeting link, the reply and the copies exist only where the event can show them.
    addSlot(form, meetingLink, meetingLinkRow(), true);
    addSlot(form, dateTime, dateTimeRow(), false);
    // A divider in a slot of its own has its own show rule, so it can be hidden or shown apart
    // from the row above it. Rows added with `true` carry their divider along instead.
    addSlot(form, dateTimeDivider, nullptr, true);
    addSlot(form, conflicts, conflictBannerRow(), true);
    addSlot(form, alert, alertRow(), false);
    addSlot(form, alertDivider, nullptr, true);
    addSlot(form, repeat, repeatRow(), true);
    auto* zoomBadge = new ZoomBadge(16, this);
    addSlot(form, zoom,
            switchRow({QStringLiteral("Zoomミーティング"), QStringLiteral("Zoom meeting")}, zoomBadge,
                      {QStringLiteral("保存時にZoomリンクを発行し、メモに追加します"),
                       QStringLiteral("Creates a Zoom link when you save and adds it to the notes")},
                      brandColor(MeetingProvider::zoom).toQColor(), &m_zoomSwitch, &m_zoomHelp),
            true);
    auto* meetBadge = new MeetingBadge(MeetingProvider::googleMeet, 16, this);
    addSlot(form, googleMeet,
            switchRow({QStringLiteral("Google Meet を追加"), QStringLiteral("Add Google Meet")}, meetBadge,
                      {QStringLiteral("保存時に Google Meet リンクを発行します"),
                       QStringLiteral("Creates a Google Meet link when you save")},
                      brandColor(MeetingProvider::googleMeet).toQColor(), &m_meetSwitch, &m_meetHelp),
            true);
    // switchRow hands back the switches through the pointers passed above, so naming and
    // connecting them has to wait until both calls are done.
    m_zoomSwitch->setObjectName(QStringLiteral("zoomSwitch"));
    m_meetSwitch->setObjectName(QStringLiteral("googleMeetSwitch"));
    connect(m_zoomSwitch, &ToggleSwitch::clicked, m_model, [this](bool on) { m_model->isZoomMeeting = on; });
    connect(m_meetSwitch, &ToggleSwitch::clicked, m_model, [this](bool on) { m_model->addGoogleMeet = on; });
    addSlot(form, location, locationRow(), false);
    addSlot(form, locationDivider, nullptr, true);
    addSlot(form, map, mapRow(), true);
    addSlot(form, travelTime, travelTimeRow(), true);
    addSlot(form, reply, replyRow(), true);
    addSlot(form, guests, guestsRow(), false);
    addSlot(form, guestsDivider, nullptr, true);
    addSlot(form, calendar, calendarRow(), false);
    addSlot(form, calendarDivider, nullptr, true);
    addSlot(form, mirrors, mirrorsRow(), true);
    addSlot(form, notes, notesRow(), false);
}

bool EventEditView::slotHasContent(int slot) const {
    static const QList<int> dividers{EditorSlots::dateTimeDivider, EditorSlots::alertDivider,
                                     EditorSlots::locationDivider, EditorSlots::guestsDivider,
                                     EditorSlots::calendarDivider};
    // A divider slot has an empty body by design, so without this list it would count as a row
    // that is still missing and stay hidden.
    return dividers.contains(slot) || m_slotBodies.value(slot)->count() > 0;
}

QList<int> EventEditView::visibleSlots() const {
    QList<int> shown;
    for (int slot = 1; slot <= EditorSlots::kCount; ++slot) {
        // isHidden tells whether the slot itself was hidden, whatever its parents do. isVisible
        // would be false for every slot until the dialog is on screen.
        if (!m_slots.value(slot)->isHidden()) {
            shown.append(slot);
        }
    }
    return shown;
}

// Connects each of the model's signals to the methods that redraw what it concerns, then draws
// everything once. Some signals feed several methods: dialogsChanged, for example, reaches the
// saving panel, the questions and the template dialog.
void EventEditView::followModel() {
    connect(m_model, &EventEditorModel::titleChanged, this, &EventEditView::showTitle);
    connect(m_model, &EventEditorModel::scheduleChanged, this, &EventEditView::showSchedule);
    connect(m_model, &EventEditorModel::detailsChanged, this, &EventEditView::showDetails);
    connect(m_model, &EventEditorModel::calendarChanged, this, &EventEditView::showCalendar);
    connect(m_model, &EventEditorModel::dialogsChanged, this, &EventEditView::showSaving);
    connect(m_model, &EventEditorModel::dialogsChanged, this, &EventEditView::showDialogs);
    connect(m_model, &EventEditorModel::changed, this, &EventEditView::showSlots);
    connect(m_model, &EventEditorModel::dismissRequested, this, &EventEditView::dismiss);
    connect(m_model, &EventEditorModel::meetingChanged, this, &EventEditView::showMeetings);
    connect(m_model, &EventEditorModel::detailsChanged, this, &EventEditView::showMeetings);
    connect(m_model, &EventEditorModel::dialogsChanged, this, &EventEditView::showTemplateAlert);
    // Every text made from the model is made again in the new language; the fixed ones are bound.
    LanguageTexts::follow(this, [this] {
        // Both records of what is on display are emptied first, so that rows whose data stayed the
        // same are not taken for up to date. The title is left out below because it is the user's
        // own text and has no translation.
        m_shownGuests.clear();
        m_mirrorOrder.clear();
        showSchedule();
        showDetails();
        showCalendar();
        showGuests();
        showConflicts();
        showMeetings();
        showMirrors();
    });
    // The signals only announce later changes, so the first values are shown by hand. showSlots
    // comes last because it counts the contents of the slots as they stand at that moment.
    showTitle();
    showSchedule();
    showDetails();
    showCalendar();
    showSaving();
    showGuests();
    showConflicts();
    showMeetings();
    showMirrors();
    showSlots();
}

void EventEditView::showTitle() {
    const QString& summary = m_model->summary.value();
    // The field is written only when it differs from the model, so the user's own typing does not
    // come back and disturb the cursor.
    if (m_titleField->visibleText() != summary) {
        m_titleField->setOwnerText(summary);
    }
    m_titlePlaceholder->setVisible(summary.isEmpty());
    m_saveButton->setEnabled(m_model->canSave());
}

void EventEditView::showSaving() {
    // Asked here as well as in showTitle, since a change of the title and the start or end of a
    // save arrive through different signals.
    m_saveButton->setEnabled(m_model->canSave());
    m_savingOverlay->setVisible(m_model->saving.value());
    // isVisible stays false while the dialog itself is not on screen, so the panel is placed only
    // when it can be seen. showEvent and resizeEvent call this method again to make up for that.
    if (m_savingOverlay->isVisible()) {
        m_savingOverlay->adjustSize();
        // Centres the panel. Its margins of 24 on both sides and the bar of 120 make it 168 wide,
        // so in a dialog 500 wide it starts at (500 - 168) / 2 = 166.
        m_savingOverlay->move((width() - m_savingOverlay->width()) / 2,
                              (height() - m_savingOverlay->height()) / 2);
        m_savingOverlay->raise();
    }
}

void EventEditView::showSlots() {
    const EditorSlotConditions conditions = m_model->slotConditions();
    for (int slot = 1; slot <= EditorSlots::kCount; ++slot) {
        // A frame whose row is not there yet stays out of sight, divider and all.
        m_slots.value(slot)->setHidden(!EditorSlots::isShown(slot, conditions) || !slotHasContent(slot));
    }
}

QColor EventEditView::calendarTint() const {
    const std::optional<QString> hex = m_model->calendarColorHex();
    // A calendar without a colour is drawn in the palette's accent. That accent can change with
    // the look of the system, which is why changeEvent calls showCalendar in this case.
    return hex ? colorFromHex(*hex).toQColor() : palette().color(QPalette::Highlight);
}

void EventEditView::tint() {
    const QColor color = calendarTint();
    static_cast<HeaderBand*>(m_header)->setColor(color);
    m_headerDot->setPixmap(dotPixmap(color, 7, devicePixelRatioF()));
    setTextColor(m_headerLabel, color);
    setTextColor(m_templatesButton, color);
    m_templatesButton->setIcon(
        QIcon(symbolPixmap(QStringLiteral("doc.on.doc"), 12, color, devicePixelRatioF())));
    // Covers each symbol that formRow has drawn so far. A row built later takes the current colour
    // by itself, as formRow asks calendarTint too.
    for (const auto& [label, symbol] : std::as_const(m_symbols)) {
        label->setPixmap(symbolPixmap(symbol, 15, color, devicePixelRatioF()));
    }
    // The colour is part of the style sheet's text, so the sheet is set again for each new colour.
    // The disabled state uses the same colour at 0.45 of its strength, so the button pales without
    // changing hue.
    m_saveButton->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border: none; border-radius: 6px;"
                       " padding: 5px 18px; }"
                       "QPushButton:disabled { background-color: %2; color: rgba(255, 255, 255, 170); }")
            .arg(color.name(QColor::HexRgb), styleSheetColor(withAlpha(color, 0.45))));
}

void EventEditView::dismiss() {
    // The owner's callback may delete the editor. The guarded pointer turns null then, and nothing
    // of the object is touched after the callback.
    QPointer<EventEditView> self(this);
    if (!m_dismissed) {
        // Set before the callback runs, so that a callback which leads back here does not call the
        // owner a second time.
        m_dismissed = true;  // the owner hears of it once, however the editor ends
        if (m_onDismiss) {
            m_onDismiss();
        }
    }
    if (self && isVisible()) {
        // The base class is named on purpose: this class's own reject() would ask the model to
        // cancel again instead of closing the window.
        QDialog::reject();
    }
}

// Escape and the window's close button: the model closes the editor, after asking when something was
// changed.
void EventEditView::reject() {
    // Nothing closes here. The window goes only when the model answers with dismissRequested,
    // which leads to dismiss().
    m_model->requestCancel();
}

void EventEditView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The panel is outside the layout, so it has to be centred again by hand.
    showSaving();
}

void EventEditView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    showSaving();
}

void EventEditView::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A palette change can arrive while the editor is still being built, hence the test for the
    // guest widgets before they are redrawn.
    if (event->type() == QEvent::PaletteChange && m_guestChips && m_addGuest) {
        m_shownGuests.clear();  // the chips are drawn again in the colours of the new look
        showGuests();
        if (!m_model->calendarColorHex()) {
            showCalendar();  // without a colour of its own the calendar is drawn in the palette's accent
        }
    }
}

// ---- questions

QMessageBox* EventEditView::openQuestion(EditorDialog (EventEditorModel::*question)() const,
                                         const QString& objectName, QPointer<QMessageBox>* shown) {
    // Asked once here for the number, roles and actions of the buttons, and again in the bound
    // function below for the words. `question` is a member function, so each call gives the texts
    // for the current state.
    const EditorDialog dialog = (m_model->*question)();
    QMessageBox* box = newAlertBox(this);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // More than two buttons means a choice between ways to go on, so three give the question mark.
    // A single action beside its cancel button gets the warning sign.
    box->setIcon(dialog.buttons.size() > 2 ? QMessageBox::Question : QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    QHash<QAbstractButton*, EditorDialog::Action> actions;
    QList<QPushButton*> buttons;
    for (const EditorDialog::Button& button : dialog.buttons) {
        // The button starts without a text; the bound function fills it in. The map remembers its
        // action, as the box reports only which button was clicked.
        QPushButton* pushButton = box->addButton(QString(), boxRole(button.role));
        actions.insert(pushButton, button.action);
        buttons.append(pushButton);
        if (button.role == EditorDialog::Role::cancel) {
            // The safe answer is Return's and Escape's: a destructive one needs its own click or key.
            box->setEscapeButton(pushButton);
            box->setDefaultButton(pushButton);
        }
    }
    // The question is asked again in the new language, with the same buttons.
    LanguageTexts::bind(box, QStringLiteral("question"), [this, box, question, buttons] {
        const EditorDialog asked = (m_model->*question)();
        box->setWindowTitle(asked.title);
        box->setText(asked.title);
        box->setInformativeText(asked.message);
        if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            informative->setTextFormat(Qt::PlainText);  // the message may be an event's title
        }
        // Buttons are matched by position, so the question has to list them in the same order each
        // time. The double limit keeps the loop inside both lists if their lengths differ.
        for (qsizetype i = 0; i < buttons.size() && i < asked.buttons.size(); ++i) {
            buttons[i]->setText(menuText(asked.buttons[i].title));
        }
    });
    // However the box closes, the model hears one answer: the button chosen, else "Cancel".
    connect(box, &QMessageBox::finished, this, [this, box, actions, shown] {
        *shown = nullptr;
        // Closing without a click leaves a button that is not in the map, or none, and the lookup
        // then falls back to cancel.
        const EditorDialog::Action action = actions.value(box->clickedButton(), EditorDialog::Action::cancel);
        (void)m_model->perform(action);
    });
    openAlert(box);
    return box;
}

void EventEditView::showDialogs() {
    struct Question {
        bool asked;
        // A reference to the view's own member, not a copy. The address passed to openQuestion
        // therefore stays valid after this array is gone, when the box's finished handler writes
        // to it.
        QPointer<QMessageBox>& box;
        EditorDialog (EventEditorModel::*dialog)() const;
        QString name;
    };
    // Pairs each flag of the model with its box and its texts, so one loop serves all the
    // questions. A further question needs only another entry here and its member.
    const Question questions[] = {
        {m_model->showDeleteConfirm.value(), m_deleteBox, &EventEditorModel::deleteConfirmDialog,
         QStringLiteral("deleteConfirm")},
        {m_model->showInviteConfirm.value(), m_inviteBox, &EventEditorModel::inviteConfirmDialog,
         QStringLiteral("inviteConfirm")},
        {m_model->showRecurrenceScope.value(), m_scopeBox, &EventEditorModel::recurrenceScopeDialog,
         QStringLiteral("recurrenceScope")},
        {m_model->showDiscardConfirm.value(), m_discardBox, &EventEditorModel::discardConfirmDialog,
         QStringLiteral("discardConfirm")},
    };
    for (const Question& question : questions) {
        // Only differences between flag and box lead to action: a raised flag without a box opens
        // one, a lowered flag with a box closes it. Repeated signals therefore change nothing.
        if (question.asked && !question.box) {
            question.box = openQuestion(question.dialog, question.name, &question.box);
        } else if (!question.asked && question.box) {
            QMessageBox* box = std::exchange(question.box, nullptr);
            // Must come before close(), which emits finished. Otherwise the handler would report a
            // cancel the user never gave.
            box->disconnect(this);  // withdrawn by the model: no answer to give
            box->close();
        }
    }
}
