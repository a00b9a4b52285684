/*
 * Lays a dimmed backdrop and a card over the parent, turns the typed text into rows and carries
 * out the chosen one. Typing goes through queryChanged() to the state's search; that call and the
 * state's signals lead to refresh(), which rebuilds the rows, hands them to the model and fits the
 * card. Keys, pointer moves and clicks change m_selection or end in submit() and activate().
 * Setting m_performed marks the one action as taken: later input and refreshes are then ignored.
 * The search text and results live in the shared state, so they are cleared on hiding and on
 * destruction.
 */
#include "views/palette/command_palette.h"

#include "foundation/clock.h"
#include "foundation/text_chooser.h"
#include "logic/app_theme.h"
#include "state/app_state.h"
#include "views/palette/palette_row_list.h"
#include "views/palette/palette_rows.h"
#include "views/palette/palette_text_field.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/plain_widgets.h"
#include "views/style/symbol_icons.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// Sizes in pixels. kShadowRadius also fixes the margin that paintEvent() leaves around the card
// for the blur, twice the radius.
constexpr int kCardWidth = 620;
constexpr int kCardTop = 90;
constexpr int kCardRadius = 14;
constexpr int kListMaxHeight = 380;
constexpr int kShadowRadius = 30;
constexpr int kShadowOffset = 14;
constexpr double kBackdropOpacity = 0.28;
constexpr double kShadowOpacity = 0.28;

// Three box blurs in each direction come close to a Gaussian of the radius.
void boxBlurAlpha(QImage& image, int radius) {
    const int width = image.width();
    const int height = image.height();
    // Half the width of the averaging window: a radius of 30 gives 10, a window of 21 pixels.
    // Three rounds then spread the edge by at most 30 pixels, well inside the margin of 60. A
    // radius below 3 still blurs by one pixel.
    const int box = std::max(1, radius / 3);
    // One buffer serves rows and columns, so it has the length of the longer side.
    std::vector<int> line(size_t(std::max(width, height)));
    // Blurs `count` lines of `length` pixels. Each line is copied before it is written, which lets
    // the image be blurred in place; the two functions map line and position to x and y, so the
    // same code runs in both directions.
    const auto pass = [&](int count, int length, auto read, auto write) {
        for (int i = 0; i < count; ++i) {
            for (int p = 0; p < length; ++p) {
                line[size_t(p)] = read(i, p);
            }
            // The window around position 0. Positions outside the line repeat its edge pixel: with
            // a box of 10, the first pixel counts eleven times and the next ten once each.
            int sum = 0;
            for (int p = -box; p <= box; ++p) {
                sum += line[size_t(std::clamp(p, 0, length - 1))];
            }
            // The window slides by adding the pixel that enters and subtracting the one that
            // leaves, so the cost does not grow with the radius. Going from position 0 to 1 with a
            // box of 10 adds pixel 11 and drops one count of pixel 0.
            for (int p = 0; p < length; ++p) {
                write(i, p, sum / (2 * box + 1));
                sum += line[size_t(std::min(p + box + 1, length - 1))] - line[size_t(std::max(p - box, 0))];
            }
        }
    };
    // Only alpha is read and black is written back, so the result is a black shadow whatever
    // colour was drawn.
    for (int round = 0; round < 3; ++round) {
        pass(
            height, width, [&](int y, int x) { return qAlpha(image.pixel(x, y)); },
            [&](int y, int x, int a) { image.setPixel(x, y, qRgba(0, 0, 0, a)); });
        pass(
            width, height, [&](int x, int y) { return qAlpha(image.pixel(x, y)); },
            [&](int x, int y, int a) { image.setPixel(x, y, qRgba(0, 0, 0, a)); });
    }
}

// The card: a plain fill of the window colour, rounded, with a faint outline. Its children are clipped
// to the rounded shape.
class PaletteCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen of width 1 is centred on its path; the inset of half a pixel keeps the whole
        // outline inside the widget.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(withOpacity(namedColor(NamedColor::label, this), 0.08), 1));
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawRoundedRect(frame, kCardRadius, kCardRadius);
    }
    void resizeEvent(QResizeEvent*) override {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
        // The mask clips the children, which the rounded painting alone would not do. It depends
        // on the size, so it is rebuilt on each resize.
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
};

