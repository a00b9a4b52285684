#include "app/update_alert_boxes.h"

#include "foundation/text_chooser.h"

#include <QMessageBox>
#include <QPushButton>

#include <QCoro/QCoroSignal>

namespace {

// Shows the box and returns the button that closed it; the box goes afterwards. (Not deleted on close:
// the answer arrives queued, and a box deleted meanwhile would take it along.)
QCoro::Task<QAbstractButton*> run(QMessageBox* box) {
    QPointer<QMessageBox> guard(box);
    box->open();
    co_await qCoro(box, &QMessageBox::finished);
    if (!guard) {
        co_return nullptr;
    }
    QAbstractButton* clicked = box->clickedButton();
    box->deleteLater();
    co_return clicked;
}

QMessageBox* makeBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    auto* box = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

}  // namespace

QCoro::Task<bool> UpdateAlertBoxes::offerUpdate(QString text) {
    QMessageBox* box =
        makeBox(m_parent, QMessageBox::Information,
                L(QStringLiteral("アップデートがあります"), QStringLiteral("Update available")), text);
    QPushButton* now = box->addButton(L(QStringLiteral("今すぐ更新"), QStringLiteral("Update Now")),
                                      QMessageBox::AcceptRole);
    box->addButton(L(QStringLiteral("後で"), QStringLiteral("Later")), QMessageBox::RejectRole);
    box->setDefaultButton(now);
    QAbstractButton* clicked = co_await run(box);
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
