/*
 * Fills a sheet of fixed size from one provider's guide, building the widgets once in the
 * constructor. feedRow() makes the widgets of one feed and also records its address and buttons in
 * m_rows. updateCopyLabels() later walks that list and derives each "Copy" label from m_copied, so
 * the labels follow one shared value instead of being changed by the click itself. Pressing "Use
 * this one" passes the row's address to the callback and changes nothing in the sheet.
 */
#include "views/news/news_feed_guide_view.h"

#include "foundation/text_chooser.h"
#include "platform/url_opener.h"
#include "views/elided_label.h"
#include "views/plain_text_clipboard.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/named_colors.h"
#include "views/style/plain_widgets.h"
#include "views/style/prominent_button.h"
#include "views/style/symbol_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A template because both NamedColor and TextTone are passed as tones. The plain text format
// matters: left to itself, QLabel would guess, and catalogue text that looks like markup would be
// rendered instead of shown as written.
template <typename Tone>
QLabel* plainText(const QString& text, const QFont& font, Tone tone, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    followTextColor(label, tone);
    return label;
}

}  // namespace

// The guide is moved into m_guide, so the body has to read m_guide: the parameter is already
// emptied by then.
NewsFeedGuideView::NewsFeedGuideView(NewsCatalog::FeedGuide guide, std::function<void(const QString&)> onUse,
                                     std::function<void()> onDismiss, QWidget* parent)
    : SheetDialog(std::move(onDismiss), parent), m_guide(std::move(guide)), m_onUse(std::move(onUse)) {
    setObjectName(QStringLiteral("newsFeedGuideSheet"));
    setWindowTitle(m_guide.name);
    setFixedSize(kSide, kSide);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    auto* symbol = new QLabel(this);
    showFollowingSymbol(symbol, QStringLiteral("info.circle"), 18, NamedColor::systemBlue);
    header->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* name = plainText(m_guide.name, AppFont::font(15, QFont::DemiBold), NamedColor::label, this);
    name->setObjectName(QStringLiteral("guideName"));
    header->addWidget(name, 1, Qt::AlignVCenter);
    layout->addLayout(header);

    auto* note = plainText(m_guide.note, AppFont::font(12), TextTone::muted, this);
    note->setObjectName(QStringLiteral("guideNote"));
    note->setWordWrap(true);
    layout->addWidget(note);

    layout->addWidget(separatorLine(this));

    layout->addWidget(plainText(L(QStringLiteral("追加できるフィード"), QStringLiteral("Feeds you can add")),
                                AppFont::font(11), TextTone::muted, this));

    m_feedList = new QScrollArea(this);
    m_feedList->setObjectName(QStringLiteral("feedList"));
    m_feedList->setFrameShape(QFrame::NoFrame);
    // The rows take the width of the visible area. With the horizontal bar switched off, a wider
    // row could not be scrolled into view.
    m_feedList->setWidgetResizable(true);
    m_feedList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_feedList->setMaximumHeight(kFeedListMaxHeight);
    auto* rows = new QWidget(m_feedList);
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(6);
    // Rows are recorded in the order of the feeds, so index 0 of copyButton() and useButton()
    // belongs to the first feed of the guide.
    for (const NewsCatalog::Feed& feed : m_guide.feeds) {
        rowsLayout->addWidget(feedRow(feed, rows));
    }
    // Keeps the rows together at the top when the area is taller than they are.
    rowsLayout->addStretch(1);
    // The rows must be complete here, since the height below comes from their size hint: a hint of
    // 120 gives a minimum of 120, while a hint of 340 gives 200 and the rest is scrolled.
    m_feedList->setWidget(rows);
    // As tall as the rows, up to the maximum.
    m_feedList->setMinimumHeight(std::min(kFeedListMaxHeight, rows->sizeHint().height()));
    layout->addWidget(m_feedList);

    auto* caption =
        plainText(L(QStringLiteral("「これを使う」を押すと、その媒体をあなたの個人利用として『カスタムRSSの"
                                   "URL』に設定します。"),
                    QStringLiteral("“Use this one” puts that feed into “Custom RSS URL” for your own "
                                   "personal use.")),
                  AppFont::font(10), TextTone::muted, this);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    // Takes spare height of the fixed square, so that the footer stays at the bottom.
    layout->addStretch(1);

    auto* footer = new QHBoxLayout();
    m_officialPage =
        plainButton(L(QStringLiteral("公式のRSS一覧を開く"), QStringLiteral("Open the official feed list")),
                    "officialPage", this);
    m_officialPage->setIcon(symbolIcon(QStringLiteral("safari")));
    connect(m_officialPage, &QPushButton::clicked, this, &NewsFeedGuideView::openOfficialPage);
    footer->addWidget(m_officialPage);
    footer->addStretch(1);
    m_close = plainButton(L(QStringLiteral("閉じる"), QStringLiteral("Close")), "close", this);
    connect(m_close, &QPushButton::clicked, this, &NewsFeedGuideView::dismiss);
    footer->addWidget(m_close);
    for (QPushButton* large : {m_officialPage, m_close}) {
        large->setMinimumHeight(30);
    }
    layout->addLayout(footer);
    // The copy buttons were made without text. Nothing has been copied yet, so this gives each of
    // them "Copy".
    updateCopyLabels();
}