// A faint band behind the key hints.
class HintBar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(namedColor(NamedColor::label, this), 0.03));
    }
};

// A key cap: its text on a rounded, faintly filled plate.
class KeyCap final : public QLabel {
public:
    explicit KeyCap(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {
        setFont(AppFont::pixelFont(10, QFont::DemiBold));
        setContentsMargins(5, 1, 5, 1);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The block ends this painter before QLabel opens its own: a widget can have only one
            // active painter at a time.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(namedColor(NamedColor::label, this), 0.08));
            painter.drawRoundedRect(QRectF(rect()), 4, 4);
        }
        QLabel::paintEvent(event);
    }
};

}  // namespace

// Builds the lasting parts; which of them are visible, and how tall the list is, is decided by
// refresh(), called last.
CommandPalette::CommandPalette(AppState& state, PaletteActions actions, QWidget* parent)
    : QWidget(parent), m_state(&state), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("commandPalette"));
    // Without a background of its own, the overlay leaves the parent's content visible under the
    // dimming.
    setAttribute(Qt::WA_NoSystemBackground);

    m_card = new PaletteCard(this);
    m_card->setObjectName(QStringLiteral("paletteCard"));
    m_card->setFixedWidth(kCardWidth);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* searchRow = new QHBoxLayout();
    searchRow->setContentsMargins(18, 16, 18, 16);
    searchRow->setSpacing(12);
    auto* glass = new QLabel(m_card);
    showFollowingSymbol(glass, QStringLiteral("magnifyingglass"), 17, TextTone::muted);
    searchRow->addWidget(glass);
    m_field = new PaletteTextField(m_card);
    LanguageTexts::bind(m_field, QStringLiteral("placeholder"), [this] {
        m_field->setPlaceholderText(
            L(QStringLiteral("予定を検索・作成、コマンド実行（例: 打ち合わせ／明日15時 会議 @渋谷）"),
              QStringLiteral("Search or create events, or run a command (for example: Meeting / "
                             "tomorrow 3pm review @Shibuya)")));
        m_field->setToolTip(m_field->placeholderText());  // the whole example where the field cuts it
    });
    searchRow->addWidget(m_field, 1);
    column->addLayout(searchRow);

    column->addWidget(separatorLine(m_card));

    m_model = new PaletteRowModel(this);
    m_list = new QListView(m_card);
    m_list->setObjectName(QStringLiteral("paletteList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PaletteRowDelegate(m_list));
    // The highlighted row is the one given to the model by setSelection(), not the view's own
    // selection. Without focus on the list, the keys keep going to the text field.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    // refresh() counts this spacing as 2 per row and the margins as 2 * 7, so these numbers have
    // to change together.
    m_list->setSpacing(1);
    m_list->setContentsMargins(7, 7, 7, 7);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->viewport()->setMouseTracking(true);
    // Pointer events arrive at the viewport, not at the list; tracking reports moves with no
    // button held, which eventFilter() needs for hovering.
    m_list->viewport()->installEventFilter(this);
    m_list->viewport()->setAutoFillBackground(false);
    // The card shows through. A palette of this one role, not a style sheet: a sheet would pin every colour
    // of the list and its scroll bar to the look it was set in.
    QPalette seeThrough;
    seeThrough.setColor(QPalette::Base, Qt::transparent);
    m_list->setPalette(seeThrough);
    column->addWidget(m_list);
    // One animation is reused, so a new target replaces a running one instead of competing with
    // it.
    m_scroll = new QPropertyAnimation(m_list->verticalScrollBar(), "value", this);
    m_scroll->setDuration(120);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);

    m_empty = new QLabel(m_card);
    LanguageTexts::text(m_empty, QStringLiteral("該当するコマンドはありません"),
                        QStringLiteral("No matching commands"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(AppFont::pixelFont(13));
    m_empty->setContentsMargins(0, 26, 0, 26);
    followTextColor(m_empty, TextTone::muted);
    column->addWidget(m_empty);

    column->addWidget(buildHintBar());

    connect(m_field, &PaletteTextField::queryChanged, this, &CommandPalette::queryChanged);
    connect(m_field, &PaletteTextField::moveUp, this, [this] { moveSelection(-1); });
    connect(m_field, &PaletteTextField::moveDown, this, [this] { moveSelection(1); });
    connect(m_field, &PaletteTextField::submitted, this, &CommandPalette::submit);
    connect(m_field, &PaletteTextField::cancelled, this, [this] {
        if (!m_performed) {
            m_actions.close();
        }
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() < m_model->rows().size()) {
            activate(m_model->rows()[index.row()]);
        }
    });
    // Rows are computed from the state, so each of these changes can alter them.
    for (auto signal : {&AppState::searchChanged, &AppState::calendarsChanged, &AppState::accountsChanged,
                        &AppState::navigationChanged, &AppState::settingsChanged}) {
        connect(&state, signal, this, &CommandPalette::refresh);
    }
    LanguageTexts::follow(this, [this] { refresh(); });  // the commands' titles and the rows' texts
    refresh();
}

CommandPalette::~CommandPalette() {
    // Needed besides hideEvent(): by the time the base class hides a visible widget during
    // destruction, this class's override is no longer called.
    clearSearch();
}

QWidget* CommandPalette::buildHintBar() {
    auto* bar = new HintBar(m_card);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 9, 16, 9);
    row->setSpacing(16);
    const auto hint = [bar](const QString& key, const QString& ja, const QString& en) {
        auto* pair = new QWidget(bar);
        auto* layout = new QHBoxLayout(pair);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(5);
        layout->addWidget(new KeyCap(key, pair));
        auto* label = new QLabel(pair);
        LanguageTexts::text(label, ja, en);
        label->setFont(AppFont::pixelFont(11));
        followTextColor(label, TextTone::muted);
        layout->addWidget(label);
        return pair;
    };
    row->addWidget(hint(QStringLiteral("↑↓"), QStringLiteral("選択"), QStringLiteral("Select")));
    row->addWidget(hint(QStringLiteral("⏎"), QStringLiteral("実行"), QStringLiteral("Run")));
    // Kept as a member because refresh() shows this hint only while the first row is a proposal.
    m_editDetailsHint =
        hint(QStringLiteral("Ctrl+⏎"), QStringLiteral("詳細を編集"), QStringLiteral("Edit details"));
    row->addWidget(m_editDetailsHint);
    row->addStretch(1);
    row->addWidget(hint(QStringLiteral("esc"), QStringLiteral("閉じる"), QStringLiteral("Close")));
    return bar;
}

