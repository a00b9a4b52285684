#pragma once

#include <QDialog>

#include <functional>

// A window-modal sheet whose presenter learns of its end through `onDismiss`: Escape, closing the
// window and the sheet's own `dismiss` call it once and then close the dialog. A presenter that ends
// the sheet itself, its work done, calls `finish`, after which `onDismiss` is never called.
class SheetDialog : public QDialog {
    Q_OBJECT

public:
    SheetDialog(std::function<void()> onDismiss, QWidget* parent);

    // Closes the sheet without calling `onDismiss`.
    void finish();

protected:
    void dismiss();
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> m_onDismiss;
    bool m_dismissed = false;
};
