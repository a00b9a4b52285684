/*
 * Builds one collapsible block of the sidebar and keeps it in step with the application state. The
 * constructors set the keys, build the widgets once and take the first record; after that, refresh
 * reads the collapsed, hidden and sign-in flags and adds or removes rows, notice and button to
 * match. Clicks leave the group's own flags alone: they go to the sidebar or the state, and the
 * result shows here when refresh next runs. Texts, fonts and colours are set apart from this, in
 * restyle, which build also uses for the first look.
 */
#include "views/sidebar/sidebar_group.h"

#include "foundation/text_chooser.h"
#include "platform/vdir_calendar_store.h"
#include "state/app_state.h"
#include "views/account_removal_question.h"
#include "views/sidebar/account_reauth_notice.h"
#include "views/sidebar/calendar_toggle_row.h"
#include "views/sidebar/keyed_widgets.h"
#include "views/sidebar/sidebar_group_header.h"
#include "views/sidebar/sidebar_view.h"
#include "views/sidebar/state_task.h"
#include "views/source_label.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/plain_widgets.h"
#include "views/style/symbol_icons.h"

#include <QAbstractButton>
#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr double kHiddenOpacity = 0.55;
constexpr int kGroupChevronSize = 9;
constexpr int kChevronFrame = 10;
constexpr int kGroupIconSize = 16;
constexpr double kGroupTitleSize = 13;
constexpr double kBadgeSize = 10;
constexpr int kMenuSymbol = 13;
constexpr double kFullAuthSize = 12;

// The header's collapse button: its content is the row of labels it holds, its whole rectangle takes
// clicks.
class GroupTitleButton final : public QAbstractButton {
public:
    // The layout of the labels inside supplies the size hint, so the fixed vertical policy holds
    // the button to the height of that row while its width may still change.
    explicit GroupTitleButton(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override is required; it draws nothing
    // because the child labels paint themselves.
    void paintEvent(QPaintEvent*) override {}
};

QString addCalendarText() {
    return L(QStringLiteral("新しいカレンダーを追加…"), QStringLiteral("Add a calendar…"));
}

}  // namespace

SidebarGroup::SidebarGroup(AppState& state, SidebarView& sidebar, const GoogleAccount& account,
                           QWidget* parent)
    : QWidget(parent), m_state(state), m_sidebar(sidebar), m_isAccount(true) {
    // Both keys must be set before build, which hands m_orderKey to the header and picks the icon
    // by it. setAccount has to follow build, as it writes to the label created there.
    m_orderKey = account.email;
    m_collapseKey = account.email;
    build();
    setAccount(account);
}

SidebarGroup::SidebarGroup(AppState& state, SidebarView& sidebar, const EventKitSource& source,
                           QWidget* parent)
    : QWidget(parent), m_state(state), m_sidebar(sidebar), m_isAccount(false) {
    m_orderKey = source.title;
    // Two sources with the same title but different identifiers still collapse separately, because
    // only the order goes by title.
    m_collapseKey = source.id;
    build();
    setSource(source);
}