QList<AppCommand> CommandPalette::commands() const {
    return m_state ? paletteCommands(*m_state, m_actions) : QList<AppCommand>();
}

// Computed afresh on each call from the state, the query and the current time, so two calls can
// differ: an index has to be checked against the same list it is used on.
QList<PaletteRow> CommandPalette::rows() const {
    if (!m_state) {
        return {};
    }
    return paletteRows(*m_state, commands(), m_queryText, Clock::shared().now());
}

QColor CommandPalette::accent() const {
    // A theme without an accent, or a missing state, falls back to the palette's highlight colour.
    const std::optional<QColor> themed =
        m_state ? AppTheme::themeForId(m_state->themeId.value()).accent : std::nullopt;
    return themed ? *themed : palette().color(QPalette::Highlight);
}

void CommandPalette::queryChanged(const QString& text) {
    if (m_performed || !m_state) {
        return;
    }
    // Text and selection are set before the search, since its signal can run refresh() during the
    // call and that reads both.
    m_queryText = text;
    m_selection = 0;
    m_state->search(text);  // its signal brings the rows up to date
    refresh();
}

void CommandPalette::refresh() {
    if (m_performed) {
        return;
    }
    QList<PaletteRow> rows = this->rows();
    // Both answers are taken before the rows are moved into the model; afterwards the local list
    // no longer holds them.
    const bool empty = rows.isEmpty();
    const bool proposalFirst = !empty && rows.first().proposal();
    m_model->setAccent(accent());
    m_model->setRows(std::move(rows));
    m_model->setSelection(m_selection);
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
    m_editDetailsHint->setVisible(proposalFirst);
    if (!empty) {
        // As tall as the rows, up to the list's limit.
        int height = 2 * 7;
        // Measuring stops at the limit, so a long list does not have every row measured. With rows
        // of 40 pixels, three give 14 + 3 * 42 = 140, while the ninth brings the sum to 392 and
        // the list stays at 380.
        for (int row = 0; row < m_model->rowCount(); ++row) {
            height += m_list->sizeHintForRow(row) + 2;
            if (height >= kListMaxHeight) {
                break;
            }
        }
        m_list->setFixedHeight(std::min(height, kListMaxHeight));
    }
    // The card is laid out first because the scroll target depends on the height of the list.
    placeCard();
    scrollToSelection();
}

