/*
 * Sets texts on widgets in the current language and remembers both versions, so that retitle() can
 * set them again after a language change. Each entry pairs the Japanese and English text with a
 * function that applies one of them to its widget.
 */
#include "views/settings/pane_texts.h"

#include "foundation/text_chooser.h"
#include "views/settings/pane_widgets.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>

void PaneTexts::add(std::function<void(const QString&)> apply, const QString& ja, const QString& en) {
    // Applied before the entry is stored, because `apply` is moved from on the next line and can't
    // be called after that.
    apply(L(ja, en));
    m_entries.append({std::move(apply), ja, en});
}

void PaneTexts::text(QLabel* label, const QString& ja, const QString& en) {
    add(
        [label = QPointer<QLabel>(label)](const QString& text) {
            // The entry outlives its widget. The QPointer turns null when the label is deleted,
            // and the entry then does nothing.
            if (label) {
                label->setText(text);
            }
        },
        ja, en);
}

void PaneTexts::text(QAbstractButton* button, const QString& ja, const QString& en) {
    add(
        [button = QPointer<QAbstractButton>(button)](const QString& text) {
            if (button) {
                // Buttons and group box titles read an ampersand as a shortcut mark, so their text
                // is converted first. Labels and tooltips take it unchanged.
                button->setText(PaneWidgets::literalMnemonicText(text));
            }
        },
        ja, en);
}

void PaneTexts::title(QGroupBox* group, const QString& ja, const QString& en) {
    add(
        [group = QPointer<QGroupBox>(group)](const QString& text) {
            if (group) {
                group->setTitle(PaneWidgets::literalMnemonicText(text));
            }
        },
        ja, en);
}

void PaneTexts::toolTip(QWidget* widget, const QString& ja, const QString& en) {
    add(
        [widget = QPointer<QWidget>(widget)](const QString& text) {
            if (widget) {
                widget->setToolTip(text);
            }
        },
        ja, en);
}

void PaneTexts::retitle() const {
    for (const Entry& entry : m_entries) {
        // L() chooses again on each call, so the same entry can give the other language this time.
        entry.apply(L(entry.ja, entry.en));
    }
}
