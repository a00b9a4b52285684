#pragma once

#include "state/background_controller.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QSet>

#include <QSize>
#include <QString>
#include <optional>

class RandomSource;
class StockImageService;

// The backgrounds of the application: files in <data folder>/backgrounds, stock media fetched through the
// stock media service, and travel mode's automatic choice. Lives on the GUI thread but for the clean-up.
class FolderBackgroundController final : public BackgroundController {
public:
    // Null: the shared stock media service and random source, looked up at each use.
    explicit FolderBackgroundController(StockImageService* service = nullptr, RandomSource* random = nullptr);

    void loadBackgroundImage(AppState& state) override;
    void importBackgroundImage(AppState& state, const QString& sourcePath) override;
    QCoro::Task<bool> applyStockImage(AppState& state, StockImage image, bool markAsAuto,
                                      std::function<bool()> stillWanted) override;
    QCoro::Task<bool> applyStockVideo(AppState& state, StockVideo video, bool silent, bool markAsAuto,
                                      std::function<bool()> stillWanted) override;
    void enterTravelMode(AppState& state) override;
    void leaveTravelMode(AppState& state) override;
    // A refresh that is not forced starts no fetch while another runs (the timer's ticks on a slow
    // connection), and cancels one that has run for kTravelFetchLimitSeconds.
    QCoro::Task<> refreshAutoBackground(AppState& state, bool force) override;
    static constexpr qint64 kTravelFetchLimitSeconds = 600;
    void cleanBackgroundCache(const QStringList& keep, int maxFiles, qint64 maxBytes) override;
    void reconcileTravelModeBackground(AppState& state) override;
    bool dropMissingBackgroundFiles(AppState& state) override;

    // The picture at `path`, decoded at the smallest size that still covers `cover` (never enlarged);
    // a null image when it cannot be read. Safe on any thread.
    [[nodiscard]] static QImage decodeBackground(const QString& path, QSize cover);
    // The largest screen in device pixels; an invalid size when there is none.
    [[nodiscard]] static QSize largestScreenSize();

private:
    StockImageService& service() const;
    // Decodes off the GUI thread and shows the picture unless a newer load started meanwhile.
    QCoro::Task<> decodeInto(QPointer<AppState> target, quint64 load, QString path, QSize cover);
    RandomSource& random() const;
    // Runs the download and applies the file through `apply` when it is still wanted.
    QCoro::Task<bool> fetchAndApply(AppState& state, QString address, QString name, qint64 maxBytes,
                                    bool video, std::function<bool()> stillWanted);

    StockImageService* m_service;
    RandomSource* m_random;
    quint64 m_imageLoads = 0;
    // Every refresh and every leaving of travel mode takes the next number; a refresh that finds a later
    // one after waiting applies nothing.
    quint64 m_refreshes = 0;
    // Names of the files being downloaded.
    QSet<QString> m_reservedNames;
    // When the travel mode's fetch under way began: the timer's refreshes start none beside it, and one
    // still running after kTravelFetchLimitSeconds is cancelled.
    std::optional<QDateTime> m_travelFetchStarted;
};
