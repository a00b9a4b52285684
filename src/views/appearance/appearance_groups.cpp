/*
 * Builds three blocks of the appearance settings: a percentage slider, the automatic background
 * box and the list of saved looks. Each has a refresh() that reads the stored values and brings
 * the widgets in line, while user input goes the other way, into AppState or the slider's write
 * function. The box and the list refresh themselves on the state's change signals and on a change
 * of language; the slider block has no such connection and relies on its owner to call refresh().
 * Widgets are set from code in ways that do not write the value back.
 */
#include "views/appearance/appearance_groups.h"

#include "foundation/text_chooser.h"
#include "logic/auto_background.h"
#include "services/stock_image_service.h"
#include "state/app_state.h"
#include "views/appearance/adaptive_grid_layout.h"
#include "views/appearance/appearance_cards.h"
#include "views/appearance/appearance_widgets.h"
#include "views/segmented_picker.h"
#include "views/settings/pane_widgets.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/plain_widgets.h"
#include "views/style/symbol_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// QSlider holds whole numbers, so the value range is cut into 1000 steps; each step is a tenth of
// a percent of the range.
constexpr int kSliderSteps = 1000;

QFont caption() {
    return AppFont::font(11);
}

QLabel* symbolLabel(const QString& symbol, const LanguageTexts::Pair& tip, QWidget* parent) {
    auto* label = new QLabel(parent);
    showFollowingSymbol(label, symbol, 14, TextTone::muted);
    LanguageTexts::toolTip(label, tip.ja, tip.en);
    return label;
}

// A muted label of a fixed text that follows the interface language.
QLabel* mutedText(const QString& ja, const QString& en, const QFont& font, QWidget* parent) {
    QLabel* label = mutedLabel(QString(), font, parent);
    LanguageTexts::text(label, ja, en);
    return label;
}

// Starts a forced refresh without waiting for it: the task is dropped, so callers get no result.
// The state is passed as a parameter because a coroutine keeps copies of its parameters, whereas a
// captured value would go with the temporary lambda while the coroutine might still be suspended.
// The pointer is checked once, before the call.
void refreshAutoBackgroundForced(AppState& state) {
    [](QPointer<AppState> target) -> QCoro::Task<> {
        if (target) {
            co_await target->refreshAutoBackground(true);
        }
    }(&state);
}

}  // namespace

QString PercentSliderBlock::percentText(double value) {
    // Cuts off the fraction instead of rounding, so 0.456 reads 45% and 100% appears only once the
    // value has reached 1.
    return QString::number(static_cast<qint64>(std::trunc(value * 100.0))) + QLatin1Char('%');
}

PercentSliderBlock::PercentSliderBlock(Setup setup, std::function<double()> read,
                                       std::function<void(double)> write, QWidget* parent)
    : QWidget(parent), m_setup(std::move(setup)), m_read(std::move(read)), m_write(std::move(write)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* labelRow = new QHBoxLayout;
    labelRow->addWidget(mutedText(m_setup.label.ja, m_setup.label.en, caption(), this));
    labelRow->addStretch(1);
    m_value = mutedLabel(QString(), caption(), this);
    m_value->setObjectName(QStringLiteral("percentValue"));
    labelRow->addWidget(m_value);
    column->addLayout(labelRow);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(8);
    sliderRow->addWidget(symbolLabel(m_setup.leftSymbol, m_setup.leftTip, this));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, kSliderSteps);
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        // setValue() in refresh() emits this signal too. Without the check, merely showing a value
        // would write it back rounded to the nearest slider step.
        if (!m_refreshing) {
            // Maps the position onto the range: from 0.2 to 0.8, position 500 gives 0.2 + 0.6 *
            // 500 / 1000 = 0.5. The handler leaves the percentage label alone; its text changes in
            // refresh().
            m_write(m_setup.minimum + (m_setup.maximum - m_setup.minimum) * position / kSliderSteps);
        }
    });
    sliderRow->addWidget(m_slider, 1);
    sliderRow->addWidget(symbolLabel(m_setup.rightSymbol, m_setup.rightTip, this));
    column->addLayout(sliderRow);
    auto* explanation = mutedText(m_setup.explanation.ja, m_setup.explanation.en, AppFont::font(10), this);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    // Comes last, as it needs both the value label and the slider to exist, and calls the read
    // function for the first time.
    refresh();
}