// Returns the row for the layout and, as a side effect, appends its entry to m_rows; a row made
// here but left out of the layout would still shift the indexes.
QWidget* NewsFeedGuideView::feedRow(const NewsCatalog::Feed& feed, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    texts->addWidget(plainText(feed.name, AppFont::font(13, QFont::Medium), NamedColor::label, row));
    // Eliding in the middle keeps both the start and the end of a long address readable. The
    // buttons work with the full address, not with the shortened text.
    auto* address = new ElidedLabel(feed.url, Qt::ElideMiddle, row);
    address->setObjectName(QStringLiteral("feedAddress"));
    address->setFont(AppFont::font(10));
    followTextColor(address, TextTone::muted);
    texts->addWidget(address);
    layout->addLayout(texts, 1);

    Row entry{feed.url, plainButton({}, "copy", row),
              plainButton(L(QStringLiteral("これを使う"), QStringLiteral("Use this one")), "use", row)};
    makeProminent(entry.use, namedColor(NamedColor::controlAccent, this));
    // Small buttons as wide as their labels, so the address keeps the room; "Copy" and "Copied" share one
    // width and the row does not move when the label changes.
    const QFontMetrics metrics = entry.copy->fontMetrics();
    // With labels 30 and 42 pixels wide, the button is fixed at 42 + 20 = 62 pixels for both
    // texts.
    entry.copy->setFixedWidth(
        std::max(metrics.horizontalAdvance(L(QStringLiteral("コピー"), QStringLiteral("Copy"))),
                 metrics.horizontalAdvance(L(QStringLiteral("コピー済"), QStringLiteral("Copied")))) +
        20);
    entry.use->setFixedWidth(metrics.horizontalAdvance(entry.use->text()) + 20);
    // Both handlers hold their own copy of the address, so they do not depend on the reference
    // passed in.
    connect(entry.copy, &QPushButton::clicked, this, [this, url = feed.url] { copy(url); });
    connect(entry.use, &QPushButton::clicked, this, [this, url = feed.url] {
        // Calling an empty std::function throws, so a sheet made without a callback ignores the
        // press.
        if (m_onUse) {
            m_onUse(url);
        }
    });
    layout->addWidget(entry.copy, 0, Qt::AlignVCenter);
    layout->addWidget(entry.use, 0, Qt::AlignVCenter);
    m_rows.append(entry);
    return row;
}

// Remembers one address at a time: copying the second feed turns the first one's label back to
// "Copy". An address that is in no row is still copied and remembered, and then no row reads
// "Copied".
void NewsFeedGuideView::copy(const QString& address) {
    copyPlainText(address);
    m_copied = address;
    updateCopyLabels();
}

void NewsFeedGuideView::openOfficialPage() {
    // Strict parsing does not repair a malformed address. Such an address, like an empty one,
    // gives an invalid QUrl, and the press opens nothing.
    const QUrl page(m_guide.officialPage, QUrl::StrictMode);
    if (page.isValid()) {
        openWebLink(page);
    }
}

void NewsFeedGuideView::updateCopyLabels() {
    for (const Row& row : m_rows) {
        // An empty m_copied equals no address, not even an empty one. Two rows with the same
        // address change together.
        row.copy->setText(m_copied == row.address ? L(QStringLiteral("コピー済"), QStringLiteral("Copied"))
                                                  : L(QStringLiteral("コピー"), QStringLiteral("Copy")));
    }
}
