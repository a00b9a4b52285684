/*
 * Order and removal of layout items for lists that are updated in place.
 */
#include "views/sidebar/keyed_widgets.h"

void placeInOrder(QBoxLayout* layout, const QList<QWidget*>& widgets) {
    bool inPlace = layout->count() >= widgets.size();
    for (qsizetype i = 0; inPlace && i < widgets.size(); ++i) {
        inPlace = layout->itemAt(int(i))->widget() == widgets[i];
    }
    if (inPlace) {
        return;
    }
    // All are taken out first, so each index below is a final position; items of the layout not in
    // the list end up behind them.
    for (QWidget* widget : widgets) {
        layout->removeWidget(widget);
    }
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        layout->insertWidget(int(i), widgets[i]);
    }
}

void retire(QWidget* widget) {
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout()) {
        parent->layout()->removeWidget(widget);
    }
    widget->hide();
    widget->deleteLater();  // it may be the sender of the signal that runs now
}
