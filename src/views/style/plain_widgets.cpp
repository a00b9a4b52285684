#include "views/style/plain_widgets.h"

#include "views/style/language_texts.h"
#include "views/style/named_colors.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>

QFrame* separatorLine(QWidget* parent, Qt::Orientation orientation, double opacity) {
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    QColor color = namedColor(NamedColor::separator, parent);
    color.setAlphaF(color.alphaF() * opacity);
    setTextColor(line, color);
    return line;
}

QFrame* midToneLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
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
        if (QWidget* parent = button->parentWidget()) {
            parent->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool themeSwitch = watched == m_button && event->type() == QEvent::ApplicationPaletteChange;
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
    button->setAutoDefault(false);
    return button;
}

QPushButton* plainButton(const QString& ja, const QString& en, const char* objectName, QWidget* parent) {
    QPushButton* button = plainButton(QString(), objectName, parent);
    LanguageTexts::text(button, ja, en);
    return button;
}
