#pragma once

#include <QLineEdit>
#include <QString>

// The palette's one-line query field. It keeps the keyboard focus while the palette moves its selection:
// the arrow keys, Return and Escape are reported instead of acting on the text. While an input method
// composes (Japanese conversion), the keys belong to the input method, and the query that the field
// publishes includes the text being composed, so the palette follows the text as it is shown.
class PaletteTextField final : public QLineEdit {
    Q_OBJECT

public:
    explicit PaletteTextField(QWidget* parent = nullptr);

    // The text as shown: the committed text with the composition at the insertion point.
    [[nodiscard]] QString query() const;
    [[nodiscard]] bool isComposing() const { return !m_preedit.isEmpty(); }

    // A change of the query from outside. Ignored while composing; otherwise the insertion point keeps
    // its offset as far as the new text allows.
    void setQuery(const QString& query);

Q_SIGNALS:
    void queryChanged(const QString& query);
    void moveUp();
    void moveDown();
    // Return; `command` when Ctrl was held.
    void submitted(bool command);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void publish();

    QString m_preedit;
    bool m_handlingInputMethod = false;
    QString m_published;
};
