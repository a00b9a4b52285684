#pragma once

#include "foundation/replaceable_shared.h"
#include "platform/hot_key_registrar.h"
#include "platform/window_activation.h"
#include "services/global_hot_key.h"

#include <memory>

class AppState;

// The quick-entry panel and its system-wide key. One shared instance, made before the state object.
class QuickEntryController {
public:
    virtual ~QuickEntryController() = default;
    virtual GlobalHotKey& hotKey() = 0;
    // Attaches the state object; only the first call has an effect. Called each time the main window's
    // content is shown.
    virtual void configure(AppState& state) = 0;
    // Shows the panel, or hides it when it is shown. `token` is the user's action that asked for it,
    // when it came from outside the application.
    virtual void toggle(const ActivationToken& token = {}) = 0;
    // Unregisters the hot key and hides the panel.
    virtual void disable() = 0;

    static QuickEntryController& shared();
    static void setShared(QuickEntryController* controller);
};

// For tests without windows: no panel, and a key that registers without reaching any display.
class InactiveQuickEntryController final : public QuickEntryController {
public:
    InactiveQuickEntryController() : m_hotKey(std::make_unique<Registrar>()) {}

    GlobalHotKey& hotKey() override { return m_hotKey; }
    void configure(AppState&) override {}
    void toggle(const ActivationToken&) override {}
    void disable() override { m_hotKey.unregister(); }

private:
    class Registrar final : public HotKeyRegistrar {
    public:
        Grab grab(quint32, quint32) override { return {Grab::Outcome::grabbed, {}}; }
        void release() override {}
    };

    GlobalHotKey m_hotKey;
};

inline QuickEntryController& QuickEntryController::shared() {
    return ReplaceableShared<QuickEntryController, InactiveQuickEntryController>::get();
}

inline void QuickEntryController::setShared(QuickEntryController* controller) {
    ReplaceableShared<QuickEntryController, InactiveQuickEntryController>::set(controller);
}
