/*
 * Builds the stock picker dialog once, then keeps its widgets in step with the StockImagePicker it
 * owns. Control runs in a circle: a widget's signal calls a method of the picker, and the picker's
 * changed() signal leads back to refresh(), which writes the picker's values into the widgets and
 * then runs rebuildGrid() and refreshPreview(). The text field and the two menus use signals that
 * only the user's own input emits, so the values refresh() writes to them do not start the circle
 * again. Result cells are kept until the mode or the list of ids differs, while the selection is
 * passed on to them at each refresh.
 */
#include "views/appearance/stock_picker_sheet.h"

#include "foundation/printf_format.h"
#include "foundation/text_chooser.h"
#include "views/appearance/adaptive_grid_layout.h"
#include "views/appearance/appearance_widgets.h"
#include "views/background/looping_video_view.h"
#include "views/remote_thumbnail.h"
#include "views/segmented_picker.h"
#include "views/settings/pane_widgets.h"
#include "views/style/app_font.h"
#include "views/style/busy_indicator.h"
#include "views/style/following_text_color.h"
#include "views/style/named_colors.h"
#include "views/style/plain_widgets.h"
#include "views/style/symbol_icons.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kCellHeight = 100;
// Used both as the cell's own minimum and as the grid layout's minimum column width, so the two
// cannot drift apart.
constexpr int kMinimumCellWidth = 140;

// One result: its thumbnail (a faint fill when the address does not parse), the selection outline and
// mark, and for a video the play mark and the length badge.
class ResultCell final : public QAbstractButton {
public:
    // `duration` is what tells the two kinds apart: with a value the cell paints as a video, with
    // nullopt as an image.
    ResultCell(QString id, const QString& thumb, std::optional<qint64> duration, QWidget* parent)
        : QAbstractButton(parent), m_id(std::move(id)), m_duration(duration) {
        setToolTip(L(QStringLiteral("クリックでプレビュー"), QStringLiteral("Click to preview")));
        setFixedHeight(kCellHeight);
        setMinimumWidth(kMinimumCellWidth);
        // Strict parsing alone is not enough: a relative address such as "images/a.jpg" is a valid
        // QUrl with no scheme, so the scheme is checked too. When either test fails no thumbnail
        // is made and m_picture stays null.
        const QUrl url(thumb, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) {
            auto* picture = new RemoteThumbnail(url, 400, this);
            // The picture covers the whole button, so pointer events must pass through it for a
            // click there to count as the cell's click.
            picture->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_picture = picture;
        }
    }
    [[nodiscard]] const QString& id() const { return m_id; }
    // refresh() reaches this for each cell on each change of the picker, so a repaint is asked for
    // only when the state differs.
    void setSelectedCell(bool selected) {
        if (selected != m_selected) {
            m_selected = selected;
            update();
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // No layout manages the picture, so it has to be given the cell's size by hand whenever
        // the grid resizes the cell.
        if (m_picture) {
            m_picture->setGeometry(rect());
        }
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = namedColor(NamedColor::label, this);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(clip, QColor::fromRgbF(primary.redF(), primary.greenF(), primary.blueF(), 0.05));
        const QColor accent = namedColor(NamedColor::controlAccent, this);
        // A video has a mark at its centre in both states, and the check takes the place of the
        // play symbol when selected. An image gets a mark only when selected, in the top right
        // corner.
        if (m_duration) {
            const QString mark =
                m_selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("play.circle.fill");
            const QColor color = m_selected ? accent : QColor::fromRgbF(1, 1, 1, 0.9);
            // Half of the 24 pixel mark is taken off the centre: a cell of 200 by 100 gets it at x
            // 88, y 38. The device pixel ratio is passed so that the pixmap is made for the screen
            // the cell is on.
            painter.drawPixmap(QRect(width() / 2 - 12, height() / 2 - 12, 24, 24),
                               symbolPixmap(mark, 24, color, devicePixelRatioF()));
            painter.setFont(AppFont::font(9));
            // The length stays in plain seconds, so 75 gives "75s" in English. The cast supplies
            // the int that %d stands for.
            const QString badge =
                Lf(QStringLiteral("%d秒"), QStringLiteral("%ds"), static_cast<int>(*m_duration));
            // Measured with the badge font set just above; a font change after this line would
            // make the pill the wrong size for its text.
            const QSize text = QFontMetrics(painter.font()).size(0, badge);
            // The pill adds 10 to the text's width and 4 to its height, and ends 5 pixels from the
            // right and bottom edges. Text of 20 by 11 in a cell of 200 by 100 gives x 165, y 80,
            // width 30, height 15, thus ending at 195 and 95.
            const QRectF pill(width() - 5 - text.width() - 10, height() - 5 - text.height() - 4,
                              text.width() + 10, text.height() + 4);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.5));
            painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            painter.setPen(Qt::white);
            painter.drawText(pill, Qt::AlignCenter, badge);
        } else if (m_selected) {
            painter.drawPixmap(
                QRect(width() - 6 - 20, 6, 20, 20),
                symbolPixmap(QStringLiteral("checkmark.circle.fill"), 20, accent, devicePixelRatioF()));
        }
        // The badge leaves a half-black brush in the painter; without this reset the outline call
        // below would fill the whole cell with it.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(
            m_selected ? QPen(accent, 2.5)
                       : QPen(QColor::fromRgbF(primary.redF(), primary.greenF(), primary.blueF(), 0.1), 1));
        // A pen is centred on its path, so the rectangle is drawn 1 pixel inside the cell to keep
        // the edge from cutting off the outer half of the line.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }

