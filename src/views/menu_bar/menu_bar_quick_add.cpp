/*
 * Turns one line of text into an event or a task. The picker and setMode decide which of the two,
 * and submit() reads the sentence, stops the dictation, empties the field and hands the work to
 * createQuickSentence, whose answer arrives in creationEnded. The looks are refreshed by small
 * steps that build on each other: restyle() for colours and retitle() for language both end in
 * showMode(), and each change of the text runs showSubmitState().
 */
#include "views/menu_bar/menu_bar_quick_add.h"

#include "foundation/blank_trimming.h"
#include "foundation/text_chooser.h"
#include "services/speech_dictation.h"
#include "state/app_state.h"
#include "views/dictation_button.h"
#include "views/quick_sentence.h"
#include "views/segmented_picker.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kQuickAddSymbolSize = 16;
const QString kEventTag = QStringLiteral("event");
const QString kTaskTag = QStringLiteral("task");

}  // namespace

// The order of the members matters: the row must exist before its children, and the field before
// the microphone button that receives it. The picker starts with empty labels, which retitle()
// fills in.
MenuBarQuickAdd::MenuBarQuickAdd(AppState& state, std::unique_ptr<SpeechDictation> dictation, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_modes(new SegmentedPicker({{QString(), kEventTag}, {QString(), kTaskTag}}, this)),
      m_fieldRow(new QWidget(this)),
      m_modeSymbol(new QLabel(m_fieldRow)),
      m_field(new QLineEdit(m_fieldRow)),
      m_micButton(new DictationButton(kQuickAddSymbolSize, m_field, std::move(dictation), m_fieldRow)),
      m_submitButton(new QToolButton(m_fieldRow)),
      m_listening(new QLabel(this)) {
    setObjectName(QStringLiteral("menuBarQuickAdd"));
    m_modes->setObjectName(QStringLiteral("modePicker"));
    m_modes->setSelectedTag(kEventTag);
    m_fieldRow->setObjectName(QStringLiteral("fieldRow"));
    m_fieldRow->setAttribute(Qt::WA_StyledBackground);
    m_modeSymbol->setObjectName(QStringLiteral("modeSymbol"));
    m_field->setObjectName(QStringLiteral("textField"));
    m_field->setFrame(false);
    m_field->setFont(AppFont::pixelFont(13));
    m_submitButton->setObjectName(QStringLiteral("submitButton"));
    m_submitButton->setAutoRaise(true);
    m_submitButton->setFocusPolicy(Qt::NoFocus);
    m_submitButton->setIconSize(QSize(kQuickAddSymbolSize, kQuickAddSymbolSize));
    m_listening->setObjectName(QStringLiteral("listeningLabel"));
    m_listening->setFont(AppFont::pixelFont(11));

    auto* row = new QHBoxLayout(m_fieldRow);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(8);
    row->addWidget(m_modeSymbol);
    row->addWidget(m_field, 1);
    row->addWidget(m_micButton);
    row->addWidget(m_submitButton);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 4);
    column->setSpacing(8);
    column->addWidget(m_modes, 0, Qt::AlignHCenter);
    column->addWidget(m_fieldRow);
    column->addWidget(m_listening);

    // Any tag other than the task's counts as event.
    connect(m_modes, &SegmentedPicker::picked, this,
            [this](const QString& tag) { setMode(tag == kTaskTag ? Mode::task : Mode::event); });
    connect(m_field, &QLineEdit::returnPressed, this, &MenuBarQuickAdd::submit);
    connect(m_field, &QLineEdit::textChanged, this, &MenuBarQuickAdd::showSubmitState);
    connect(m_submitButton, &QToolButton::clicked, this, &MenuBarQuickAdd::submit);
    LanguageTexts::follow(this, [this] { retitle(); });
    connect(m_micButton, &DictationButton::recordingChanged, m_listening, &QWidget::setVisible);
    // recordingChanged reports changes alone, so the label's first state has to be read from the
    // dictation itself.
    m_listening->setVisible(m_micButton->dictation().isRecording());
    // Also gives the submit button its first icon and disabled state, as textChanged has not fired
    // yet.
    restyle();
    retitle();
}

MenuBarQuickAdd::~MenuBarQuickAdd() = default;

SpeechDictation& MenuBarQuickAdd::dictation() const {
    return m_micButton->dictation();
}

