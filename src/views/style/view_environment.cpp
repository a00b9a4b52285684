#include "views/style/view_environment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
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
    // The views take their theme colours and text scale again where they take their palette's: in
    // their handling of a palette change.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (const QPointer<QWidget>& widget : QList<QPointer<QWidget>>(widgets.cbegin(), widgets.cend())) {
        if (widget) {
            QEvent change(QEvent::PaletteChange);
            QCoreApplication::sendEvent(widget, &change);
            widget->update();
        }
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
