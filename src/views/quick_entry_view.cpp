/*
 * Runs a one-line entry field from typing to creation. A Return leads to submit, which reads the
 * field into a QuickSentence, closes the panel through m_onClose and leaves the creation to a zero
 * timer. Its outcome comes back to creationEnded, where a failed sentence goes into the field or
 * waits in m_keptSentence for the next showEvent. A change of mode, language or palette ends in
 * showMode, which redraws what depends on the mode.
 */
#include "views/quick_entry_view.h"

#include "foundation/text_chooser.h"
#include "services/speech_dictation.h"
#include "state/app_state.h"
#include "views/dictation_button.h"
#include "views/quick_sentence.h"
#include "views/style/app_font.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/plain_widgets.h"
#include "views/style/symbol_icons.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kEntryCornerRadius = 16;
constexpr int kFocusDelayMs = 50;

QFont systemFont(qreal pointSize) {
    return AppFont::font(QStringLiteral("system"), pointSize);
}

QString symbolOf(QuickEntryView::Mode mode) {
    return mode == QuickEntryView::Mode::event ? QStringLiteral("calendar.badge.plus")
                                               : QStringLiteral("checklist");
}

}  // namespace

// Members are initialised in the order the header declares them, so m_field must stay declared
// before m_micButton, which takes it as an argument.
QuickEntryView::QuickEntryView(AppState& state, std::function<void()> onClose,
                               std::unique_ptr<SpeechDictation> dictation, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_onClose(std::move(onClose)),
      m_modeIcon(new QLabel(this)),
      m_field(new QLineEdit(this)),
      m_micButton(new DictationButton(18, m_field, std::move(dictation), this)),
      m_modes(new QButtonGroup(this)),
      m_eventButton(new QToolButton(this)),
      m_taskButton(new QToolButton(this)),
      m_listening(new QLabel(this)),
      m_keyHint(new QLabel(this)) {
    setObjectName(QStringLiteral("quickEntryView"));
    setFixedWidth(kWidth);
    // Leaves the corners outside the rounded shape see-through; paintEvent fills only the inside.
    setAttribute(Qt::WA_TranslucentBackground);

    m_modeIcon->setObjectName(QStringLiteral("modeIcon"));
    m_field->setObjectName(QStringLiteral("textField"));
    m_field->setFrame(false);
    m_field->setFont(systemFont(20));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));

    auto* input = new QHBoxLayout;
    input->setContentsMargins(20, 18, 20, 18);
    input->setSpacing(12);
    input->addWidget(m_modeIcon);
    input->addWidget(m_field, 1);
    input->addWidget(m_micButton);

    QFrame* divider = midToneLine(this);
    divider->setObjectName(QStringLiteral("divider"));

    for (QToolButton* button : {m_eventButton, m_taskButton}) {
        button->setCheckable(true);
        button->setAutoRaise(true);
        // A click on a mode button leaves the keyboard focus in the field, so typing and Return go
        // on without another click.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    m_eventButton->setObjectName(QStringLiteral("modeEvent"));
    m_taskButton->setObjectName(QStringLiteral("modeTask"));
    m_modes->setExclusive(true);
    // The ids are the enum's values: idClicked casts them back to a Mode, and setMode finds the
    // button by them.
    m_modes->addButton(m_eventButton, int(Mode::event));
    m_modes->addButton(m_taskButton, int(Mode::task));
    // Must agree with the initial value of m_mode, as no setMode call is made here.
    m_eventButton->setChecked(true);
    auto* picker = new QFrame(this);
    picker->setObjectName(QStringLiteral("modePicker"));
    picker->setFrameShape(QFrame::StyledPanel);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(1, 1, 1, 1);
    segments->setSpacing(0);
    segments->addWidget(m_eventButton);
    segments->addWidget(m_taskButton);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_listening->setObjectName(QStringLiteral("listeningLabel"));
    m_listening->setFont(systemFont(12));
    m_keyHint->setObjectName(QStringLiteral("keyHint"));
    m_keyHint->setFont(systemFont(11));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 10, 20, 10);
    footer->setSpacing(10);
    footer->addWidget(picker);
    footer->addWidget(m_listening);
    footer->addStretch(1);
    footer->addWidget(m_keyHint);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(input);
    column->addWidget(divider);
    column->addLayout(footer);

    connect(m_field, &QLineEdit::returnPressed, this, &QuickEntryView::submit);
    // idClicked comes from clicks and not from setChecked, so the setChecked in setMode does not
    // lead back here.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { setMode(Mode(id)); });
    LanguageTexts::follow(this, [this] { retitle(); });
    connect(m_micButton, &DictationButton::recordingChanged, m_listening, &QWidget::setVisible);
    // The signal tells of changes only, so the label takes its first state from the dictation
    // itself, which may have been handed in already recording.
    m_listening->setVisible(m_micButton->dictation().isRecording());
    restyle();
    retitle();
}

QuickEntryView::~QuickEntryView() = default;

SpeechDictation& QuickEntryView::dictation() const {
    return m_micButton->dictation();
}

