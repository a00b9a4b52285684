#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class AppState;
class DictationButton;
class QLabel;
class QLineEdit;
class QToolButton;
class SegmentedPicker;
class SpeechDictation;

// Quick add in the tray window: one typed or dictated sentence becomes an event in the default calendar
// or a task. The field empties at once; a sentence whose creation fails comes back into it when it is
// still empty. The mode and the dictation live as long as the window.
class MenuBarQuickAdd final : public QWidget {
    Q_OBJECT

public:
    enum class Mode { event, task };

    // `dictation`: the block's own; none: dictation in the interface language from the microphone, made
    // again when the language changes.
    explicit MenuBarQuickAdd(AppState& state, std::unique_ptr<SpeechDictation> dictation = nullptr,
                             QWidget* parent = nullptr);
    ~MenuBarQuickAdd() override;

    [[nodiscard]] Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    [[nodiscard]] SpeechDictation& dictation() const;

    // Return in the field and the submit button: starts the creation of what the text says.
    void submit();

Q_SIGNALS:
    // A creation that was started has ended, `succeeded` as it reported (tests and benchmarks).
    void creationFinished(bool succeeded);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retitle();
    void showMode();
    void showSubmitState();
    void restyle();
    void creationEnded(const QString& sentence, bool succeeded);

    AppState& m_state;
    Mode m_mode = Mode::event;

    SegmentedPicker* m_modes;
    QWidget* m_fieldRow;
    QLabel* m_modeSymbol;
    QLineEdit* m_field;
    DictationButton* m_micButton;
    QToolButton* m_submitButton;
    QLabel* m_listening;
};
