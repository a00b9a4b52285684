/*
 * Deletes a calendar event, asking first how far the deletion reaches when the event belongs to a
 * series. The question opens without waiting for an answer: its scope buttons call AppState when
 * clicked, and the box deletes itself on closing, so the returned pointer must not be used after
 * that.
 */
#include "views/delete_scope_question.h"

#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "state/repeat_scope_texts.h"
#include "views/alert_box.h"
#include "views/style/language_texts.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

void deleteFromMenu(const CalendarEvent& event, AppState& state, QWidget* parent) {
    if (event.recurringEventId) {
        askDeleteScope(event, state, parent);
        return;
    }
    state.deleteEvent(event, RepeatScope::thisEvent);  // failures reach the error alert
}

void showScopeTitles(const QList<QPushButton*>& buttons) {
    const QList<std::pair<QString, RepeatScope>> choices = repeatScopeChoices();
    // Pairs by index, so the buttons must have been added in the order of repeatScopeChoices().
    // The shorter list ends the loop.
    for (qsizetype i = 0; i < buttons.size() && i < choices.size(); ++i) {
        buttons[i]->setText(choices[i].first);
    }
}

QMessageBox* askDeleteScope(const CalendarEvent& event, AppState& state, QWidget* parent) {
    QMessageBox* question = newAlertBox(parent);
    question->setObjectName(QStringLiteral("deleteScopeQuestion"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setIcon(QMessageBox::Question);
    // The state may be destroyed while the question is open; the pointer is then null and a click
    // deletes nothing.
    QPointer<AppState> target(&state);
    QList<QPushButton*> scopes;
    for (const auto& [title, scope] : repeatScopeChoices()) {
        QPushButton* button = question->addButton(title, QMessageBox::DestructiveRole);
        QObject::connect(button, &QPushButton::clicked, question, [target, event, scope = scope] {
            if (target) {
                target->deleteEvent(event, scope);
            }
        });
        scopes.append(button);
    }
    QPushButton* cancel = question->addButton(QString(), QMessageBox::RejectRole);
    LanguageTexts::bind(question, QStringLiteral("question"), [question, scopes, cancel] {
        question->setWindowTitle(deleteRepeatingEventTitle());
        question->setText(deleteRepeatingEventTitle());
        question->setInformativeText(deleteRepeatingEventQuestion());
        showScopeTitles(scopes);
        cancel->setText(L(QStringLiteral("キャンセル"), QStringLiteral("Cancel")));
    });
    question->setEscapeButton(cancel);
    // Cancel answers both Escape and Return, so deleting takes a deliberate choice of a scope.
    question->setDefaultButton(cancel);
    openAlert(question);
    return question;
}
