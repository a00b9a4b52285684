#include "app/main_window.h"

#include "foundation/app_language.h"
#include "foundation/locale_settings.h"
#include "state/app_state.h"
#include "views/event_list_view.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace {

constexpr int kMinimumWidth = 900;
constexpr int kMinimumHeight = 600;

}  // namespace

MainWindow::MainWindow(AppState& state, QWidget* parent) : QMainWindow(parent), m_state(state) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Daymosaic"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(1200, 800);
    rebuildContent();
    connect(&LocaleSettings::shared(), &LocaleSettings::codeChanged, this, [this] {
        rebuildContent();
        if (isVisible()) {
            Q_EMIT contentShown();
        }
    });
}

void MainWindow::rebuildContent() {
    const bool rightToLeft = isRightToLeftLanguage(LocaleSettings::shared().code());
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    QWidget* previous = takeCentralWidget();
    setCentralWidget(new EventListView(m_state, this));
    delete previous;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_contentOnScreen) {
        m_contentOnScreen = true;
        Q_EMIT contentShown();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        m_contentOnScreen = false;
        Q_EMIT closed();
    }
}
