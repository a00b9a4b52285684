/*
 * Shows a microphone button that toggles speech dictation and writes the transcript into a line
 * edit. useDictation() installs the dictation object and connects its signals; showState() then
 * derives visibility, icon, tooltip and pulse from that object, whatever caused the change. A
 * replacement therefore has to go through useDictation().
 */
#include "views/dictation_button.h"

#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"
#include "services/speech_dictation.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPropertyAnimation>

namespace {

constexpr int kPulseMs = 1000;

}  // namespace

DictationButton::DictationButton(int symbolSize, QLineEdit* field, std::unique_ptr<SpeechDictation> dictation,
                                 QWidget* parent)
    : QToolButton(parent),
      m_symbolSize(symbolSize),
      m_field(field),
      m_opacity(new QGraphicsOpacityEffect(this)),
      m_pulse(new QPropertyAnimation(m_opacity, "opacity", this)) {
    setObjectName(QStringLiteral("micButton"));
    setAutoRaise(true);
    // Without focus of its own, the button leaves the cursor in the text field when clicked.
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(symbolSize, symbolSize));
    setGraphicsEffect(m_opacity);
    m_pulse->setDuration(kPulseMs);
    // Fades to 0.35 at 500 ms and back by 1000 ms. Both ends are equal, so the endless loop has no
    // jump.
    m_pulse->setKeyValues({{0.0, 1.0}, {0.5, 0.35}, {1.0, 1.0}});
    m_pulse->setLoopCount(-1);
    connect(this, &QToolButton::clicked, this, [this] { m_dictation->toggle(); });
    LanguageTexts::follow(this, [this] { showState(); });
    connect(&LocaleSettings::shared(), &LocaleSettings::codeChanged, this, [this] {
        // A dictation passed in by the caller is kept; only the default one made here is replaced.
        if (m_ownDefaultDictation) {
            m_dictation->stop();
            useDictation(nullptr);
        }
    });
    useDictation(std::move(dictation));
}

DictationButton::~DictationButton() = default;

void DictationButton::useDictation(std::unique_ptr<SpeechDictation> dictation) {
    // Read before the move below, which empties `dictation`.
    m_ownDefaultDictation = !dictation;
    // The assignment destroys the previous object and its connections, so the raw `current`
    // captured below does not outlive its sender.
    m_dictation = dictation ? std::move(dictation) : std::make_unique<SpeechDictation>();
    SpeechDictation* current = m_dictation.get();
    connect(current, &SpeechDictation::transcriptChanged, m_field, [this, current] {
        // An empty transcript leaves the text already in the field alone.
        if (!current->transcript().isEmpty()) {
            m_field->setText(current->transcript());
        }
    });
    connect(current, &SpeechDictation::isRecordingChanged, this, [this, current] {
        showState();
        Q_EMIT recordingChanged(current->isRecording());
    });
    connect(current, &SpeechDictation::unavailableChanged, this, &DictationButton::showState);
    showState();
    // Announced after a swap too, because the previous object may have been recording.
    Q_EMIT recordingChanged(current->isRecording());
}

void DictationButton::showState() {
    const bool recording = m_dictation->isRecording();
    setVisible(!m_dictation->unavailable());
    const QColor color = recording ? namedColor(NamedColor::systemRed, this) : mutedTextColor(this);
    setIcon(QIcon(symbolPixmap(recording ? QStringLiteral("mic.fill") : QStringLiteral("mic"), m_symbolSize,
                               color, devicePixelRatioF())));
    setToolTip(recording ? L(QStringLiteral("録音を停止"), QStringLiteral("Stop recording"))
                         : L(QStringLiteral("音声で入力"), QStringLiteral("Dictate")));
    if (recording && m_pulse->state() != QAbstractAnimation::Running) {
        m_pulse->start();
    } else if (!recording) {
        m_pulse->stop();
        // Stopping leaves the opacity wherever the pulse had got to.
        m_opacity->setOpacity(1.0);
    }
}

void DictationButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    // The icon's colour is baked into its pixmap, so a new palette needs a new icon.
    if (event->type() == QEvent::PaletteChange) {
        showState();
    }
}
