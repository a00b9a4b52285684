#pragma once

#include "models/feed_records.h"

#include <QWidget>

#include <optional>

class BusyIndicator;
class LineLimitedLabel;
class QLabel;
class RemoteThumbnail;

// The card of a hovered headline: the page's title (else the headline's), its picture and summary, or a
// busy indicator with "Loading…" while the preview has not come; the source last. Every size but the
// placeholder's spacing is multiplied by `scale`; the card is 340 × scale wide.
class NewsPreviewCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kWidth = 340;
    static constexpr int kImageMaxPixel = 1200;

    NewsPreviewCard(NewsItem item, std::optional<NewsPreview> preview, bool detailed, double scale,
                    QWidget* parent = nullptr);

    [[nodiscard]] const NewsItem& item() const { return m_item; }
    [[nodiscard]] const std::optional<NewsPreview>& preview() const { return m_preview; }
    [[nodiscard]] double scale() const { return m_scale; }

    [[nodiscard]] LineLimitedLabel* headline() const { return m_headline; }
    [[nodiscard]] RemoteThumbnail* image() const { return m_image; }
    [[nodiscard]] LineLimitedLabel* summary() const { return m_summary; }
    [[nodiscard]] QWidget* placeholder() const { return m_placeholder; }
    [[nodiscard]] QLabel* source() const { return m_source; }

private:
    NewsItem m_item;
    std::optional<NewsPreview> m_preview;
    double m_scale;
    LineLimitedLabel* m_headline = nullptr;
    RemoteThumbnail* m_image = nullptr;
    LineLimitedLabel* m_summary = nullptr;
    QWidget* m_placeholder = nullptr;
    QLabel* m_source = nullptr;
};

// Clips a widget (a thumbnail) to a rectangle with rounded corners of `radius`, kept on every resize.
void clipToRoundedRect(QWidget* widget, double radius);
