/*
 * Lets the user type a name and choose a colour for a new calendar and reports both as they
 * change. The name field, the swatches and the well feed `m_name` and `m_color`; `updateAddButton`
 * and `applyColor` bring the controls in line with them. `onCreate` carries no values, so the
 * presenter must keep those it passed in and follow `nameChanged` and `colorChanged`. Add goes
 * through `submit`, which runs `onCreate` once and leaves the sheet open, while Cancel goes
 * through `reject` and so to the base class's `onDismiss`.
 */
#include "views/sidebar/sidebar_add_calendar_sheet.h"

#include "foundation/color_text.h"
#include "foundation/text_chooser.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/prominent_button.h"
#include "views/style/symbol_icons.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAddSheetWidth = 380;
constexpr int kHeight = 300;
constexpr int kSheetSwatch = 22;
constexpr int kTitleSymbol = 20;
constexpr double kRingWidth = 2;

// One picker for the whole process, empty until set; a function-local static is made on first use
// and so does not depend on the start order of other files.
SidebarAddCalendarSheet::ColorPicker& colorPicker() {
    static SidebarAddCalendarSheet::ColorPicker picker;
    return picker;
}

// The desktop's colour dialog, without opacity, answering once.
void openColorDialog(QWidget* parent, const QColor& current, std::function<void(const QColor&)> chosen) {
    auto* dialog = new QColorDialog(current, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    // The signal comes only when the dialog is accepted, so cancelling it calls nothing. With the
    // parent as context the connection ends when the parent is destroyed.
    QObject::connect(dialog, &QColorDialog::colorSelected, parent,
                     [chosen = std::move(chosen)](const QColor& color) { chosen(color); });
    // Returns at once; the answer arrives later through the signal and not from this call.
    dialog->open();
}

QLabel* caption(const QString& ja, const QString& en, QWidget* parent) {
    QLabel* label = LanguageTexts::label(ja, en, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFont::pixelFont(11));
    followTextColor(label, TextTone::muted);
    return label;
}

// One preset colour: a filled circle, ringed while it is the chosen colour.
class Swatch final : public QAbstractButton {
public:
    Swatch(QString hex, QWidget* parent) : QAbstractButton(parent), m_hex(std::move(hex)) {
        setFixedSize(kSheetSwatch, kSheetSwatch);
        setCursor(Qt::PointingHandCursor);
        // A click on a swatch leaves the keyboard in the name field, so typing can go on.
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(m_hex);
    }
    void setRinged(bool ringed) {
        if (ringed != m_ringed) {
            m_ringed = ringed;
            update();
        }
    }
    [[nodiscard]] bool isRinged() const { return m_ringed; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half the ring's width, so the ring, centred on the circle's edge, stays inside
        // the widget: a circle of 20 in a square of 22.
        const QRectF circle =
            QRectF(rect()).adjusted(kRingWidth / 2, kRingWidth / 2, -kRingWidth / 2, -kRingWidth / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorFromHex(m_hex).toQColor());
        painter.drawEllipse(circle);
        if (m_ringed) {
            painter.setPen(QPen(withAlpha(namedColor(NamedColor::label, this), 0.9), kRingWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle);
        }
    }

private:
    QString m_hex;
    bool m_ringed = false;
};

// The well that opens the colour chooser, showing the chosen colour.
class ColorWell final : public QAbstractButton {
public:
    explicit ColorWell(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(38, kSheetSwatch);
        setCursor(Qt::PointingHandCursor);
        LanguageTexts::bind(this, QStringLiteral("accessibleName"),
                            [this] { setAccessibleName(L(QStringLiteral("色"), QStringLiteral("Color"))); });
    }
    void setColor(const QColor& color) {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(namedColor(NamedColor::separator, this), 1));
        painter.setBrush(namedColor(NamedColor::controlBackground, this));
        painter.drawRoundedRect(outer, 5, 5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        // The colour fills the inner part only, 29 by 13 of the 38 by 22 well, so the frame stays
        // visible around a colour close to the background.
        painter.drawRoundedRect(outer.adjusted(4, 4, -4, -4), 3, 3);
    }

private:
    QColor m_color;
};

}  // namespace

const QStringList& SidebarAddCalendarSheet::presetColors() {
    static const QStringList presets = {
        QStringLiteral("#4285F4"), QStringLiteral("#0B8043"), QStringLiteral("#F4511E"),
        QStringLiteral("#8E24AA"), QStringLiteral("#E67C73"), QStringLiteral("#F6BF26"),
        QStringLiteral("#009688"), QStringLiteral("#616161"),
    };
    return presets;
}

// Replaces the colour dialog for every sheet. It is looked up at each click, so sheets already
// open use it too; an empty function brings the dialog back.
void SidebarAddCalendarSheet::setColorPicker(ColorPicker picker) {
    colorPicker() = std::move(picker);
}

SidebarAddCalendarSheet::SidebarAddCalendarSheet(QString targetLabel, QString name, QColor color,
                                                 std::function<void()> onCreate,
                                                 std::function<void()> onCancel, QStringList presets,
                                                 QWidget* parent)
    : SheetDialog(std::move(onCancel), parent),
      m_presets(std::move(presets)),
      m_name(std::move(name)),
      m_color(std::move(color)),
      m_onCreate(std::move(onCreate)) {
    setObjectName(QStringLiteral("addCalendarSheet"));
    LanguageTexts::windowTitle(this, QStringLiteral("新しいカレンダーを追加"),
                               QStringLiteral("Add a calendar"));
    setFixedSize(kAddSheetWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    m_titleSymbol = new QLabel(this);
    m_titleSymbol->setFixedSize(kTitleSymbol, kTitleSymbol);
    auto* title = LanguageTexts::label(QStringLiteral("新しいカレンダーを追加"),
                                       QStringLiteral("Add a calendar"), this);
    title->setFont(AppFont::pixelFont(15, QFont::DemiBold));
    titleRow->addWidget(m_titleSymbol);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);

    auto* targetBlock = new QVBoxLayout();
    targetBlock->setSpacing(4);
    targetBlock->addWidget(caption(QStringLiteral("追加先"), QStringLiteral("Add to"), this));
    auto* target = new QLabel(this);
    target->setObjectName(QStringLiteral("targetLabel"));
    target->setTextFormat(Qt::PlainText);
    target->setFont(AppFont::pixelFont(13, QFont::Medium));
    // Cut to the room between the margins, 380 - 2 × 20 = 340. The font must be set before, as its
    // metrics decide where to cut; the tip keeps the whole label.
    target->setText(target->fontMetrics().elidedText(targetLabel, Qt::ElideRight, kAddSheetWidth - 40));
    target->setToolTip(targetLabel);
    targetBlock->addWidget(target);
    layout->addLayout(targetBlock);

    auto* nameBlock = new QVBoxLayout();
    nameBlock->setSpacing(6);
    nameBlock->addWidget(caption(QStringLiteral("カレンダー名"), QStringLiteral("Calendar name"), this));
    m_nameField = new QLineEdit(m_name, this);
    m_nameField->setObjectName(QStringLiteral("calendarNameField"));
    LanguageTexts::placeholder(m_nameField, QStringLiteral("例：仕事、プライベート、外部公開用"),
                               QStringLiteral("For example: Work, Personal, Public"));
    nameBlock->addWidget(m_nameField);
    layout->addLayout(nameBlock);
    // `textEdited` reports the user's typing but not a `setText` by code. The text is passed on as
    // typed, with its outer spaces; only `canCreate` trims.
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_name = text;
        updateAddButton();
        Q_EMIT nameChanged(text);
    });

    auto* colorBlock = new QVBoxLayout();
    colorBlock->setSpacing(8);
    colorBlock->addWidget(caption(QStringLiteral("色"), QStringLiteral("Color"), this));
    auto* swatchRow = new QHBoxLayout();
    swatchRow->setSpacing(8);
    for (const QString& preset : std::as_const(m_presets)) {
        auto* swatch = new Swatch(preset, this);
        connect(swatch, &QAbstractButton::clicked, this,
                [this, preset] { setColor(colorFromHex(preset).toQColor()); });
        m_swatches.append(swatch);
        swatchRow->addWidget(swatch);
    }
    auto* well = new ColorWell(this);
    m_well = well;
    connect(well, &QAbstractButton::clicked, this, [this] {
        // The answer may come after the sheet was closed and deleted, so the callback holds a
        // guarded pointer instead of a bare `this`.
        QPointer<SidebarAddCalendarSheet> self(this);
        auto chosen = [self](const QColor& picked) {
            // An invalid colour, as Qt's colour dialogs give for a cancelled choice, leaves the
            // present one.
            if (self && picked.isValid()) {
                QColor opaque = picked;
                // An installed picker may return a translucent colour, and a calendar's colour is
                // kept opaque.
                opaque.setAlphaF(1);
                self->setColor(opaque);
            }
        };
        if (colorPicker()) {
            colorPicker()(this, m_color, chosen);
        } else {
            openColorDialog(this, m_color, chosen);
        }
    });
    swatchRow->addWidget(well);
    swatchRow->addStretch(1);
    colorBlock->addLayout(swatchRow);
    layout->addLayout(colorBlock);

    layout->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = LanguageTexts::pushButton(QStringLiteral("キャンセル"), QStringLiteral("Cancel"), this);
    m_add = LanguageTexts::pushButton(QStringLiteral("追加"), QStringLiteral("Add"), this);
    m_add->setObjectName(QStringLiteral("addCalendarButton"));
    // Return anywhere in the sheet presses Add, once; the field itself is not wired to it, so that one
    // Return cannot submit twice.
    m_cancel->setAutoDefault(false);
    m_add->setAutoDefault(false);
    m_add->setDefault(true);
    for (QPushButton* button : {m_cancel, m_add}) {
        button->setMinimumHeight(30);
        buttons->addWidget(button);
    }
    connect(m_cancel, &QPushButton::clicked, this, &SidebarAddCalendarSheet::reject);
    connect(m_add, &QPushButton::clicked, this, &SidebarAddCalendarSheet::submit);
    layout->addLayout(buttons);

    // Called only now, as both methods use the buttons, the well and the title symbol. Unlike
    // `setColor`, this emits nothing for the colour the presenter itself passed in.
    applyColor();
    updateAddButton();
    m_nameField->setFocus();
}