// Serves both a click and a call from code. After a click the button is checked already; after a
// call, the exclusive group unchecks the other one.
void QuickEntryView::setMode(Mode mode) {
    m_mode = mode;
    m_modes->button(int(mode))->setChecked(true);
    showMode();
}

QString QuickEntryView::text() const {
    return m_field->text();
}

void QuickEntryView::retitle() {
    m_eventButton->setText(L(QStringLiteral("予定"), QStringLiteral("Event")));
    m_taskButton->setText(L(QStringLiteral("タスク"), QStringLiteral("Task")));
    m_listening->setText(L(QStringLiteral("聞き取り中…"), QStringLiteral("Listening…")));
    m_keyHint->setText(L(QStringLiteral("⏎ 作成   esc 閉じる"), QStringLiteral("⏎ Create   esc Close")));
    showMode();
}

// The icon is a pixmap made for one colour and one pixel ratio, so it does not follow the palette
// by itself. That is why restyle ends here, as retitle does for the example text.
void QuickEntryView::showMode() {
    m_modeIcon->setPixmap(symbolPixmap(symbolOf(m_mode), 20, mutedTextColor(this), devicePixelRatioF()));
    m_field->setPlaceholderText(
        m_mode == Mode::event
            ? L(QStringLiteral("予定を入力（例: 明日15時 会議 @渋谷 zoom）"),
                QStringLiteral("Type an event (for example: tomorrow 3pm review @Shibuya zoom)"))
            : L(QStringLiteral("タスクを入力（例: 金曜 資料提出、明日18時 電話）"),
                QStringLiteral("Type a task (for example: Friday send the deck, tomorrow 6pm call)")));
    // The field's width is fixed and an example may run past it: the whole example is a pointer away.
    m_field->setToolTip(m_field->placeholderText());
}

// Sets the palettes of the two labels and not of the view itself, so it does not set off another
// PaletteChange in changeEvent.
void QuickEntryView::restyle() {
    QPalette listening = m_listening->palette();
    listening.setColor(QPalette::WindowText, namedColor(NamedColor::systemRed, this));
    m_listening->setPalette(listening);
    QPalette hint = m_keyHint->palette();
    hint.setColor(QPalette::WindowText, faintTextColor(this));
    m_keyHint->setPalette(hint);
    showMode();
}

void QuickEntryView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        restyle();
    }
}

// A blank field ends this early: the panel stays open and a running dictation goes on.
void QuickEntryView::submit() {
    // Read now and not in the timer below, so that a word such as "tomorrow" counts from the
    // moment of Return.
    const std::optional<QuickSentence> sentence =
        QuickSentence::read(m_field->text(), m_mode == Mode::event, m_state);
    if (!sentence) {
        return;
    }
    m_micButton->dictation().stop();
    // Closed at once; the creation starts on the next turn of the event loop, so that a failure it reports
    // always finds the panel closed and the sentence is kept for the next showing.
    m_onClose();
    // The state is the timer's context: if it is destroyed first, the call is dropped. The
    // sentence is copied, as the field may be cleared by then. The view is only watched: if it is
    // gone, the creation still runs, and createQuickSentence does not call back, so the inner
    // lambda can use the view without a check.
    QTimer::singleShot(0, &m_state, [view = QPointer<QuickEntryView>(this), state = &m_state, sentence] {
        createQuickSentence(*state, *sentence, view, [view, text = sentence->text](bool created) {
            view->creationEnded(text, created);
        });
    });
}

// Three cases after a failure: a hidden view keeps the sentence for its next showing, a visible
// one with an empty field gets it back at once, and one with other text leaves that text alone.
// The signal goes out in each case, success included.
void QuickEntryView::creationEnded(const QString& sentence, bool succeeded) {
    if (!succeeded) {
        // Back in the field, unless the user is typing something new there.
        if (!isVisible()) {
            m_keptSentence = sentence;
        } else if (m_field->text().isEmpty()) {
            m_field->setText(sentence);
        }
    }
    Q_EMIT creationFinished(succeeded);
}

void QuickEntryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Replaces whatever the field held. The reset after it makes a kept sentence come back once,
    // not at every later showing.
    m_field->setText(m_keptSentence.value_or(QString()));
    m_keptSentence.reset();
    // With the view as context, the call is dropped if the view is deleted within the delay.
    QTimer::singleShot(kFocusDelayMs, this, [this] { m_field->setFocus(Qt::OtherFocusReason); });
}

// The line edit does not use Escape, so the key travels on to this view, its parent. The text is
// not kept: the next showEvent overwrites it.
void QuickEntryView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        m_onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickEntryView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset of half a pixel puts the 1-wide outline on whole pixels: at a width of 560 the
    // path runs from 0.5 to 559.5, and the line covers 0 to 1 and 559 to 560. Without it, half the
    // line would fall outside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kEntryCornerRadius,
                         kEntryCornerRadius);
    painter.fillPath(shape, palette().color(QPalette::Window));
    QColor outline = namedColor(NamedColor::label, this);
    outline.setAlphaF(0.1);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);
}
