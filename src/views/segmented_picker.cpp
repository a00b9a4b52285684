#include "views/segmented_picker.h"

#include <QHBoxLayout>
#include <QToolButton>

SegmentedPicker::SegmentedPicker(const QList<Segment>& segments, QWidget* parent)
    : QWidget(parent), m_segments(segments) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The chosen segment in the accent colour, so that it reads at once in light and dark palettes.
    setStyleSheet(QStringLiteral(
        "QToolButton { padding: 3px 9px; border: 1px solid palette(mid); background: palette(button); }"
        "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); "
        "border-color: palette(highlight); }"));
    for (const Segment& segment : segments) {
        auto* button = new QToolButton(this);
        button->setText(QString(segment.label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, tag = segment.tag] {
            setSelectedTag(tag);
            Q_EMIT picked(tag);
        });
        layout->addWidget(button);
        m_buttons.append(button);
    }
}

void SegmentedPicker::setSelectedTag(const QString& tag) {
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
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
