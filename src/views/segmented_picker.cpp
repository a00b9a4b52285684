/*
 * Builds one checkable button per segment and manages the selection itself instead of using a
 * button group. m_segments and m_buttons run in parallel, so an index means the same segment in
 * both. A click first passes through setSelectedTag and then emits picked, while a selection set
 * by code stays silent.
 */
#include "views/segmented_picker.h"

#include "views/style/following_style_sheet.h"
#include "views/style/painting.h"

#include <QHBoxLayout>
#include <QToolButton>

SegmentedPicker::SegmentedPicker(const QList<Segment>& segments, QWidget* parent)
    : QWidget(parent), m_segments(segments) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    applyColors();
    for (const Segment& segment : segments) {
        auto* button = new QToolButton(this);
        // A single ampersand would mark a keyboard shortcut; "R&D" is passed as "R&&D" and shows
        // as "R&D".
        button->setText(QString(segment.label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, tag = segment.tag] {
            // The click has already toggled the button, so clicking the selected segment would
            // uncheck it; this checks it again. Its tag is announced again too.
            setSelectedTag(tag);
            Q_EMIT picked(tag);
        });
        layout->addWidget(button);
        m_buttons.append(button);
    }
}

void SegmentedPicker::applyColors() {
    // A style sheet reads "palette(...)" once, when it is set: the colours are written out instead, and
    // written again whenever the palette the picker sits in changes.
    followStyleSheet(this, [](const QPalette& colors) {
        return QStringLiteral(
                   "QToolButton { padding: 3px 9px; border: 1px solid %1; background: %2; color: %3; }"
                   "QToolButton:checked { background: %4; color: %5; border-color: %4; }")
            .arg(styleSheetColor(colors.color(QPalette::Mid)),
                 styleSheetColor(colors.color(QPalette::Button)),
                 styleSheetColor(colors.color(QPalette::ButtonText)),
                 styleSheetColor(colors.color(QPalette::Highlight)),
                 styleSheetColor(colors.color(QPalette::HighlightedText)));
    });
}

void SegmentedPicker::setSelectedTag(const QString& tag) {
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        // Tags need to be distinct, since each button whose segment has the tag is checked.
        m_buttons[i]->setChecked(m_segments[i].tag == tag);
    }
}

std::optional<QString> SegmentedPicker::selectedTag() const {
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->isChecked()) {
            return m_segments[i].tag;
        }
    }
    return std::nullopt;
}