QString PercentSliderBlock::valueText() const {
    return m_value->text();
}

// The maximum must differ from the minimum, since their difference is the divisor. A value outside
// the range leaves the slider at its nearer end, because QSlider limits what it is given, while
// the label still shows the value itself.
void PercentSliderBlock::refresh() {
    const double value = m_read();
    m_value->setText(percentText(value));
    m_refreshing = true;
    // The inverse of the mapping in the slider's handler: in a range from 0.2 to 0.8, a value of
    // 0.35 gives 0.15 / 0.6 * 1000 = 250. Rounding keeps a tiny floating-point error from landing
    // one step too low.
    m_slider->setValue(static_cast<int>(
        std::lround((value - m_setup.minimum) / (m_setup.maximum - m_setup.minimum) * kSliderSteps)));
    m_refreshing = false;
}

AutoBackgroundBox::AutoBackgroundBox(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("autoBackgroundBox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* toggle = new QPushButton(symbolIcon(QStringLiteral("airplane")), QString(), this);
    LanguageTexts::text(toggle, QStringLiteral("トラベルモード"), QStringLiteral("Travel Mode"));
    toggle->setObjectName(QStringLiteral("travelModeSwitch"));
    toggle->setCheckable(true);
    toggle->setFlat(true);
    toggle->setFont(AppFont::font(13, QFont::Medium));
    // Set before the signal is connected, so showing the stored setting does not store it again.
    toggle->setChecked(m_state.travelModeEnabled.value());
    connect(toggle, &QPushButton::toggled, this, [this](bool on) { m_state.travelModeEnabled = on; });
    column->addWidget(toggle, 0, Qt::AlignLeft);
    auto* explanation = mutedText(
        QStringLiteral("時間帯（朝・昼・夕・夜）と季節に合わせて、おすすめの背景を自動で設定します。"),
        QStringLiteral("Sets a recommended background automatically to match the time "
                       "of day (morning, midday, evening, night) and the season."),
        caption(), this);
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    // Holds everything that matters only while the mode is on, so refresh() can show or hide it
    // all with one call.
    m_onlyWhenOn = new QWidget(this);
    auto* on = new QVBoxLayout(m_onlyWhenOn);
    on->setContentsMargins(0, 0, 0, 0);
    on->setSpacing(8);
    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(12);
    auto* typeLabel = new QLabel(m_onlyWhenOn);
    LanguageTexts::text(typeLabel, QStringLiteral("種類"), QStringLiteral("Type"));
    typeRow->addWidget(typeLabel);
    // The tags are the values kept in travelModeMode, so they stay the same in every language. The
    // visible texts are set below by button position, which means that segments and texts have to
    // keep the same order.
    m_type = new SegmentedPicker({{QString(), QStringLiteral("image")},
                                  {QString(), QStringLiteral("video")},
                                  {QString(), QStringLiteral("both")}},
                                 m_onlyWhenOn);
    m_type->setObjectName(QStringLiteral("travelType"));
    LanguageTexts::text(m_type->button(0), QStringLiteral("画像"), QStringLiteral("Image"));
    LanguageTexts::text(m_type->button(1), QStringLiteral("動画"), QStringLiteral("Video"));
    LanguageTexts::text(m_type->button(2), QStringLiteral("両方"), QStringLiteral("Both"));
    setWidthAtLeast(m_type, 220);
    connect(m_type, &SegmentedPicker::picked, this, [this](const QString& tag) {
        // Picking the type already in use ends here, so it does not set off another forced refresh
        // of the background.
        if (tag == m_state.travelModeMode.value()) {
            return;
        }
        m_state.travelModeMode = tag;
        refreshAutoBackgroundForced(m_state);
    });
    typeRow->addWidget(m_type);
    auto* refreshNow = new QPushButton(symbolIcon(QStringLiteral("shuffle")), QString(), m_onlyWhenOn);
    LanguageTexts::text(refreshNow, QStringLiteral("今すぐ更新"), QStringLiteral("Refresh Now"));
    refreshNow->setObjectName(QStringLiteral("refreshNow"));
    connect(refreshNow, &QPushButton::clicked, this, [this] { refreshAutoBackgroundForced(m_state); });
    typeRow->addWidget(refreshNow);
    typeRow->addStretch(1);
    on->addLayout(typeRow);
    auto* heading = new QLabel(m_onlyWhenOn);
    LanguageTexts::text(heading, QStringLiteral("好みのテイスト（複数選択可）"),
                        QStringLiteral("Preferred looks (choose any)"));
    heading->setFont(AppFont::font(12, QFont::Medium));
    heading->setContentsMargins(0, 2, 0, 0);
    on->addWidget(heading);
    auto* grid = new QWidget(m_onlyWhenOn);
    auto* gridLayout = new AdaptiveGridLayout(96, 6, 6, grid);
    // One chip for each taste, in the order of the options; refresh() finds a chip's taste by its
    // position and also supplies its text, icon and check mark.
    for (const TravelTaste& taste : travelTasteOptions()) {
        auto* chip = new QPushButton(grid);
        chip->setObjectName(QStringLiteral("taste-") + taste.id);
        chip->setCheckable(true);
        chip->setFont(AppFont::font(12));
        chip->setCursor(Qt::PointingHandCursor);
        // Uses clicked, not toggled: refresh() calls setChecked(), which emits toggled, and would
        // flip the taste again without any action by the user.
        connect(chip, &QPushButton::clicked, this, [this, id = taste.id] { m_state.toggleTravelTaste(id); });
        gridLayout->addWidget(chip);
        m_chips.append(chip);
    }
    on->addWidget(grid);
    m_note = mutedLabel(QString(), AppFont::font(10), m_onlyWhenOn);
    m_note->setObjectName(QStringLiteral("likedNote"));
    m_note->setWordWrap(true);
    on->addWidget(m_note);
    m_noService = new QLabel(StockImageService::noServiceText(), m_onlyWhenOn);
    m_noService->setObjectName(QStringLiteral("noStockService"));
    m_noService->setWordWrap(true);
    followTextColor(m_noService, NamedColor::systemRed);
    on->addWidget(m_noService);
    column->addWidget(m_onlyWhenOn);

    connect(&m_state, &AppState::settingsChanged, this, &AutoBackgroundBox::refresh);
    connect(&m_state, &AppState::appearanceChanged, this, &AutoBackgroundBox::refresh);
    // Connected after the handler that stores the switch's value. Qt calls the slots of a signal
    // in the order they were connected, so this refresh already reads the new value and shows or
    // hides the options at once.
    connect(toggle, &QPushButton::toggled, this, &AutoBackgroundBox::refresh);
    LanguageTexts::follow(this, [this] { refresh(); });
    refresh();
}

void AutoBackgroundBox::refresh() {
    m_onlyWhenOn->setVisible(m_state.travelModeEnabled.value());
    m_type->setSelectedTag(m_state.travelModeMode.value());
    const QStringList chosen = m_state.travelTastes.value();
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        // Chips and options are matched by index, so travelTasteOptions() has to return the same
        // tastes in the same order as when the chips were made. The label is read again each time,
        // which lets it follow the language.
        const bool selected = chosen.contains(travelTasteOptions().at(i).id);
        m_chips.at(i)->setText(travelTasteOptions().at(i).label);
        // A click has already flipped the checkable button by itself; this sets it to what the
        // state holds, so the two cannot stay apart.
        m_chips.at(i)->setChecked(selected);
        m_chips.at(i)->setIcon(
            symbolIcon(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle")));
    }
    // Both texts hold one %d for the number of learned tags. That format takes an int, hence the
    // cast from the container's wider size type.
    m_note->setText(
        Lf(QStringLiteral("選んだテイストが時間帯と組み合わさります（未選択なら時間帯だけでおまかせ）。反映は"
                          "「今すぐ更新」か次回更新時。"
                          "ツールバーの♥で好みを学習（学習済み: %d 件）。"),
           QStringLiteral("Your chosen looks are combined with the time of day (with none selected, the "
                          "time of day decides on its own). Changes take effect with “Refresh Now” or at "
                          "the next refresh. The ♥ in the toolbar teaches Daymosaic what you like (%d "
                          "learned so far)."),
           static_cast<int>(m_state.likedBackgroundTags.value().size())));
    m_noService->setVisible(!StockImageService::shared().hasBackend());
}

void AutoBackgroundBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, withAlpha(namedColor(NamedColor::label, this), 0.04));
}