private:
    QString m_id;
    bool m_selected = false;
    // Set for videos only; paintEvent() takes its presence as the sign of a video.
    std::optional<qint64> m_duration;
    // A child of the cell, which deletes it; null when the thumbnail address could not be used.
    QWidget* m_picture = nullptr;
};

}  // namespace

StockPickerSheet::StockPickerSheet(AppState& state, QWidget* parent, StockImageService* service)
    : QDialog(parent) {
    setObjectName(QStringLiteral("stockPickerSheet"));
    setWindowTitle(
        L(QStringLiteral("フリー素材から背景を選ぶ"), QStringLiteral("Choose a background from free stock")));
    resize(880, 600);
    // Made before the other widgets, because the menus and keyword chips below are filled from its
    // lists. As a child of the dialog it is destroyed with it, and the callback it gets is how the
    // picker closes the dialog.
    m_picker = new StockImagePicker(
        state, [this] { close(); }, service, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    auto* title = new QLabel(windowTitle(), this);
    title->setFont(AppFont::font(14, QFont::DemiBold));
    header->addWidget(title);
    // The tags "image" and "video" are repeated in the handler below and in refresh(); a renamed
    // tag has to change in all three places.
    m_mode =
        new SegmentedPicker({{L(QStringLiteral("画像"), QStringLiteral("Images")), QStringLiteral("image")},
                             {L(QStringLiteral("動画"), QStringLiteral("Videos")), QStringLiteral("video")}},
                            this);
    m_mode->setObjectName(QStringLiteral("pickerMode"));
    setWidthAtLeast(m_mode, 150);
    connect(m_mode, &SegmentedPicker::picked, this, [this](const QString& tag) {
        // Any tag other than "video" selects images.
        m_picker->setMode(tag == QLatin1String("video") ? StockImagePicker::PickerMode::video
                                                        : StockImagePicker::PickerMode::image);
    });
    header->addWidget(m_mode);
    header->addStretch(1);
    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("closePicker"));
    closeButton->setIcon(symbolIcon(QStringLiteral("xmark")));
    closeButton->setAutoRaise(true);
    // Closing is asked of the picker, which holds the callback that closes this dialog.
    connect(closeButton, &QToolButton::clicked, m_picker, &StockImagePicker::close);
    header->addWidget(closeButton);
    column->addLayout(header);
    column->addWidget(divider(this));

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 10, 16, 10);
    searchRow->setSpacing(8);
    auto* glass = new QLabel(this);
    showFollowingSymbol(glass, QStringLiteral("magnifyingglass"), 14, TextTone::muted);
    searchRow->addWidget(glass);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setFrame(false);
    m_field->setPlaceholderText(
        L(QStringLiteral("キーワードで検索（例: 山、夜景、パステル）"),
          QStringLiteral("Search by keyword (for example: mountains, night view, pastel)")));
    // textEdited is emitted for the user's typing but not for setText(), so the text written by
    // refresh() does not come back here as a new query.
    connect(m_field, &QLineEdit::textEdited, m_picker, &StockImagePicker::setQuery);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_picker->search(m_picker->query()); });
    searchRow->addWidget(m_field, 1);
    m_widths = new QComboBox(this);
    m_widths->setObjectName(QStringLiteral("widthMenu"));
    setWidthAtLeast(m_widths, 140);
    for (const StockImagePicker::Choice& choice : m_picker->resolutions()) {
        // The number travels as item data beside the label; the handler reads it back from there,
        // and refresh() finds the current entry by it.
        m_widths->addItem(choice.label, choice.value);
    }
    // activated is emitted when the user picks an entry, not when refresh() calls
    // setCurrentIndex(); currentIndexChanged would answer both.
    connect(m_widths, &QComboBox::activated, this,
            [this](int index) { m_picker->setMinWidth(m_widths->itemData(index).toInt()); });
    searchRow->addWidget(m_widths);
    m_lengths = new QComboBox(this);
    m_lengths->setObjectName(QStringLiteral("lengthMenu"));
    setWidthAtLeast(m_lengths, 110);
    for (const StockImagePicker::Choice& choice : m_picker->durations()) {
        m_lengths->addItem(choice.label, choice.value);
    }
    connect(m_lengths, &QComboBox::activated, this,
            [this](int index) { m_picker->setMinDuration(m_lengths->itemData(index).toInt()); });
    searchRow->addWidget(m_lengths);
    m_searchButton = new QPushButton(L(QStringLiteral("検索"), QStringLiteral("Search")), this);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_searchButton->setDefault(true);
    connect(m_searchButton, &QPushButton::clicked, this, [this] { m_picker->search(m_picker->query()); });
    searchRow->addWidget(m_searchButton);
    m_searchBusy = new BusyIndicator(0.6, this);
    searchRow->addWidget(m_searchBusy);
    column->addLayout(searchRow);

    auto* chips = new QScrollArea(this);
    chips->setFrameShape(QFrame::NoFrame);
    // With both bars off, none of the fixed height set below is lost to a scroll bar when the
    // chips are wider than the sheet.
    chips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chipRow = new QWidget(chips);
    auto* chipLayout = new QHBoxLayout(chipRow);
    chipLayout->setContentsMargins(16, 0, 16, 8);
    chipLayout->setSpacing(6);
    for (const QString& keyword : m_picker->popular()) {
        auto* chip = new QPushButton(keyword, chipRow);
        chip->setObjectName(QStringLiteral("keywordChip"));
        chip->setFlat(true);
        chip->setFont(AppFont::font(12));
        chip->setCursor(Qt::PointingHandCursor);
        // The keyword is captured by value, because the loop's reference is gone by the time the
        // chip is clicked.
        connect(chip, &QPushButton::clicked, this, [this, keyword] { m_picker->chooseKeyword(keyword); });
        chipLayout->addWidget(chip);
    }
    // The row is stretched to the width of the scroll area, and this spacer takes the excess so
    // that the chips keep to the left.
    chipLayout->addStretch(1);
    chips->setWidget(chipRow);
    chips->setWidgetResizable(true);
    // Taken after all chips are in the row, since the height comes from the row's size hint. It is
    // measured only once, here.
    chips->setFixedHeight(chipRow->sizeHint().height());
    column->addWidget(chips);
    column->addWidget(divider(this));

    auto* main = new QHBoxLayout;
    main->setSpacing(0);
    m_resultScroll = new QScrollArea(this);
    m_resultScroll->setFrameShape(QFrame::NoFrame);
    m_resultScroll->setWidgetResizable(true);
    auto* resultArea = new QWidget(m_resultScroll);
    auto* resultColumn = new QVBoxLayout(resultArea);
    resultColumn->setContentsMargins(14, 14, 14, 14);
    // The message and the grid share one column, and refresh() shows exactly one of them at a
    // time.
    m_resultText = new QLabel(resultArea);
    m_resultText->setObjectName(QStringLiteral("resultText"));
    m_resultText->setAlignment(Qt::AlignCenter);
    m_resultText->setWordWrap(true);
    m_resultText->setFont(AppFont::font(13));
    m_resultText->setContentsMargins(0, 40, 0, 40);
    resultColumn->addWidget(m_resultText);
    m_grid = new QWidget(resultArea);
    m_gridLayout = new AdaptiveGridLayout(kMinimumCellWidth, 10, 10, m_grid);
    resultColumn->addWidget(m_grid);
    resultColumn->addStretch(1);
    m_resultScroll->setWidget(resultArea);
    main->addWidget(m_resultScroll, 1);
    main->addWidget(divider(this, Qt::Vertical));

    auto* pane = new QWidget(this);
    // The pane keeps its width and the results take what is left. Margins of 14 on each side leave
    // 232 pixels for the preview and the texts.
    pane->setFixedWidth(260);
    auto* paneColumn = new QVBoxLayout(pane);
    paneColumn->setContentsMargins(14, 14, 14, 14);
    paneColumn->setSpacing(10);
    auto* previewTitle = mutedLabel(L(QStringLiteral("プレビュー"), QStringLiteral("Preview")),
                                    AppFont::font(12, QFont::DemiBold), pane);
    paneColumn->addWidget(previewTitle);
    // Three pages in one place: the hint, the picture and the video, chosen by refreshPreview().
    // The fixed height keeps the rows below from moving when the page changes.
    m_preview = new QStackedWidget(pane);
    m_preview->setFixedHeight(160);
    m_previewPlaceholder = mutedLabel(QString(), AppFont::font(11), m_preview);
    m_previewPlaceholder->setObjectName(QStringLiteral("previewPlaceholder"));
    m_previewPlaceholder->setAlignment(Qt::AlignCenter);
    m_previewImage = new RemoteThumbnail(QUrl(), 900, m_preview);
    m_previewVideo = new LoopingVideoView(m_preview);
    m_preview->addWidget(m_previewPlaceholder);
    m_preview->addWidget(m_previewImage);
    m_preview->addWidget(m_previewVideo);
    paneColumn->addWidget(m_preview);
    m_credit = mutedLabel(QString(), AppFont::font(11), pane);
    m_credit->setObjectName(QStringLiteral("credit"));
    paneColumn->addWidget(m_credit);
    m_videoNote = mutedLabel(L(QStringLiteral("動画はダウンロードに数十MBかかります。"),
                               QStringLiteral("Videos are tens of megabytes to download.")),
                             AppFont::font(10), pane);
    m_videoNote->setWordWrap(true);
    paneColumn->addWidget(m_videoNote);
    paneColumn->addStretch(1);
    m_apply = new QPushButton(symbolIcon(QStringLiteral("checkmark.circle.fill")),
                              L(QStringLiteral("背景に反映"), QStringLiteral("Use as background")), pane);
    m_apply->setObjectName(QStringLiteral("useAsBackground"));
    connect(m_apply, &QPushButton::clicked, m_picker, &StockImagePicker::apply);
    paneColumn->addWidget(m_apply);
    m_applyingRow = new QWidget(pane);
    auto* applyingLayout = new QHBoxLayout(m_applyingRow);
    applyingLayout->setContentsMargins(0, 0, 0, 0);
    applyingLayout->setSpacing(6);
    applyingLayout->addStretch(1);
    applyingLayout->addWidget(new BusyIndicator(0.6, m_applyingRow));
    applyingLayout->addWidget(
        mutedLabel(L(QStringLiteral("取得して反映中…"), QStringLiteral("Downloading and applying…")),
                   AppFont::font(11), m_applyingRow));
    applyingLayout->addStretch(1);
    paneColumn->addWidget(m_applyingRow);
    main->addWidget(pane);
    // The only stretch in the column, so extra height of the dialog goes to the results and the
    // preview.
    column->addLayout(main, 1);
    column->addWidget(divider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 8);
    m_sources = mutedLabel(QString(), AppFont::font(11), this);
    footer->addWidget(m_sources);
    footer->addStretch(1);
    m_count = mutedLabel(QString(), AppFont::font(11), this);
    m_count->setObjectName(QStringLiteral("resultCount"));
    footer->addWidget(m_count);
    column->addLayout(footer);

    // Connected last, because refresh() writes to nearly every widget made above and their
    // pointers must be set. The direct call then shows the starting state without waiting for a
    // first change.
    connect(m_picker, &StockImagePicker::changed, this, &StockPickerSheet::refresh);
    refresh();
}

