/*
 * Builds the hover card once, in its constructor, from top to bottom: headline, then picture and
 * summary or the loading row, then the source. The preview is fixed from then on, so one that
 * arrives later needs a new card. Parts that have no content are not created, and their accessors
 * return null. The rounded corners of the picture come from an event filter that renews the
 * widget's mask.
 */
#include "views/sidebar/news_preview_card.h"

#include "foundation/text_chooser.h"
#include "logic/web_page_address.h"
#include "views/hover/line_limited_label.h"
#include "views/remote_thumbnail.h"
#include "views/style/app_font.h"
#include "views/style/busy_indicator.h"
#include "views/style/following_text_color.h"
#include "views/style/named_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace {

// Keeps its widget's mask a rounded rectangle of its size.
class RoundedMask final : public QObject {
public:
    // The watched widget is also the parent, so the filter lives exactly as long as it is needed.
    // The first `apply` covers a widget that already has its size and may get no further resize.
    RoundedMask(QWidget* widget, double radius) : QObject(widget), m_widget(widget), m_radius(radius) {
        widget->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Resize) {
            apply();
        }
        // The event is only observed; the widget must still handle its own resize.
        return false;
    }

private:
    void apply() {
        QPainterPath path;
        path.addRoundedRect(QRectF(m_widget->rect()), m_radius, m_radius);
        // A mask has whole pixels only, so the curve is rounded to integer points.
        m_widget->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }

    QWidget* m_widget;
    double m_radius;
};

}  // namespace

void clipToRoundedRect(QWidget* widget, double radius) {
    new RoundedMask(widget, radius);
}

NewsPreviewCard::NewsPreviewCard(NewsItem item, std::optional<NewsPreview> preview, bool, double scale,
                                 QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_preview(std::move(preview)), m_scale(scale) {
    setObjectName(QStringLiteral("newsPreviewCard"));
    const int width = qRound(kWidth * scale);
    const int padding = qRound(14 * scale);
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(qRound(8 * scale));
    const QColor muted = mutedTextColor(this);

    // A preview with an empty title counts as one without a title, so the card does not lose its
    // headline.
    const QString title = m_preview && !m_preview->title.isEmpty() ? m_preview->title : m_item.title;
    m_headline = new LineLimitedLabel(title, AppFont::pixelFont(11 * scale, QFont::DemiBold),
                                      namedColor(NamedColor::label, this), 4, 0, this);
    m_headline->setObjectName(QStringLiteral("headline"));
    layout->addWidget(m_headline);

    if (m_preview) {
        const QUrl imageURL(m_preview->imageURL.value_or(QString()));
        // Pictures come from pages chosen by a remote feed: only web addresses are loaded.
        if (m_preview->imageURL && isWebLink(imageURL)) {
            // At scale 1 the picture is 340 - 36 = 304 wide and 304 × 0.56 = 170 high, within the
            // 312 left between the paddings. The size is fixed before loading, so the card does
            // not jump when the picture comes.
            const double imageWidth = kWidth * scale - 36 * scale;
            m_image = new RemoteThumbnail(imageURL, kImageMaxPixel, this);
            m_image->setFixedSize(qRound(imageWidth), qRound(imageWidth * 0.56));
            clipToRoundedRect(m_image, 8 * scale);
            layout->addWidget(m_image);
        }
        if (m_preview->summary && !m_preview->summary->isEmpty()) {
            m_summary =
                new LineLimitedLabel(*m_preview->summary, AppFont::pixelFont(9 * scale), muted, 12, 0, this);
            m_summary->setObjectName(QStringLiteral("summary"));
            layout->addWidget(m_summary);
        }
    } else {
        // Stands only for a missing preview; one that came without picture and summary leaves just
        // headline and source.
        m_placeholder = new QWidget(this);
        auto* row = new QHBoxLayout(m_placeholder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new BusyIndicator(0.6, m_placeholder), 0, Qt::AlignVCenter);
        auto* loading =
            new QLabel(L(QStringLiteral("読み込み中…"), QStringLiteral("Loading…")), m_placeholder);
        loading->setFont(AppFont::pixelFont(9 * scale));
        followTextColor(loading, TextTone::muted);
        row->addWidget(loading, 1, Qt::AlignVCenter);
        layout->addWidget(m_placeholder);
    }

    if (m_item.source && !m_item.source->isEmpty()) {
        m_source = new QLabel(*m_item.source, this);
        m_source->setObjectName(QStringLiteral("source"));
        // The source is text from the feed, and plain format keeps markup in it from being
        // interpreted.
        m_source->setTextFormat(Qt::PlainText);
        m_source->setWordWrap(true);
        m_source->setFont(AppFont::pixelFont(7 * scale));
        followTextColor(m_source, TextTone::faint);
        layout->addWidget(m_source);
    }
    // A plain widget paints no background of its own, and what lies behind it would show between
    // the labels.
    setAutoFillBackground(true);
}
