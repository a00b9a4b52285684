#pragma once

#include "models/reminder_item.h"

#include <QColor>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class AppState;
class LineLimitedLabel;
class QAbstractButton;

// One task of the local to-do lists in a compact row: a circle that marks it done, its priority mark
// and title (at most two lines, struck through once done), optionally its due date, and a dot in the
// colour of its list. Font sizes follow the text scale of the view style it sits in, colours its palette;
// spacings and the dot do not. Ticking an open task removes it from the state's list at once.
class ReminderRow final : public QWidget {
    Q_OBJECT

public:
    // Where the parts of a row lie at a width.
    struct Geometry {
        QRectF circle;
        QRectF mark;
        QRectF title;
        QRectF due;  // empty when no due text is shown
        QRectF dot;
        double height = 0;
    };

    ReminderRow(AppState& state, ReminderItem item, bool showDue, QWidget* parent = nullptr);

    [[nodiscard]] const ReminderItem& item() const { return m_item; }
    // Shows the task as republished (title, due date, completion, list colour).
    void setItem(const ReminderItem& item);
    [[nodiscard]] bool showsDue() const { return m_showDue; }
    [[nodiscard]] double fontScale() const { return m_fontScale; }

    // The due date ("MMMdE"), with its time when it has one; empty without a due date.
    [[nodiscard]] static QString dueText(const ReminderItem& item);
    // Red while the task is open and its due instant has passed, else the secondary text colour.
    [[nodiscard]] QColor dueColor() const;
    // The list's colour, grey for a list without one.
    [[nodiscard]] static QColor listColor(const ReminderItem& item);

    [[nodiscard]] static Geometry layout(const ReminderItem& item, bool showDue, double width,
                                         double fontScale);
    [[nodiscard]] Geometry geometry() const { return layout(m_item, m_showDue, width(), m_fontScale); }

    [[nodiscard]] QAbstractButton* doneButton() const { return m_done; }
    [[nodiscard]] LineLimitedLabel* titleLabel() const { return m_title; }

    // Takes the text scale of the view style and the colours of the palette again; a palette change
    // (which a change of the view style also sends) does this by itself.
    void refreshStyle();

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The title label, made anew for the task's title and completion and the text scale.
    void makeTitle();
    void placeChildren();

    AppState& m_state;
    ReminderItem m_item;
    bool m_showDue;
    double m_fontScale = 1;
    QColor m_titleColor;
    QAbstractButton* m_done = nullptr;
    LineLimitedLabel* m_title = nullptr;
};
