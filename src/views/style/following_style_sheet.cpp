#include "views/style/following_style_sheet.h"

#include "views/style/named_colors.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

constexpr char kFollowerName[] = "daymosaicFollowedStyleSheet";

class StyleSheetFollower final : public QObject {
public:
    explicit StyleSheetFollower(QWidget* widget) : QObject(widget), m_widget(widget) {
        setObjectName(QLatin1String(kFollowerName));
        widget->installEventFilter(this);
        watchParent();
    }

    void follow(std::function<QString(const QPalette&)> make) {
        m_make = std::move(make);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget) {
            switch (event->type()) {
                case QEvent::ApplicationPaletteChange:
                    // Once every widget has taken the new look, the parent included.
                    QMetaObject::invokeMethod(this, &StyleSheetFollower::apply, Qt::QueuedConnection);
                    break;
                case QEvent::ParentChange:
                    watchParent();
                    apply();
                    break;
                case QEvent::PaletteChange:
                    apply();
                    break;
                default:
                    break;
            }
        } else if (watched == m_parent && event->type() == QEvent::PaletteChange) {
            apply();
        }
        return false;
    }

private:
    void watchParent() {
        if (m_parent) {
            m_parent->removeEventFilter(this);
        }
        m_parent = m_widget->parentWidget();
        if (m_parent) {
            m_parent->installEventFilter(this);
        }
    }

    void apply() {
        if (!m_make) {
            return;
        }
        const QString sheet = m_make(m_parent ? paletteBehind(m_parent) : QApplication::palette(m_widget));
        if (sheet != m_widget->styleSheet()) {
            m_widget->setStyleSheet(sheet);
        }
    }

    QWidget* m_widget;
    QPointer<QWidget> m_parent;
    std::function<QString(const QPalette&)> m_make;
};

}  // namespace

void followStyleSheet(QWidget* widget, std::function<QString(const QPalette& surroundings)> make) {
    // Found by its name: the follower has no meta-object of its own to be found by.
    QObject* found = widget->findChild<QObject*>(QLatin1String(kFollowerName), Qt::FindDirectChildrenOnly);
    auto* follower = found ? static_cast<StyleSheetFollower*>(found) : new StyleSheetFollower(widget);
    follower->follow(std::move(make));
}
