#include "views/delete_scope_question.h"

#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "state/repeat_scope_texts.h"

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

QMessageBox* askDeleteScope(const CalendarEvent& event, AppState& state, QWidget* parent) {
    auto* question = new QMessageBox(parent);
    question->setObjectName(QStringLiteral("deleteScopeQuestion"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setIcon(QMessageBox::Question);
    question->setWindowTitle(deleteRepeatingEventTitle());
    question->setText(deleteRepeatingEventTitle());
    question->setInformativeText(deleteRepeatingEventQuestion());
    QPointer<AppState> target(&state);
    for (const auto& [title, scope] : repeatScopeChoices()) {
        QPushButton* button = question->addButton(title, QMessageBox::DestructiveRole);
        QObject::connect(button, &QPushButton::clicked, question, [target, event, scope = scope] {
            if (target) {
                target->deleteEvent(event, scope);
            }
        });
    }
    QPushButton* cancel = question->addButton(L(QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
                                              QMessageBox::RejectRole);
    question->setEscapeButton(cancel);
    question->setDefaultButton(cancel);
    question->open();
    return question;
}
