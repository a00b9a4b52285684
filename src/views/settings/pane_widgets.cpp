/*
 * Makes small label and button variants and empties layouts in two ways: at once, or with the
 * widgets' deletion put off to the event loop.
 */
#include "views/settings/pane_widgets.h"

#include "views/style/app_font.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace PaneWidgets {

QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

void caption(QLabel* label, TextTone tone) {
    label->setFont(AppFont::pixelFont(11));
    followTextColor(label, tone);
}

void caption(QLabel* label, NamedColor color) {
    label->setFont(AppFont::pixelFont(11));
    followTextColor(label, color);
}

QPushButton* borderlessButton(QWidget* parent, const QString& objectName, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            delete widget;
        } else if (QLayout* inner = item->layout()) {
            clear(inner);
        }
        // A nested layout is its own item, so this deletes the inner layout too, empty by now.
        delete item;
    }
}

void clearLater(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // `deleteLater` acts only once control is back in the event loop; until then the
            // widget would still be seen at its old place.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLater(inner);
        }
        delete item;
    }
}

QString literalMnemonicText(const QString& text) {
    // `replace` changes its string in place, hence the copy: "A & B" becomes "A && B", drawn as "A
    // & B".
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace PaneWidgets
