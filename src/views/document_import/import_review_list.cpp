/*
 * Shows the candidates of an import with their ticks, a count of those ticked and the calendar
 * they will be added to. A delegate paints each row from the model's roles and turns a click on
 * the tick, or Space, into a setData call that reaches the state through the model. The state's
 * signals then refresh the count and the picker, and a change of language refreshes both and
 * repaints the rows.
 */
#include "views/document_import/import_review_list.h"

#include "foundation/printf_format.h"
#include "foundation/text_chooser.h"
#include "logic/calendar_choice_groups.h"
#include "state/app_state.h"
#include "views/document_import/import_candidate_model.h"
#include "views/source_label.h"
#include "views/style/app_font.h"
#include "views/style/color_dot.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// These distances are shared by painting, the size hint and the hit test of the tick, so changing
// one here keeps the three in agreement. The side margin also lines up the header and the calendar
// row with the candidates.
constexpr int kSideMargin = 20;
constexpr int kRowTopBottom = 7;
constexpr int kCheckSpacing = 10;
constexpr int kLineSpacing = 2;

// A candidate row: tick, date (accent), title, source line (muted), a faint divider below. Texts are
// painted as plain text on one line each, elided at the right.
class CandidateDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Has no useful value until ImportReviewList::setAccentColor sets it; the date line is painted
    // in it.
    QColor accent;

    // The fonts are defined once because sizeHint adds up their heights and paint places the lines
    // by them. If the two used different fonts, lines would be cut off or leave gaps.
    static QFont dateFont() { return AppFont::font(12, QFont::DemiBold); }
    static QFont titleFont() { return AppFont::font(13); }
    static QFont sourceFont() { return AppFont::font(10); }

    // Both drawn and clicked through this one rectangle, so the active area is exactly the visible
    // tick. With a 16 by 16 indicator, a row starting at x 0 and y 100 has its tick at x 20 and y
    // 107.
    static QRect checkRect(const QStyleOptionViewItem& option) {
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget);
        const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, option.widget);
        return {option.rect.left() + kSideMargin, option.rect.top() + kRowTopBottom, width, height};
    }

    // The height depends on the fonts alone, not on the row, which the list's uniform item sizes
    // rely on. Font heights of 15, 16 and 13 give 7 + 15 + 2 + 16 + 2 + 13 + 7 + 1 = 63, the last
    // pixel being the divider's.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const int height = kRowTopBottom + QFontMetrics(dateFont()).height() + kLineSpacing +
                           QFontMetrics(titleFont()).height() + kLineSpacing +
                           QFontMetrics(sourceFont()).height() + kRowTopBottom + 1;
        return {option.rect.width(), height};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view paints its rows with one painter, so the font and pen set here must not carry
        // over to the next row.
        painter->save();
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();

        QStyleOptionViewItem check(option);
        check.rect = checkRect(option);
        // Keeps the style from drawing the tick as focused when the row is the current one.
        check.state &= ~QStyle::State_HasFocus;
        check.state |= index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked
                           ? QStyle::State_On
                           : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);

        // QRect::right() is the last pixel inside, hence the 1: a tick 16 wide at x 20 has its
        // right at 35, and the texts start at 46.
        const int left = check.rect.right() + 1 + kCheckSpacing;
        // In a row from x 0 to 619 this leaves 619 - 20 - 46 = 553 pixels for each text.
        const int width = option.rect.right() - kSideMargin - left;
        int top = option.rect.top() + kRowTopBottom;
        // Each call draws one line and moves `top` down past it, so the order of the calls is the
        // order on screen. Line breaks become spaces first, so that a text with several lines is
        // elided as a single one.
        const auto line = [&](const QString& text, const QFont& font, const QColor& color) {
            const QFontMetrics metrics(font);
            painter->setFont(font);
            painter->setPen(color);
            QString oneLine = text;
            oneLine.replace(u'\n', u' ');
            painter->drawText(QRect(left, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(oneLine, Qt::ElideRight, width));
            top += metrics.height() + kLineSpacing;
        };
        line(index.data(ImportCandidateModel::dateTextRole).toString(), dateFont(), accent);
        line(index.data(Qt::DisplayRole).toString(), titleFont(), namedColor(NamedColor::label, widget));
        line(index.data(ImportCandidateModel::sourceLineRole).toString(), sourceFont(),
             mutedTextColor(widget));

        QColor divider = namedColor(NamedColor::separator, widget);
        // Scales the colour's own alpha instead of replacing it: 0.5 becomes 0.15.
        divider.setAlphaF(divider.alphaF() * 0.3);
        // bottom() is the row's last pixel line, the one that sizeHint adds for the divider.
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), divider);
        painter->restore();
    }

    // The tick toggles by a click on it, or by Space on the current row.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // The model's answer is returned, so the view learns whether the event was used. The
        // painted tick changes later, when the model reports the new value.
        const auto toggle = [&] {
            const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
            return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        };
        // The base class is not called: its own handling looks for the tick where the style would
        // place it, not in checkRect.
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                // A press on the tick is claimed without toggling; the toggle waits for the
                // release, so moving off the tick before letting go leaves it as it was.
                return checkRect(option).contains(static_cast<QMouseEvent*>(event)->position().toPoint());
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton &&
                    checkRect(option).contains(mouse->position().toPoint())) {
                    return toggle();
                }
                return false;
            }
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Space || key == Qt::Key_Select) {
                    return toggle();
                }
                return false;
            }
            default:
                return false;
        }
    }
};

}  // namespace

