#include "views/editor/event_title_field.h"

#include "foundation/clock_timer.h"
#include "views/style/named_colors.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace {

bool isReturn(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isEscape(const QKeyEvent* event) {
    return event->key() == Qt::Key_Escape;
}

}  // namespace

EventTitleField::EventTitleField(bool focusOnAppear, QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    applyLabelColor();
    makeRoomForGlyphs();
    setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!m_inInputMethodEvent) {
            userChanged();
        }
    });
    if (focusOnAppear) {
        // Not at once: the editor's window is still being laid out and shown.
        m_focusDelay = new ClockTimer(kFocusDelayMs, this);
        connect(m_focusDelay, &ClockTimer::timeout, this, [this] {
            if (isVisible()) {
                setFocus(Qt::OtherFocusReason);
            }
        });
        m_focusDelay->start();
    }
}

void EventTitleField::runDueDelays() {
    if (m_focusDelay) {
        m_focusDelay->fireIfDue();
    }
}

QString EventTitleField::visibleText() const {
    if (m_preedit.isEmpty()) {
        return text();
    }
    const QString current = text();
    const int caret = cursorPosition();
    return current.left(caret) + m_preedit + current.mid(caret);
}

void EventTitleField::userChanged() {
    m_waitingOwnerText.reset();  // the owner's text now is what the field shows
    Q_EMIT textWritten(visibleText());
    if (!isComposing()) {
        Q_EMIT committedChange(text());
    }
}

void EventTitleField::setOwnerText(const QString& text) {
    if (isComposing()) {
        m_waitingOwnerText = text;
        return;
    }
    m_waitingOwnerText.reset();
    if (text != this->text()) {
        replaceText(text);
    }
}

void EventTitleField::replaceText(const QString& text) {
    const int caret = cursorPosition();
    const bool editing = hasFocus();
    setText(text);
    if (editing) {
        setCursorPosition(std::min(caret, int(text.size())));
    }
}

void EventTitleField::inputMethodEvent(QInputMethodEvent* event) {
    const QString textBefore = text();
    const QString visibleBefore = visibleText();
    const bool wasComposing = isComposing();
    m_preedit = event->preeditString();
    m_inInputMethodEvent = true;
    QLineEdit::inputMethodEvent(event);
    m_inInputMethodEvent = false;
    if (wasComposing && !isComposing() && text() == textBefore && m_waitingOwnerText) {
        // A composition given up right after the owner set its text: the owner's text takes its place
        // (the owner holds it already, so nothing is reported).
        const QString waiting = *m_waitingOwnerText;
        m_waitingOwnerText.reset();
        replaceText(waiting);
        return;
    }
    // One report per event: a commit is one committed change, a new composition step one visible change.
    if (text() != textBefore || visibleText() != visibleBefore) {
        userChanged();
    }
}

bool EventTitleField::event(QEvent* event) {
    // Return and Escape are the field's own keys: no shortcut of the window takes them first.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (isReturn(key) || isEscape(key)) {
                event->accept();
                return true;
            }
        }
    }
    return QLineEdit::event(event);
}

void EventTitleField::keyPressEvent(QKeyEvent* event) {
    if (isReturn(event) || isEscape(event)) {
        // During a composition the key is the input method's; it never reaches the dialog either.
        event->accept();
        if (!isComposing()) {
            if (isReturn(event)) {
                Q_EMIT submitted();
            } else {
                Q_EMIT cancelled();
            }
        }
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EventTitleField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    switch (event->reason()) {
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason:
            return;  // the focus comes back to the field
        default:
            Q_EMIT editingEnded();
    }
}

QRect EventTitleField::textArea() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
}

QString EventTitleField::drawnText() const {
    if (hasFocus() || isComposing()) {
        return visibleText();
    }
    return fontMetrics().elidedText(text(), Qt::ElideRight, textArea().width());
}

void EventTitleField::paintEvent(QPaintEvent* event) {
    const QString drawn = drawnText();
    if (drawn == text()) {
        QLineEdit::paintEvent(event);  // editing, or the whole title fits
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(textArea(), int(Qt::AlignVCenter | Qt::AlignLeading) | Qt::TextSingleLine, drawn);
}

void EventTitleField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyLabelColor();
    }
    if (event->type() == QEvent::FontChange) {
        makeRoomForGlyphs();
    }
}

// The field is as tall as its font's line (the line edit's own hint) and, for a family whose accents or
// descenders reach past the font's ascent or descent, that much more above and below: the line edit
// centres its text and draws nothing outside its contents, so the room must be in the field itself.
void EventTitleField::makeRoomForGlyphs() {
    static const QString tallAndDeep = QStringLiteral("ÅÉÇỖ|gjpqyÿ");
    const QFontMetricsF metrics(font());
    const QRectF ink = metrics.boundingRect(tallAndDeep);
    const double overshoot = std::max({0.0, -ink.top() - metrics.ascent(), ink.bottom() - metrics.descent()});
    const int room = overshoot > 0 ? int(std::ceil(overshoot)) + 1 : 0;
    if (room != m_glyphRoom) {
        m_glyphRoom = room;
        updateGeometry();
    }
}

QSize EventTitleField::sizeHint() const {
    return QLineEdit::sizeHint() + QSize(0, 2 * m_glyphRoom);
}

QSize EventTitleField::minimumSizeHint() const {
    return QLineEdit::minimumSizeHint() + QSize(0, 2 * m_glyphRoom);
}

void EventTitleField::applyLabelColor() {
    QPalette colors = palette();
    const QColor label = namedColor(NamedColor::label, this);
    if (colors.color(QPalette::Text) == label && colors.color(QPalette::Base) == Qt::transparent) {
        return;  // nothing to change (and no change event to answer)
    }
    colors.setColor(QPalette::Text, label);
    colors.setColor(QPalette::Base, Qt::transparent);  // no background of its own
    setPalette(colors);
}
