/*
 * Builds small shared widgets and keeps their look in step with the palette around them. Separator
 * lines recolour themselves from their own palette events, while a button without a menu arrow
 * gets a helper object, owned by the button, that watches it and its parent. The remaining
 * functions set up a widget once and keep no state.
 */
#include "views/style/plain_widgets.h"

#include "views/style/language_texts.h"
#include "views/style/named_colors.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>

namespace {

// A line in the separator colour for the palette it is drawn in, now and after every change of it.
class SeparatorLine final : public QFrame {
public:
    SeparatorLine(QWidget* parent, double opacity) : QFrame(parent), m_opacity(opacity) { recolor(); }

protected:
    void changeEvent(QEvent* event) override {
        QFrame::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) {
            recolor();
        }
    }

private:
    void recolor() {
        // The scheme comes from the Window colour, which recolor never writes, so its own change
        // cannot flip the result. An m_opacity of 0.5 turns the table's 0.1 into 0.05.
        QColor color = namedColor(NamedColor::separator, this);
        color.setAlphaF(color.alphaF() * m_opacity);
        // Setting the palette raises PaletteChange, which leads back here; the comparison ends
        // that loop on the second pass.
        if (palette().color(QPalette::WindowText) != color) {
            setTextColor(this, color);
        }
    }

    double m_opacity;
};

}  // namespace

QFrame* separatorLine(QWidget* parent, Qt::Orientation orientation, double opacity) {
    auto* line = new SeparatorLine(parent, opacity);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QFrame* midToneLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    // Only the role is chosen and no colour is stored, so the line needs no handler for palette
    // changes.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

namespace {

const QString kNoMenuIndicator = QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }");

// Sets the button's style sheet again when the application's palette or its parent's changes.
class MenuIndicatorHider final : public QObject {
public:
    explicit MenuIndicatorHider(QToolButton* button) : QObject(button), m_button(button) {
        button->installEventFilter(this);
        // The parent is looked up once, here, so the button should already sit in its final
        // parent.
        if (QWidget* parent = button->parentWidget()) {
            parent->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool themeSwitch = watched == m_button && event->type() == QEvent::ApplicationPaletteChange;
        // PaletteChange on the button itself is left out, because resetting its style sheet can
        // raise that event and would start the reset over again.
        const bool surroundings = watched != m_button && event->type() == QEvent::PaletteChange;
        if (themeSwitch || surroundings) {
            m_button->setStyleSheet(QString());  // back to the palette it inherits
            m_button->setStyleSheet(kNoMenuIndicator);
        }
        return false;
    }

private:
    QToolButton* m_button;
};

}  // namespace

void hideMenuIndicator(QToolButton* button) {
    button->setStyleSheet(kNoMenuIndicator);
    new MenuIndicatorHider(button);
}

// With a width of 120, a control whose hint is 90 gets 120 and one whose hint is 150 gets 150.
void setWidthAtLeast(QWidget* widget, int width) {
    if (auto* box = qobject_cast<QComboBox*>(widget)) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // its hint holds the longest row
    }
    widget->setMinimumWidth(width);
    // The layout gives a fixed policy its size hint, never less than the minimum above.
    widget->setSizePolicy(QSizePolicy::Fixed, widget->sizePolicy().verticalPolicy());
}

QPushButton* plainButton(const QString& text, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    // In a QDialog push buttons are auto-default unless told otherwise.
    button->setAutoDefault(false);
    return button;
}

QPushButton* plainButton(const QString& ja, const QString& en, const char* objectName, QWidget* parent) {
    // Created empty, since LanguageTexts supplies the text from the two given here.
    QPushButton* button = plainButton(QString(), objectName, parent);
    LanguageTexts::text(button, ja, en);
    return button;
}
