#include "views/style/plain_widgets.h"

#include "views/style/named_colors.h"

#include <QFrame>
#include <QPushButton>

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

QPushButton* plainButton(const QString& text, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setAutoDefault(false);
    return button;
}