ImportReviewList::ImportReviewList(AppState& state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_model(new ImportCandidateModel(state, this)),
      m_count(new QLabel(this)),
      m_list(new QListView(this)),
      m_dot(new QLabel(this)),
      m_picker(new QComboBox(this)) {
    setObjectName(QStringLiteral("importReviewList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(kSideMargin, 10, kSideMargin, 10);
    m_count->setObjectName(QStringLiteral("importCount"));
    m_count->setFont(AppFont::font(13, QFont::Medium));
    header->addWidget(m_count);
    header->addStretch(1);
    // `enabled` is captured by value, so each of the two buttons keeps its own setting for
    // setAllEnabled.
    for (const bool enabled : {true, false}) {
        QPushButton* button =
            enabled
                ? LanguageTexts::pushButton(QStringLiteral("全て選択"), QStringLiteral("Select all"), this)
                : LanguageTexts::pushButton(QStringLiteral("全て解除"), QStringLiteral("Deselect all"), this);
        button->setObjectName(enabled ? QStringLiteral("selectAll") : QStringLiteral("deselectAll"));
        button->setFlat(true);
        // Otherwise a focused button here would take Return from the dialog's default button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, enabled] { setAllEnabled(enabled); });
        header->addWidget(button);
    }
    layout->addLayout(header);

    m_list->setObjectName(QStringLiteral("importCandidates"));
    m_list->setModel(m_model);
    // The view does not take ownership of a delegate; having the list as parent is what deletes
    // it.
    m_list->setItemDelegate(new CandidateDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row for all, which holds because sizeHint ignores the row's
    // content.
    m_list->setUniformItemSizes(true);
    // Rows are chosen by their ticks, not by selection. There is still a current row, which Space
    // acts on, and the delegate's editorEvent receives events without any edit trigger.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A scroll bar that is always there keeps the width of the rows, and so the point where texts
    // are elided, independent of the number of candidates.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_list, 1);

    auto* target = new QHBoxLayout();
    target->setContentsMargins(kSideMargin, 10, kSideMargin, 10);
    // setAccentColor draws its pixmap at the label's size, so the size must be set before that
    // call.
    m_dot->setFixedSize(9, 9);
    target->addWidget(m_dot);
    auto* addTo = LanguageTexts::label(QStringLiteral("登録先"), QStringLiteral("Add to"), this);
    addTo->setFont(AppFont::font(12));
    target->addWidget(addTo);
    m_picker->setObjectName(QStringLiteral("importTargetCalendar"));
    m_picker->setFont(AppFont::font(12));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    LanguageTexts::bind(m_picker, QStringLiteral("accessibleName"), [this] {
        m_picker->setAccessibleName(L(QStringLiteral("登録先"), QStringLiteral("Add to")));
    });
    target->addWidget(m_picker);
    target->addStretch(1);
    layout->addLayout(target);

    // Only a choice of the user writes the key; filling or re-selecting the picker never does.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QString key = m_picker->itemData(index).toString();
        // Section headers carry no data, so their key reads as empty and is not written to the
        // state.
        if (!key.isEmpty()) {
            m_state.importTargetCalendarKey = key;
        }
    });
    connect(&m_state, &AppState::importChanged, this, &ImportReviewList::followState);
    connect(&m_state, &AppState::calendarsChanged, this, &ImportReviewList::fillPicker);
    LanguageTexts::follow(this, [this] {
        // The signature holds calendar values but no source names, so without clearing it
        // fillPicker would see no change and keep the section headers in the old language.
        m_pickerSignature.clear();  // the sources' names
        fillPicker();
        followState();                 // the count
        m_list->viewport()->update();  // the candidates' dates
    });
    // Called after the list has its delegate, which it casts and writes to. The highlight colour
    // is a first value that the owner of the list can replace.
    setAccentColor(palette().color(QPalette::Highlight));
    fillPicker();
    followState();
}

void ImportReviewList::setAccentColor(const QColor& accent) {
    // The cast is unchecked and relies on the constructor having installed a CandidateDelegate.
    static_cast<CandidateDelegate*>(m_list->itemDelegate())->accent = accent;
    // Sized in device pixels and drawn in logical ones: at a ratio of 2 the 9 by 9 dot gets an 18
    // by 18 pixmap and stays sharp.
    QPixmap dot(m_dot->size() * devicePixelRatioF());
    dot.setDevicePixelRatio(devicePixelRatioF());
    dot.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(QRectF(0, 0, m_dot->width(), m_dot->height()));
    }
    m_dot->setPixmap(dot);
    // The date lines use the accent too, and setting a field of the delegate repaints nothing by
    // itself.
    m_list->viewport()->update();
}

void ImportReviewList::setAllEnabled(bool enabled) {
    // All flags change within one modify call, so the list is handled as one change of the state,
    // not one for each row.
    m_state.importCandidates.modify([enabled](QList<DocumentEventExtractor::Candidate>& candidates) {
        for (DocumentEventExtractor::Candidate& candidate : candidates) {
            candidate.enabled = enabled;
        }
    });
}

void ImportReviewList::followState() {
    const QList<DocumentEventExtractor::Candidate>& candidates = m_state.importCandidates.value();
    const auto ticked = std::count_if(candidates.cbegin(), candidates.cend(),
                                      [](const DocumentEventExtractor::Candidate& c) { return c.enabled; });
    // The numbered placeholders let each language set its own order. With 3 of 8 ticked the
    // English text is "Adding 3 of 8".
    m_count->setText(Lf(QStringLiteral("%1$d / %2$d 件を登録"), QStringLiteral("Adding %1$d of %2$d"),
                        qint64(ticked), qint64(candidates.size())));
    selectTargetCalendar();
}

// Rebuilds the picker only when the writable calendars differ from those it was filled with;
// otherwise just the selection is matched to the state. The item count is checked too, because an
// empty signature equals the initial one before anything has been filled in.
void ImportReviewList::fillPicker() {
    const QList<CalendarInfo> writable = writableCalendars(m_state.calendars.value());
    QStringList signature;
    for (const CalendarInfo& calendar : writable) {
        // Three strings for each calendar, in order, so a new name, colour or position changes the
        // signature as much as an added calendar does. A missing colour counts as an empty string.
        signature << calendar.calendarKey() << calendar.summary
                  << calendar.backgroundColorHex.value_or(QString());
    }
    if (signature == m_pickerSignature && m_picker->count() > 0) {
        selectTargetCalendar();
        return;
    }
    m_pickerSignature = signature;
    // Clearing and adding move the current index; blocked, the picker does not announce these
    // passing values. The blocker lasts until the method returns.
    const QSignalBlocker quiet(m_picker);
    m_picker->clear();
    // A combo box has a standard item model by default, which gives access to the flags of single
    // items. With another model the cast yields null and the headers keep their normal look.
    auto* items = qobject_cast<QStandardItemModel*>(m_picker->model());
    for (const CalendarChoiceGroups::Group& group : CalendarChoiceGroups::groups(writable)) {
        m_picker->addItem(sourceDisplayName(group.account));  // a section header, not a choice
        if (QStandardItem* header = items ? items->item(m_picker->count() - 1) : nullptr) {
            // Without these flags a header cannot be picked by mouse or keyboard.
            header->setFlags(header->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            QFont font = header->font();
            font.setBold(true);
            header->setFont(font);
        }
        for (const CalendarInfo& calendar : group.calendars) {
            // The key is stored as the item's data, where the activated handler reads it and
            // selectTargetCalendar searches for it.
            m_picker->addItem(ColorDot::image(calendar.backgroundColorHex), calendar.summary,
                              calendar.calendarKey());
        }
    }
    // Adding to an empty combo box makes its first item current, which here is a section header,
    // so the selection has to be set again after each refill.
    selectTargetCalendar();
}

// A key that names no offered calendar shows no choice.
void ImportReviewList::selectTargetCalendar() {
    const QString& key = m_state.importTargetCalendarKey.value();
    // An index of -1 means no current item; findData gives the same value when nothing matches.
    const int index = key.isEmpty() ? -1 : m_picker->findData(key);
    if (m_picker->currentIndex() != index) {
        const QSignalBlocker quiet(m_picker);
        m_picker->setCurrentIndex(index);
    }
}
