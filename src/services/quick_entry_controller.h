#pragma once

#include "foundation/replaceable_shared.h"

class AppState;

// The system-wide hot key that opens the quick-entry panel.
class GlobalHotKey {
public:
    virtual ~GlobalHotKey() = default;
    // Replaces the registered key. `keyCode` and `modifiers` use the desktop-neutral pair the settings
    // speak of (key code 49 with mask 6144: Space with Control and Option/Alt).
    virtual void registerHotKey(int keyCode, int modifiers) = 0;
};

// The quick-entry panel and its hot key. One shared instance.
class QuickEntryController {
public:
    virtual ~QuickEntryController() = default;
    virtual GlobalHotKey& hotKey() = 0;
    // Attaches the state object; only the first call has an effect. Called each time the main window's
    // content is shown.
    virtual void configure(AppState& state) = 0;
    // Unregisters the hot key and hides the panel.
    virtual void disable() = 0;

    static QuickEntryController& shared();
    static void setShared(QuickEntryController* controller);
};

// Until the quick-entry panel is built: registering and disabling change nothing.
class InactiveQuickEntryController final : public QuickEntryController, private GlobalHotKey {
public:
    GlobalHotKey& hotKey() override { return *this; }
    void configure(AppState&) override {}
    void disable() override {}

private:
    void registerHotKey(int, int) override {}
};

inline QuickEntryController& QuickEntryController::shared() {
    return ReplaceableShared<QuickEntryController, InactiveQuickEntryController>::get();
}

inline void QuickEntryController::setShared(QuickEntryController* controller) {
    ReplaceableShared<QuickEntryController, InactiveQuickEntryController>::set(controller);
}
