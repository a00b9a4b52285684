/*
 * Finds the text field behind the focused widget and runs editing commands on it. fieldOf maps the
 * focus to a field, isAvailable picks the check that fits the field's class, and perform repeats
 * that check before acting. No state is kept: each answer is worked out from the field and the
 * clipboard at the time of the call.
 */
#include "app/text_field_commands.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace TextFieldCommands {

namespace {

bool clipboardHasText() {
    // The clipboard may give no data object at all, hence the null check.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

bool available(const QLineEdit& field, Command command) {
    // A password's characters are never copied out of it.
    const bool shown = field.echoMode() == QLineEdit::Normal;
    switch (command) {
        case Command::cut:
            return shown && !field.isReadOnly() && field.hasSelectedText();
        case Command::copy:
            return shown && field.hasSelectedText();
        case Command::paste:
            // Unlike cut and copy, paste ignores `shown`: text may go into a password field, just
            // not out of it.
            return !field.isReadOnly() && clipboardHasText();
        case Command::selectAll:
            return !field.text().isEmpty();
    }
    // Reached only by a value outside the enumeration, as each listed command returns above.
    return false;
}

// QTextEdit and QPlainTextEdit answer the same questions under the same names.
template <typename Edit>
bool available(const Edit& field, Command command) {
    const bool selected = field.textCursor().hasSelection();
    switch (command) {
        case Command::cut:
            return selected && !field.isReadOnly();
        case Command::copy:
            return selected;
        case Command::paste:
            // The widget itself decides whether it can take the clipboard's content, rather than
            // the plain text check used for line edits.
            return !field.isReadOnly() && field.canPaste();
        case Command::selectAll:
            return !field.document()->isEmpty();
    }
    return false;
}

// One template serves all three classes because their editing slots share names. It checks nothing
// itself; perform has asked isAvailable first.
template <typename Edit>
void carryOut(Edit& field, Command command) {
    switch (command) {
        case Command::cut:
            field.cut();
            break;
        case Command::copy:
            field.copy();
            break;
        case Command::paste:
            field.paste();
            break;
        case Command::selectAll:
            field.selectAll();
            break;
    }
}

}  // namespace

QWidget* fieldOf(QWidget* focus) {
    // qobject_cast gives null for null, so a null `focus` falls through to the last return.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
        qobject_cast<QPlainTextEdit*>(focus)) {
        return focus;
    }
    if (auto* combo = qobject_cast<QComboBox*>(focus)) {
        return combo->lineEdit();  // null unless editable
    }
    if (qobject_cast<QAbstractSpinBox*>(focus)) {
        // QAbstractSpinBox keeps its lineEdit() protected, so the edit is looked up among the
        // direct children.
        return focus->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    }
    return nullptr;
}

bool isAvailable(QWidget* field, Command command) {
    // The three classes do not derive from one another, so at most one cast succeeds and their
    // order is free. A null field fails them all and gives false.
    if (const auto* line = qobject_cast<QLineEdit*>(field)) {
        return field->isEnabled() && available(*line, command);
    }
    if (const auto* text = qobject_cast<QTextEdit*>(field)) {
        return field->isEnabled() && available(*text, command);
    }
    if (const auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        return field->isEnabled() && available(*plain, command);
    }
    return false;
}

void perform(QWidget* field, Command command) {
    // Asked again here because a menu's enabled state can be older than the selection, the
    // clipboard or the field's read-only setting.
    if (!isAvailable(field, command)) {
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        carryOut(*line, command);
    } else if (auto* text = qobject_cast<QTextEdit*>(field)) {
        carryOut(*text, command);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        carryOut(*plain, command);
    }
}

}  // namespace TextFieldCommands