// Runs once per group. m_isAccount must already be right, since it decides whether the sign-in
// button exists at all; for a source m_fullAuth stays null, and later code tests for that.
void SidebarGroup::build() {
    setObjectName(m_isAccount ? QStringLiteral("accountGroup") : QStringLiteral("sourceGroup"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 6);
    m_layout->setSpacing(0);

    m_header = new SidebarGroupHeader(m_state, m_orderKey, this);
    m_collapse = new GroupTitleButton(m_header);
    m_collapse->setObjectName(QStringLiteral("collapseButton"));
    auto* label = new QHBoxLayout(m_collapse);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(6);
    m_chevron = new QLabel(m_collapse);
    m_chevron->setFixedWidth(kChevronFrame);
    m_chevron->setAlignment(Qt::AlignCenter);
    m_icon = new QLabel(m_collapse);
    m_icon->setAlignment(Qt::AlignCenter);
    m_titleLabel = new QLabel(m_collapse);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setMinimumWidth(1);  // one line, cut off by the width
    m_badge = new QLabel(m_collapse);
    m_badge->setObjectName(QStringLiteral("hiddenBadge"));
    m_badge->hide();
    label->addWidget(m_chevron);
    label->addWidget(m_icon);
    label->addWidget(m_titleLabel, 1);
    label->addWidget(m_badge);
    // The effect is installed for good and only switched on and off. It covers the collapse button
    // alone, so the menu button keeps its full strength while the account is hidden.
    m_fade = new QGraphicsOpacityEffect(m_collapse);
    m_fade->setObjectName(QStringLiteral("hiddenFade"));
    m_fade->setOpacity(kHiddenOpacity);
    m_fade->setEnabled(false);
    m_collapse->setGraphicsEffect(m_fade);
    // Only the sidebar's set of collapsed keys changes here; m_collapsed and the chevron follow in
    // refresh.
    connect(m_collapse, &QAbstractButton::clicked, this,
            [this] { m_sidebar.toggleGroupCollapsed(m_collapseKey); });

    m_menuButton = new QToolButton(m_header);
    m_menuButton->setObjectName(QStringLiteral("groupMenuButton"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    hideMenuIndicator(m_menuButton);
    m_menuButton->setFocusPolicy(Qt::NoFocus);
    m_menu = new QMenu(m_menuButton);
    m_menuButton->setMenu(m_menu);
    // The menu stays empty until it is about to open, so its entries reflect the accounts and the
    // hidden flag of that moment.
    connect(m_menu, &QMenu::aboutToShow, this, &SidebarGroup::fillMenu);

    m_header->row()->addWidget(m_collapse, 1);
    m_header->row()->addWidget(m_menuButton);
    // The button covers most of the header and would take the mouse events itself, so the header
    // has to filter them to notice a drag that starts on the title.
    m_header->watchForDrag(m_collapse);

    // The context menu of the whole row holds the one entry.
    m_contextAddCalendar = new QAction(m_header);
    connect(m_contextAddCalendar, &QAction::triggered, this, &SidebarGroup::addCalendar);
    m_header->addAction(m_contextAddCalendar);
    m_header->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_rowsBox = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);

    m_layout->addWidget(m_header);
    m_layout->addWidget(m_rowsBox);
    if (m_isAccount) {
        m_fullAuth = new QPushButton(this);
        m_fullAuth->setObjectName(QStringLiteral("fullAuthButton"));
        m_fullAuth->setFlat(true);
        m_fullAuth->setFocusPolicy(Qt::NoFocus);
        m_fullAuth->hide();
        // The same reconnection as the notice's: the hint, the identity check, the default account kept.
        connect(m_fullAuth, &QPushButton::clicked, this, [this] {
            // The address is copied into the task, which gets the state as an argument and so
            // needs nothing from this group while it runs.
            startStateTask(m_state,
                           [email = m_orderKey](AppState& state) { return state.reconnectAccount(email); });
        });
        m_layout->addWidget(m_fullAuth, 0, Qt::AlignLeft);
    }
    // Comes last because restyle writes to nearly every widget made above, the sign-in button
    // included.
    restyle();
}

// The drag preview carries the address, not the display name, so two accounts with the same name
// can be told apart while dragging.
void SidebarGroup::setAccount(const GoogleAccount& account) {
    m_title = account.displayName;
    m_titleLabel->setText(m_title);
    m_header->setPreviewText(account.email);
}

void SidebarGroup::setSource(const EventKitSource& source) {
    m_title = sourceDisplayName(source);
    m_titleLabel->setText(m_title);
    m_header->setPreviewText(m_title);
    // refresh updates the icon only for accounts, so a source has it checked here.
    updateIcon();
}

// Safe to repeat, as it only sets values again. It uses the stored m_collapsed rather than asking
// the sidebar, so a change of theme alone never alters which rows are shown.
void SidebarGroup::restyle() {
    m_titleLabel->setFont(AppFont::pixelFont(kGroupTitleSize, QFont::DemiBold));
    m_badge->setFont(AppFont::pixelFont(kBadgeSize));
    m_badge->setText(L(QStringLiteral("非表示"), QStringLiteral("Hidden")));
    const QColor muted = mutedTextColor(this);
    m_badge->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 7px; padding: 1px 5px; }")
            .arg(styleSheetColor(muted), styleSheetColor(withAlpha(muted, 0.18))));
    m_menuButton->setIcon(
        QIcon(symbolPixmap(QStringLiteral("ellipsis.circle"), kMenuSymbol, muted, devicePixelRatioF())));
    m_menuButton->setIconSize(QSize(kMenuSymbol, kMenuSymbol));
    m_contextAddCalendar->setText(addCalendarText());
    m_contextAddCalendar->setIcon(symbolIcon(QStringLiteral("calendar.badge.plus")));
    if (m_fullAuth) {
        const QColor orange = namedColor(NamedColor::systemOrange, this);
        m_fullAuth->setFont(AppFont::pixelFont(kFullAuthSize));
        m_fullAuth->setIcon(QIcon(symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                               int(kFullAuthSize), orange, devicePixelRatioF())));
        m_fullAuth->setText(L(QStringLiteral("全カレンダー表示には再認証"),
                              QStringLiteral("Sign in again to see every calendar")));
        setTextColor(m_fullAuth, orange);
        // The button's label is drawn in the palette's ButtonText role, so that role gets the same
        // orange as the icon.
        QPalette palette = m_fullAuth->palette();
        palette.setColor(QPalette::ButtonText, orange);
        m_fullAuth->setPalette(palette);
    }
    if (m_notice) {
        m_notice->restyle();
    }
    m_chevron->setPixmap(
        symbolPixmap(m_collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"),
                     kGroupChevronSize, muted, devicePixelRatioF()));
    // The label colour is part of the icon's key, so a theme that changes that colour gets a new
    // pixmap here, and one that does not leaves the old pixmap in place.
    updateIcon();
    for (CalendarToggleRow* row : std::as_const(m_rows)) {
        row->update();
    }
}

