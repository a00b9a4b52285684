/*
 * Builds the two scrolling columns of the Appearance settings and keeps them in step with
 * AppState. The controls write into the state and leave the widgets alone; appearanceChanged and
 * settingsChanged then lead to refresh(), which remakes the cards if their key changed, has the
 * sliders read their values again and repaints the preview. The constructor depends on its order:
 * the cards' holders, sliders, preview and Delete button must exist before the signals are
 * connected and refresh() runs, because refresh() uses them without checking. The right column's
 * minimum width is measured when it is built and again after a change of language or font.
 */
#include "views/appearance/appearance_pane.h"

#include "foundation/text_chooser.h"
#include "logic/app_theme.h"
#include "state/app_state.h"
#include "views/appearance/adaptive_grid_layout.h"
#include "views/appearance/appearance_cards.h"
#include "views/appearance/appearance_groups.h"
#include "views/appearance/appearance_widgets.h"
#include "views/appearance/stock_picker_sheet.h"
#include "views/background/looping_video_view.h"
#include "views/style/app_font.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// One chooser for the whole process, shared by all panes and made at the first use. It starts
// empty, and an empty one means that the file dialog is used.
AppearancePane::ImageChooser& chooserSlot() {
    static AppearancePane::ImageChooser chooser;
    return chooser;
}

QLabel* header(const QString& text, QWidget* parent) {
    return mutedLabel(text, AppFont::font(13, QFont::DemiBold), parent);
}

QLabel* header(const QString& ja, const QString& en, QWidget* parent) {
    QLabel* label = header(QString(), parent);
    LanguageTexts::text(label, ja, en);
    return label;
}

QPushButton* symbolButton(const QString& symbol, const QString& ja, const QString& en, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(symbol), QString(), parent);
    LanguageTexts::text(button, ja, en);
    return button;
}

