#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QToolButton;

// A row of joined buttons of which at most one is selected, each standing for a tag. Selecting one
// by hand announces its tag; nothing is selected when the current value matches no tag.
class SegmentedPicker final : public QWidget {
    Q_OBJECT

public:
    struct Segment {
        QString label;
        QString tag;
    };

    explicit SegmentedPicker(const QList<Segment>& segments, QWidget* parent = nullptr);

    // Selects the segment of `tag`, or none when no segment has it. Announces nothing.
    void setSelectedTag(const QString& tag);
    [[nodiscard]] std::optional<QString> selectedTag() const;
    [[nodiscard]] QToolButton* button(qsizetype index) const { return m_buttons.value(index); }
    [[nodiscard]] qsizetype count() const { return m_buttons.size(); }

Q_SIGNALS:
    void picked(const QString& tag);

private:
    // The segments in the colours of the picker's palette: unselected ones in the button colours, the
    // selected one in the accent, so that it reads at once in light and dark looks.
    void applyColors();

    QList<Segment> m_segments;
    QList<QToolButton*> m_buttons;
};
