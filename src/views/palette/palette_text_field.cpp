/*
 * Reports the palette's query and navigation keys as signals. Committed edits arrive through
 * textChanged and compositions through inputMethodEvent; both end in publish, which emits only
 * when the shown text differs from the last one it sent. A non-empty m_preedit marks a running
 * composition and switches off both the special keys and setQuery.
 */
#include "views/palette/palette_text_field.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>

PaletteTextField::PaletteTextField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = this->font();
    font.setPixelSize(18);
    setFont(font);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QLineEdit::textChanged, this, &PaletteTextField::publish);
}

QString PaletteTextField::query() const {
    if (m_preedit.isEmpty()) {
        return text();
    }
    const QString committed = text();
    // With "abcd" committed, the cursor at 2 and "X" being composed, the result is "abXcd".
    const qsizetype at = std::clamp<qsizetype>(cursorPosition(), 0, committed.size());
    return committed.left(at) + m_preedit + committed.mid(at);
}

void PaletteTextField::setQuery(const QString& query) {
    if (isComposing() || query == text()) {
        return;
    }
    // Read before setText, which moves the cursor to the end of the new text.
    const int insertion = cursorPosition();
    setText(query);
    setCursorPosition(std::min<int>(insertion, int(query.size())));
}

void PaletteTextField::keyPressEvent(QKeyEvent* event) {
    if (isComposing()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Up:
            Q_EMIT moveUp();
            return;
        case Qt::Key_Down:
            Q_EMIT moveDown();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT submitted(event->modifiers().testFlag(Qt::ControlModifier));
            return;
        case Qt::Key_Escape:
            Q_EMIT cancelled();
            return;
        default:
            QLineEdit::keyPressEvent(event);
    }
}

void PaletteTextField::inputMethodEvent(QInputMethodEvent* event) {
    // The committed part changes the text first: publish once, with the new composition.
    m_handlingInputMethod = true;
    QLineEdit::inputMethodEvent(event);
    m_handlingInputMethod = false;
    // Set only after the base class has committed its text; until then query() would join the new
    // text with the old composition.
    m_preedit = event->preeditString();
    publish();
}

void PaletteTextField::publish() {
    if (m_handlingInputMethod) {
        return;
    }
    const QString current = query();
    if (current == m_published) {
        return;
    }
    m_published = current;
    Q_EMIT queryChanged(current);
}