// Reads the cells from the layout instead of a list of its own, so there is no second record to
// keep in step. Layout items that hold no button are skipped.
QList<QAbstractButton*> StockPickerSheet::cells() const {
    QList<QAbstractButton*> found;
    for (int i = 0; i < m_gridLayout->count(); ++i) {
        if (auto* cell = qobject_cast<QAbstractButton*>(m_gridLayout->itemAt(i)->widget())) {
            found.append(cell);
        }
    }
    return found;
}

// Rewrites the whole sheet from the picker without asking what changed, so it can follow any
// changed() signal. Only the text field and the grid compare first, because rewriting them has
// side effects.
void StockPickerSheet::refresh() {
    const bool video = m_picker->mode() == StockImagePicker::PickerMode::video;
    m_mode->setSelectedTag(video ? QStringLiteral("video") : QStringLiteral("image"));
    // setText() moves the cursor to the end and drops the undo history. While the user types the
    // two texts are already equal, so the field is written only when the query came from
    // elsewhere.
    if (m_field->text() != m_picker->query()) {
        m_field->setText(m_picker->query());
    }
    // Looks the entry up by its value, not its position. If no entry carries the picker's value,
    // the menu keeps the entry it shows.
    for (int i = 0; i < m_widths->count(); ++i) {
        if (m_widths->itemData(i).toInt() == m_picker->minWidth()) {
            m_widths->setCurrentIndex(i);
        }
    }
    for (int i = 0; i < m_lengths->count(); ++i) {
        if (m_lengths->itemData(i).toInt() == m_picker->minDuration()) {
            m_lengths->setCurrentIndex(i);
        }
    }
    // The minimum length has a meaning for videos only; the width menu stays for both modes.
    m_lengths->setVisible(video);
    // Off during a search and for a blank query: a field of two spaces leaves the button disabled.
    m_searchButton->setEnabled(!m_picker->loading() && m_picker->hasQuery());
    m_searchBusy->setVisible(m_picker->loading());

    QPalette resultPalette = m_resultText->palette();
    // An error comes before the result count: with 12 results still in the list and an error set,
    // the message is shown and the grid is hidden.
    if (m_picker->errorText()) {
        m_resultText->setText(*m_picker->errorText());
        resultPalette.setColor(QPalette::WindowText, namedColor(NamedColor::systemRed, this));
    } else if (m_picker->currentCount() == 0) {
        // An empty list has two readings, and searched() separates a search that found nothing
        // from one not yet made.
        m_resultText->setText(m_picker->searched()
                                  ? L(QStringLiteral("該当する素材が見つかりませんでした。"),
                                      QStringLiteral("Nothing matched that search."))
                                  : L(QStringLiteral("キーワードを入力して検索してください。"),
                                      QStringLiteral("Type a keyword and search.")));
        resultPalette.setColor(QPalette::WindowText, mutedTextColor(this));
    }
    m_resultText->setPalette(resultPalette);
    // Has to stay the exact opposite of the two message branches above; otherwise the label could
    // appear with the text of an earlier state.
    const bool showsGrid = !m_picker->errorText() && m_picker->currentCount() > 0;
    m_resultText->setVisible(!showsGrid);
    m_grid->setVisible(showsGrid);
    rebuildGrid();
    refreshPreview();

    const std::optional<QString> credit = m_picker->selectedCredit();
    m_credit->setVisible(credit.has_value());
    m_credit->setText(credit ? QStringLiteral("by ") + *credit : QString());
    m_videoNote->setVisible(video && m_picker->selectedVideo());
    // Disabled while applying, so the button cannot start a second run on top of the first.
    m_apply->setEnabled(m_picker->hasSelection() && !m_picker->applying());
    m_applyingRow->setVisible(m_picker->applying());
    m_sources->setText(video ? L(QStringLiteral("動画出典: Pixabay"), QStringLiteral("Videos from Pixabay"))
                             : L(QStringLiteral("出典: Unsplash / Pixabay / Pexels"),
                                 QStringLiteral("From Unsplash, Pixabay and Pexels")));
    // Counts the results of the current mode only, so changing the mode changes the number.
    const qint64 count = m_picker->currentCount();
    m_count->setText(formatPrintf(
        Lplural(QStringLiteral("%d 件"), QStringLiteral("%d found"), QStringLiteral("%d found"), count),
        {FormatArg(count)}));
}

