#include "views/appearance/appearance_widgets.h"

#include "views/style/named_colors.h"

#include <QFrame>
#include <QLabel>

QLabel* mutedLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, mutedTextColor(parent));
    label->setPalette(palette);
    return label;
}

QFrame* divider(QWidget* parent, Qt::Orientation orientation) {
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}
