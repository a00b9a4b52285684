#pragma once

#include "logic/app_theme.h"
#include "models/design_template.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

// The theme, font and template pictures of the appearance settings. None keeps state or writes a
// setting: the pane builds them with the data, the selection and the actions.

// A miniature window in one theme's colours with its name; one click selects it.
class ThemeCard final : public QAbstractButton {
    Q_OBJECT

public:
    ThemeCard(AppTheme theme, bool selected, std::function<void()> onSelect, QWidget* parent = nullptr);

    [[nodiscard]] const AppTheme& theme() const { return m_theme; }
    [[nodiscard]] bool isSelectedCard() const { return m_selected; }
    [[nodiscard]] QSize sizeHint() const override;
    // 118 wide, or as wide as its whole name needs.
    [[nodiscard]] QSize minimumSizeHint() const override;
    // Where the miniature's parts lie, for the pixel checks of tests: the dot and the four bars.
    [[nodiscard]] QRectF miniatureRect() const;
    [[nodiscard]] QRectF barRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppTheme m_theme;
    bool m_selected;
};

// A sample of one font family ("12 Thursday", "Event Ag 9:00 Meeting") with its name and note; the
// sample alone is set in the family itself. White texts on a dark desktop, black on a light one.
class FontCard final : public QAbstractButton {
    Q_OBJECT

public:
    FontCard(QString id, QString name, QString note, bool selected, std::function<void()> onSelect,
             QWidget* parent = nullptr);

    [[nodiscard]] const QString& familyId() const { return m_id; }
    [[nodiscard]] bool isSelectedCard() const { return m_selected; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return QSize(200, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
    QString m_name;
    QString m_note;
    bool m_selected;
};

// One saved look: its colours, name, theme, whether it has a picture, "In use", Apply and delete.
class TemplateRow final : public QWidget {
    Q_OBJECT

public:
    TemplateRow(DesignTemplate look, bool isCurrent, std::function<void()> onApply,
                std::function<void()> onDelete, QWidget* parent = nullptr);

    [[nodiscard]] QPushButton& applyButton() const { return *m_apply; }
    [[nodiscard]] QToolButton& deleteButton() const { return *m_delete; }
    [[nodiscard]] QLabel* inUseLabel() const { return m_inUse; }
    [[nodiscard]] QLabel& detailLabel() const { return *m_detail; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesignTemplate m_look;
    AppTheme m_theme;
    QPushButton* m_apply;
    QToolButton* m_delete;
    QLabel* m_inUse = nullptr;
    QLabel* m_detail;
};
