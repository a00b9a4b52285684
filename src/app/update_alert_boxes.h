#pragma once

#include "services/update_checker.h"

#include <QPointer>
#include <QWidget>

// The update check's alerts as message boxes that do not block the event loop, over the main window.
class UpdateAlertBoxes final : public UpdateAlerts {
public:
    explicit UpdateAlertBoxes(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    QCoro::Task<bool> offerUpdate(QString text) override;
    QCoro::Task<> showUpToDate(QString text) override;
    QCoro::Task<> showFailure(QString text) override;

private:
    QPointer<QWidget> m_parent;
};