DesignTemplatesGroup::DesignTemplatesGroup(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("designTemplatesGroup"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(mutedText(QStringLiteral("デザインテンプレート"), QStringLiteral("Design Templates"),
                                AppFont::font(13, QFont::DemiBold), this));
    auto* saveRow = new QHBoxLayout;
    saveRow->setSpacing(8);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("templateName"));
    LanguageTexts::placeholder(m_name, QStringLiteral("名前を付けて現在の見た目を保存"),
                               QStringLiteral("Save the current look with a name"));
    saveRow->addWidget(m_name, 1);
    auto* save = new QPushButton(symbolIcon(QStringLiteral("square.and.arrow.down")), QString(), this);
    LanguageTexts::text(save, QStringLiteral("保存"), QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("saveTemplate"));
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a field could
    // then press this one.
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, [this] {
        // The name is handed over just as typed, with no check here, and the field is emptied
        // whatever comes of the save.
        m_state.saveDesignTemplate(m_name->text());
        m_name->clear();
    });
    saveRow->addWidget(save);
    column->addLayout(saveRow);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(6);
    column->addLayout(m_rows);
    connect(&m_state, &AppState::appearanceChanged, this, &DesignTemplatesGroup::refresh);
    connect(&m_state, &AppState::settingsChanged, this, &DesignTemplatesGroup::refresh);
    LanguageTexts::follow(this, [this] {
        // The key holds no language, so without clearing it refresh() would find nothing changed
        // and keep the rows in the old language.
        m_shownKey.clear();  // the rows' texts are the language's
        refresh();
    });
    refresh();
}

