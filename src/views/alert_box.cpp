#include "views/alert_box.h"

#include "views/style/reading_direction.h"
#include "views/window_to_front.h"

#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

namespace {

// Opens the box at the first exposure of the window, then goes; a box answered or withdrawn before then
// is not opened at all.
class OpenOnExposure final : public QObject {
public:
    OpenOnExposure(QMessageBox* box, QWindow* window) : QObject(box), m_box(box), m_window(window) {
        window->installEventFilter(this);
        connect(box, &QDialog::finished, this, [this] {
            if (m_window) {
                m_window->removeEventFilter(this);
            }
            deleteLater();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            m_window->removeEventFilter(this);
            m_box->open();
            m_box->raise();
            m_box->activateWindow();
            deleteLater();
        }
        return false;
    }

private:
    QMessageBox* m_box;
    QPointer<QWindow> m_window;
};

}  // namespace

QMessageBox* newAlertBox(QWidget* parent) {
    auto* box = new QMessageBox(parent);
    keepReadingDirection(box);
    return box;
}

void openAlert(QMessageBox* box) {
    QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    QWindow* window = owner ? owner->windowHandle() : nullptr;
    if (!owner || !owner->isVisible() || !window) {
        box->open();
        return;
    }
    // Minimized or on another desktop, the window comes back for the question.
    if (owner->isMinimized() || !window->isExposed()) {
        bringWindowToFront(owner);
    }
    if (window->isExposed()) {
        box->open();
        return;
    }
    new OpenOnExposure(box, window);
}
