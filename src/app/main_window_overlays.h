#pragma once

#include "logic/view_style.h"

#include <QObject>
#include <QPointer>

class AppState;
class MainWindow;
class MainWindowModals;
class StockChartPanel;

// The two layers over the whole main window: the command palette while `showCommandPalette` is set,
// and above it the stock chart of `chartSymbol` while that is set. Their contents come from the makers
// of `MainWindowModals`; they cover the window's central widget, are raised over it and follow its
// size. They carry the window's view style at text scale 1. Without a palette maker the palette flag
// goes back down at once, so that the window's shortcuts are not left disabled.
class MainWindowOverlays final : public QObject {
    Q_OBJECT

public:
    MainWindowOverlays(AppState& state, MainWindow& window, const MainWindowModals& modals);

    [[nodiscard]] QWidget* commandPalette() const { return m_palette; }
    [[nodiscard]] StockChartPanel* stockChartPanel() const { return m_chartPanel; }

    // The style of the window's content; the overlays take it at text scale 1.
    void setViewStyle(ViewStyle style);
    // Looks again at both flags (after makers were installed).
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followPalette();
    void followChart();
    void place(QWidget* overlay);
    // Hides the overlay at once and deletes it once its own callback, which may be running, returned.
    void remove(QWidget* overlay);

    AppState& m_state;
    MainWindow& m_window;
    const MainWindowModals& m_modals;
    QPointer<QWidget> m_central;  // the area the overlays cover
    ViewStyle m_style;
    QPointer<QWidget> m_palette;
    QPointer<StockChartPanel> m_chartPanel;
    QString m_chartSymbol;
};
