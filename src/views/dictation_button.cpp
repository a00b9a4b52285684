#include "views/dictation_button.h"

#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"
#include "services/speech_dictation.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPropertyAnimation>

namespace {

constexpr int kPulseMs = 1000;

}  // namespace

DictationButton::DictationButton(int symbolSize, QWidget* parent)
    : QToolButton(parent),
      m_symbolSize(symbolSize),
      m_opacity(new QGraphicsOpacityEffect(this)),
      m_pulse(new QPropertyAnimation(m_opacity, "opacity", this)) {
    setObjectName(QStringLiteral("micButton"));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(symbolSize, symbolSize));
    setGraphicsEffect(m_opacity);
    m_pulse->setDuration(kPulseMs);
    m_pulse->setKeyValues({{0.0, 1.0}, {0.5, 0.35}, {1.0, 1.0}});
    m_pulse->setLoopCount(-1);
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_dictation) {
            m_dictation->toggle();
        }
    });
    connect(&LocaleSettings::shared(), &LocaleSettings::changed, this, &DictationButton::showState);
}

void DictationButton::follow(SpeechDictation& dictation, QLineEdit* field) {
    for (const QMetaObject::Connection& connection : m_connections) {
        disconnect(connection);
    }
    m_dictation = &dictation;
    m_connections = {
        connect(&dictation, &SpeechDictation::transcriptChanged, field,
                [field, &dictation] {
                    if (!dictation.transcript().isEmpty()) {
                        field->setText(dictation.transcript());
                    }
                }),
        connect(&dictation, &SpeechDictation::isRecordingChanged, this, &DictationButton::showState),
        connect(&dictation, &SpeechDictation::unavailableChanged, this, &DictationButton::showState),
    };
    showState();
}

void DictationButton::showState() {
    const bool recording = m_dictation && m_dictation->isRecording();
    setVisible(m_dictation && !m_dictation->unavailable());
    const QColor color = recording ? namedColor(NamedColor::systemRed, this) : mutedTextColor(this);
    setIcon(QIcon(symbolPixmap(recording ? QStringLiteral("mic.fill") : QStringLiteral("mic"), m_symbolSize,
                               color, devicePixelRatioF())));
    setToolTip(recording ? L(QStringLiteral("録音を停止"), QStringLiteral("Stop recording"))
                         : L(QStringLiteral("音声で入力"), QStringLiteral("Dictate")));
    if (recording && m_pulse->state() != QAbstractAnimation::Running) {
        m_pulse->start();
    } else if (!recording) {
        m_pulse->stop();
        m_opacity->setOpacity(1.0);
    }
}

void DictationButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        showState();
    }
}
