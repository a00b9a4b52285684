/*
 * Shows update messages as message boxes and lets coroutines wait for the answer. Each public
 * method builds its box with makeBox, adds buttons and awaits run, which opens the box, suspends
 * until it finishes and schedules its deletion. Only offerUpdate uses the button that comes back.
 */
#include "app/update_alert_boxes.h"

#include "foundation/text_chooser.h"
#include "views/alert_box.h"
#include "views/style/language_texts.h"

#include <QMessageBox>
#include <QPushButton>

#include <QCoro/QCoroSignal>

namespace {

// Shows the box and returns the button that closed it; the box goes afterwards. (Not deleted on close:
// the answer arrives queued, and a box deleted meanwhile would take it along.)
QCoro::Task<QAbstractButton*> run(QMessageBox* box) {
    // The box can be destroyed while the coroutine is suspended, for instance along with its
    // parent; the caller then gets null.
    QPointer<QMessageBox> guard(box);
    openAlert(box);
    co_await qCoro(box, &QMessageBox::finished);
    if (!guard) {
        co_return nullptr;
    }
    QAbstractButton* clicked = box->clickedButton();
    // The deletion waits for the event loop, so the clicked button is not destroyed by this call
    // itself.
    box->deleteLater();
    co_return clicked;
}

QMessageBox* makeBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox* box = newAlertBox(parent);
    box->setIcon(icon);
    box->setWindowTitle(title);
    box->setText(text);
    // With a parent only that window and those above it are blocked; without one, every window of
    // the application is.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

}  // namespace

QCoro::Task<bool> UpdateAlertBoxes::offerUpdate(QString text) {
    // The title and both button texts start empty; the function given to bind below fills them in.
    QMessageBox* box = makeBox(m_parent, QMessageBox::Information, QString(), text);
    QPushButton* now = box->addButton(QString(), QMessageBox::AcceptRole);
    QPushButton* later = box->addButton(QString(), QMessageBox::RejectRole);
    LanguageTexts::bind(box, QStringLiteral("question"), [box, now, later] {
        box->setWindowTitle(L(QStringLiteral("アップデートがあります"), QStringLiteral("Update available")));
        now->setText(L(QStringLiteral("今すぐ更新"), QStringLiteral("Update Now")));
        later->setText(L(QStringLiteral("後で"), QStringLiteral("Later")));
    });
    box->setDefaultButton(now);
    QAbstractButton* clicked = co_await run(box);
    // Later, or null from a box that was destroyed, compares unequal and counts as no.
    co_return clicked == now;
}

QCoro::Task<> UpdateAlertBoxes::showUpToDate(QString text) {
    QMessageBox* box = makeBox(m_parent, QMessageBox::Warning, QStringLiteral("Daymosaic"), text);
    box->addButton(QMessageBox::Ok);
    co_await run(box);
}

QCoro::Task<> UpdateAlertBoxes::showFailure(QString text) {
    QMessageBox* box = makeBox(m_parent, QMessageBox::Warning, QStringLiteral("Daymosaic"), text);
    box->addButton(QMessageBox::Ok);
    co_await run(box);
}
