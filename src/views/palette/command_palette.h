#pragma once

#include "views/palette/command_table.h"
#include "views/palette/palette_row.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class AppState;
class PaletteRowModel;
class PaletteTextField;
class QLabel;
class QListView;
class QPropertyAnimation;

// The command palette laid over the main window: a dimmed backdrop and, 90 from the top, a card with
// the query field, the list of rows and a bar of key hints. Each opening is a new palette, so the query
// and the highlighted row start afresh. The rows are computed again on every change of the query or of
// the state, and for every arrow key and Return, so that relative words resolve at that moment.
//
// Once a row is performed the palette takes no more keys or clicks: a second Return before it is gone
// would create the event twice.
class CommandPalette final : public QWidget {
    Q_OBJECT

public:
    CommandPalette(AppState& state, PaletteActions actions, QWidget* parent = nullptr);
    ~CommandPalette() override;

    [[nodiscard]] QList<AppCommand> commands() const;
    [[nodiscard]] QList<PaletteRow> rows() const;

    // Return in the field; `command` when Ctrl was held (Ctrl+Return on the proposal opens the editor).
    void submit(bool command);
    // Performs a row and closes.
    void activate(const PaletteRow& row);
    // One row up (-1) or down (+1), kept within the list.
    void moveSelection(int step);

    [[nodiscard]] int selection() const { return m_selection; }
    [[nodiscard]] const QString& queryText() const { return m_queryText; }

    [[nodiscard]] PaletteTextField* textField() const { return m_field; }
    [[nodiscard]] QListView* listView() const { return m_list; }
    [[nodiscard]] QWidget* card() const { return m_card; }
    [[nodiscard]] QLabel* emptyLabel() const { return m_empty; }
    [[nodiscard]] QWidget* editDetailsHint() const { return m_editDetailsHint; }
    // The animation that scrolls the highlighted row to the middle of the list.
    [[nodiscard]] QPropertyAnimation* scrollAnimation() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHintBar();
    void queryChanged(const QString& text);
    void refresh();
    void setSelection(int selection);
    void scrollToSelection();
    void placeCard();
    void clearSearch();
    [[nodiscard]] QColor accent() const;

    QPointer<AppState> m_state;
    PaletteActions m_actions;
    QString m_queryText;
    int m_selection = 0;
    bool m_performed = false;
    QPoint m_lastPointer{-1, -1};

    QWidget* m_card = nullptr;
    PaletteTextField* m_field = nullptr;
    QListView* m_list = nullptr;
    PaletteRowModel* m_model = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_editDetailsHint = nullptr;
    QPropertyAnimation* m_scroll = nullptr;
    mutable QPixmap m_shadow;
};
