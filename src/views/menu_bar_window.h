#pragma once

#include "services/speech_dictation.h"
#include "views/next_turn_reload.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class AppState;
class BusyIndicator;
class MenuBarEventRow;
class MenuBarMiniMonth;
class MenuBarQuickAdd;
class MenuBarStocks;
class MenuBarSummary;
class QLabel;
class QScrollArea;
class QToolButton;

// The small window that the tray item opens: a frameless popup of one 320-wide column with the day's
// summary, the stock quotes, quick add, a month, the next events and a footer that opens the calendar,
// refreshes, opens the settings and quits. Each time it comes on screen it brings the events up to date
// when the last update is older than ten seconds. It lives on between openings (quick add keeps its mode,
// the month its month); every showing recomputes what depends on the moment.
class MenuBarWindow final : public QWidget {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> openCalendar;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    // `dictation`: quick add's own (tests); none: from the microphone in the interface language.
    MenuBarWindow(AppState& state, Hooks hooks, std::unique_ptr<SpeechDictation> dictation = nullptr,
                  QWidget* parent = nullptr);
    ~MenuBarWindow() override;

    // Shows the window with its top edge at `anchor` (the tray icon), kept inside that screen.
    void popUp(const QPoint& anchor);

    [[nodiscard]] MenuBarQuickAdd& quickAdd() const { return *m_quickAdd; }
    [[nodiscard]] MenuBarMiniMonth& miniMonth() const { return *m_miniMonth; }
    // The rows shown in the list of next events, in order.
    [[nodiscard]] QList<MenuBarEventRow*> shownRows() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void retitle();
    void reloadList();
    void reloadStocks();
    void reloadAll();
    void fitHeight();
    void fitToContent();

    AppState& m_state;
    Hooks m_hooks;
    MenuBarSummary* m_summary;
    QWidget* m_stocksDivider;
    MenuBarStocks* m_stocks;
    MenuBarQuickAdd* m_quickAdd;
    MenuBarMiniMonth* m_miniMonth;
    QLabel* m_nextEventTitle;
    BusyIndicator* m_loading;
    QLabel* m_noEvents;
    QScrollArea* m_list;
    int m_shownRows = 0;
    QList<MenuBarEventRow*> m_rows;
    QToolButton* m_openCalendar;
    QToolButton* m_refresh;
    QToolButton* m_settings;
    QToolButton* m_quit;
    NextTurnReload m_listReloads;
    NextTurnReload m_stockReloads;
    bool m_reloadedForPopUp = false;
};
