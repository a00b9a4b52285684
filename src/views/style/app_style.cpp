#include "views/style/app_style.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

class ApplicationStyle final : public QProxyStyle {
public:
    ApplicationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != CE_PushButtonLabel || !button || button->direction != Qt::RightToLeft ||
            button->icon.isNull() || button->text.isEmpty() ||
            (button->features & QStyleOptionButton::HasMenu)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        drawRightToLeftLabel(*button, painter, widget);
    }

private:
    // The symbol at the right and the text to its left, 4 apart (the room Qt's size hint keeps), the two
    // centred together as Fusion centres them left to right.
    void drawRightToLeftLabel(const QStyleOptionButton& button, QPainter* painter,
                              const QWidget* widget) const {
        constexpr int kSymbolToText = 4;
        const bool enabled = button.state & State_Enabled;
        QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
        if (mode == QIcon::Normal && (button.state & State_HasFocus)) {
            mode = QIcon::Active;
        }
        const QIcon::State state = (button.state & State_On) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap =
            button.icon.pixmap(button.iconSize, painter->device()->devicePixelRatio(), mode, state);
        const QSize symbol = pixmap.deviceIndependentSize().toSize();
        const QRect area = button.rect;
        const int textWidth = button.fontMetrics.size(Qt::TextShowMnemonic, button.text).width();
        const int labelWidth = symbol.width() + kSymbolToText + textWidth;
        const int labelRight = area.right() - (area.width() - labelWidth) / 2;
        const QRect symbolRect(labelRight - symbol.width() + 1,
                               area.y() + (area.height() - symbol.height()) / 2, symbol.width(),
                               symbol.height());
        painter->drawPixmap(symbolRect, pixmap);
        const QRect textRect(area.left(), area.top(), symbolRect.left() - kSymbolToText - area.left(),
                             area.height());
        int flags = Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute | Qt::TextShowMnemonic;
        if (!proxy()->styleHint(SH_UnderlineShortcut, &button, widget)) {
            flags |= Qt::TextHideMnemonic;
        }
        drawItemText(painter, textRect, flags, button.palette, enabled, button.text, QPalette::ButtonText);
    }
};

}  // namespace

QStyle* makeApplicationStyle() {
    return new ApplicationStyle;
}

bool isApplicationStyle(const QStyle* style) {
    return dynamic_cast<const ApplicationStyle*>(style) != nullptr;
}