// The scroll area takes ownership of the content and keeps it as wide as the viewport. With the
// horizontal bar off, content whose minimum is wider than the viewport would be cut at the side
// with no way to reach it, so a column that cannot shrink needs a minimum width of its own;
// fitRightColumn() sets it for the right one.
QScrollArea* scrollColumn(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// Either kind counts. refresh() uses the answer to show or hide Delete and the two sliders that
// concern the background.
bool hasBackground(const AppState& state) {
    return state.backgroundImage.value().has_value() || state.backgroundVideoPath.value().has_value();
}

// The 150 × 92 picture of the background now chosen: the theme's colour, then the video's sign, the
// picture under its veil, or the sign of no picture.
class PreviewTile final : public QWidget {
public:
    explicit PreviewTile(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
        setObjectName(QStringLiteral("backgroundPreview"));
        setFixedSize(150, 92);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Everything up to the outline is painted through this rounded clip, so neither the
        // colour, the picture nor the veil reaches into the corners.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        painter.setClipPath(clip);
        const AppTheme theme = AppTheme::themeForId(m_state.themeId.value());
        // Theme, colours and background are read at every paint and none is kept, which is why
        // refresh() needs nothing more than update() to bring the tile up to date.
        const QColor base =
            theme.background ? *theme.background : namedColor(NamedColor::windowBackground, this);
        painter.fillRect(rect(), base);
        const QColor muted = mutedTextColor(this);
        const std::optional<QString> video = m_state.backgroundVideoPath.value();
        // The video is asked for first, so it wins when a picture is set as well. An empty path
        // counts as no video here and falls through to the picture.
        if (video && !video->isEmpty()) {
            painter.drawPixmap(QRect(width() / 2 - 11, height() / 2 - 11, 22, 22),
                               symbolPixmap(QStringLiteral("film"), 22, muted, devicePixelRatioF()));
            painter.setFont(AppFont::font(10));
            painter.setPen(muted);
            // The sign and its caption are placed from the middle of the tile. At 150 × 92 the
            // sign covers x 64 to 86 and y 35 to 57, and the caption's 16-pixel box starts at y 46
            // + 20 - 8 = 58, just below it.
            painter.drawText(QRect(0, height() / 2 + 20 - 8, width(), 16), Qt::AlignCenter,
                             L(QStringLiteral("動画背景"), QStringLiteral("Video background")));
        } else if (const std::optional<QImage>& image = m_state.backgroundImage.value()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(aspectFillRect(image->size(), rect()), *image);
            QColor veil = base;
            // The veil is the theme's colour laid over the picture: a dim of 0.25 hides a quarter
            // of it, 1 hides it completely. The clamp keeps a stored value outside 0 to 1 from
            // reaching setAlphaF, which accepts only that range.
            veil.setAlphaF(std::clamp(m_state.backgroundDim.value(), 0.0, 1.0));
            painter.fillRect(rect(), veil);
        } else {
            painter.drawPixmap(QRect(width() / 2 - 11, height() / 2 - 11, 22, 22),
                               symbolPixmap(QStringLiteral("photo"), 22, muted, devicePixelRatioF()));
        }
        // The clip ends here so that it does not trim the outline drawn next.
        painter.setClipping(false);
        painter.setPen(QPen(withAlpha(namedColor(NamedColor::label, this), 0.12), 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen is centred on its path. Moving the path in by half a pixel (0.5 to 149.5
        // across) puts the whole stroke inside the widget; on the bare edge its outer half would
        // be lost.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    AppState& m_state;
};

}  // namespace

void AppearancePane::setImageChooser(ImageChooser chooser) {
    chooserSlot() = std::move(chooser);
}

// Collects the file name patterns of the MIME types for which Qt has a reader and joins them into
// one filter of the form "Images (*.png *.jpg)". The list follows the image plugins present at run
// time.
std::optional<QString> AppearancePane::chooseImageFile(QWidget* parent) {
    QStringList patterns;
    const QMimeDatabase mimes;
    for (const QByteArray& type : QImageReader::supportedMimeTypes()) {
        patterns += mimes.mimeTypeForName(QString::fromLatin1(type)).globPatterns();
    }
    // Several types can share a pattern, and each should stand in the filter once.
    patterns.removeDuplicates();
    const QString filter = L(QStringLiteral("画像"), QStringLiteral("Images")) + QStringLiteral(" (") +
                           patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    // The dialog reports a cancel as an empty path; callers get nullopt for it.
    return path.isEmpty() ? std::nullopt : std::optional(path);
}

AppearancePane::AppearancePane(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("appearancePane"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* left = new QWidget(this);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(16, 16, 16, 16);
    leftColumn->setSpacing(14);
    m_themeCards = new QWidget(left);
    // The layout belongs to the holder and stays for the life of the pane. rebuildCards() replaces
    // just the widgets in it and reaches it again through layout().
    new QVBoxLayout(m_themeCards);
    m_themeCards->layout()->setContentsMargins(0, 0, 0, 0);
    m_themeCards->layout()->setSpacing(14);
    leftColumn->addWidget(m_themeCards);
    leftColumn->addWidget(divider(left));
    leftColumn->addWidget(header(QStringLiteral("フォント"), QStringLiteral("Font"), left));
    m_fontCards = new QWidget(left);
    new AdaptiveGridLayout(200, 12, 12, m_fontCards);
    leftColumn->addWidget(m_fontCards);
    leftColumn->addStretch(1);
    row->addWidget(scrollColumn(left, this), 1);
    row->addWidget(divider(this, Qt::Vertical));

    auto* right = new QWidget(this);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(16, 16, 16, 16);
    rightColumn->setSpacing(14);
    rightColumn->addWidget(
        header(QStringLiteral("背景（画像・動画）"), QStringLiteral("Background (image or video)"), right));
    rightColumn->addWidget(new AutoBackgroundBox(m_state, right));
    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->setSpacing(14);
    m_preview = new PreviewTile(m_state, right);
    backgroundRow->addWidget(m_preview, 0, Qt::AlignTop);
    auto* controls = new QVBoxLayout;
    controls->setSpacing(10);
    auto* buttons = new QHBoxLayout;
    auto* imageFile = symbolButton(QStringLiteral("photo.badge.plus"), QStringLiteral("画像ファイル"),
                                   QStringLiteral("Image File"), right);
    imageFile->setObjectName(QStringLiteral("imageFile"));
    connect(imageFile, &QPushButton::clicked, this, [this] {
        // The slot is looked up at each click, so a chooser set after the pane was built takes
        // effect too. A cancelled choice leaves the present background as it is.
        const std::optional<QString> chosen = chooserSlot() ? chooserSlot()(this) : chooseImageFile(this);
        if (chosen) {
            m_state.importBackgroundImage(*chosen);
        }
    });
    buttons->addWidget(imageFile);
    auto* stock = symbolButton(QStringLiteral("magnifyingglass"), QStringLiteral("フリー素材（画像・動画）"),
                               QStringLiteral("Free Stock (images and video)"), right);
    stock->setObjectName(QStringLiteral("freeStock"));
    connect(stock, &QPushButton::clicked, this, &AppearancePane::openStockPicker);
    buttons->addWidget(stock);
    m_delete = symbolButton(QStringLiteral("trash"), QStringLiteral("削除"), QStringLiteral("Delete"), right);
    m_delete->setObjectName(QStringLiteral("deleteBackground"));
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // Picture, video and the automatic background's name are cleared together, whichever is in
        // use. A video path left behind would keep hasBackground() true and the button in view.
        m_state.backgroundImagePath = std::nullopt;
        m_state.backgroundVideoPath = std::nullopt;
        m_state.autoBackgroundName = std::nullopt;
    });
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    controls->addLayout(buttons);
    // The slider shows the opposite of what is stored: the state holds the dim, the slider 1 -
    // dim. A stored dim of 0.25 reads as 75%, and the lowest position, 0.1, writes a dim of 0.9,
    // so the slider never hides the picture entirely. Both functions must keep the same inversion,
    // or the slider would jump at the next refresh.
    m_transparency = new PercentSliderBlock(
        {{QStringLiteral("透過レベル"), QStringLiteral("Transparency")},
         0.1,
         1.0,
         QStringLiteral("circle.lefthalf.filled"),
         {QStringLiteral("うっすら"), QStringLiteral("Faint")},
         QStringLiteral("photo.fill"),
         {QStringLiteral("くっきり"), QStringLiteral("Vivid")},
         {QStringLiteral("左にするほど背景が薄くなり、予定が読みやすくなります。"),
          QStringLiteral(
              "The further left, the fainter the background and the easier your events are to read.")}},
        [this] { return 1.0 - m_state.backgroundDim.value(); },
        [this](double transparency) { m_state.backgroundDim = 1.0 - transparency; }, right);
    m_transparency->setObjectName(QStringLiteral("transparencyBlock"));
    controls->addWidget(m_transparency);
    m_itemOpacity = new PercentSliderBlock(
        {{QStringLiteral("アイテムの不透明度"), QStringLiteral("Item opacity")},
         0.2,
         1.0,
         QStringLiteral("circle.lefthalf.filled"),
         {QStringLiteral("透ける"), QStringLiteral("See-through")},
         QStringLiteral("square.fill"),
         {QStringLiteral("くっきり"), QStringLiteral("Vivid")},
         {QStringLiteral("予定ブロックの透明度。下げると背景の写真がより見えます。"),
          QStringLiteral(
              "Opacity of the event blocks. Lower it to let more of the background photo show through.")}},
        [this] { return m_state.itemOpacity.value(); }, [this](double value) { m_state.itemOpacity = value; },
        right);
    m_itemOpacity->setObjectName(QStringLiteral("itemOpacityBlock"));
    controls->addWidget(m_itemOpacity);
    backgroundRow->addLayout(controls, 1);
    rightColumn->addLayout(backgroundRow);
    rightColumn->addWidget(divider(right));

    auto* events = new QLabel(right);
    LanguageTexts::text(events, QStringLiteral("予定の見た目"), QStringLiteral("Events"));
    QFont headline = events->font();
    headline.setBold(true);
    events->setFont(headline);
    rightColumn->addWidget(events);
    // Unlike the two sliders above, this one does not depend on a background, and refresh() leaves
    // its visibility alone.
    m_eventFill = new PercentSliderBlock(
        {{QStringLiteral("予定の塗りの濃さ"), QStringLiteral("Event fill")},
         0.15,
         1.0,
         QStringLiteral("circle.lefthalf.filled"),
         {QStringLiteral("淡い"), QStringLiteral("Tinted")},
         QStringLiteral("square.fill"),
         {QStringLiteral("べた塗り"), QStringLiteral("Solid")},
         {QStringLiteral("予定の塗り（週・日・月表示と終日帯）。下げると淡い色になり、文字は読める濃さのまま"
                         "残ります。"),
          QStringLiteral("Fill of events in Week, Day, Month view and the all-day band. Lower it for a "
                         "tinted look; the text stays legible.")}},
        [this] { return m_state.eventFillStrength.value(); },
        [this](double value) { m_state.eventFillStrength = value; }, right);
    m_eventFill->setObjectName(QStringLiteral("eventFillBlock"));
    m_eventFill->setContentsMargins(10, 10, 10, 10);
    rightColumn->addWidget(m_eventFill);
    rightColumn->addWidget(divider(right));
    rightColumn->addWidget(new DesignTemplatesGroup(m_state, right));
    rightColumn->addStretch(1);
    // The background controls do not wrap: the right column gets their width (Delete counted while
    // hidden) and the theme cards on the left take fewer columns.
    QSizePolicy keepsPlace = m_delete->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    m_delete->setSizePolicy(keepsPlace);
    // Set before the scroll area on purpose: fitRightColumn() takes a non-null m_rightScroll as
    // the sign that m_right can be used as well.
    m_right = right;
    m_rightScroll = scrollColumn(right, this);
    fitRightColumn();
    row->addWidget(m_rightScroll, 1);

    // Both signals lead to the same full refresh. It may run often, so the costly part, making the
    // cards, is guarded by a key in rebuildCards().
    connect(&m_state, &AppState::appearanceChanged, this, &AppearancePane::refresh);
    connect(&m_state, &AppState::settingsChanged, this, &AppearancePane::refresh);
    // Made last, so that it measures the texts its rows took again in the new language.
    LanguageTexts::follow(this, [this] {
        rebuildCards();
        fitRightColumn();
    });
    // The first fill. m_cardsKey is still empty while a real key holds at least its two
    // separators, so the cards are made if nothing has made them yet.
    refresh();
}

void AppearancePane::fitRightColumn() {
    if (!m_rightScroll) {
        return;  // still being built
    }
    m_right->layout()->activate();  // its rows measure their new texts
    // The vertical bar takes its width from the viewport, so it is added to what the controls
    // need: controls of 480 and a bar of 14 give a minimum of 494. Without it the controls would
    // lose their right edge as soon as the bar appeared.
    m_rightScroll->setMinimumWidth(m_right->minimumSizeHint().width() +
                                   m_rightScroll->verticalScrollBar()->sizeHint().width());
}

void AppearancePane::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {  // another font family was chosen
        fitRightColumn();
    }
}

// Keeps to one sheet per pane: a click while it is open brings it to the front and makes no second
// one.
void AppearancePane::openStockPicker() {
    if (m_picker) {
        m_picker->raise();
        return;
    }
    m_picker = new StockPickerSheet(m_state, this);
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    m_picker->setWindowModality(Qt::WindowModal);
    // The sheet deletes itself when closed. Resetting the pointer lets the next click open a new
    // sheet; otherwise it would call raise() on a deleted one.
    connect(m_picker, &QObject::destroyed, this, [this] { m_picker = nullptr; });
    m_picker->show();
}

void AppearancePane::rebuildCards() {
    // The names are the interface language's: a change of language makes the cards again.
    const QString key = m_state.themeId.value() + QLatin1Char('|') + m_state.fontFamilyId.value() +
                        QLatin1Char('|') + chosenLanguage();
    // Theme, font family and language are all that the cards depend on here. A refresh for another
    // reason, such as a moved slider, ends at this point and leaves the cards and their focus
    // untouched.
    if (key == m_cardsKey) {
        return;
    }
    m_cardsKey = key;
    // Hiding the clicked card would hand its focus to the next widget, and the list would scroll down to
    // it: the focus leaves quietly and comes back to the card of the new choice.
    QWidget* focused = QApplication::focusWidget();
    const bool focusInCards =
        focused && (m_themeCards->isAncestorOf(focused) || m_fontCards->isAncestorOf(focused));
    if (focusInCards) {
        focused->clearFocus();
    }
    for (QWidget* holder : {m_themeCards, m_fontCards}) {
        // Only direct children are taken, as their own children go with them. The holder's layout
        // is not a widget, so it is not found and stays to receive the new cards.
        for (QWidget* child : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            child->hide();
            // The deletion waits for the event loop because this may run inside the click of one
            // of these very cards: its callback sets the state, and the state's signal leads back
            // here. Deleting it at once would destroy an object whose handler is still running.
            child->deleteLater();
        }
    }
    for (const QString& category : AppTheme::categories()) {
        auto* group = new QWidget(m_themeCards);
        auto* groupColumn = new QVBoxLayout(group);
        groupColumn->setContentsMargins(0, 0, 0, 0);
        groupColumn->setSpacing(10);
        groupColumn->addWidget(header(category, group));
        auto* grid = new QWidget(group);
        auto* gridLayout = new AdaptiveGridLayout(118, 10, 10, grid);
        for (const AppTheme& theme : builtInThemes()) {
            // Groups come in the order of categories(), and cards within a group in the order of
            // builtInThemes(). A theme whose category is not in that list gets no card.
            if (theme.category == category) {
                // The callback holds its own copy of the id, so it does not depend on the loop's
                // reference. It writes the state and nothing else; the mark of the selected card
                // moves when the changed key has the cards made again.
                gridLayout->addWidget(new ThemeCard(
                    theme, m_state.themeId.value() == theme.id,
                    [this, id = theme.id] { m_state.themeId = id; }, grid));
            }
        }
        groupColumn->addWidget(grid);
        m_themeCards->layout()->addWidget(group);
    }
    for (const FontFamily& family : AppFont::families()) {
        m_fontCards->layout()->addWidget(new FontCard(
            family.id, family.name, family.note, m_state.fontFamilyId.value() == family.id,
            [this, id = family.id] { m_state.fontFamilyId = id; }, m_fontCards));
    }
    if (focusInCards) {
        for (ThemeCard* card : m_themeCards->findChildren<ThemeCard*>()) {
            if (card->isSelectedCard() && !card->isHidden()) {  // the old cards are hidden, going
                card->setFocus(Qt::OtherFocusReason);
            }
        }
    }
}

void AppearancePane::refresh() {
    rebuildCards();
    const bool present = hasBackground(m_state);
    // Delete keeps its place while hidden, so the row of buttons does not shift; the two sliders
    // below give up theirs.
    m_delete->setVisible(present);
    m_transparency->setVisible(present);
    m_itemOpacity->setVisible(present);
    // The sliders are read again even while hidden, so they are right when a background brings
    // them back.
    m_transparency->refresh();
    m_itemOpacity->refresh();
    m_eventFill->refresh();
    m_preview->update();
}
