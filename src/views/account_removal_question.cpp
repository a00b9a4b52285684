/*
 * Builds the warning box shown before an account is removed, opens it and gives it back while it
 * is still open. The answer therefore reaches the caller through `remove`, not through the return
 * value. The buttons start without text, because one bound function writes the title, the texts
 * and both labels.
 */
#include "views/account_removal_question.h"

#include "foundation/text_chooser.h"
#include "views/alert_box.h"
#include "views/style/language_texts.h"

#include <QMessageBox>
#include <QPushButton>

QMessageBox* askAccountRemoval(const QString& email, QWidget* parent, std::function<void()> remove) {
    QMessageBox* question = newAlertBox(parent);
    question->setObjectName(QStringLiteral("accountRemovalQuestion"));
    // The box deletes itself once closed, so the returned pointer must not be used after that.
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setIcon(QMessageBox::Warning);
    // Keeps an address with markup characters in it from being read as rich text.
    question->setTextFormat(Qt::PlainText);
    QPushButton* confirm = question->addButton(QString(), QMessageBox::DestructiveRole);
    QPushButton* cancel = question->addButton(QString(), QMessageBox::RejectRole);
    LanguageTexts::bind(question, QStringLiteral("question"), [question, email, confirm, cancel] {
        question->setWindowTitle(
            L(QStringLiteral("このアカウントを削除"), QStringLiteral("Remove this account")));
        question->setText(Lf(QStringLiteral("アカウント「%@」を削除しますか？"),
                             QStringLiteral("Remove the account “%@”?"), email));
        question->setInformativeText(L(
            QStringLiteral("このアカウントのカレンダーと予定が Daymosaic に表示されなくなります。Google "
                           "にある予定は削除されません。"),
            QStringLiteral(
                "Its calendars and events will no longer show in Daymosaic. Nothing is deleted at Google.")));
        confirm->setText(L(QStringLiteral("削除"), QStringLiteral("Remove")));
        cancel->setText(L(QStringLiteral("キャンセル"), QStringLiteral("Cancel")));
    });
    // Return and Escape both land on the button that removes nothing.
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    QObject::connect(confirm, &QPushButton::clicked, question, [remove = std::move(remove)] { remove(); });
    openAlert(question);
    return question;
}
