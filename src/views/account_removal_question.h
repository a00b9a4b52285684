#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// Asks, naming the account, before it is removed; `remove` runs only on "Remove". Shown window-modal
// over `parent`.
QMessageBox* askAccountRemoval(const QString& email, QWidget* parent, std::function<void()> remove);
