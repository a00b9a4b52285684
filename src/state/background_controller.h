#pragma once

#include "foundation/replaceable_shared.h"

#include <QCoro/QCoroTask>
#include <QStringList>

class AppState;

// The main window's background: the chosen image, and the automatic backgrounds of travel mode.
class BackgroundController {
public:
    virtual ~BackgroundController() = default;
    // Reads `backgroundImage` from the file named by `backgroundImagePath`; nothing when there is none.
    virtual void loadBackgroundImage(AppState& state) = 0;
    // Remembers the background in use before automatic backgrounds take over.
    virtual void enterTravelMode(AppState& state) = 0;
    // Restores the remembered background and drops the automatic one.
    virtual void leaveTravelMode(AppState& state) = 0;
    // Picks a new automatic background when one is due, or always with `force`; nothing while travel
    // mode is off.
    virtual QCoro::Task<> refreshAutoBackground(AppState& state, bool force) = 0;
    // Deletes cached background files beyond the count or size limit, never one in use or named in
    // `keep`. Touches only files, so it may run off the main thread.
    virtual void cleanBackgroundCache(const QStringList& keep, int maxFiles, qint64 maxBytes) = 0;
    // Once per installation: adopts or removes a background left over from travel mode.
    virtual void reconcileTravelModeBackground(AppState& state) = 0;
    // Clears a background image or video path whose file is gone; returns whether it cleared one.
    virtual bool dropMissingBackgroundFiles(AppState& state) = 0;

    static BackgroundController& shared();
    static void setShared(BackgroundController* controller);
};

// Until backgrounds are built: the window keeps its plain background.
class PlainBackgroundController final : public BackgroundController {
public:
    void loadBackgroundImage(AppState&) override {}
    void enterTravelMode(AppState&) override {}
    void leaveTravelMode(AppState&) override {}
    QCoro::Task<> refreshAutoBackground(AppState&, bool) override { co_return; }
    void cleanBackgroundCache(const QStringList&, int, qint64) override {}
    void reconcileTravelModeBackground(AppState&) override {}
    bool dropMissingBackgroundFiles(AppState&) override { return false; }
};

inline BackgroundController& BackgroundController::shared() {
    return ReplaceableShared<BackgroundController, PlainBackgroundController>::get();
}

inline void BackgroundController::setShared(BackgroundController* controller) {
    ReplaceableShared<BackgroundController, PlainBackgroundController>::set(controller);
}
