/*
 * Lays out the sidebar once, as a scrolling column of sections above a fixed status bar, and then
 * keeps each part in step with the application state through its signals. Account and source
 * groups are keyed widgets that updateGroups() creates, refills and orders, while the slots for
 * tasks, subscriptions and news take widgets from placeSection() and follow their visibility
 * through an event filter. Adding a calendar runs from a remembered target through a sheet that
 * edits two drafts to a commit or a cancel. Longer work runs in coroutines that hold guarded
 * pointers, because the view may be gone when they resume.
 */
#include "views/sidebar/sidebar_view.h"
#include "views/source_label.h"

#include "foundation/color_text.h"
#include "foundation/text_chooser.h"
#include "logic/sidebar_rules.h"
#include "state/app_state.h"
#include "views/sidebar/keyed_widgets.h"
#include "views/sidebar/sidebar_action_button.h"
#include "views/sidebar/sidebar_add_calendar_sheet.h"
#include "views/sidebar/sidebar_group.h"
#include "views/sidebar/state_task.h"
#include "views/style/app_font.h"
#include "views/style/busy_indicator.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/palette_change.h"
#include "views/style/state_view_style.h"
#include "views/style/symbol_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Edge of the account picture in logical pixels; accountAvatar() multiplies it by the screen's
// pixel ratio.
constexpr int kAvatar = 20;
constexpr int kPersonSymbol = 16;
constexpr int kStatusDot = 7;
constexpr double kStatusSize = 12;
const QString kDefaultCalendarColor = QStringLiteral("#4285F4");

// The status bar's coloured circle, in the named colour for the palette it is drawn in.
class StatusDot final : public QWidget {
public:
    explicit StatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(kStatusDot, kStatusDot); }
    // Keeps the colour's name and not a resolved colour, and repaints only when the name changes,
    // so updateStatus() may call it freely.
    void setColor(NamedColor color) {
        if (color != m_color) {
            m_color = color;
            update();
        }
    }
    // Resolved anew on each call against this widget, so a repaint after a change of palette picks
    // up the fitting shade without setColor().
    [[nodiscard]] QColor color() const { return namedColor(m_color, this); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A painter starts out with a pen, which would draw an outline around the disc.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color());
        painter.drawEllipse(rect());
    }

private:
    NamedColor m_color = NamedColor::systemGreen;
};

// The button comes without text or font; restyle() supplies both.
SidebarActionButton* plainButton(QWidget* parent, const QString& name, const QString& symbol) {
    auto* button = new SidebarActionButton(symbol, parent);
    button->setObjectName(name);
    return button;
}

// The layout is always a QVBoxLayout. The constructor relies on that when it casts the layouts of
// the account and source boxes.
QWidget* section(QWidget* parent, const QString& name) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

// A button beside its small progress indicator, which shows only while the work runs.
QWidget* buttonRow(QWidget* parent, SidebarActionButton* button, BusyIndicator* progress) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both widgets were created under another parent; from here on the row owns them, and hiding
    // the row hides both.
    button->setParent(row);
    progress->setParent(row);
    // An explicit hide keeps the indicator hidden when the row is shown, until setAddingAccount()
    // or setAddingSystemCalendars() shows it.
    progress->hide();
    layout->addWidget(button, 1);
    layout->addWidget(progress);
    return row;
}

}  // namespace