// Compares a key of the mode and the ids in order with the one last built, and makes new cells
// only on a difference. Videos 12 and 34 give "v|12|34"; the same ids as images, or in another
// order, give another key. A change in other data, such as a thumbnail address under the same id,
// leaves the old cells in place.
void StockPickerSheet::rebuildGrid() {
    const bool video = m_picker->mode() == StockImagePicker::PickerMode::video;
    QString key = video ? QStringLiteral("v") : QStringLiteral("i");
    if (video) {
        for (const StockVideo& item : m_picker->videoResults()) {
            key += QLatin1Char('|') + item.id;
        }
    } else {
        for (const StockImage& item : m_picker->results()) {
            key += QLatin1Char('|') + item.id;
        }
    }
    if (key != m_gridKey) {
        m_gridKey = key;
        // Later: the cell clicked may be the one whose click brought us here.
        PaneWidgets::clearLater(m_gridLayout);
        if (video) {
            for (const StockVideo& item : m_picker->videoResults()) {
                auto* cell = new ResultCell(item.id, item.thumb, item.duration, m_grid);
                // The item is captured as a copy, so a cell still hands over the complete item
                // after the picker has replaced its list.
                connect(cell, &QAbstractButton::clicked, m_picker,
                        [this, item] { m_picker->selectVideo(item); });
                m_gridLayout->addWidget(cell);
            }
        } else {
            for (const StockImage& item : m_picker->results()) {
                // Without a length the cell paints as an image.
                auto* cell = new ResultCell(item.id, item.thumb, std::nullopt, m_grid);
                connect(cell, &QAbstractButton::clicked, m_picker,
                        [this, item] { m_picker->selectImage(item); });
                m_gridLayout->addWidget(cell);
            }
        }
    }
    // A new selection repaints the two cells it concerns; the thumbnails stay.
    const std::optional<QString> selected =
        video ? (m_picker->selectedVideo() ? std::optional(m_picker->selectedVideo()->id) : std::nullopt)
              : (m_picker->selectedImage() ? std::optional(m_picker->selectedImage()->id) : std::nullopt);
    // Runs also when the cells were kept, since selecting an item leaves the key as it was.
    for (QAbstractButton* button : cells()) {
        // The cast holds because rebuildGrid() puts nothing but ResultCell objects into this
        // layout. qobject_cast cannot name ResultCell, which has no Q_OBJECT; any other kind of
        // button added to the grid would break this line.
        auto* cell = static_cast<ResultCell*>(button);
        // An empty optional equals no id, so with nothing selected all cells are cleared.
        cell->setSelectedCell(selected == cell->id());
    }
}