void SidebarGroup::updateIcon() {
    // What the icon shows, so that an update that changes nothing draws nothing anew.
    QString shown;
    if (m_isAccount) {
        // The pixmap's cache key stands for the picture, so a newly loaded avatar gives a
        // different text even though the address is the same.
        shown = m_sidebar.showsProfilePicture(m_orderKey)
                    ? QStringLiteral("avatar:%1").arg(m_state.userAvatar->value().cacheKey())
                    : QStringLiteral("person.crop.circle");
    } else {
        shown = m_orderKey.contains(QStringLiteral("icloud"), Qt::CaseInsensitive)
                    ? QStringLiteral("icloud")
                    : QStringLiteral("calendar");
    }
    // For an iCloud source and an opaque black label colour the text becomes "icloud@4278190080".
    // The part before the @ is the symbol to draw; the number makes a colour change count as a
    // change.
    shown += QStringLiteral("@%1").arg(namedColor(NamedColor::label, this).rgba());
    if (shown == m_iconShown) {
        return;
    }
    m_iconShown = shown;
    if (m_isAccount) {
        m_icon->setPixmap(m_sidebar.accountAvatar(m_orderKey));
    } else {
        m_icon->setPixmap(symbolPixmap(shown.section(QLatin1Char('@'), 0, 0), kGroupIconSize,
                                       namedColor(NamedColor::label, this), devicePixelRatioF()));
    }
    // The object name keeps just the kind of icon: "avatar:17@4278190080" is cut first to
    // "avatar:17" and then to "avatar".
    m_icon->setObjectName(shown.section(QLatin1Char('@'), 0, 0).section(QLatin1Char(':'), 0, 0));
}

bool SidebarGroup::looksHidden() const {
    return m_fade->isEnabled();
}

// Can be called after any state change: each step either compares with what is shown or sets a
// value that may be set again. The calendars must already be filtered to this group, as no check
// is made here.
void SidebarGroup::refresh(const QList<CalendarInfo>& calendars) {
    const bool collapsed = m_sidebar.collapsedGroups().contains(m_collapseKey);
    // The chevron already matches m_collapsed when build ends, so it needs drawing only when the
    // flag flips.
    if (collapsed != m_collapsed) {
        m_collapsed = collapsed;
        m_chevron->setPixmap(
            symbolPixmap(collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"),
                         kGroupChevronSize, mutedTextColor(this), devicePixelRatioF()));
    }
    m_hidden = m_isAccount && m_state.hiddenAccounts->contains(m_orderKey);
    m_badge->setVisible(m_hidden);
    m_fade->setEnabled(m_hidden);
    if (m_isAccount) {
        updateIcon();
        // The notice depends on this flag alone, so it stays visible even when the group is
        // collapsed or its account hidden.
        if (m_state.needsReauth->contains(m_orderKey)) {
            if (!m_notice) {
                m_notice = new AccountReauthNotice(m_state, m_orderKey, this);
                // Index 1 is just below the header, which puts the notice above the rows.
                m_layout->insertWidget(1, m_notice);
            }
        } else {
            removeNotice();
        }
    }
    // A closed group is given an empty list, so its rows are removed rather than just hidden. With
    // five calendars, an open group has five rows; collapsing it or hiding the account leaves
    // none.
    const bool open = !m_collapsed && !m_hidden;
    syncRows(open ? calendars : QList<CalendarInfo>());
    if (m_fullAuth) {
        m_fullAuth->setVisible(open && m_state.needsFullAuth->contains(m_orderKey));
    }
}

