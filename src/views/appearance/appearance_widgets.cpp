/*
 * Makes two small widgets, a label and a rule, each owned by the parent passed in.
 */
#include "views/appearance/appearance_widgets.h"

#include "views/style/following_text_color.h"

#include <QFrame>
#include <QLabel>

QLabel* mutedLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Characters such as < or & appear as written and are not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    followTextColor(label, TextTone::muted);
    return label;
}

QFrame* divider(QWidget* parent, Qt::Orientation orientation) {
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}
