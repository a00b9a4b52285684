/*
 * Builds the card's widgets once and leaves their content to three functions: retitle() sets the
 * texts, recolour() the symbol and text colours, and followAccess() the refusal note and the
 * default button. Each runs at the end of the constructor and again on its own trigger: a language
 * change, a palette change or the state's calendarsChanged. The buttons start operations on the
 * state and alter nothing on the card directly.
 */
#include "views/no_calendar_notice.h"

#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "state/calendar_access_text.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPreferredWidth = 460;
constexpr int kNoticePadding = 40;
constexpr double kNoticeCornerRadius = 14;
constexpr int kNoticeSymbolSize = 40;

// The desktop's standard text sizes in pixels: the card does not follow the text size setting.
QFont fixedFont(int pixelSize, QFont::Weight weight) {
    // A default font brings the application's family; the pixel size then replaces its point size.
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The text is set later by retitle(). Plain text keeps the line break in the explanation, and word
// wrap makes the label's height depend on the card's width.
QLabel* centredLabel(QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Awaits one of the state's operations; a press starts one task, which the card never waits for.
void start(AppState& state, QCoro::Task<> (AppState::*operation)()) {
    // State and operation are parameters rather than captures: a coroutine keeps copies of its
    // parameters, whereas the lambda object is gone at the end of this statement. The QPointer is
    // null if the state has been destroyed.
    [](QPointer<AppState> target, QCoro::Task<> (AppState::*run)()) -> QCoro::Task<> {
        if (target) {
            co_await (target.data()->*run)();
        }
    }(&state, operation);
}

}  // namespace

// m_denied is the parent of the note and the folder button, so it must stay declared before them
// in the class: members are initialised in the order of declaration.
NoCalendarNotice::NoCalendarNotice(AppState& state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_symbol(new QLabel(this)),
      m_title(centredLabel(this, fixedFont(13, QFont::Bold))),
      m_explanation(centredLabel(this, fixedFont(12, QFont::Normal))),
      m_connectGoogle(new QPushButton(this)),
      m_useLocal(new QPushButton(this)),
      m_denied(new QWidget(this)),
      m_deniedNote(centredLabel(m_denied, fixedFont(12, QFont::Normal))),
      m_openFolder(new QPushButton(m_denied)) {
    setObjectName(QStringLiteral("noCalendarNotice"));
    // The corners outside the rounded fill of paintEvent() stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(kNoticePadding, kNoticePadding, kNoticePadding, kNoticePadding);
    stack->setSpacing(14);
    m_symbol->setAlignment(Qt::AlignHCenter);
    stack->addWidget(m_symbol);
    stack->addWidget(m_title);
    stack->addWidget(m_explanation);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 2, 0, 0);
    buttons->setSpacing(10);
    // Equal stretches on both sides keep the pair of buttons centred.
    buttons->addStretch();
    buttons->addWidget(m_connectGoogle);
    buttons->addWidget(m_useLocal);
    buttons->addStretch();
    stack->addLayout(buttons);

    auto* denied = new QVBoxLayout(m_denied);
    denied->setContentsMargins(0, 6, 0, 0);
    denied->setSpacing(8);
    denied->addWidget(m_deniedNote);
    denied->addWidget(m_openFolder, 0, Qt::AlignHCenter);
    // Note and button share one widget, so hiding it takes both out of the layout and the card
    // needs less height.
    stack->addWidget(m_denied);

    for (QPushButton* button : {m_connectGoogle, m_useLocal, m_openFolder}) {
        button->setFont(fixedFont(13, QFont::Normal));
    }

    // The effect works on the card as painted, so the shadow follows the rounded shape. The alpha
    // is 0.18 * 255 = 45.9, rounded to 46.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, qRound(0.18 * 255)));
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 6);
    setGraphicsEffect(shadow);

    connect(m_connectGoogle, &QPushButton::clicked, this,
            [this] { start(m_state, &AppState::addGoogleAccount); });
    connect(m_useLocal, &QPushButton::clicked, this,
            [this] { start(m_state, &AppState::requestCalendarAccess); });
    connect(m_openFolder, &QPushButton::clicked, this, [this] { m_state.openCalendarPrivacySettings(); });
    connect(&m_state, &AppState::calendarsChanged, this, &NoCalendarNotice::followAccess);
    LanguageTexts::follow(this, [this] { retitle(); });
    // The labels and buttons have no text, symbol or state of their own so far; these three calls
    // give the card its first look.
    retitle();
    recolour();
    followAccess();
}

// With a minimum hint of 500, an area of 900 gives 500 and an area of 400 gives 400. The hint
// includes the button labels, so the result can change with the language and has to be asked for
// again.
int NoCalendarNotice::widthIn(int areaWidth) const {
    return std::min(areaWidth, std::max(kPreferredWidth, minimumSizeHint().width()));
}

void NoCalendarNotice::retitle() {
    m_title->setText(L(QStringLiteral("カレンダーがまだ繋がっていません"),
                       QStringLiteral("No calendar is connected yet")));
    // clang-format off
    m_explanation->setText(L(
        QStringLiteral("予定を入れる先がないので、作った予定はどこにも保存されません。\nGoogle のアカウントを繋ぐか、このコンピュータのカレンダーを読み込んでください。"),
        QStringLiteral("There is nowhere to put an event, so anything you create cannot be saved.\nConnect a Google account, or use the calendars on this computer.")));
    // clang-format on
    m_connectGoogle->setText(
        L(QStringLiteral("Google のアカウントを繋ぐ"), QStringLiteral("Connect a Google account")));
    m_useLocal->setText(L(QStringLiteral("このコンピュータのカレンダーを使う"),
                          QStringLiteral("Use the calendars on this computer")));
    // Set even while the part is hidden, so the note is in the current language when it appears.
    m_deniedNote->setText(calendarAccessDeniedText());
    m_openFolder->setText(L(QStringLiteral("保存フォルダを開く"), QStringLiteral("Open Calendar Folder")));
}

void NoCalendarNotice::recolour() {
    const QColor secondary = mutedTextColor(this);
    // A pixmap has its colour and pixel density baked in, so it has to be drawn anew when the
    // palette changes.
    m_symbol->setPixmap(symbolPixmap(QStringLiteral("calendar.badge.plus"), kNoticeSymbolSize, secondary,
                                     devicePixelRatioF()));
    setTextColor(m_explanation, secondary);
    setTextColor(m_deniedNote, secondary);
}

void NoCalendarNotice::followAccess() {
    m_denied->setVisible(m_state.calendarAccessDenied.value());
    // The prominent button is Google's, unless no Google client is configured and a click could only fail.
    const bool google = m_state.googleClientConfigured();
    // Both flags are written each time, so the two buttons never both keep the default when the
    // answer changes.
    m_connectGoogle->setDefault(google);
    m_useLocal->setDefault(!google);
}

void NoCalendarNotice::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A switch between light and dark arrives here as a new palette.
    if (event->type() == QEvent::PaletteChange) {
        recolour();
    }
}

// A semi-opaque fill of the window colour in a rounded rectangle.
void NoCalendarNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Window);
    // Lets 8 percent of what lies beneath show through.
    fill.setAlphaF(0.92);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kNoticeCornerRadius, kNoticeCornerRadius);
    painter.fillPath(card, fill);
}
