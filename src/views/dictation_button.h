#pragma once

#include <QToolButton>

#include <memory>

class QGraphicsOpacityEffect;
class QLineEdit;
class QPropertyAnimation;
class SpeechDictation;

// The microphone beside a text field that takes dictation: "mic" in the muted colour, "mic.fill" in red
// and pulsing while recording, gone for good once dictation proves unavailable. A click starts or stops
// the recording; what is heard replaces the field's text (an empty transcript, as a recording starts,
// leaves it). It owns the field's dictation.
class DictationButton final : public QToolButton {
    Q_OBJECT

public:
    // `dictation`: the field's own; none: dictation in the interface language from the microphone, made
    // again when the language changes.
    DictationButton(int symbolSize, QLineEdit* field, std::unique_ptr<SpeechDictation> dictation,
                    QWidget* parent = nullptr);
    ~DictationButton() override;

    [[nodiscard]] SpeechDictation& dictation() const { return *m_dictation; }
    // Draws the state again, in the colours of the current palette.
    void showState();

Q_SIGNALS:
    // Recording started or stopped (also when the dictation is made again).
    void recordingChanged(bool recording);

protected:
    void changeEvent(QEvent* event) override;

private:
    void useDictation(std::unique_ptr<SpeechDictation> dictation);

    int m_symbolSize;
    QLineEdit* m_field;
    std::unique_ptr<SpeechDictation> m_dictation;
    bool m_ownDefaultDictation = false;
    QGraphicsOpacityEffect* m_opacity;
    QPropertyAnimation* m_pulse;
};
