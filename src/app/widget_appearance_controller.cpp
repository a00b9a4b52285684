#include "app/widget_appearance_controller.h"

#include "views/style/app_font.h"
#include "views/style/dock_icon.h"
#include "views/style/window_appearance.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

void WidgetAppearanceController::applyAppearance(std::optional<ColorScheme> themeScheme) {
    WindowAppearance::shared().apply(themeScheme);
}

void WidgetAppearanceController::updateDockIcon(const QDateTime& now) {
    // Drawn once the event loop has nothing else to do: drawing the page takes a while, and at start-up
    // the windows and the first events come first.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) {
        DockIcon::update(now);
        return;
    }
    m_pendingDockIconTime = now;
    if (m_dockIconWait) {
        return;
    }
    m_dockIconWait =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] {
            QObject::disconnect(m_dockIconWait);
            m_dockIconWait = {};
            DockIcon::update(m_pendingDockIconTime);
        });
}

void WidgetAppearanceController::setFontFamily(const QString& familyId) {
    AppFont::setCurrentFamilyId(familyId);
    applyApplicationFont();
}

void WidgetAppearanceController::applyApplicationFont() {
    static const qreal baseSize = QApplication::font().pointSizeF();
    QApplication::setFont(AppFont::font(baseSize));
}
