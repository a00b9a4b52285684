// The event editor's meeting rows (joining an existing meeting, the Zoom and Google Meet switches)
// and the travel-time menu.
#include "foundation/color_text.h"
#include "foundation/text_chooser.h"
#include "state/event_editor_model.h"
#include "views/editor/chevron_menu_button.h"
#include "views/editor/event_edit_view.h"
#include "views/editor/toggle_switch.h"
#include "views/event_badges.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// These rows are built once and then brought in line with the model by showMeetings(), which must
// run before the travel button has a label. The join row is the exception: its link is read here a
// single time, and without a link there is no row. switchRow() is a shared builder that hands the
// switch and its help line back through pointers, and showMeetings() later sets the checked state
// and help visibility of the Zoom and Meet pairs. The travel menu writes the chosen minutes to the
// model, from which both its tick and the button's label are taken.
QWidget* EventEditView::meetingLinkRow() {
    const std::optional<MeetingLink> link = m_model->existingMeetingLink();
    if (!link) {
        return nullptr;
    }
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    m_joinButton = new QPushButton(holder);
    // The provider is copied into the function because link is a local that ends with this method,
    // while the text may be asked for again later.
    LanguageTexts::text(m_joinButton, [provider = link->provider] {
        return Lf(QStringLiteral("%@に参加"), QStringLiteral("Join %@"), providerName(provider));
    });
    m_joinButton->setObjectName(QStringLiteral("joinMeeting"));
    m_joinButton->setCursor(Qt::PointingHandCursor);
    m_joinButton->setFont(AppFont::font(13, QFont::Medium));
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels: at a ratio of 2 it is 36 by 36. Once the ratio is set
    // on it, the painter still works in 18 by 18 logical units and the badge comes out sharp.
    QPixmap badge(QSize(18, 18) * ratio);
    badge.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it is cleared before the badge is painted over it.
    badge.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // icon takes a copy.
        QPainter painter(&badge);
        MeetingBadge::paint(painter, QRectF(0, 0, 18, 18), link->provider);
    }
    m_joinButton->setIcon(QIcon(badge));
    m_joinButton->setIconSize(QSize(18, 18));
    const QColor brand = brandColor(link->provider).toQColor();
    // The pressed colour comes from darker(115), which divides the brightness by 1.15: a value of
    // 230 becomes 200.
    m_joinButton->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background-color: %1; border: none;"
                       " border-radius: 6px; padding: 4px 10px; }"
                       "QPushButton:pressed { background-color: %2; }")
            .arg(styleSheetColor(brand), styleSheetColor(brand.darker(115))));
    connect(m_joinButton, &QPushButton::clicked, m_model, &EventEditorModel::joinMeeting);
    row->addWidget(m_joinButton);
    row->addStretch();
    return formRow(QString(), holder, Qt::AlignVCenter, 10);  // the symbol's column stays, empty
}

// The caller passes in the badge and receives the new switch and help line through the last two
// pointers, all of which must be non-null. The method sets neither the checked state nor a
// reaction to switching; both are left to the caller's side.
QWidget* EventEditView::switchRow(const LanguageTexts::Pair& title, QWidget* badge,
                                  const LanguageTexts::Pair& help, const QColor& tint, ToggleSwitch** toggle,
                                  QLabel** helpLine) {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* titleLabel = new QLabel(holder);
    LanguageTexts::text(titleLabel, title.ja, title.en);
    titleLabel->setFont(AppFont::font(14));
    heading->addWidget(titleLabel);
    // The badge arrives from the caller and is handed to the holder, which owns it from here on.
    badge->setParent(holder);
    heading->addWidget(badge);
    heading->addStretch();
    texts->addLayout(heading);
    *helpLine = new QLabel(holder);
    LanguageTexts::text(*helpLine, help.ja, help.en);
    (*helpLine)->setFont(AppFont::font(11));
    followTextColor(*helpLine, TextTone::muted);
    texts->addWidget(*helpLine);
    row->addLayout(texts, 1);
    *toggle = new ToggleSwitch(tint, holder);
    // The function copies the switch's pointer and the title pair: toggle and title belong to this
    // call and would be gone when the name is set again.
    LanguageTexts::bind(*toggle, QStringLiteral("accessibleName"),
                        [switcher = *toggle, title] { switcher->setAccessibleName(L(title.ja, title.en)); });
    row->addWidget(*toggle);
    return formRow(QStringLiteral("video.fill"), holder, Qt::AlignVCenter, 12);
}

QWidget* EventEditView::travelTimeRow() {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(holder);
    LanguageTexts::text(title, QStringLiteral("移動時間"), QStringLiteral("Travel time"));
    title->setFont(AppFont::font(14));
    row->addWidget(title);
    row->addStretch();
    m_travelButton = new ChevronMenuButton(holder);
    m_travelButton->setObjectName(QStringLiteral("travelMenu"));
    // The choices are listed afresh at each opening, so the tick follows the minutes the model
    // holds then. All entries are checkable here, and the one that equals the model's minutes is
    // checked.
    connect(m_travelButton->choices(), &QMenu::aboutToShow, this, [this] {
        QMenu* menu = m_travelButton->choices();
        menu->clear();
        for (const auto& [minutes, text] : EventEditorModel::travelChoices()) {
            QAction* action = menu->addAction(text);
            action->setData(minutes);
            action->setCheckable(true);
            action->setChecked(minutes == m_model->travelMinutes.value());
            // The minutes are copied under a new name, as a structured binding cannot be captured
            // directly before C++20 and ends with its loop pass anyway.
            connect(action, &QAction::triggered, m_model,
                    [this, value = minutes] { m_model->travelMinutes = value; });
        }
    });
    row->addWidget(m_travelButton);
    return formRow(QStringLiteral("figure.walk"), holder, Qt::AlignVCenter, 12);
}

void EventEditView::showMeetings() {
    // Each part is tested by itself because an editor may have been built without that row.
    if (m_zoomSwitch) {
        m_zoomSwitch->setChecked(m_model->isZoomMeeting.value());
        m_zoomHelp->setVisible(m_model->isZoomMeeting.value());
    }
    if (m_meetSwitch) {
        m_meetSwitch->setChecked(m_model->addGoogleMeet.value());
        m_meetHelp->setVisible(m_model->addGoogleMeet.value());
    }
    if (m_travelButton) {
        // The label is found by matching the minutes against the same list that fills the menu. A
        // value that is not in the list leaves the label as it was.
        for (const auto& [minutes, text] : EventEditorModel::travelChoices()) {
            if (minutes == m_model->travelMinutes.value()) {
                m_travelButton->setLabel(text);
            }
        }
    }
}
