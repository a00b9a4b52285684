#pragma once

#include <QPointer>
#include <QToolButton>

class QGraphicsOpacityEffect;
class QLineEdit;
class QPropertyAnimation;
class SpeechDictation;

// The microphone beside a text field that takes dictation: "mic" in the muted colour, "mic.fill" in red
// and pulsing while recording, gone for good once dictation proves unavailable. A click starts or stops
// the recording; what is heard replaces the field's text (an empty transcript, as a recording starts,
// leaves it).
class DictationButton final : public QToolButton {
    Q_OBJECT

public:
    DictationButton(int symbolSize, QWidget* parent = nullptr);

    // Follows `dictation` (instead of the one followed before) into `field`.
    void follow(SpeechDictation& dictation, QLineEdit* field);
    // Draws the state again, in the colours of the current palette.
    void showState();

protected:
    void changeEvent(QEvent* event) override;

private:
    int m_symbolSize;
    QPointer<SpeechDictation> m_dictation;
    QList<QMetaObject::Connection> m_connections;
    QGraphicsOpacityEffect* m_opacity;
    QPropertyAnimation* m_pulse;
};
