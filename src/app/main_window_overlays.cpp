/*
 * Keeps two widgets laid over the main window in step with two values of the application state, a
 * flag for the palette and a symbol for the chart. Change signals of the state, or a call of
 * follow(), lead to one method for each layer, which compares what is asked for with what is held
 * and then makes, keeps or removes the widget. The callbacks handed to the contents take no widget
 * down themselves: they write the state, and removal follows from that. An event filter on the
 * central widget carries its moves and resizes over to whatever is shown.
 */
#include "app/main_window_overlays.h"

#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "state/app_state.h"
#include "views/stocks/stock_chart_panel.h"
#include "views/style/view_environment.h"

#include <QApplication>
#include <QEvent>

MainWindowOverlays::MainWindowOverlays(AppState& state, MainWindow& window, const MainWindowModals& modals)
    : QObject(&window), m_state(state), m_window(window), m_modals(modals) {
    connect(&m_state, &AppState::requestsChanged, this, &MainWindowOverlays::followPalette);
    connect(&m_state, &AppState::feedsChanged, this, &MainWindowOverlays::followChart);
    m_central = m_window.centralWidget();
    if (m_central) {
        m_central->installEventFilter(this);
    }
}

void MainWindowOverlays::follow() {
    followPalette();
    followChart();
}

void MainWindowOverlays::setViewStyle(ViewStyle style) {
    style.fontScale = 1.0;  // the text scale reaches the split view only
    m_style = style;
    ::setViewStyle(m_palette, m_style);
    ::setViewStyle(m_chartPanel, m_style);
}

void MainWindowOverlays::followPalette() {
    if (!m_state.showCommandPalette.value()) {
        // The member is emptied before removal because deleteLater() leaves the widget alive for a
        // while. Otherwise a palette asked for again in the same turn would be taken for one still
        // up.
        remove(std::exchange(m_palette, nullptr));
        return;
    }
    if (m_palette) {
        return;
    }
    const auto& maker = m_modals.makers().commandPalette;
    if (!maker) {
        m_state.showCommandPalette = false;
        return;
    }
    // The callbacks capture the state and the window through these references, not this object,
    // and stay usable after this method has returned.
    AppState& state = m_state;
    MainWindow& window = m_window;
    QWidget* palette = maker(
        m_state,
        [&state, &window](const std::optional<ParsedEvent>& parsed) {
            state.showCommandPalette = false;
            if (parsed) {
                window.presentPrefilledEditor(*parsed);
            } else {
                window.presentNewEventEditor(state.selectedDate.value());  // read after the palette closed
            }
        },
        [&state, &window](const CalendarEvent& event) {
            state.showCommandPalette = false;
            window.openExistingEvent(event);
        },
        [&state] { state.showCommandPalette = false; }, &m_window);
    if (!palette) {
        m_state.showCommandPalette = false;
        return;
    }
    palette->setObjectName(QStringLiteral("commandPaletteOverlay"));
    m_palette = palette;
    place(palette);
    if (m_chartPanel) {
        m_chartPanel->raise();  // the chart lies above the palette
    }
}

void MainWindowOverlays::followChart() {
    const std::optional<QString>& symbol = m_state.chartSymbol.value();
    // With "AAA" on screen, a change to "BBB" removes the old panel here and goes on to make the
    // new one in the same call. A signal that leaves "AAA" in place changes nothing.
    if (m_chartPanel && (!symbol || *symbol != m_chartSymbol)) {
        remove(std::exchange(m_chartPanel, nullptr));
    }
    if (!symbol || m_chartPanel) {
        return;
    }
    const auto& maker = m_modals.makers().stockChart;
    if (!maker) {
        return;  // the chart stays empty until there is a chart to show
    }
    AppState& state = m_state;
    const auto close = [&state] { state.chartSymbol = std::nullopt; };
    QWidget* chart = maker(m_state, *symbol, close, nullptr);
    if (!chart) {
        return;
    }
    auto* panel = new StockChartPanel(chart, close, &m_window);
    m_chartSymbol = *symbol;
    m_chartPanel = panel;
    place(panel);
}

void MainWindowOverlays::place(QWidget* overlay) {
    ::setViewStyle(overlay, m_style);
    if (m_central) {
        // The overlay and the central widget are both children of the window, so the geometry
        // needs no conversion.
        overlay->setGeometry(m_central->geometry());
    }
    overlay->show();
    overlay->raise();
    overlay->setFocus();
}

void MainWindowOverlays::remove(QWidget* overlay) {
    if (!overlay) {
        return;
    }
    // Read before hide(), which moves the focus on. The window takes the focus back only if the
    // overlay held it, so focus elsewhere is left alone.
    const bool hadFocus = overlay->isAncestorOf(QApplication::focusWidget()) || overlay->hasFocus();
    overlay->hide();
    overlay->deleteLater();
    if (hadFocus) {
        m_window.setFocus();
    }
}

bool MainWindowOverlays::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_central && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        const QRect area = m_central->geometry();
        for (QWidget* overlay : {m_palette.data(), static_cast<QWidget*>(m_chartPanel.data())}) {
            if (overlay) {
                overlay->setGeometry(area);
            }
        }
    }
    // The filter only watches: the event still reaches the central widget.
    return QObject::eventFilter(watched, event);
}
