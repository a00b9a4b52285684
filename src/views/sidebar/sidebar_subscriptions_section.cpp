/*
 * Lists the subscribed calendars and offers two ways to add more: presets taken with one click, or
 * an address typed into a sheet. Changes go out as calls on AppState, and the rows are brought up
 * to date when its calendarsChanged signal arrives, not by the click itself. The section, not the
 * sheet, owns the drafts: the sheet sends each edit up, and the section stores it and answers
 * whether Add may be pressed. Texts that do not follow the language by themselves are set again in
 * restyle().
 */
#include "views/sidebar/sidebar_subscriptions_section.h"

#include "foundation/blank_trimming.h"
#include "foundation/color_text.h"
#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "views/sidebar/calendar_toggle_row.h"
#include "views/sidebar/keyed_widgets.h"
#include "views/sidebar/sidebar_action_button.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSheetWidth = 380;
constexpr double kMarkSpacing = 6;
constexpr double kSubscriptionMarkSize = 11;

}  // namespace

SubscriptionRow::SubscriptionRow(AppState& state, CalendarSubscription subscription, QWidget* parent)
    : QAbstractButton(parent), m_subscription(std::move(subscription)) {
    setObjectName(QStringLiteral("subscriptionRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(m_subscription.name);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    m_unsubscribe = new QAction(symbolIcon(QStringLiteral("trash")), QString(), this);
    LanguageTexts::text(m_unsubscribe, QStringLiteral("購読を解除"), QStringLiteral("Unsubscribe"));
    addAction(m_unsubscribe);
    // The row keeps only a guarded pointer, so a click after the state is gone does nothing. The
    // id is read from m_subscription at the moment of the click, as setSubscription() can replace
    // the record.
    QPointer<AppState> target(&state);
    connect(this, &QAbstractButton::clicked, this, [this, target] {
        if (target) {
            target->toggleSubscription(m_subscription.id);
        }
    });
    connect(m_unsubscribe, &QAction::triggered, this, [this, target] {
        if (target) {
            target->removeSubscription(m_subscription.id);
        }
    });
}

void SubscriptionRow::setSubscription(const CalendarSubscription& subscription) {
    // This is reached through updateRows() even when nothing about this calendar changed, so equal
    // data must cost no repaint. The failure state is separate and comes through setFailed().
    if (subscription == m_subscription) {
        return;
    }
    m_subscription = subscription;
    setAccessibleName(m_subscription.name);
    update();
}

QSize SubscriptionRow::sizeHint() const {
    return swatchRowSizeHint();
}

QSize SubscriptionRow::minimumSizeHint() const {
    return {40, sizeHint().height()};
}

void SubscriptionRow::setFailed(bool failed, bool showsEventsReadBefore) {
    if (failed == m_failed && showsEventsReadBefore == m_showsEventsReadBefore) {
        return;
    }
    m_failed = failed;
    m_showsEventsReadBefore = showsEventsReadBefore;
    updateFailureText();
    update();
}

void SubscriptionRow::updateFailureText() {
    // Sets finished text in one language, so restyle() has to call this again when the language
    // changes. Without a failure the text is empty, which clears an old tooltip and description,
    // and the read-before flag has no effect.
    QString text;
    if (m_failed && m_showsEventsReadBefore) {
        text = L(QStringLiteral("取得できませんでした。前回読み込んだ予定を表示しています。"),
                 QStringLiteral("Could not be fetched. Showing the events read last time."));
    } else if (m_failed) {
        text = L(QStringLiteral("取得できませんでした。"), QStringLiteral("Could not be fetched."));
    }
    setToolTip(text);
    setAccessibleDescription(text);
}

void SubscriptionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A failed row gives up 6 + 11 = 17 units of width after the name for the warning mark, which
    // is placed 6 past the name's rectangle and centred in height: in a row 28 high its top is at
    // 8.5.
    const double markRoom = m_failed ? kMarkSpacing + kSubscriptionMarkSize : 0;
    const QRectF nameRect = paintSwatchRow(painter, *this, colorFromHex(m_subscription.colorHex).toQColor(),
                                           m_subscription.enabled, m_subscription.name, markRoom);
    if (m_failed) {
        const QRectF mark(nameRect.right() + kMarkSpacing, (height() - kSubscriptionMarkSize) / 2,
                          kSubscriptionMarkSize, kSubscriptionMarkSize);
        drawSymbol(painter, QStringLiteral("exclamationmark.triangle.fill"), mark,
                   namedColor(NamedColor::systemOrange, this));
    }
}

SidebarSubscribeSheet::SidebarSubscribeSheet(QString draftName, QString draftURL,
                                             std::function<void()> onDismiss, QWidget* parent)
    : SheetDialog(std::move(onDismiss), parent) {
    setObjectName(QStringLiteral("subscribeSheet"));
    const QString ja = QStringLiteral("購読カレンダーを追加");
    const QString en = QStringLiteral("Subscribe to a calendar");
    LanguageTexts::windowTitle(this, ja, en);
    setFixedWidth(kSheetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    QLabel* heading = LanguageTexts::label(ja, en, this);
    heading->setFont(AppFont::pixelFont(15, QFont::DemiBold));
    layout->addWidget(heading);
    auto* hint = LanguageTexts::label(
        QStringLiteral("ICS / webcal の URL を貼り付けてください（祝日・スポーツ日程など）"),
        QStringLiteral("Paste an ICS or webcal URL (holidays, sports schedules and so on)"), this);
    hint->setWordWrap(true);
    hint->setFont(AppFont::pixelFont(11));
    followTextColor(hint, TextTone::muted);
    layout->addWidget(hint);

    m_name = new QLineEdit(draftName, this);
    m_name->setObjectName(QStringLiteral("subscriptionNameField"));
    LanguageTexts::placeholder(m_name, QStringLiteral("名前（例: J1リーグ）"),
                               QStringLiteral("Name (for example: J1 League)"));
    m_url = new QLineEdit(draftURL, this);
    m_url->setObjectName(QStringLiteral("subscriptionURLField"));
    LanguageTexts::placeholder(m_url, QStringLiteral("https://… または webcal://…"),
                               QStringLiteral("https://… or webcal://…"));
    for (QLineEdit* field : {m_name, m_url}) {
        field->setFont(AppFont::pixelFont(13));
        layout->addWidget(field);
    }
    // textEdited reports the user's typing only, not text set by the program, so it is the right
    // signal for passing drafts up without echoes.
    connect(m_name, &QLineEdit::textEdited, this, &SidebarSubscribeSheet::nameEdited);
    connect(m_url, &QLineEdit::textEdited, this, &SidebarSubscribeSheet::urlEdited);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = LanguageTexts::pushButton(QStringLiteral("キャンセル"), QStringLiteral("Cancel"), this);
    m_add = LanguageTexts::pushButton(QStringLiteral("追加"), QStringLiteral("Add"), this);
    // Neither button answers Return.
    for (QPushButton* button : {m_cancel, m_add}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons->addWidget(button);
    }
    connect(m_cancel, &QPushButton::clicked, this, &SidebarSubscribeSheet::cancelClicked);
    connect(m_add, &QPushButton::clicked, this, &SidebarSubscribeSheet::addClicked);
    layout->addLayout(buttons);
    m_name->setFocus();
}

void SidebarSubscribeSheet::setCanAdd(bool canAdd) {
    m_add->setEnabled(canAdd);
}

SidebarSubscriptionsSection::SidebarSubscriptionsSection(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("subscriptionsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("subscriptionsHeader"));
    layout->addWidget(m_header);
    m_rowBox = new QWidget(this);
    m_rowLayout = new QVBoxLayout(m_rowBox);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    layout->addWidget(m_rowBox);
    // One row per preset is made here, in the order of builtInSubscriptions(), and later only
    // shown or hidden. restyle() and updateRows() pair rows and presets by index and depend on
    // that order.
    for (qsizetype i = 0; i < builtInSubscriptions().size(); ++i) {
        auto* row = new SidebarActionButton(QStringLiteral("plus.circle"), this);
        row->setObjectName(QStringLiteral("presetSubscriptionRow"));
        // Taken with its name in the language in effect then, which it keeps.
        connect(row, &QAbstractButton::clicked, this, [this, i] {
            const BuiltInSubscription& preset = builtInSubscriptions().at(i);
            m_state.addSubscription(preset.name, preset.urlString, preset.colorHex);
        });
        m_presetRows.append(row);
        layout->addWidget(row);
    }
    m_subscribe = new SidebarActionButton(QStringLiteral("link.badge.plus"), this);
    m_subscribe->setObjectName(QStringLiteral("subscribeByURLButton"));
    connect(m_subscribe, &QAbstractButton::clicked, this, &SidebarSubscriptionsSection::openAddSheet);
    layout->addWidget(m_subscribe);

    connect(&m_state, &AppState::calendarsChanged, this, &SidebarSubscriptionsSection::updateRows);
    LanguageTexts::follow(this, [this] { restyle(); });
    restyle();
    // The signal reports later changes only; rows for subscriptions the state already holds come
    // from this call.
    updateRows();
}

SidebarSubscriptionsSection::~SidebarSubscriptionsSection() = default;

void SidebarSubscriptionsSection::restyle() {
    LanguageTexts::text(m_header, QStringLiteral("購読カレンダー"), QStringLiteral("Subscribed calendars"));
    m_header->setFont(AppFont::pixelFont(13, QFont::DemiBold));
    // The presets are read anew because their names depend on the language; a preset named X gives
    // "Add X" in English.
    const QList<BuiltInSubscription>& presets = builtInSubscriptions();
    for (qsizetype i = 0; i < m_presetRows.size(); ++i) {
        m_presetRows.at(i)->setFont(AppFont::pixelFont(12));
        m_presetRows.at(i)->setText(
            Lf(QStringLiteral("%@を追加"), QStringLiteral("Add %@"), presets.at(i).name));
    }
    m_subscribe->setFont(AppFont::pixelFont(12));
    LanguageTexts::text(m_subscribe, QStringLiteral("URLで購読を追加"), QStringLiteral("Subscribe by URL"));
    for (SubscriptionRow* row : std::as_const(m_rows)) {
        row->updateFailureText();
    }
}

void SidebarSubscriptionsSection::updateRows() {
    // Rows are matched to subscriptions by id, so a renamed or recoloured calendar keeps its row.
    // The functions give, in order, the key, a new row, and the refresh of a row.
    syncKeyedWidgets(
        m_rows, m_state.subscriptions.value(), m_rowLayout,
        [](const CalendarSubscription& subscription) { return subscription.id; },
        [this](const CalendarSubscription& subscription) {
            return new SubscriptionRow(m_state, subscription, m_rowBox);
        },
        [](SubscriptionRow* row, const CalendarSubscription& subscription) {
            row->setSubscription(subscription);
        });
    // A second pass is needed because the failure state is not part of the subscription record: a
    // new row has to be told of it, and a kept row loses its mark once its id is no longer among
    // the failed ones.
    for (SubscriptionRow* row : std::as_const(m_rows)) {
        const QString& id = row->subscription().id;
        row->setFailed(m_state.failedSubscriptions->contains(id), m_state.showsSubscriptionReadBefore(id));
    }
    m_rowBox->setVisible(!m_rows.isEmpty());
    const QList<BuiltInSubscription>& presets = builtInSubscriptions();
    for (qsizetype i = 0; i < m_presetRows.size(); ++i) {
        // Asked by address, not by name: a preset also disappears when its address was added
        // through the sheet under another name, and returns once that subscription is removed.
        m_presetRows.at(i)->setVisible(!m_state.hasSubscription(presets.at(i).urlString));
    }
}

QList<SubscriptionRow*> SidebarSubscriptionsSection::rows() const {
    QList<SubscriptionRow*> rows;
    // The order is the one on screen, read from the layout instead of m_rows. The cast holds
    // because updateRows() hands this layout nothing but SubscriptionRow widgets.
    for (int i = 0; i < m_rowLayout->count(); ++i) {
        rows.append(static_cast<SubscriptionRow*>(m_rowLayout->itemAt(i)->widget()));
    }
    return rows;
}

QList<SidebarActionButton*> SidebarSubscriptionsSection::presetRows() const {
    QList<SidebarActionButton*> shown;
    for (SidebarActionButton* row : m_presetRows) {
        // isHidden() tells whether the row itself was hidden; isVisible() would also be false
        // whenever the section or its window is not shown.
        if (!row->isHidden()) {
            shown.append(row);
        }
    }
    return shown;
}

bool SidebarSubscriptionsSection::canAdd() const {
    // Blank input counts as missing: two spaces as the name keep Add disabled whatever the
    // address. The form of the address is not examined.
    return !trimmedOfSpacesAndTabs(m_draftName).isEmpty() && !trimmedOfSpacesAndTabs(m_draftURL).isEmpty();
}

void SidebarSubscriptionsSection::openAddSheet() {
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    // Escape and closing the window only hide the sheet: the drafts wait for the next opening.
    auto* sheet = new SidebarSubscribeSheet(
        m_draftName, m_draftURL, [this] { closeSheet(); }, window());
    // Each edit is stored at once, so the draft outlives the sheet it was typed into. The handlers
    // use m_sheet, which is therefore set before the sheet opens for typing.
    connect(sheet, &SidebarSubscribeSheet::nameEdited, this, [this](const QString& text) {
        m_draftName = text;
        m_sheet->setCanAdd(canAdd());
    });
    connect(sheet, &SidebarSubscribeSheet::urlEdited, this, [this](const QString& text) {
        m_draftURL = text;
        m_sheet->setCanAdd(canAdd());
    });
    connect(sheet, &SidebarSubscribeSheet::addClicked, this, &SidebarSubscriptionsSection::addFromSheet);
    connect(sheet, &SidebarSubscribeSheet::cancelClicked, this, &SidebarSubscriptionsSection::cancelSheet);
    m_sheet = sheet;
    // Drafts kept from before can already be complete, and they cause no edit signal, so the Add
    // button is set once here.
    sheet->setCanAdd(canAdd());
    sheet->open();
}

void SidebarSubscriptionsSection::addFromSheet() {
    // The state receives the trimmed text. Testing it again keeps the rule of canAdd() in force
    // whatever the button's state.
    const QString name = trimmedOfSpacesAndTabs(m_draftName);
    const QString url = trimmedOfSpacesAndTabs(m_draftURL);
    if (name.isEmpty() || url.isEmpty()) {
        return;
    }
    m_state.addSubscription(name, url, kAddedFeedColor);
    // Emptied here because closeSheet() leaves the drafts alone. cancelSheet() does the same,
    // whereas dismissing the sheet runs closeSheet() by itself and so keeps them.
    m_draftName.clear();
    m_draftURL.clear();
    closeSheet();
}

void SidebarSubscriptionsSection::cancelSheet() {
    m_draftName.clear();
    m_draftURL.clear();
    closeSheet();
}

void SidebarSubscriptionsSection::closeSheet() {
    if (SidebarSubscribeSheet* sheet = m_sheet) {
        // Emptied before finish(), so if that leads back here through the dismiss function, the
        // second run finds nothing to close.
        m_sheet = nullptr;
        sheet->finish();
        // This can run inside a signal from the sheet's own button, so the sheet must live until
        // that call has returned; deleteLater() leaves the deletion to the event loop.
        sheet->deleteLater();
    }
}