// Both a pick by the user and a call from code end here, which keeps the picker and m_mode in
// step.
void MenuBarQuickAdd::setMode(Mode mode) {
    m_mode = mode;
    m_modes->setSelectedTag(mode == Mode::event ? kEventTag : kTaskTag);
    showMode();
}

// Buttons 0 and 1 follow the order of the tags given to the picker in the constructor. The
// placeholder and tooltip depend on the language as well, hence showMode() at the end.
void MenuBarQuickAdd::retitle() {
    m_modes->button(0)->setText(L(QStringLiteral("予定"), QStringLiteral("Event")));
    m_modes->button(1)->setText(L(QStringLiteral("タスク"), QStringLiteral("Task")));
    m_listening->setText(L(QStringLiteral("聞き取り中… もう一度マイクで停止"),
                           QStringLiteral("Listening… tap the mic again to stop")));
    showMode();
}

void MenuBarQuickAdd::showMode() {
    const bool event = m_mode == Mode::event;
    // The pixmap carries its colour, so a palette change has to come back here through restyle().
    m_modeSymbol->setPixmap(
        symbolPixmap(event ? QStringLiteral("calendar.badge.plus") : QStringLiteral("checklist"),
                     kQuickAddSymbolSize, mutedTextColor(this), devicePixelRatioF()));
    m_field->setPlaceholderText(
        event ? L(QStringLiteral("例: 明日15時 会議 @渋谷"),
                  QStringLiteral("For example: tomorrow 3pm review @Shibuya"))
              : L(QStringLiteral("例: 金曜 資料提出、明日18時 電話"),
                  QStringLiteral("For example: Friday send the deck, tomorrow 6pm call")));
    m_field->setToolTip(m_field->placeholderText());  // the whole example where the narrow field cuts it
}

// Colour and enabling follow different tests: two spaces give the accent colour but a disabled
// button, while an empty field gives the pale colour and a disabled button.
void MenuBarQuickAdd::showSubmitState() {
    // Spaces alone colour the symbol (the field is not empty) but cannot be submitted.
    const QColor color = m_field->text().isEmpty() ? namedColor(NamedColor::tertiaryLabel, this)
                                                   : namedColor(NamedColor::controlAccent, this);
    m_submitButton->setIcon(
        QIcon(symbolPixmap(QStringLiteral("return"), kQuickAddSymbolSize, color, devicePixelRatioF())));
    m_submitButton->setEnabled(!trimmedOfSpacesAndTabs(m_field->text()).isEmpty());
}

void MenuBarQuickAdd::restyle() {
    followTextColor(m_listening, NamedColor::systemRed);
    // The selector uses the object name set in the constructor; renaming the row would lose the
    // background. The fill is the label colour at 6 percent, so it follows light and dark, and the
    // transparent field lets it show through.
    m_fieldRow->setStyleSheet(
        QStringLiteral("#fieldRow { background: %1; border-radius: 8px; }"
                       "QLineEdit { background: transparent; }")
            .arg(styleSheetColor(withAlpha(namedColor(NamedColor::label, this), 0.06))));
    showMode();
    showSubmitState();
}

void MenuBarQuickAdd::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        restyle();
    }
}

// Return in the field comes here even while the button is disabled, so the text is tested again by
// reading it. When nothing can be read, the field and a running dictation are left as they are.
void MenuBarQuickAdd::submit() {
    const std::optional<QuickSentence> sentence =
        QuickSentence::read(m_field->text(), m_mode == Mode::event, m_state);
    if (!sentence) {
        return;
    }
    // What was heard so far is in the field already.
    m_micButton->dictation().stop();
    // Empty before the creation does anything (it runs up to its first wait right here).
    m_field->clear();
    // The callback takes its own copy of the text, because the local sentence is gone once
    // submit() returns and the field is already empty.
    createQuickSentence(m_state, *sentence, this,
                        [this, text = sentence->text](bool created) { creationEnded(text, created); });
}

void MenuBarQuickAdd::creationEnded(const QString& sentence, bool succeeded) {
    // Back into the field, unless something new has been typed there meanwhile.
    if (!succeeded && m_field->text().isEmpty()) {
        m_field->setText(sentence);
    }
    // Sent for success and failure alike, after the field has been restored, so a listener sees
    // its final text.
    Q_EMIT creationFinished(succeeded);
}
