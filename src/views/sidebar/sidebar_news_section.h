#pragma once

#include "models/feed_records.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppState;
class LineLimitedLabel;
class NewsPreviewCard;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class RemoteThumbnail;
class SidebarNewsSection;

// One headline of the news section: its title, in the detailed list the page's picture and summary, and
// a line of source and age. A click opens the article in the browser (web addresses only); entering and
// leaving tell the section, which shows the preview card.
class NewsHeadlineRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kImageHeight = 96;
    static constexpr int kImageMaxPixel = 640;

    explicit NewsHeadlineRow(SidebarNewsSection& section, QWidget* parent = nullptr);

    // Shows `item` (with its preview in the detailed form); redraws only what changed.
    void setContent(const NewsItem& item, const std::optional<NewsPreview>& preview, bool detailed,
                    const QString& meta);

    [[nodiscard]] const NewsItem& item() const { return m_item; }
    [[nodiscard]] LineLimitedLabel* title() const { return m_title; }
    [[nodiscard]] RemoteThumbnail* image() const { return m_image; }
    [[nodiscard]] LineLimitedLabel* summary() const { return m_summary; }
    [[nodiscard]] QLabel* meta() const { return m_meta; }

protected:
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Shown {
        NewsItem item;
        std::optional<NewsPreview> preview;
        bool detailed = false;
        QString meta;
        bool operator==(const Shown&) const = default;
    };

    SidebarNewsSection& m_section;
    std::optional<Shown> m_shown;
    NewsItem m_item;
    QVBoxLayout* m_layout = nullptr;
    LineLimitedLabel* m_title = nullptr;
    RemoteThumbnail* m_image = nullptr;
    LineLimitedLabel* m_summary = nullptr;
    QLabel* m_meta = nullptr;
    bool m_pressed = false;
};

// The news section of the sidebar: the feed's name with a refresh button, and the first eight headlines
// (or "Loading…" while there are none). Resting the pointer on a headline shows its preview card in a
// window beside the sidebar, which takes no focus, and asks the state for that link's preview. Hidden
// while news is off.
class SidebarNewsSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShownHeadlines = 8;

    explicit SidebarNewsSection(AppState& state, QWidget* parent = nullptr);
    ~SidebarNewsSection() override;

    // The row's line of source and age ("Source・3 時間前"), or nothing when it has neither.
    [[nodiscard]] std::optional<QString> relativeTime(const NewsItem& item) const;

    // The link whose card is open, if any.
    [[nodiscard]] const std::optional<QString>& hovered() const { return m_hovered; }
    void pointerEntered(const NewsItem& item);
    void pointerLeft(const NewsItem& item);
    // Opens a headline's link when it is a web address.
    static void openHeadline(const NewsItem& item);

    [[nodiscard]] QLabel* feedName() const { return m_feedName; }
    [[nodiscard]] QToolButton* refreshButton() const { return m_refresh; }
    [[nodiscard]] QLabel* loadingText() const { return m_loading; }
    // Why the feed could not be read, with a button to try again; hidden while it reads.
    [[nodiscard]] QLabel* errorText() const { return m_error; }
    [[nodiscard]] QPushButton* retryButton() const { return m_retry; }
    [[nodiscard]] QList<NewsHeadlineRow*> rows() const { return m_rows; }
    // The card on screen, or null.
    [[nodiscard]] NewsPreviewCard* card() const;
    [[nodiscard]] QWidget* cardWindow() const { return m_cardWindow; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // What the section shows, from the state; equal snapshots draw the same.
    struct Shown {
        bool on = false;
        QString feedName;
        QList<NewsItem> headlines;
        bool detailed = false;
        double scale = 1;
        QList<std::optional<NewsPreview>> previews;  // of each headline, for its row and its card
        QStringList metas;
        std::optional<QString> error;
        bool operator==(const Shown&) const = default;
    };

    [[nodiscard]] Shown shownNow() const;
    void update();
    void updateCard();
    void setHovered(std::optional<QString> link);
    [[nodiscard]] NewsHeadlineRow* rowOf(const QString& link) const;

    AppState& m_state;
    std::optional<QString> m_hovered;
    std::optional<Shown> m_shown;
    QLabel* m_feedName = nullptr;
    QToolButton* m_refresh = nullptr;
    QLabel* m_loading = nullptr;
    QWidget* m_errorRow = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_retry = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<NewsHeadlineRow*> m_rows;
    QPointer<QWidget> m_cardWindow;
};