// Does not check the range; the callers pass a row that exists. An unchanged selection returns
// early, so hovering within one row does not restart the scrolling.
void CommandPalette::setSelection(int selection) {
    if (selection == m_selection) {
        return;
    }
    m_selection = selection;
    m_model->setSelection(selection);
    scrollToSelection();
}

void CommandPalette::moveSelection(int step) {
    if (m_performed) {
        return;
    }
    // The rows are rebuilt so that the limit fits what is there now.
    QList<PaletteRow> rows = this->rows();
    const auto count = int(rows.size());
    m_model->setRows(std::move(rows));
    m_model->setSelection(m_selection);
    if (count == 0) {
        return;
    }
    const int moved = m_selection + step;
    // The selection stops at both ends and does not wrap: of five rows, down from 4 stays at 4 and
    // up from 0 stays at 0. One left over from a longer list is pulled back, so 6 with three rows
    // left becomes 2.
    setSelection(moved <= 0 ? 0 : std::min(moved, count - 1));
}

// `command` makes a difference for a proposal only: it opens the editor instead of creating the
// event at once. Other rows run as they do without it.
void CommandPalette::submit(bool command) {
    if (m_performed) {
        return;
    }
    const QList<PaletteRow> rows = this->rows();
    // The list may have shrunk since the selection was made; then nothing happens and the palette
    // stays usable.
    if (m_selection < 0 || m_selection >= rows.size()) {
        return;
    }
    const PaletteRow& row = rows[m_selection];
    if (row.proposal() && command) {
        // Set before the call, so that signals or keys arriving while the editor opens find the
        // palette finished. m_state can be used unchecked here because rows() gives no row without
        // it.
        m_performed = true;
        // the owner hides the palette itself
        m_actions.openEditor(paletteEventToEdit(*m_state, m_queryText, Clock::shared().now()));
        return;
    }
    activate(row);
}

void CommandPalette::activate(const PaletteRow& row) {
    if (m_performed || !m_state) {
        return;
    }
    // Set before acting: the action may change the state, whose signals call refresh(), and a
    // second click or key must not run anything again.
    m_performed = true;
    if (row.proposal()) {
        // The coroutine owns its pointer to the state and its event, and uses nothing of the
        // palette, which may be deleted while the event is still being created.
        [](QPointer<AppState> state, ParsedEvent event) -> QCoro::Task<> {
            if (state) {
                co_await state->createEvent(std::move(event));
            }
        }(m_state, paletteEventToCreate(*m_state, m_queryText, Clock::shared().now()));
    } else if (const CalendarEvent* event = row.existingEvent()) {
        m_actions.openExistingEvent(*event);
    } else {
        row.command()->run();
    }
    // The owner may delete the palette here: nothing of it is touched afterwards.
    m_actions.close();
}