void SidebarGroup::removeNotice() {
    if (m_notice) {
        retire(m_notice);
        // The pointer must be cleared, or restyle would use a retired widget and refresh would not
        // create a new notice when one is needed again.
        m_notice = nullptr;
    }
}

// Reads the layout because m_rows is a hash and has no order; items that are not calendar rows are
// skipped.
QList<CalendarToggleRow*> SidebarGroup::rows() const {
    QList<CalendarToggleRow*> ordered;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        if (auto* row = qobject_cast<CalendarToggleRow*>(m_rowsLayout->itemAt(i)->widget())) {
            ordered.append(row);
        }
    }
    return ordered;
}

// Matches rows to calendars by identifier: a known one gets the new record through setCalendar, an
// unknown one gets a new row.
void SidebarGroup::syncRows(const QList<CalendarInfo>& calendars) {
    const qsizetype shown = syncKeyedWidgets(
        m_rows, calendars, m_rowsLayout, [](const CalendarInfo& calendar) { return calendar.id; },
        [this](const CalendarInfo& calendar) {
            // The callback holds the identifier instead of the row, and toggleRow looks the row up
            // when clicked, so it works on the record the row holds then.
            return new CalendarToggleRow(
                calendar, [this, id = calendar.id] { toggleRow(id); }, m_rowsBox);
        },
        [](CalendarToggleRow* row, const CalendarInfo& calendar) { row->setCalendar(calendar); });
    m_rowsBox->setVisible(shown > 0);
}

void SidebarGroup::toggleRow(const QString& calendarId) {
    // value gives null for an identifier without a row, in which case the click does nothing.
    if (CalendarToggleRow* row = m_rows.value(calendarId)) {
        m_state.toggleCalendar(row->calendar().calendarKey());
    }
}

// Exactly one of the first two arguments is set, the address or the source's identifier, and that
// tells the sidebar where the calendar is to go.
void SidebarGroup::addCalendar() {
    if (m_isAccount) {
        m_sidebar.beginAddCalendar(m_orderKey, std::nullopt, m_title);
    } else {
        m_sidebar.beginAddCalendar(std::nullopt, m_collapseKey, m_title);
    }
}

void SidebarGroup::fillMenu() {
    m_menu->clear();
    QAction* add = m_menu->addAction(symbolIcon(QStringLiteral("calendar.badge.plus")), addCalendarText());
    connect(add, &QAction::triggered, this, &SidebarGroup::addCalendar);
    // Hiding and removing are offered only from two accounts up; with a single account, or for a
    // source, the menu ends after the first entry.
    if (!m_isAccount || m_state.accounts->size() <= 1) {
        return;
    }
    m_menu->addSeparator();
    const QString email = m_orderKey;
    if (m_state.hiddenAccounts->contains(email)) {
        QAction* show = m_menu->addAction(
            symbolIcon(QStringLiteral("eye")),
            L(QStringLiteral("このアカウントの予定を表示"), QStringLiteral("Show this account's events")));
        connect(show, &QAction::triggered, this, [this, email] { m_state.setAccountHidden(email, false); });
    } else {
        QAction* hide = m_menu->addAction(
            symbolIcon(QStringLiteral("eye.slash")),
            L(QStringLiteral("このアカウントの予定を隠す"), QStringLiteral("Hide this account's events")));
        connect(hide, &QAction::triggered, this, [this, email] { m_state.setAccountHidden(email, true); });
    }
    QAction* remove =
        m_menu->addAction(L(QStringLiteral("このアカウントを削除"), QStringLiteral("Remove this account")));
    remove->setObjectName(QStringLiteral("removeAccount"));
    connect(remove, &QAction::triggered, this, [this, email] {
        // The answer may come after this group is gone, so the callback holds the state and a copy
        // of the address but not the group.
        askAccountRemoval(email, window(), [&state = m_state, email] {
            startStateTask(state, [email](AppState& target) { return target.removeAccount(email); });
        });
    });
}
