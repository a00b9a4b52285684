#pragma once

#include "services/quick_entry_controller.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AppState;
class QuickEntryPanel;
class QuickEntryView;
class SpeechDictation;

// The quick-entry panel on the system-wide key: a small frameless window above the others near the top
// middle of the screen the user works on, made at its first showing and then kept (the text mode and the
// dictation stay between showings). It stays up while other applications are used; the key, the File
// menu command, Escape or a submit hide it.
class PanelQuickEntryController final : public QObject, public QuickEntryController {
    Q_OBJECT

public:
    explicit PanelQuickEntryController(std::unique_ptr<HotKeyRegistrar> registrar, QObject* parent = nullptr);
    ~PanelQuickEntryController() override;

    GlobalHotKey& hotKey() override { return m_hotKey; }
    void configure(AppState& state) override;
    void toggle(const ActivationToken& token = {}) override;
    void disable() override;
    void hide();

    // The panel's window and its view; none before the first showing.
    [[nodiscard]] QWidget* panel() const;
    [[nodiscard]] QuickEntryView* view() const;

    // Tests: the dictation of the panel's view when it is made (none: the view's own).
    std::function<std::unique_ptr<SpeechDictation>()> makeDictation;

private:
    void makePanel(AppState& state);
    void positionPanel();

    GlobalHotKey m_hotKey;
    QPointer<AppState> m_app;
    bool m_configured = false;
    std::unique_ptr<QuickEntryPanel> m_panel;
};