void CommandPalette::scrollToSelection() {
    if (m_selection < 0 || m_selection >= m_model->rowCount() || !m_list->isVisible()) {
        return;
    }
    QScrollBar* bar = m_list->verticalScrollBar();
    const QRect row = m_list->visualRect(m_model->index(m_selection));
    // visualRect() is relative to the visible area, so the scroll value is added. At value 100, a
    // row centred at 300 in a viewport 380 high gives 100 + 300 - 190 = 210, which puts it in the
    // middle; near the ends the bar's range limits this.
    const int target = std::clamp(bar->value() + row.center().y() - m_list->viewport()->height() / 2,
                                  bar->minimum(), bar->maximum());
    // Stopped before the comparison: a running animation would otherwise carry on to its old
    // target even though the bar is already in the right place.
    m_scroll->stop();
    if (target == bar->value()) {
        return;
    }
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

// Takes the card's size from its current content, then centres it: an overlay 1000 wide puts it at
// x = 190. The overlay is repainted as well because it draws the card's shadow.
void CommandPalette::placeCard() {
    m_card->adjustSize();
    m_card->move((width() - m_card->width()) / 2, kCardTop);
    update();
}

void CommandPalette::clearSearch() {
    if (m_state) {
        m_state->searchQuery = QString();
        m_state->searchResults = QList<CalendarEvent>();
    }
}

void CommandPalette::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(kBackdropOpacity)));
    // The card's shadow, blurred once per card size.
    const QSize card = m_card->size();
    const int margin = 2 * kShadowRadius;
    // A moved card reuses the shadow; only a new size needs another blur. A card of 620 by 400
    // gets an image of 740 by 520.
    if (m_shadow.isNull() || m_shadow.size() != card + QSize(2 * margin, 2 * margin)) {
        QImage image(card + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            // The block ends this painter before the blur reads and writes the same image.
            QPainter shape(&image);
            shape.setRenderHint(QPainter::Antialiasing);
            shape.setPen(Qt::NoPen);
            shape.setBrush(QColor::fromRgbF(0, 0, 0, float(kShadowOpacity)));
            shape.drawRoundedRect(QRectF(margin, margin, card.width(), card.height()), kCardRadius,
                                  kCardRadius);
        }
        boxBlurAlpha(image, kShadowRadius);
        m_shadow = QPixmap::fromImage(image);
    }
    // The margin is taken off again and the offset added: a card at (190, 90) has its shadow image
    // drawn at (130, 44).
    painter.drawPixmap(m_card->pos() + QPoint(-margin, -margin + kShadowOffset), m_shadow);
}

void CommandPalette::mousePressEvent(QMouseEvent* event) {
    // Presses on the card stay with the card; only the backdrop gets here.
    if (event->button() == Qt::LeftButton && !m_card->geometry().contains(event->position().toPoint()) &&
        !m_performed) {
        m_actions.close();
        return;
    }
    // Other buttons, and presses within the card's rectangle, close nothing.
    QWidget::mousePressEvent(event);
}

void CommandPalette::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCard();
}

void CommandPalette::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeCard();
    // The field has no window until the overlay is on screen.
    QTimer::singleShot(0, m_field, [field = QPointer<PaletteTextField>(m_field)] {
        if (field && field->window()) {
            field->setFocus(Qt::OtherFocusReason);
        }
    });
}

void CommandPalette::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    clearSearch();
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport() && event->type() == QEvent::MouseMove) {
        // Only a moving pointer selects: a row that scrolls under a resting pointer does not.
        const auto* move = static_cast<QMouseEvent*>(event);
        // Compared in screen coordinates, which stay the same for a resting pointer even when the
        // widgets beneath it move.
        const QPoint global = move->globalPosition().toPoint();
        if (global != m_lastPointer && !m_performed) {
            m_lastPointer = global;
            const QModelIndex index = m_list->indexAt(move->position().toPoint());
            // Between the rows and below the last one there is no index, and the selection stays
            // where it was.
            if (index.isValid()) {
                setSelection(index.row());
            }
        }
    }
    // The move is passed on, so the list still handles it as usual.
    return QWidget::eventFilter(watched, event);
}