void DesignTemplatesGroup::refresh() {
    const QList<DesignTemplate> looks = m_state.designTemplates.value();
    const QString theme = m_state.themeId.value();
    const std::optional<QString> image = m_state.backgroundImagePath.value();
    // The key sums up what is on show, so that signals about unrelated settings do not rebuild the
    // rows. The \x01 stands for no picture and keeps that apart from an empty path: theme t
    // without a picture and one look with id a, named b, give t#\x01|a:b.
    QString key = theme + QLatin1Char('#') + image.value_or(QStringLiteral("\x01"));
    for (const DesignTemplate& look : looks) {
        key += QLatin1Char('|') + look.id + QLatin1Char(':') + look.name;
    }
    if (key == m_shownKey) {
        return;
    }
    m_shownKey = key;
    // If a click on a row's own Apply or Delete sets off this refresh, that button is still
    // delivering its signal, so the old rows must not be destroyed on the spot.
    PaneWidgets::clearLater(m_rows);
    if (looks.isEmpty()) {
        auto* empty =
            mutedLabel(L(QStringLiteral("保存したテンプレートはここに並びます。テーマと背景の組み合わせを丸ご"
                                        "と保存・再適用できます。"),
                         QStringLiteral("Saved templates appear here. Save a whole theme and background "
                                        "combination and apply it again later.")),
                       caption(), this);
        empty->setObjectName(QStringLiteral("templatesEmpty"));
        empty->setWordWrap(true);
        m_rows->addWidget(empty);
        return;
    }
    for (const DesignTemplate& look : looks) {
        // Both the theme and the picture have to match; two absent pictures count as equal. Names
        // play no part, so two looks saved from the same appearance are both marked as in use.
        const bool current = look.themeId == theme && look.backgroundImagePath == image;
        // The functions outlive this call and the local list, so they capture a copy of the look,
        // or of its id where that is enough.
        m_rows->addWidget(new TemplateRow(
            look, current, [this, look] { m_state.applyDesignTemplate(look); },
            [this, id = look.id] { m_state.deleteDesignTemplate(id); }, this));
    }
}
