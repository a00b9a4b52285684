#pragma once

#include "models/stock_media.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AppState;
class StockImageService;

// The stock media picker's state and actions, without widgets: what is searched (images or videos, a
// keyword, a minimum width and length), the results of each kind with its own selection, and "Use as
// background". The sheet shows it and hands every user action here. Lives while the sheet is open.
class StockImagePicker final : public QObject {
    Q_OBJECT

public:
    enum class PickerMode { image, video };
    struct Choice {
        QString label;
        int value = 0;
        bool operator==(const Choice&) const = default;
    };

    // `service`: the shared stock media service unless given.
    StockImagePicker(AppState& app, std::function<void()> onClose, StockImageService* service = nullptr,
                     QObject* parent = nullptr);
    ~StockImagePicker() override;

    [[nodiscard]] PickerMode mode() const { return m_mode; }
    [[nodiscard]] const QString& query() const { return m_query; }
    [[nodiscard]] const QList<StockImage>& results() const { return m_results; }
    [[nodiscard]] const QList<StockVideo>& videoResults() const { return m_videoResults; }
    [[nodiscard]] const std::optional<StockImage>& selectedImage() const { return m_selectedImage; }
    [[nodiscard]] const std::optional<StockVideo>& selectedVideo() const { return m_selectedVideo; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool applying() const { return m_applying; }
    [[nodiscard]] bool searched() const { return m_searched; }
    [[nodiscard]] int minWidth() const { return m_minWidth; }
    [[nodiscard]] int minDuration() const { return m_minDuration; }
    [[nodiscard]] const std::optional<QString>& errorText() const { return m_errorText; }
    [[nodiscard]] const QStringList& popular() const { return m_popular; }
    [[nodiscard]] const QList<Choice>& resolutions() const { return m_resolutions; }
    [[nodiscard]] const QList<Choice>& durations() const { return m_durations; }

    [[nodiscard]] bool hasSelection() const;
    [[nodiscard]] std::optional<QString> selectedCredit() const;
    [[nodiscard]] qsizetype currentCount() const;
    // The search field's text without its spaces and tabs at either end is not empty.
    [[nodiscard]] bool hasQuery() const;
    // The preview's video address: only https (or a test's) on an allowed stock host, else nothing.
    [[nodiscard]] std::optional<QUrl> previewVideoUrl() const;

    // The events of the sheet.
    void setQuery(const QString& query);
    void setMode(PickerMode mode);
    void setMinWidth(int minWidth);
    void setMinDuration(int minDuration);
    void chooseKeyword(const QString& keyword);
    void selectImage(const StockImage& image);
    void selectVideo(const StockVideo& video);
    // Searches the current mode for the text trimmed of spaces and tabs; nothing for a blank text.
    void search(const QString& text);
    // Applies the current mode's selection, then closes (also when it failed).
    void apply();
    void close();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runSearch(QString text, quint64 number);
    QCoro::Task<> runApply();
    StockImageService& service() const;

    AppState& m_app;
    std::function<void()> m_onClose;
    StockImageService* m_service;
    PickerMode m_mode = PickerMode::image;
    QString m_query;
    QList<StockImage> m_results;
    QList<StockVideo> m_videoResults;
    std::optional<StockImage> m_selectedImage;
    std::optional<StockVideo> m_selectedVideo;
    bool m_loading = false;
    bool m_applying = false;
    bool m_searched = false;
    int m_minWidth = 1920;
    int m_minDuration = 15;
    std::optional<QString> m_errorText;
    QStringList m_popular;
    QList<Choice> m_resolutions;
    QList<Choice> m_durations;
    // Searches take increasing numbers; only the newest of its mode writes its list, and only the newest
    // of all ends `loading`.
    quint64 m_searches = 0;
    quint64 m_newestImageSearch = 0;
    quint64 m_newestVideoSearch = 0;
};