// Tries the selected image first, then a video address from the picker, and ends at the hint. Each
// successful step returns, so the order decides what is shown.
void StockPickerSheet::refreshPreview() {
    const bool video = m_picker->mode() == StockImagePicker::PickerMode::video;
    if (!video && m_picker->selectedImage()) {
        const QUrl url(m_picker->selectedImage()->full, QUrl::StrictMode);
        // The same test as for thumbnails: an address without a scheme is not loaded, and control
        // goes on to the steps below.
        if (url.isValid() && !url.scheme().isEmpty()) {
            // Cleared before the picture comes to the front, so that no clip stays set in the
            // hidden video page.
            m_previewVideo->setUrl(QUrl());
            m_previewImage->setUrl(url);
            m_preview->setCurrentWidget(m_previewImage);
            return;
        }
    }
    if (const std::optional<QUrl> url = m_picker->previewVideoUrl()) {
        m_previewVideo->setUrl(*url);
        m_preview->setCurrentWidget(m_previewVideo);
        return;
    }
    // Reached when there is neither a usable image nor a video address. The last clip is cleared
    // here too, while the image page keeps its address and is merely hidden.
    m_previewVideo->setUrl(QUrl());
    m_previewPlaceholder->setText(L(QStringLiteral("素材を選ぶと\nここにプレビュー"),
                                    QStringLiteral("Pick something to\npreview it here")));
    m_preview->setCurrentWidget(m_previewPlaceholder);
}
