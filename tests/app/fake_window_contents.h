#pragma once

// Stand-in contents of the main window's sheets and overlays: each sheet a dialog with its own Close
// button that calls the dismissal it was given, recording what it was made with.

#include "app/main_window_modals.h"

#include <QPushButton>
#include <QVBoxLayout>

// A sheet content with its own Close button that calls the dismissal it was given.
class FakeSheet final : public QDialog {
public:
    FakeSheet(const QString& name, MainWindowModals::Dismissal onDismiss, QWidget* parent)
        : QDialog(parent), m_onDismiss(std::move(onDismiss)) {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        m_close = new QPushButton(QStringLiteral("Close"), this);
        layout->addWidget(m_close);
        connect(m_close, &QPushButton::clicked, this, [this] { m_onDismiss(); });
    }
    void pressClose() { m_close->click(); }
    // What the content was given.
    std::optional<CalendarEvent> event;
    QDateTime initialDate;
    std::optional<ParsedEvent> prefill;
    std::function<void(const ParsedEvent&)> onOpenEditor;

private:
    MainWindowModals::Dismissal m_onDismiss;
    QPushButton* m_close;
};

// A palette content that hands out its callbacks.
struct PaletteCallbacks {
    std::function<void(const std::optional<ParsedEvent>&)> openEditor;
    std::function<void(const CalendarEvent&)> openExistingEvent;
    MainWindowModals::Dismissal close;
};

// Makers of stand-in contents; `made` counts the sheets made, `palette` holds the last palette's
// callbacks.
struct FakeWindowContents {
    int made = 0;
    PaletteCallbacks palette;

    MainWindowModals::Makers makers() {
        MainWindowModals::Makers makers;
        makers.editor = [this](AppState&, const std::optional<CalendarEvent>& event, const QDateTime& date,
                               NewEventTime, const std::optional<ParsedEvent>& prefill,
                               MainWindowModals::Dismissal dismiss, QWidget* parent) {
            auto* sheet = new FakeSheet(QStringLiteral("editor"), std::move(dismiss), parent);
            sheet->event = event;
            sheet->initialDate = date;
            sheet->prefill = prefill;
            ++made;
            return sheet;
        };
        makers.slotFinder = [this](AppState&, MainWindowModals::Dismissal dismiss, QWidget* parent) {
            ++made;
            return new FakeSheet(QStringLiteral("slotFinder"), std::move(dismiss), parent);
        };
        makers.pasteToEvent = [this](AppState&, std::function<void(const ParsedEvent&)> openEditor,
                                     MainWindowModals::Dismissal dismiss, QWidget* parent) {
            auto* sheet = new FakeSheet(QStringLiteral("paste"), std::move(dismiss), parent);
            sheet->onOpenEditor = std::move(openEditor);
            ++made;
            return sheet;
        };
        makers.documentImport = [this](AppState&, MainWindowModals::Dismissal dismiss, QWidget* parent) {
            ++made;
            return new FakeSheet(QStringLiteral("import"), std::move(dismiss), parent);
        };
        makers.commandPalette = [this](AppState&, auto openEditor, auto openExisting, auto close,
                                       QWidget* parent) {
            palette = {std::move(openEditor), std::move(openExisting), std::move(close)};
            return new QWidget(parent);
        };
        makers.stockChart = [](AppState&, const QString& symbol, MainWindowModals::Dismissal,
                               QWidget* parent) {
            auto* chart = new QWidget(parent);
            chart->setObjectName(symbol);
            return chart;
        };
        return makers;
    }
};
