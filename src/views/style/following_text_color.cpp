#include "views/style/following_text_color.h"

#include "views/style/symbol_icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char kTextProperty[] = "daymosaicFollowedTextColor";
constexpr char kPlaceholderProperty[] = "daymosaicFollowedPlaceholderColor";
constexpr char kSymbolProperty[] = "daymosaicFollowedSymbol";
constexpr char kSymbolSizeProperty[] = "daymosaicFollowedSymbolSize";
constexpr char kSymbolColorProperty[] = "daymosaicFollowedSymbolColor";
constexpr char kSymbolTurnsProperty[] = "daymosaicFollowedSymbolTurns";

// A followed colour is kept as an int: the named colours first, then the tones after them.
constexpr int kToneBase = 1000;

int codeOf(NamedColor color) {
    return int(color);
}
int codeOf(TextTone tone) {
    return kToneBase + int(tone);
}

QColor followedColor(const QWidget* widget, int code) {
    if (code >= kToneBase) {
        return TextTone(code - kToneBase) == TextTone::faint ? faintTextColor(widget)
                                                             : mutedTextColor(widget);
    }
    return namedColor(NamedColor(code), widget);
}

// Sets the followed colours that differ from the palette's; the palette change this makes finds them
// right and stops there.
void recolor(QWidget* widget) {
    QPalette palette = widget->palette();
    bool changed = false;
    if (const QVariant code = widget->property(kTextProperty); code.isValid()) {
        const QColor color = followedColor(widget, code.toInt());
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            if (palette.color(role) != color) {
                palette.setColor(role, color);
                changed = true;
            }
        }
    }
    if (const QVariant code = widget->property(kPlaceholderProperty); code.isValid()) {
        const QColor color = followedColor(widget, code.toInt());
        if (palette.color(QPalette::PlaceholderText) != color) {
            palette.setColor(QPalette::PlaceholderText, color);
            changed = true;
        }
    }
    if (changed) {
        widget->setPalette(palette);
    }
}

// Draws the followed symbol again in the colour for the widget's palette (and its direction).
void repaintSymbol(QWidget* widget) {
    const QVariant symbol = widget->property(kSymbolProperty);
    if (!symbol.isValid()) {
        return;
    }
    const QString name = widget->property(kSymbolTurnsProperty).toBool()
                             ? directionalSymbol(symbol.toString(), widget->layoutDirection())
                             : symbol.toString();
    const QColor color = followedColor(widget, widget->property(kSymbolColorProperty).toInt());
    const QPixmap picture =
        symbolPixmap(name, widget->property(kSymbolSizeProperty).toInt(), color, widget->devicePixelRatioF());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setPixmap(picture);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setIcon(QIcon(picture));
    }
}

// One filter for every following widget, answering the same palette changes the views handle.
class PaletteChangeFilter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) {
            return false;
        }
        if (event->type() == QEvent::PaletteChange) {
            recolor(static_cast<QWidget*>(watched));
            repaintSymbol(static_cast<QWidget*>(watched));
        } else if (event->type() == QEvent::LayoutDirectionChange &&
                   watched->property(kSymbolTurnsProperty).toBool()) {
            repaintSymbol(static_cast<QWidget*>(watched));
        }
        return false;
    }
};

void follow(QWidget* widget, const char* property, int code) {
    static auto* filter = new PaletteChangeFilter;
    const bool following = widget->property(kTextProperty).isValid() ||
                           widget->property(kPlaceholderProperty).isValid() ||
                           widget->property(kSymbolColorProperty).isValid();
    widget->setProperty(property, code);
    if (!following) {
        widget->installEventFilter(filter);
    }
    recolor(widget);
    repaintSymbol(widget);
}

void followSymbol(QWidget* widget, const QString& symbol, int pixelSize, int code, SymbolTurn turn) {
    widget->setProperty(kSymbolProperty, symbol);
    widget->setProperty(kSymbolSizeProperty, pixelSize);
    widget->setProperty(kSymbolTurnsProperty, turn == SymbolTurn::withLayoutDirection);
    follow(widget, kSymbolColorProperty, code);
}

}  // namespace

void followTextColor(QWidget* widget, NamedColor color) {
    follow(widget, kTextProperty, codeOf(color));
}

void followTextColor(QWidget* widget, TextTone tone) {
    follow(widget, kTextProperty, codeOf(tone));
}

void followPlaceholderColor(QWidget* widget, TextTone tone) {
    follow(widget, kPlaceholderProperty, codeOf(tone));
}

void showFollowingSymbol(QLabel* label, const QString& symbol, int pixelSize, TextTone tone,
                         SymbolTurn turn) {
    followSymbol(label, symbol, pixelSize, codeOf(tone), turn);
}

void showFollowingSymbol(QLabel* label, const QString& symbol, int pixelSize, NamedColor color) {
    followSymbol(label, symbol, pixelSize, codeOf(color), SymbolTurn::never);
}

void showFollowingSymbol(QAbstractButton* button, const QString& symbol, int pixelSize, TextTone tone) {
    followSymbol(button, symbol, pixelSize, codeOf(tone), SymbolTurn::never);
}

void showFollowingSymbol(QAbstractButton* button, const QString& symbol, int pixelSize, NamedColor color) {
    followSymbol(button, symbol, pixelSize, codeOf(color), SymbolTurn::never);
}