// Creates the sections in the order in which they appear, still without texts, then connects the
// signals and fills everything at the end. The update functions use the widgets without checking
// them, so new widgets must be made before those last calls.
SidebarView::SidebarView(AppState& state, std::function<void()> onAddEvent, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_onAddEvent(std::move(onAddEvent)),
      m_collapsedGroupsRaw(Persisted<QString, SidebarView>::load(QStringLiteral("collapsedCalGroups"),
                                                                 QString(), {}, {}, state.preferences())),
      m_addCalColor(colorFromHex(kDefaultCalendarColor).toQColor()) {
    setObjectName(QStringLiteral("sidebar"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sidebarList"));
    // Makes the content follow the width of the viewport. Without it the content would keep its
    // own width, and there is no horizontal scroll bar to reach the rest.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("sidebarSections"));
    m_sections = new QVBoxLayout(content);
    m_sections->setContentsMargins(10, 10, 10, 10);
    m_sections->setSpacing(10);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which switches the fill on for the widget it is given. With both
    // fills off, the view's own background from restyle() shows through.
    content->setAutoFillBackground(false);

    // 1. New Event and Import.
    QWidget* header = section(content, QStringLiteral("headerButtons"));
    m_newEvent = plainButton(header, QStringLiteral("newEventButton"), QStringLiteral("plus.circle.fill"));
    m_import = plainButton(header, QStringLiteral("importButton"), QStringLiteral("square.and.arrow.down"));
    header->layout()->addWidget(m_newEvent);
    header->layout()->addWidget(m_import);
    connect(m_newEvent, &QAbstractButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (m_onAddEvent) {
            m_onAddEvent();
        }
    });
    connect(m_import, &QAbstractButton::clicked, this, [this] { m_state.openImportSheet(); });
    m_sections->addWidget(header);

    // 2. Tasks.
    m_slots[size_t(Slot::tasks)] = section(content, QStringLiteral("tasksSlot"));
    m_sections->addWidget(m_slots[size_t(Slot::tasks)]);
    m_slots[size_t(Slot::tasks)]->hide();  // until a section is placed there

    // 3. The account shown, in the single-account display with two or more accounts.
    m_pickerSection = section(content, QStringLiteral("accountPickerSection"));
    m_picker = new QComboBox(m_pickerSection);
    m_picker->setObjectName(QStringLiteral("accountPicker"));
    m_pickerSection->layout()->addWidget(m_picker);
    // QComboBox sends this signal only for a choice made by the user, so refilling the list in
    // updatePicker() does not select an account in the state.
    connect(m_picker, &QComboBox::activated, this,
            [this](int index) { m_state.selectViewingAccount(m_picker->itemData(index).toString()); });
    m_sections->addWidget(m_pickerSection);

    // 4. and 5. The account groups, then the source groups.
    m_accountBox = section(content, QStringLiteral("accountGroups"));
    m_accountLayout = static_cast<QVBoxLayout*>(m_accountBox->layout());
    m_sections->addWidget(m_accountBox);
    m_sourceBox = section(content, QStringLiteral("sourceGroups"));
    m_sourceLayout = static_cast<QVBoxLayout*>(m_sourceBox->layout());
    m_sections->addWidget(m_sourceBox);

    // 6. and 7. Subscriptions and news.
    m_slots[size_t(Slot::subscriptions)] = section(content, QStringLiteral("subscriptionsSlot"));
    m_sections->addWidget(m_slots[size_t(Slot::subscriptions)]);
    m_slots[size_t(Slot::news)] = section(content, QStringLiteral("newsSlot"));
    m_sections->addWidget(m_slots[size_t(Slot::news)]);
    m_slots[size_t(Slot::subscriptions)]->hide();
    m_slots[size_t(Slot::news)]->hide();

    // 8. The connect buttons.
    QWidget* connectSection = section(content, QStringLiteral("connectButtons"));
    m_addAccount =
        plainButton(connectSection, QStringLiteral("addAccountButton"), QStringLiteral("person.badge.plus"));
    m_addAccountProgress = new BusyIndicator(0.6, connectSection);
    connectSection->layout()->addWidget(buttonRow(connectSection, m_addAccount, m_addAccountProgress));
    m_useLocal = plainButton(connectSection, QStringLiteral("useLocalCalendarsButton"),
                             QStringLiteral("desktopcomputer"));
    m_useLocalProgress = new BusyIndicator(0.6, connectSection);
    m_useLocalRow = buttonRow(connectSection, m_useLocal, m_useLocalProgress);
    connectSection->layout()->addWidget(m_useLocalRow);
    connect(m_addAccount, &QAbstractButton::clicked, this, &SidebarView::startAddAccount);
    connect(m_useLocal, &QAbstractButton::clicked, this, &SidebarView::startUseLocalCalendars);
    m_sections->addWidget(connectSection);
    // Takes up the spare height of a tall window, so the sections stay together at the top.
    m_sections->addStretch(1);
    outer->addWidget(m_scroll, 1);

    // The status bar, below the list.
    m_statusBar = new QWidget(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setAutoFillBackground(true);
    // Filled from the Base role, so the theme background that restyle() puts into the Window role
    // colours the list but not this bar.
    m_statusBar->setBackgroundRole(QPalette::Base);
    auto* bar = new QHBoxLayout(m_statusBar);
    bar->setContentsMargins(14, 8, 14, 8);
    m_statusDot = new StatusDot(m_statusBar);
    m_statusLabel = new QLabel(m_statusBar);
    m_statusLabel->setObjectName(QStringLiteral("statusLine"));
    m_statusLabel->setTextFormat(Qt::PlainText);
    bar->addWidget(m_statusDot);
    bar->addWidget(m_statusLabel);
    bar->addStretch(1);
    outer->addWidget(m_statusBar);

    connect(&m_state, &AppState::accountsChanged, this, [this] {
        updateGroups();
        updatePicker();
        updateStatus();
    });
    // Use of the local calendars shows in three places: their groups, the button that offers them
    // and the status line.
    connect(&m_state, &AppState::calendarsChanged, this, [this] {
        updateGroups();
        updateConnectButtons();
        updateStatus();
    });
    connect(&m_state, &AppState::settingsChanged, this, [this] {
        updateGroups();  // the default account decides whose picture shows
        updateConnectButtons();
        updateStatus();
    });
    connect(&m_state, &AppState::statusChanged, this, &SidebarView::updateStatus);
    connect(&m_state, &AppState::appearanceChanged, this, &SidebarView::restyle);
    onPaletteChange(this, [this] { restyle(); });  // the desktop turning light or dark
    LanguageTexts::follow(this, [this] {
        restyle();
        updateGroups();
    });

    // Also fills the status bar, since restyle() ends with updateStatus(). No groups exist yet at
    // this point; updateGroups() creates them next.
    restyle();
    updateGroups();
    updatePicker();
    updateConnectButtons();
}

SidebarView::~SidebarView() = default;

// Moves the widget into its place, which becomes its parent and owner. A widget that has not been
// shown yet also reports isHidden(), so the explicit flag is tested too: only a deliberate hide
// keeps the place closed.
void SidebarView::placeSection(Slot slot, QWidget* widget) {
    QWidget* place = slotWidget(slot);
    // A section that hid itself (it has nothing to show) stays hidden, and so does its place, which
    // follows the section from now on: a hidden section leaves no gap in the list.
    const bool shown = !(widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden());
    // Changing the parent hides a widget, which is why its state is read before this and restored
    // after it.
    widget->setParent(place);
    place->layout()->addWidget(widget);
    widget->setVisible(shown);
    place->setVisible(shown);
    // Installed last, when the section and its place already agree; later changes arrive through
    // eventFilter().
    widget->installEventFilter(this);
}

// Watches the events sent when a section itself is shown or hidden relative to its parent. A plain
// Show event would not do: it does not come while the place is hidden, so a section that reappears
// could not open its place again. The events are only observed and passed on.
bool SidebarView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        for (QWidget* place : m_slots) {
            if (watched->parent() == place) {
                place->setVisible(event->type() == QEvent::ShowToParent);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* SidebarView::slotWidget(Slot slot) const {
    return m_slots[size_t(slot)];
}

// Parsed from the stored text on each call; there is no second copy that could differ from it.
QSet<QString> SidebarView::collapsedGroups() const {
    return collapsedGroupKeys(m_collapsedGroupsRaw.value());
}

void SidebarView::toggleGroupCollapsed(const QString& key) {
    m_collapsedGroupsRaw.assign(toggledCollapsedGroups(m_collapsedGroupsRaw.value(), key), *this);
    updateGroups();
}

// Starts a new request. Both drafts are reset before the sheet is made, because the sheet takes
// its first name and colour from them. The two optional ids say where the calendar goes and are
// handed on unread to createCalendar().
void SidebarView::beginAddCalendar(std::optional<QString> google, std::optional<QString> eventKitSourceId,
                                   QString label) {
    m_addCalName.clear();
    m_addCalColor = colorFromHex(kDefaultCalendarColor).toQColor();
    m_addCalTarget =
        AddCalTarget{QUuid::createUuid(), std::move(google), std::move(eventKitSourceId), std::move(label)};
    presentAddCalendarSheet(*m_addCalTarget);
}

// Closes a sheet that is still open first, so there is at most one. The sheet's edits are written
// back to the drafts, and commitAddCalendar() reads those drafts and not the sheet.
void SidebarView::presentAddCalendarSheet(const AddCalTarget& target) {
    closeAddCalendarSheet();
    auto* sheet = new SidebarAddCalendarSheet(
        target.label, m_addCalName, m_addCalColor, [this] { commitAddCalendar(); },
        [this] { cancelAddCalendar(); }, SidebarAddCalendarSheet::presetColors(), window());
    connect(sheet, &SidebarAddCalendarSheet::nameChanged, this, &SidebarView::setAddCalName);
    connect(sheet, &SidebarAddCalendarSheet::colorChanged, this, &SidebarView::setAddCalColor);
    m_addCalSheet = sheet;
    sheet->open();
}

SidebarAddCalendarSheet* SidebarView::addCalendarSheet() const {
    return m_addCalSheet;
}

// The member is cleared before finish(), so a call that comes back here in the meantime finds no
// sheet and does nothing.
void SidebarView::closeAddCalendarSheet() {
    if (SidebarAddCalendarSheet* sheet = m_addCalSheet) {
        m_addCalSheet = nullptr;
        sheet->finish();
        // It may be in the middle of its own click or key press.
        sheet->deleteLater();
    }
}

// The target is the mark of an open request. The first call resets it, so a second one, from a
// quick double click for instance, returns here and creates no second calendar.
void SidebarView::commitAddCalendar() {
    if (!m_addCalTarget) {
        return;
    }
    // Copied before the target is reset and the sheet closed; the work below then depends on
    // neither the request nor this view.
    const AddCalTarget target = *m_addCalTarget;
    const QString name = m_addCalName;
    const QString colorHex = hexString(m_addCalColor);
    m_addCalTarget.reset();
    closeAddCalendarSheet();
    startStateTask(m_state, [target, name, colorHex](AppState& state) {
        return state.createCalendar(name, target.google, target.eventKitSourceId, colorHex);
    });
}

// Dropping the target also disarms a later commit. The drafts stay as they are until
// beginAddCalendar() resets them.
void SidebarView::cancelAddCalendar() {
    m_addCalTarget.reset();
    closeAddCalendarSheet();
}

// The state holds a single picture, so only one account may show it: the default account or, when
// none is set, the first in the list. With no default and no accounts the answer is false for
// every address.
bool SidebarView::showsProfilePicture(const QString& email) const {
    std::optional<QString> own = m_state.defaultAccount.value();
    if (!own && !m_state.accounts->isEmpty()) {
        own = m_state.accounts->first().email;
    }
    return own && *own == email && m_state.userAvatar->has_value();
}

// Returns the user's picture cut to a circle, or else a person symbol in the palette's label
// colour. Either is made for the pixel ratio of the widget's present screen, so a pixmap from an
// earlier screen or palette should not be reused.
QPixmap SidebarView::accountAvatar(const QString& email) const {
    const qreal ratio = devicePixelRatioF();
    if (!showsProfilePicture(email)) {
        return symbolPixmap(QStringLiteral("person.crop.circle"), kPersonSymbol,
                            namedColor(NamedColor::label, this), ratio);
    }
    // Scaled to fill the square, clipped to a circle.
    const QSize pixels = QSize(kAvatar, kAvatar) * ratio;
    // Expanding keeps the proportions and covers the whole square, so the longer side sticks out.
    // At ratio 2 the square is 40 by 40 pixels, and a picture of 200 by 100 becomes 80 by 40.
    const QImage picture =
        m_state.userAvatar->value().scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap avatar(pixels);
    // A new pixmap has undefined contents; this leaves the corners outside the circle clear.
    avatar.fill(Qt::transparent);
    {
        // The painter has a block of its own so that it has finished before the pixmap is changed
        // and returned below.
        QPainter painter(&avatar);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(QPointF(0, 0), QSizeF(pixels)));
        painter.setClipPath(circle);
        // Centres the overhang. For the 80 by 40 picture on the 40 by 40 square the offset is -20
        // and 0, which cuts 20 pixels from each side.
        painter.drawImage(
            QPointF((pixels.width() - picture.width()) / 2.0, (pixels.height() - picture.height()) / 2.0),
            picture);
    }
    // Set only after drawing, which counts in device pixels. Set earlier, it would make the
    // painter scale the coordinates a second time. At ratio 2 the 40 pixels now show as 20.
    avatar.setDevicePixelRatio(ratio);
    return avatar;
}

// Taken from the layout, which gives the order on screen. The cast requires that nothing but
// groups is ever added to this layout.
QList<SidebarGroup*> SidebarView::accountGroups() const {
    QList<SidebarGroup*> groups;
    for (int i = 0; i < m_accountLayout->count(); ++i) {
        groups.append(static_cast<SidebarGroup*>(m_accountLayout->itemAt(i)->widget()));
    }
    return groups;
}

QList<SidebarGroup*> SidebarView::sourceGroups() const {
    QList<SidebarGroup*> groups;
    for (int i = 0; i < m_sourceLayout->count(); ++i) {
        groups.append(static_cast<SidebarGroup*>(m_sourceLayout->itemAt(i)->widget()));
    }
    return groups;
}

// Sorts the calendars by owner in one pass, then lets syncKeyedWidgets() match the groups to the
// accounts and sources. Existing groups are updated in place where the key still matches.
void SidebarView::updateGroups() {
    // The calendars of each group, in the order of the state's list: Google calendars by their account,
    // local ones by their source's title.
    QHash<QString, QList<CalendarInfo>> google;
    QHash<QString, QList<CalendarInfo>> local;
    for (const CalendarInfo& calendar : m_state.calendars.value()) {
        (calendar.provider == CalendarProvider::google ? google : local)[calendar.accountEmail].append(
            calendar);
    }

    const qsizetype accounts = syncKeyedWidgets(
        m_accountGroups, m_state.sidebarAccounts(), m_accountLayout,
        [](const GoogleAccount& account) { return account.email; },
        [&](const GoogleAccount& account) {
            // The group is filled at once, since the update function below serves only groups that
            // already exist. An account without calendars gets an empty list from value().
            auto* group = new SidebarGroup(m_state, *this, account, m_accountBox);
            group->refresh(google.value(account.email));
            return group;
        },
        [&](SidebarGroup* group, const GoogleAccount& account) {
            group->setAccount(account);
            group->refresh(google.value(account.email));
        });
    m_accountBox->setVisible(accounts > 0);

    // The sources follow the sidebar's stored order, matched by their titles.
    const QList<EventKitSource> ordered =
        sidebarOrdered(m_state.eventKitSources.value(), m_state.sidebarAccountOrder.value(),
                       [](const EventKitSource& source) { return source.title; });
    const qsizetype sources = syncKeyedWidgets(
        m_sourceGroups, ordered, m_sourceLayout, [](const EventKitSource& source) { return source.id; },
        [&](const EventKitSource& source) {
            auto* group = new SidebarGroup(m_state, *this, source, m_sourceBox);
            group->refresh(local.value(source.title));
            return group;
        },
        [&](SidebarGroup* group, const EventKitSource& source) {
            group->setSource(source);
            group->refresh(local.value(source.title));
        });
    // An empty box is hidden, as it would otherwise still cost the column's spacing of 10.
    m_sourceBox->setVisible(sources > 0);
}

// Refills the picker from scratch, even while it is hidden. The account shown is the one the state
// names, or the first when it names none.
void SidebarView::updatePicker() {
    const QList<GoogleAccount>& accounts = m_state.accounts.value();
    const bool shown =
        m_state.accountDisplayMode.value() == AccountDisplayMode::single && accounts.size() >= 2;
    m_pickerSection->setVisible(shown);
    QString selected =
        m_state.viewingAccount->value_or(accounts.isEmpty() ? QString() : accounts.first().email);
    // Clearing and refilling change the current index several times; nobody should hear of these
    // passing states.
    const QSignalBlocker blocker(m_picker);
    m_picker->clear();
    for (const GoogleAccount& account : accounts) {
        m_picker->addItem(account.email, account.email);
    }
    // An address that is not in the list gives -1, which leaves the picker without a selection.
    m_picker->setCurrentIndex(m_picker->findData(selected));
}

// The offer disappears only when the setting is on and access is granted. With the setting on but
// no access the button stays, as it is the way to ask.
void SidebarView::updateConnectButtons() {
    m_useLocalRow->setVisible(!(m_state.showSystemCalendars.value() && m_state.eventKitAuthorized.value()));
}

QColor SidebarView::statusDotColor() const {
    return static_cast<StatusDot*>(m_statusDot)->color();
}

// The labels of the local sources whose calendars are listed, while local calendars are in use.
QStringList SidebarView::localSourcesInUse() const {
    QStringList labels;
    if (!m_state.showSystemCalendars.value() || !m_state.eventKitAuthorized.value()) {
        return labels;
    }
    const QList<CalendarInfo>& calendars = m_state.calendars.value();
    for (const EventKitSource& source : m_state.eventKitSources.value()) {
        // A source counts only if at least one listed calendar carries its title, so a source
        // without calendars is not named in the status line.
        const bool used = std::any_of(calendars.cbegin(), calendars.cend(), [&source](const CalendarInfo& c) {
            return c.provider == CalendarProvider::eventKit && c.accountEmail == source.title;
        });
        if (used) {
            labels.append(sourceDisplayName(source));
        }
    }
    return labels;
}

// Text and dot are worked out from the same input, so they describe the same moment. The fields
// are given by position and must keep the order of SidebarStatusInput.
void SidebarView::updateStatus() {
    const SidebarStatusInput input{m_state.accounts->size(), m_state.needsReauth->size(),
                                   m_state.isOffline.value(), m_state.errorMessage->has_value(),
                                   localSourcesInUse()};
    m_statusLabel->setText(sidebarStatusLine(input));
    // Green stands unless the rules answer orange or gray; the switch names every case it expects
    // and has no default.
    NamedColor dot = NamedColor::systemGreen;
    switch (sidebarStatusDot(input)) {
        case SidebarStatusDot::green:
            break;
        case SidebarStatusDot::orange:
            dot = NamedColor::systemOrange;
            break;
        case SidebarStatusDot::gray:
            dot = NamedColor::tertiaryLabel;
            break;
    }
    static_cast<StatusDot*>(m_statusDot)->setColor(dot);
}

// Sets everything that depends on language, font or theme, and leaves the choice of groups and
// sections alone. It may run any number of times.
void SidebarView::restyle() {
    // Behind the list: the theme's background; for the system theme (and a theme without one) the
    // window's own colour, inherited, so that it follows the light or dark look as it changes.
    const AppTheme theme = viewStyleOf(m_state).theme;
    QPalette palette;  // the one role; the rest follows the window
    if (theme.id != QStringLiteral("system") && theme.background) {
        palette.setColor(QPalette::Window, *theme.background);
    }
    setPalette(palette);

    const auto style = [](SidebarActionButton* button, double size, QFont::Weight weight,
                          const QString& text) {
        button->setFont(AppFont::pixelFont(size, weight));
        button->setText(text);
    };
    style(m_newEvent, 14, QFont::Medium, L(QStringLiteral("新しい予定"), QStringLiteral("New Event")));
    style(m_import, 13, QFont::Normal,
          L(QStringLiteral("予定をインポート"), QStringLiteral("Import Events")));
    m_import->setToolTip(
        L(QStringLiteral("PDF・Word・Excel・画像・Webページから予定を一括取り込み"),
          QStringLiteral("Import events in bulk from PDF, Word, Excel, images or a web page")));
    style(m_addAccount, 14, QFont::Normal,
          L(QStringLiteral("アカウントを追加"), QStringLiteral("Add Account")));
    style(m_useLocal, 14, QFont::Normal,
          L(QStringLiteral("このコンピュータのカレンダーを使う"),
            QStringLiteral("Use the calendars on this computer")));
    m_picker->setAccessibleName(L(QStringLiteral("表示アカウント"), QStringLiteral("Account shown")));
    m_statusLabel->setFont(AppFont::pixelFont(kStatusSize));
    followTextColor(m_statusLabel, TextTone::muted);
    // Groups hold their own fonts and texts, so each one is asked in turn.
    for (SidebarGroup* group : accountGroups() + sourceGroups()) {
        group->restyle();
    }
    updateStatus();
}

// The disabled button keeps a second click from starting another sign-in while the first is
// running.
void SidebarView::setAddingAccount(bool adding) {
    m_addingAccount = adding;
    m_addAccount->setEnabled(!adding);
    m_addAccountProgress->setVisible(adding);
}

// Works like setAddingAccount(). Once local calendars are in use, updateConnectButtons() hides the
// whole row, whatever the state of its indicator.
void SidebarView::setAddingSystemCalendars(bool adding) {
    m_addingSystemCalendars = adding;
    m_useLocal->setEnabled(!adding);
    m_useLocalProgress->setVisible(adding);
}

void SidebarView::startAddAccount() {
    setAddingAccount(true);
    // The lambda captures nothing and takes both pointers as parameters. Parameters are copied
    // into the coroutine and live as long as it does, while captures would vanish with the
    // temporary lambda at the first suspension.
    [](QPointer<SidebarView> view, QPointer<AppState> state) -> QCoro::Task<> {
        if (state) {
            co_await state->addGoogleAccount();
        }
        // Tested only after the wait, since the sidebar may have been destroyed meanwhile; the
        // guarded pointer is then null.
        if (view) {
            view->setAddingAccount(false);
        }
    }(this, &m_state);
}

// The click is the consent: the state asks nothing more.
void SidebarView::startUseLocalCalendars() {
    setAddingSystemCalendars(true);
    // Has the same form as startAddAccount(), for the same reasons of lifetime. The result of the
    // request is not looked at: the busy state ends whether access was granted or refused.
    [](QPointer<SidebarView> view, QPointer<AppState> state) -> QCoro::Task<> {
        if (state) {
            co_await state->requestCalendarAccess();
        }
        if (view) {
            view->setAddingSystemCalendars(false);
        }
    }(this, &m_state);
}
