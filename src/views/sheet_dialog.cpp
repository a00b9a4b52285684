/*
 * One-shot ending of a sheet: whichever of `dismiss` and `finish` comes first sets `m_dismissed`,
 * and a later Escape or close event then passes the presenter by.
 */
#include "views/sheet_dialog.h"

SheetDialog::SheetDialog(std::function<void()> onDismiss, QWidget* parent)
    : QDialog(parent), m_onDismiss(std::move(onDismiss)) {
    setWindowModality(Qt::WindowModal);
}

void SheetDialog::dismiss() {
    if (m_dismissed) {
        return;
    }
    // Set before the callback, which may itself close the sheet and come back here.
    m_dismissed = true;
    if (m_onDismiss) {
        m_onDismiss();
    }
    QDialog::done(QDialog::Rejected);
}

void SheetDialog::finish() {
    m_dismissed = true;
    QDialog::done(QDialog::Accepted);
}

void SheetDialog::reject() {
    dismiss();
}

void SheetDialog::closeEvent(QCloseEvent* event) {
    dismiss();
    QDialog::closeEvent(event);
}
