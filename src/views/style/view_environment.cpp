#include "views/style/view_environment.h"

#include <QVariant>
#include <QWidget>

Q_DECLARE_METATYPE(ViewStyle)

namespace {
constexpr char kProperty[] = "daymosaicViewStyle";
}

void setViewStyle(QWidget* root, const ViewStyle& style) {
    if (!root) {
        return;
    }
    const QVariant current = root->property(kProperty);
    if (current.isValid() && current.value<ViewStyle>() == style) {
        return;
    }
    root->setProperty(kProperty, QVariant::fromValue(style));
    root->update();
    for (QWidget* child : root->findChildren<QWidget*>()) {
        child->update();
    }
}

ViewStyle viewStyle(const QWidget* widget) {
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        const QVariant value = current->property(kProperty);
        if (value.isValid()) {
            return value.value<ViewStyle>();
        }
    }
    return ViewStyle{};
}
