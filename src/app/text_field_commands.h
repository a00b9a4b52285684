#pragma once

class QWidget;

// The Edit menu's Cut, Copy, Paste and Select All, carried out on a text field: a line edit, a text or
// plain-text edit, or the line edit inside a spin box or an editable combo box.
namespace TextFieldCommands {

enum class Command {
    cut,
    copy,
    paste,
    selectAll,
};

// The field the commands act on while `focus` has the keyboard focus; null when it is no text field.
[[nodiscard]] QWidget* fieldOf(QWidget* focus);

// Whether the command would do anything in `field` now (a selection to copy, an editable field and text
// on the clipboard to paste, ...); false without a field.
[[nodiscard]] bool isAvailable(QWidget* field, Command command);

void perform(QWidget* field, Command command);

}  // namespace TextFieldCommands
