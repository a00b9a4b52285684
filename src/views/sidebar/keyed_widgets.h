#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

// Puts the widgets, all items of the layout already or new to it, in this order at its start; does
// nothing when they already stand so.
void placeInOrder(QBoxLayout* layout, const QList<QWidget*>& widgets);
// Takes the widget out of its layout and view and deletes it once the current event has run (it may be
// the sender of the signal that runs now).
void retire(QWidget* widget);

// Brings the widgets of a list up to date in place: each item's widget (by its key) is kept and updated,
// or made when new; a repeated key shows once; widgets whose key went are retired; the layout shows the
// widgets in the items' order. Returns how many are shown.
template <typename Widget, typename Item, typename KeyOf, typename Make, typename Update>
qsizetype syncKeyedWidgets(QHash<QString, Widget*>& widgets, const QList<Item>& items, QBoxLayout* layout,
                           KeyOf keyOf, Make make, Update update) {
    QHash<QString, Widget*> kept;
    QList<QWidget*> order;
    for (const Item& item : items) {
        const QString key = keyOf(item);
        if (kept.contains(key)) {
            continue;
        }
        Widget* widget = widgets.take(key);
        if (widget) {
            update(widget, item);
        } else {
            widget = make(item);
        }
        kept.insert(key, widget);
        order.append(widget);
    }
    for (Widget* gone : std::as_const(widgets)) {
        retire(gone);
    }
    widgets = kept;
    placeInOrder(layout, order);
    return order.size();
}
