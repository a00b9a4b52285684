#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class DictationButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QToolButton;
class SpeechDictation;

// The content of the quick-entry panel: one line of typed or dictated text that becomes an event in the
// default calendar or a task, chosen by the mode switch below it. Return creates and closes at once (the
// creation goes on after); Escape closes. Each showing starts with an empty field and puts the focus
// into it shortly after, except that a sentence whose creation failed comes back.
class QuickEntryView final : public QWidget {
    Q_OBJECT

public:
    enum class Mode { event, task };
    static constexpr int kWidth = 560;

    // `dictation`: the view's own; none: dictation in the interface language from the microphone, made
    // again when the language changes.
    QuickEntryView(AppState& state, std::function<void()> onClose,
                   std::unique_ptr<SpeechDictation> dictation = nullptr, QWidget* parent = nullptr);
    ~QuickEntryView() override;

    [[nodiscard]] Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    [[nodiscard]] QString text() const;
    [[nodiscard]] SpeechDictation& dictation() const;

    // Return in the field: creates what the text says and closes.
    void submit();

Q_SIGNALS:
    // A creation that was started has ended (for tests and benchmarks); `succeeded` as it reported.
    void creationFinished(bool succeeded);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retitle();
    void showMode();
    void restyle();
    void creationEnded(const QString& sentence, bool succeeded);

    AppState& m_state;
    std::function<void()> m_onClose;
    Mode m_mode = Mode::event;
    std::optional<QString> m_keptSentence;

    QLabel* m_modeIcon;
    QLineEdit* m_field;
    DictationButton* m_micButton;
    QButtonGroup* m_modes;
    QToolButton* m_eventButton;
    QToolButton* m_taskButton;
    QLabel* m_listening;
    QLabel* m_keyHint;
};