// A name of spaces alone counts as empty.
bool SidebarAddCalendarSheet::canCreate() const {
    return !m_name.trimmed().isEmpty();
}

void SidebarAddCalendarSheet::submit() {
    // Checked here as well as by the disabled button, so the rule holds however this is called.
    if (!canCreate() || m_creating) {
        return;
    }
    // Set before the callback, so a second press during it does nothing. Nothing here clears the
    // flag: the sheet submits at most once, and the presenter then ends it.
    m_creating = true;
    updateAddButton();
    if (m_onCreate) {
        m_onCreate();
    }
}

void SidebarAddCalendarSheet::setColor(const QColor& color) {
    // Choosing the same colour again emits no signal, so a presenter that hands the colour back
    // starts no loop.
    if (color == m_color) {
        return;
    }
    m_color = color;
    applyColor();
    Q_EMIT colorChanged(color);
}

// The position in the presets, or -1 for a colour of the user's own. Texts are compared exactly,
// so presets must be spelled as `hexString` writes them, or their swatch is never ringed.
int SidebarAddCalendarSheet::ringedSwatch() const {
    return int(m_presets.indexOf(hexString(m_color)));
}

void SidebarAddCalendarSheet::updateAddButton() {
    m_add->setEnabled(canCreate() && !m_creating);
}

// The one place that shows the chosen colour: ring, well, title symbol and Add button change
// together.
void SidebarAddCalendarSheet::applyColor() {
    const int ringed = ringedSwatch();
    for (qsizetype i = 0; i < m_swatches.size(); ++i) {
        // With -1 no index matches and every ring goes away. The cast relies on the constructor
        // putting only `Swatch` objects into the list.
        static_cast<Swatch*>(m_swatches.at(i))->setRinged(i == ringed);
    }
    static_cast<ColorWell*>(m_well)->setColor(m_color);
    m_titleSymbol->setPixmap(
        symbolPixmap(QStringLiteral("calendar.badge.plus"), kTitleSymbol, m_color, devicePixelRatioF()));
    makeProminent(m_add, m_color);
}
