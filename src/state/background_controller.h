#pragma once

#include "foundation/replaceable_shared.h"
#include "models/stock_media.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>

class AppState;

// The main window's background: the chosen image or video in the backgrounds folder, the user's own
// picture, stock media fetched into the folder, and the automatic backgrounds of travel mode.
class BackgroundController {
public:
    virtual ~BackgroundController() = default;
    // Reads `backgroundImage` from the file named by `backgroundImagePath`, decoded off the GUI thread
    // and scaled to the largest screen; the newest load wins. None when there is no such picture.
    virtual void loadBackgroundImage(AppState& state) = 0;
    // Copies the user's picture into the folder as "bg-<seconds>.<extension>" and makes it current; a file
    // that is no picture, or a failed copy, ends in `errorMessage` and changes nothing.
    virtual void importBackgroundImage(AppState& state, const QString& sourcePath) = 0;
    // Downloads the stock image (or video) into the folder as "auto-<seconds>.jpg" (".mp4") and makes it
    // current when `stillWanted` (if given) says so once the file is there. A failure ends in
    // `errorMessage` (for a video unless `silent`). True when it was applied.
    virtual QCoro::Task<bool> applyStockImage(AppState& state, StockImage image, bool markAsAuto,
                                              std::function<bool()> stillWanted = {}) = 0;
    virtual QCoro::Task<bool> applyStockVideo(AppState& state, StockVideo video, bool silent, bool markAsAuto,
                                              std::function<bool()> stillWanted = {}) = 0;
    // Remembers the background in use before automatic backgrounds take over.
    virtual void enterTravelMode(AppState& state) = 0;
    // Restores the remembered background and drops the automatic one.
    virtual void leaveTravelMode(AppState& state) = 0;
    // Picks a new automatic background when one is due, or always with `force`; nothing while travel
    // mode is off.
    virtual QCoro::Task<> refreshAutoBackground(AppState& state, bool force) = 0;
    // Deletes fetched background files beyond the count or size limit, never one named in `keep` (the
    // caller adds the names in use). Touches only files, so it may run off the main thread.
    virtual void cleanBackgroundCache(const QStringList& keep, int maxFiles, qint64 maxBytes) = 0;
    // Once per installation: adopts or removes a background left over from travel mode.
    virtual void reconcileTravelModeBackground(AppState& state) = 0;
    // Clears a background image or video path whose file is gone; returns whether it cleared one.
    virtual bool dropMissingBackgroundFiles(AppState& state) = 0;

    static BackgroundController& shared();
    static void setShared(BackgroundController* controller);
};
