// The event editor's templates: the header's menu (apply, save, delete) and the name alert of a save.
#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "state/event_editor_model.h"
#include "views/editor/chevron_menu_button.h"
#include "views/editor/event_edit_view.h"
#include "views/style/language_texts.h"
#include "views/style/symbol_icons.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

// Fills the header's template menu each time it opens and runs the dialog that asks for a new
// template's name. Applying and saving go through the model, while deleting goes straight to the
// application's state by id. Choosing to save only calls beginSaveTemplate; the dialog follows
// from the model's showSaveTemplate flag, which showTemplateAlert compares with the dialog on
// screen. That flag decides in both directions: raised, it opens the dialog, and lowered, it
// closes it.
void EventEditView::fillTemplatesMenu() {
    QMenu* menu = m_templatesButton->menu();
    menu->clear();
    const QList<EventTemplate> templates = m_state.eventTemplates.value();
    if (!templates.isEmpty()) {
        menu->addSection(L(QStringLiteral("テンプレートから作成"), QStringLiteral("Create from a template")));
        for (const EventTemplate& eventTemplate : templates) {
            QAction* apply = menu->addAction(menuText(eventTemplate.name));
            apply->setObjectName(QStringLiteral("applyTemplate"));
            connect(apply, &QAction::triggered, m_model,
                    [this, eventTemplate] { m_model->applyTemplate(eventTemplate); });
        }
        menu->addSeparator();
    }
    QAction* save = menu->addAction(
        symbolIcon(QStringLiteral("square.and.arrow.down")),
        L(QStringLiteral("この内容をテンプレート保存…"), QStringLiteral("Save this as a template…")));
    save->setObjectName(QStringLiteral("saveTemplate"));
    connect(save, &QAction::triggered, m_model, &EventEditorModel::beginSaveTemplate);
    if (templates.isEmpty()) {
        return;
    }
    QMenu* deleteMenu =
        menu->addMenu(symbolIcon(QStringLiteral("trash")),
                      L(QStringLiteral("テンプレートを削除"), QStringLiteral("Delete a template")));
    deleteMenu->setObjectName(QStringLiteral("deleteTemplatesMenu"));
    for (const EventTemplate& eventTemplate : templates) {
        QAction* remove = deleteMenu->addAction(menuText(eventTemplate.name));
        remove->setObjectName(QStringLiteral("deleteTemplate"));
        // Equal names may repeat: the id says which one goes.
        connect(remove, &QAction::triggered, this,
                [this, id = eventTemplate.id] { m_state.deleteEventTemplate(id); });
    }
}

void EventEditView::showTemplateAlert() {
    const bool asked = m_model->showSaveTemplate.value();
    // dialogsChanged also announces other questions and the saving state, so this may run while
    // the dialog is already up. The second test keeps it from opening twice.
    if (asked && !m_templateAlert) {
        auto* alert = new QInputDialog(this);
        alert->setObjectName(QStringLiteral("templateNameAlert"));
        alert->setAttribute(Qt::WA_DeleteOnClose);
        LanguageTexts::bind(alert, QStringLiteral("texts"), [alert] {
            alert->setWindowTitle(
                L(QStringLiteral("テンプレートとして保存"), QStringLiteral("Save as a template")));
            alert->setLabelText(
                L(QStringLiteral("タイトル・所要時間・場所・Zoom設定を雛形として保存します。"),
                  QStringLiteral("Saves the title, duration, location and Zoom setting as a template.")));
            alert->setOkButtonText(L(QStringLiteral("保存"), QStringLiteral("Save")));
            alert->setCancelButtonText(L(QStringLiteral("キャンセル"), QStringLiteral("Cancel")));
        });
        // The name is set before textValueChanged is connected, so filling in the model's own
        // value is not reported back as an edit.
        alert->setTextValue(m_model->templateName.value());
        if (auto* field = alert->findChild<QLineEdit*>()) {
            LanguageTexts::placeholder(field, QStringLiteral("テンプレート名"),
                                       QStringLiteral("Template name"));
        }
        connect(alert, &QInputDialog::textValueChanged, m_model,
                [this](const QString& text) { m_model->templateName = text; });
        connect(alert, &QInputDialog::finished, this, [this](int result) {
            // Forgotten before the model is told, so that a showTemplateAlert set off by the
            // answer does not try to close a dialog that is already finishing.
            m_templateAlert = nullptr;
            if (!m_model->showSaveTemplate.value()) {
                return;  // withdrawn by the model
            }
            // Any result other than Accepted counts as a cancel, so Escape and the close button
            // end the request as well.
            if (result == QDialog::Accepted) {
                m_model->saveAsTemplate();
            } else {
                m_model->cancelTemplateName();
            }
        });
        m_templateAlert = alert;
        alert->open();  // window-modal over the editor, without a nested event loop
    } else if (!asked && m_templateAlert) {
        // The pointer is emptied before close(), because closing emits finished. The handler above
        // then finds the flag lowered and returns without calling the model.
        QInputDialog* alert = std::exchange(m_templateAlert, nullptr);
        alert->close();
    }
}
