#pragma once

#include <QLineEdit>
#include <QString>

#include <optional>

class ClockTimer;

// The one-line title field at the top of the event editor. Beyond plain editing it tells its owner of
// every change (also while an input method composes), of each change made outside a composition, of
// the end of editing, and of Return and Escape; and it takes the focus a moment after it is made.
// While an input method composes, the composition belongs to the input method: no committed change is
// reported, Return and Escape are not taken, and text the owner sets waits. It replaces a composition
// that is given up; a composition that goes on or is committed is the user's newer text, reported as
// usual, and the waiting text is dropped.
class EventTitleField final : public QLineEdit {
    Q_OBJECT

public:
    explicit EventTitleField(bool focusOnAppear, QWidget* parent = nullptr);

    // The owner's text, shown without reporting a change; the caret stays where it was (at the end of a
    // shorter text) and a selection goes. During a composition it waits for the composition to end.
    void setOwnerText(const QString& text);

    [[nodiscard]] bool isComposing() const { return !m_preedit.isEmpty(); }
    // The text as it stands on screen: the composition at the caret.
    [[nodiscard]] QString visibleText() const;
    // What is drawn: while editing the whole text (it scrolls sideways), otherwise a title too long for
    // the field cut off with an ellipsis at its end.
    [[nodiscard]] QString drawnText() const;

    // As tall as the font's line, and taller by what its glyphs reach past the font's ascent and descent.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // Focus is asked for this long after the field is made (by the shared Clock), not at once.
    static constexpr int kFocusDelayMs = 150;
    // Takes the focus asked for when the clock has passed its moment; the delay's own wake-up calls it.
    void runDueDelays();

Q_SIGNALS:
    // Every change made in the field, with the visible text: what the owner's text is set to.
    void textWritten(const QString& visibleText);
    // A change made outside a composition, with the whole text.
    void committedChange(const QString& text);
    // Another widget took the focus (not Return, and not another window coming to the front).
    void editingEnded();
    void submitted();  // Return
    void cancelled();  // Escape

protected:
    bool event(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void userChanged();
    void applyLabelColor();
    // Room above and below the line for the glyphs that reach past the font's ascent and descent.
    void makeRoomForGlyphs();
    int m_glyphRoom = 0;
    void replaceText(const QString& text);
    [[nodiscard]] QRect textArea() const;

    QString m_preedit;
    bool m_inInputMethodEvent = false;
    ClockTimer* m_focusDelay = nullptr;  // only in a field that asks for the focus
    std::optional<QString> m_waitingOwnerText;
};
