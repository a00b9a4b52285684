/*
 * Draws the sidebar's news list from AppState by snapshot: shownNow() gathers what is to be seen,
 * update() compares it with the snapshot last drawn, and a difference is passed on to rows that
 * make the same comparison for themselves. Pointer movement runs the other way: a row reports its
 * item to the section, which keeps the hovered link and from it shows, rebuilds or hides one
 * floating card. Row and card are tied together by the link, not by position. The rows hold a
 * reference to the section, so it must outlive them.
 */
#include "views/sidebar/sidebar_news_section.h"

#include "foundation/clock.h"
#include "foundation/text_chooser.h"
#include "logic/news_catalog.h"
#include "logic/relative_date_text.h"
#include "logic/web_page_address.h"
#include "platform/url_opener.h"
#include "state/app_state.h"
#include "views/hover/line_limited_label.h"
#include "views/remote_thumbnail.h"
#include "views/sidebar/news_preview_card.h"
#include "views/sidebar/state_task.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The gap between the sidebar's edge and the card.
constexpr int kCardGap = 6;

}  // namespace

NewsHeadlineRow::NewsHeadlineRow(SidebarNewsSection& section, QWidget* parent)
    : QWidget(parent), m_section(section), m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("newsHeadline"));
    m_layout->setContentsMargins(0, 2, 0, 2);
    m_layout->setSpacing(4);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void NewsHeadlineRow::setContent(const NewsItem& item, const std::optional<NewsPreview>& preview,
                                 bool detailed, const QString& meta) {
    // The preview is left out of the snapshot in the compact form, so one that arrives later does
    // not rebuild a row that would look the same.
    Shown shown{item, detailed ? preview : std::nullopt, detailed, meta};
    if (m_shown == shown) {
        return;
    }
    m_shown = shown;
    m_item = item;
    // Deleting a child widget also takes it out of the layout, so the parts can be added again in
    // order. On the first call the pointers are null and delete does nothing.
    for (QWidget* part : std::initializer_list<QWidget*>{m_title, m_image, m_summary, m_meta}) {
        delete part;
    }
    // These three are created again only under a condition and must not keep the deleted
    // addresses. A new title follows in any case, so m_title needs no reset.
    m_image = nullptr;
    m_summary = nullptr;
    m_meta = nullptr;

    m_title = new LineLimitedLabel(item.title, AppFont::pixelFont(13), namedColor(NamedColor::label, this),
                                   detailed ? 3 : 2, 0, this);
    // The parts let the mouse through, so a press on the title reaches the row just like one
    // beside it.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layout->addWidget(m_title);
    const QColor muted = mutedTextColor(this);
    if (detailed && shown.preview) {
        const QUrl imageURL(shown.preview->imageURL.value_or(QString()));
        if (shown.preview->imageURL && isWebLink(imageURL)) {
            m_image = new RemoteThumbnail(imageURL, kImageMaxPixel, this);
            m_image->setFixedHeight(kImageHeight);
            m_image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
            clipToRoundedRect(m_image, 6);
            m_layout->addWidget(m_image);
        }
        if (shown.preview->summary && !shown.preview->summary->isEmpty()) {
            m_summary =
                new LineLimitedLabel(*shown.preview->summary, AppFont::pixelFont(11), muted, 3, 0, this);
            m_summary->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_layout->addWidget(m_summary);
        }
    }
    if (!meta.isEmpty()) {
        m_meta = new QLabel(meta, this);
        m_meta->setTextFormat(Qt::PlainText);
        m_meta->setFont(AppFont::pixelFont(11));
        followTextColor(m_meta, TextTone::muted);
        m_meta->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_layout->addWidget(m_meta);
    }
}

// The title and summary were given a fixed colour when built, so a palette change has to hand them
// a new one; the meta line follows through followTextColor(). Before the first setContent() there
// is no title yet.
void NewsHeadlineRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_title) {
        m_title->setTextColor(namedColor(NamedColor::label, this));
        if (m_summary) {
            m_summary->setTextColor(mutedTextColor(this));
        }
    }
}

void NewsHeadlineRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_section.pointerEntered(m_item);
}

void NewsHeadlineRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_section.pointerLeft(m_item);
}

void NewsHeadlineRow::mousePressEvent(QMouseEvent* event) {
    // The event is not passed on to QWidget, which would ignore it: as an accepted press it brings
    // the release to this row too, even if the pointer has left it by then.
    m_pressed = event->button() == Qt::LeftButton;
}

void NewsHeadlineRow::mouseReleaseEvent(QMouseEvent* event) {
    // Pressing here and letting go outside the row opens nothing. Pressing another button while
    // the left one is held also cancels, as m_pressed then becomes false.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click) {
        SidebarNewsSection::openHeadline(m_item);
    }
}

SidebarNewsSection::SidebarNewsSection(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("newsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout();
    auto* symbol = new QLabel(this);
    showFollowingSymbol(symbol, QStringLiteral("newspaper"), 14, NamedColor::label);
    header->addWidget(symbol, 0, Qt::AlignVCenter);
    m_feedName = new QLabel(this);
    m_feedName->setObjectName(QStringLiteral("feedName"));
    m_feedName->setTextFormat(Qt::PlainText);
    m_feedName->setFont(AppFont::pixelFont(13, QFont::DemiBold));
    header->addWidget(m_feedName, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("refreshNews"));
    m_refresh->setAutoRaise(true);
    m_refresh->setIcon(symbolIcon(QStringLiteral("arrow.clockwise")));
    LanguageTexts::toolTip(m_refresh, QStringLiteral("ニュースを更新"), QStringLiteral("Refresh news"));
    connect(m_refresh, &QToolButton::clicked, this,
            [this] { startStateTask(m_state, [](AppState& target) { return target.refreshNews(); }); });
    header->addWidget(m_refresh, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    m_loading = LanguageTexts::label(QStringLiteral("読み込み中…"), QStringLiteral("Loading…"), this);
    m_loading->setFont(AppFont::pixelFont(12));
    followTextColor(m_loading, TextTone::muted);
    layout->addWidget(m_loading);
    m_errorRow = new QWidget(this);
    auto* errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    m_error = new QLabel(m_errorRow);
    m_error->setObjectName(QStringLiteral("newsError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setFont(AppFont::pixelFont(12));
    followTextColor(m_error, NamedColor::systemOrange);
    errorLayout->addWidget(m_error, 1);
    m_retry = LanguageTexts::pushButton(QStringLiteral("再試行"), QStringLiteral("Retry"), m_errorRow);
    m_retry->setObjectName(QStringLiteral("retryNews"));
    connect(m_retry, &QPushButton::clicked, this,
            [this] { startStateTask(m_state, [](AppState& target) { return target.refreshNews(); }); });
    errorLayout->addWidget(m_retry, 0, Qt::AlignTop);
    m_errorRow->hide();
    layout->addWidget(m_errorRow);
    m_rowsLayout = new QVBoxLayout();
    m_rowsLayout->setSpacing(4);
    layout->addLayout(m_rowsLayout);

    connect(&m_state, &AppState::feedsChanged, this, &SidebarNewsSection::update);
    connect(&m_state, &AppState::settingsChanged, this, &SidebarNewsSection::update);
    LanguageTexts::follow(this, [this] { update(); });  // the feed's name and the rows' ages
    update();
}

SidebarNewsSection::~SidebarNewsSection() {
    // The card window is created without a parent, so Qt would not delete it with the section. If
    // no card was ever opened, the pointer is null and nothing happens.
    delete m_cardWindow;
}

std::optional<QString> SidebarNewsSection::relativeTime(const NewsItem& item) const {
    // Source and date give two parts with a dot between them, a date alone gives the bare age. An
    // empty source counts as none, so it leaves no leading dot.
    QStringList parts;
    if (item.source && !item.source->isEmpty()) {
        parts.append(*item.source);
    }
    if (item.date) {
        parts.append(relativeDateText(*item.date, Clock::shared().now()));
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(QChar(0x30FB));
}

SidebarNewsSection::Shown SidebarNewsSection::shownNow() const {
    Shown shown;
    shown.on = m_state.showNews.value();
    // With news off the rest stays at its defaults, so two such snapshots are equal and feed
    // changes cause no redraw.
    if (!shown.on) {
        return shown;
    }
    shown.feedName = newsFeedDisplayName(m_state.newsFeedURL.value());
    shown.headlines = m_state.news->mid(0, kShownHeadlines);
    shown.detailed = m_state.newsListDetailed.value();
    shown.scale = m_state.newsPreviewScale.value();
    shown.error = m_state.newsError.value();
    // Each pass appends exactly one preview and one meta text, an empty one if need be, so index i
    // means the same headline in the three lists; update() relies on that.
    for (const NewsItem& item : shown.headlines) {
        const auto preview = m_state.newsPreviews->constFind(item.link);
        shown.previews.append(preview == m_state.newsPreviews->cend() ? std::nullopt
                                                                      : std::optional<NewsPreview>(*preview));
        shown.metas.append(relativeTime(item).value_or(QString()));
    }
    return shown;
}

// The state tells of every change of its feeds and settings (the weather's and the stocks' too): the
// section redraws only when what it shows changed.
void SidebarNewsSection::update() {
    // This method hides QWidget::update() within the class: a call to update() here compares and
    // redraws the contents instead of scheduling a repaint.
    Shown shown = shownNow();
    if (m_shown == shown) {
        return;
    }
    m_shown = std::move(shown);
    // Hidden whole, so that the sidebar leaves no room for it.
    setVisible(m_shown->on);
    if (!m_shown->on) {
        setHovered(std::nullopt);
        return;
    }
    m_feedName->setText(m_shown->feedName);
    const QList<NewsItem>& headlines = m_shown->headlines;
    // An error takes the place of the loading text, but it does not remove headlines: both can be
    // on show together.
    m_loading->setVisible(headlines.isEmpty() && !m_shown->error);
    m_error->setText(m_shown->error.value_or(QString()));
    m_errorRow->setVisible(m_shown->error.has_value());
    // Rows are reused by position: going from 8 headlines to 5 deletes the last three. A remaining
    // row may get another item, and setContent() decides whether to rebuild it.
    while (m_rows.size() > headlines.size()) {
        delete m_rows.takeLast();
    }
    while (m_rows.size() < headlines.size()) {
        auto* row = new NewsHeadlineRow(*this, this);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    for (qsizetype i = 0; i < headlines.size(); ++i) {
        m_rows[i]->setContent(headlines[i], m_shown->previews[i], m_shown->detailed, m_shown->metas[i]);
    }
    // Needed even when the hover has not changed: the preview or the scale may have, or the link
    // may have left the list, which hides the card.
    updateCard();
}

void SidebarNewsSection::pointerEntered(const NewsItem& item) {
    // The card opens at once with what is known. The task gets its own copy of the link, since the
    // row's item can be replaced while it runs.
    setHovered(item.link);
    startStateTask(m_state, [link = item.link](AppState& target) { return target.loadNewsPreview(link); });
}

void SidebarNewsSection::pointerLeft(const NewsItem& item) {
    // The leave counts only while this item is still the hovered one; if another row has been
    // entered in the meantime, its card stays.
    if (m_hovered == item.link) {
        setHovered(std::nullopt);
    }
}

void SidebarNewsSection::openHeadline(const NewsItem& item) {
    openWebLink(QUrl(item.link, QUrl::StrictMode));
}

NewsPreviewCard* SidebarNewsSection::card() const {
    if (!m_cardWindow || !m_cardWindow->isVisible()) {
        return nullptr;
    }
    return m_cardWindow->findChild<NewsPreviewCard*>();
}

void SidebarNewsSection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The card is a separate top-level window and would stay on screen when the section or a
    // widget around it is hidden.
    setHovered(std::nullopt);
}

void SidebarNewsSection::setHovered(std::optional<QString> link) {
    if (m_hovered == link) {
        return;
    }
    m_hovered = std::move(link);
    updateCard();
}

NewsHeadlineRow* SidebarNewsSection::rowOf(const QString& link) const {
    for (NewsHeadlineRow* row : m_rows) {
        if (row->item().link == link) {
            return row;
        }
    }
    return nullptr;
}

// The card is a window of its own beside the row, shown without taking focus, so that it may reach past
// the sidebar and the main window.
void SidebarNewsSection::updateCard() {
    NewsHeadlineRow* row = m_hovered ? rowOf(*m_hovered) : nullptr;
    if (!row || !isVisible()) {
        if (m_cardWindow) {
            m_cardWindow->hide();
        }
        return;
    }
    const NewsItem& item = row->item();
    std::optional<NewsPreview> preview;
    if (m_state.newsPreviews->contains(item.link)) {
        preview = m_state.newsPreviews->value(item.link);
    }
    NewsPreviewCard* current = m_cardWindow ? m_cardWindow->findChild<NewsPreviewCard*>() : nullptr;
    const double scale = m_state.newsPreviewScale.value();
    if (!m_cardWindow) {
        m_cardWindow = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_cardWindow->setObjectName(QStringLiteral("newsPreviewWindow"));
        m_cardWindow->setAttribute(Qt::WA_ShowWithoutActivating);
        auto* layout = new QVBoxLayout(m_cardWindow);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // The card is replaced only if its item, preview or scale differs, so changes to other
    // headlines leave it alone. The null test comes first because the others read from the card.
    if (!current || current->item() != item || current->preview() != preview || current->scale() != scale) {
        delete current;
        current = new NewsPreviewCard(item, preview, true, scale, m_cardWindow);
        m_cardWindow->layout()->addWidget(current);
    }
    // The window takes the card's height at its fixed width, every wrapped line included (a window's
    // own size hint counts each text as one line).
    m_cardWindow->setFixedSize(current->width(), current->heightForWidth(current->width()));
    // Beside the row, right of the sidebar's list (its scroll bar included), kept on the row's screen.
    int left = mapToGlobal(QPoint(0, 0)).x();
    int right = mapToGlobal(QPoint(width(), 0)).x();
    // The nearest scroll area widens the edges: with the section from x 10 to 250 inside an area
    // from 0 to 264, left becomes 0 and right 264, and the card starts at 270 if it fits.
    for (QWidget* holder = parentWidget(); holder; holder = holder->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(holder)) {
            left = std::min(left, holder->mapToGlobal(QPoint(0, 0)).x());
            right = std::max(right, holder->mapToGlobal(QPoint(holder->width(), 0)).x());
            break;
        }
    }
    QPoint topLeft(right + kCardGap, mapToGlobal(QPoint(0, row->y())).y());
    if (QScreen* screen = row->screen()) {
        const QRect area = screen->availableGeometry();
        // Moves the card up if it would pass the lower edge: with an area from 0 to 1079 and a
        // card 300 high, a row at 900 puts it at 779. The inner max keeps the bounds in the order
        // std::clamp requires and lets a card taller than the screen start at the top.
        topLeft.setY(std::clamp(topLeft.y(), area.top(),
                                std::max(area.top(), area.bottom() - m_cardWindow->height())));
        // Without room on the right the card goes to the left of the list: with left at 1000 and a
        // width of 320 it starts at 674.
        if (topLeft.x() + m_cardWindow->width() > area.right()) {
            topLeft.setX(left - kCardGap - m_cardWindow->width());
        }
    }
    m_cardWindow->move(topLeft);
    m_cardWindow->show();
}
