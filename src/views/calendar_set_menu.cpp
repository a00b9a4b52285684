/*
 * Runs a tool button whose menu applies, saves, updates, renames and deletes calendar sets, and
 * the dialog in which a set gets its name and symbol. Menu actions either call AppState directly
 * or fill the draft members and open the dialog. The dialog reports edits by signal into the
 * draft, and saveSheet() passes the draft to AppState. m_editingSetId tells the two uses of the
 * dialog apart: empty saves a new set, filled renames that one.
 */
#include "views/calendar_set_menu.h"

#include "foundation/blank_trimming.h"
#include "foundation/text_chooser.h"
#include "logic/app_theme.h"
#include "state/app_state.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/plain_widgets.h"
#include "views/style/symbol_icons.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// Also the first entry of symbolChoices(), so the sheet for a new set opens with a checked cell.
const QString kDefaultSymbol = QStringLiteral("square.stack.3d.up");

// A name as a menu text: "&" would otherwise mark a mnemonic and vanish.
QString setMenuText(QString text) {
    // "R&D" becomes "R&&D", which the menu shows as "R&D".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A stored symbol this map does not know shows the default one; the stored name stays as it is.
QIcon setSymbolIcon(const QString& symbol) {
    return symbolIcon(isKnownSymbol(symbol) ? symbol : kDefaultSymbol);
}

// The result is copied into the symbol cells, so an open sheet keeps the accent it was built with.
QColor accentOf(const AppState& state, const QWidget* widget) {
    const std::optional<QColor> themed = AppTheme::themeForId(state.themeId.value()).accent;
    return themed ? *themed : widget->palette().color(QPalette::Highlight);
}

// One cell of the symbol grid: the symbol on a rounded plate, tinted and outlined when chosen.
class SymbolCell final : public QToolButton {
public:
    SymbolCell(QString symbol, QColor accent, QWidget* parent)
        : QToolButton(parent), m_symbol(std::move(symbol)), m_accent(std::move(accent)) {
        setCheckable(true);
        setFixedSize(32, 32);
        setToolTip(m_symbol);
        // The object name is the key by which symbolButton() finds the cell.
        setObjectName(m_symbol);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half the 1.5 pen, so that the outline of a checked cell falls wholly inside the
        // widget instead of being cut at its edge.
        const QRectF plate = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setBrush(isChecked() ? withOpacity(m_accent, 0.25)
                                     : withOpacity(namedColor(NamedColor::label, this), 0.06));
        painter.setPen(isChecked() ? QPen(m_accent, 1.5) : QPen(Qt::NoPen));
        painter.drawRoundedRect(plate, 7, 7);
        const int size = 15;
        // Integer division places the 15-pixel symbol at 8 in the 32-pixel cell, with 8 pixels
        // before it and 9 after, so it starts on a whole pixel.
        const QRect target((width() - size) / 2, (height() - size) / 2, size, size);
        painter.drawPixmap(
            target, symbolPixmap(m_symbol, size, namedColor(NamedColor::label, this), devicePixelRatioF()));
    }

private:
    QString m_symbol;
    QColor m_accent;
};

}  // namespace

const QStringList& CalendarSetMenu::symbolChoices() {
    static const QStringList symbols{
        kDefaultSymbol,           QStringLiteral("briefcase"),  QStringLiteral("house"),
        QStringLiteral("person"), QStringLiteral("person.2"),   QStringLiteral("heart"),
        QStringLiteral("star"),   QStringLiteral("airplane"),   QStringLiteral("graduationcap"),
        QStringLiteral("cart"),   QStringLiteral("figure.run"), QStringLiteral("leaf")};
    return symbols;
}

CalendarSetMenu::CalendarSetMenu(AppState& state, QWidget* parent)
    : QToolButton(parent), m_state(state), m_draftSymbol(kDefaultSymbol) {
    setObjectName(QStringLiteral("calendarSetMenu"));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hideMenuIndicator(this);
    m_menu = new QMenu(this);
    setMenu(m_menu);
    // Rebuilt as it opens, because the actions hold copies of the sets and of the active set's
    // name, which go stale when the sets change.
    connect(m_menu, &QMenu::aboutToShow, this, &CalendarSetMenu::rebuildMenu);
    connect(&state, &AppState::calendarsChanged, this, &CalendarSetMenu::updateButton);
    connect(&state, &AppState::appearanceChanged, this, &CalendarSetMenu::updateButton);
    LanguageTexts::follow(this, [this] { updateButton(); });
    updateButton();
    // Filled once here too, so that calendarMenu() has its actions before the first opening.
    rebuildMenu();
}

// An id without a matching entry gives nullopt, just as a missing id does, so callers need one
// check for both. The set is returned as a copy and does not depend on the list afterwards.
std::optional<CalendarSet> CalendarSetMenu::activeSet() const {
    const std::optional<QString> id = m_state.activeCalendarSetId();
    if (!id) {
        return std::nullopt;
    }
    for (const CalendarSet& set : m_state.calendarSets.value()) {
        if (set.id == *id) {
            return set;
        }
    }
    return std::nullopt;
}

void CalendarSetMenu::updateButton() {
    const std::optional<CalendarSet> active = activeSet();
    setIcon(setSymbolIcon(active ? active->symbol : kDefaultSymbol));
    setToolTip(
        active ? Lf(QStringLiteral("カレンダーセット: %@"), QStringLiteral("Calendar set: %@"), active->name)
               : L(QStringLiteral("カレンダーセット"), QStringLiteral("Calendar sets")));
}

void CalendarSetMenu::rebuildMenu() {
    m_menu->clear();
    const std::optional<CalendarSet> active = activeSet();
    const QList<CalendarSet> sets = m_state.calendarSets.value();
    AppState& state = m_state;
    for (const CalendarSet& set : sets) {
        const bool isActive = active && active->id == set.id;
        QAction* apply =
            m_menu->addAction(isActive ? symbolIcon(QStringLiteral("checkmark")) : setSymbolIcon(set.symbol),
                              setMenuText(set.name));
        // The set is captured by value because the loop's list is gone when the action fires. The
        // button is the context object, so the connection ends with it and the reference to the
        // state is not used later.
        connect(apply, &QAction::triggered, this, [&state, set] { state.applyCalendarSet(set); });
    }
    if (!sets.isEmpty()) {
        m_menu->addSeparator();
    }
    QAction* save = m_menu->addAction(symbolIcon(QStringLiteral("plus")),
                                      setMenuText(L(QStringLiteral("現在の表示をセットとして保存…"),
                                                    QStringLiteral("Save the current view as a set…"))));
    connect(save, &QAction::triggered, this, &CalendarSetMenu::startNewSet);
    if (active) {
        m_menu->addSeparator();
        // Copied out of the local `active`, which no longer exists when the actions below are
        // triggered.
        const QString id = active->id;
        QAction* update = m_menu->addAction(
            symbolIcon(QStringLiteral("arrow.triangle.2.circlepath")),
            setMenuText(Lf(QStringLiteral("「%@」を現在の表示で更新"),
                           QStringLiteral("Update “%@” with the current view"), active->name)));
        connect(update, &QAction::triggered, this, [&state, id] { state.updateCalendarSet(id); });
        QAction* rename = m_menu->addAction(
            symbolIcon(QStringLiteral("pencil")),
            setMenuText(Lf(QStringLiteral("「%@」の名前・アイコンを変更…"),
                           QStringLiteral("Rename “%@” or change its icon…"), active->name)));
        connect(rename, &QAction::triggered, this, [this, set = *active] { startEditing(set); });
        QAction* remove = m_menu->addAction(
            symbolIcon(QStringLiteral("trash")),
            setMenuText(Lf(QStringLiteral("「%@」を削除"), QStringLiteral("Delete “%@”"), active->name)));
        remove->setObjectName(QStringLiteral("destructive"));
        connect(remove, &QAction::triggered, this, [&state, id] { state.deleteCalendarSet(id); });
    }
}

// Resets all three draft members, so that nothing from an earlier, cancelled sheet carries over.
void CalendarSetMenu::startNewSet() {
    m_editingSetId = std::nullopt;
    m_draftName = QString();
    m_draftSymbol = kDefaultSymbol;
    showSheet();
}

void CalendarSetMenu::startEditing(const CalendarSet& set) {
    m_editingSetId = set.id;
    m_draftName = set.name;
    // A symbol outside the grid checks no cell but stays in the draft, so saving without picking
    // another keeps it.
    m_draftSymbol = set.symbol;
    showSheet();
}

void CalendarSetMenu::showSheet() {
    // The draft is already filled for the new sheet. One that is still open has to go first, or
    // its edits would keep writing into that draft.
    closeSheet();
    m_showingNameSheet = true;
    const QList<CalendarInfo>& calendars = m_state.calendars.value();
    const auto shown = int(std::count_if(calendars.begin(), calendars.end(),
                                         [](const CalendarInfo& calendar) { return calendar.selected; }));
    auto* sheet = new CalendarSetNameSheet(m_editingSetId.has_value(), m_draftName, m_draftSymbol, shown,
                                           accentOf(m_state, this), window());
    // The sheet deletes itself after closing. m_sheet is a QPointer and turns null by then, so
    // nameSheet() does not return a dead dialog.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &CalendarSetNameSheet::nameEdited, this,
            [this](const QString& name) { m_draftName = name; });
    connect(sheet, &CalendarSetNameSheet::symbolChosen, this,
            [this](const QString& symbol) { m_draftSymbol = symbol; });
    connect(sheet, &CalendarSetNameSheet::saveRequested, this, &CalendarSetMenu::saveSheet);
    // Cancel, Escape or the window manager: the sheet goes and nothing else changes.
    connect(sheet, &QDialog::rejected, this, [this] { m_showingNameSheet = false; });
    m_sheet = sheet;
    // open() returns at once instead of waiting for an answer, so the outcome arrives through the
    // signals connected above, which must be in place first.
    sheet->open();
}

void CalendarSetMenu::closeSheet() {
    if (m_sheet) {
        // Closing a visible dialog also rejects it. With the connections cut first, neither that
        // nor a late edit reaches this menu.
        m_sheet->disconnect(this);
        m_sheet->close();
        // Cleared by hand, because deletion on close is deferred and the QPointer would still lead
        // to the closed sheet until then.
        m_sheet = nullptr;
    }
}

void CalendarSetMenu::saveSheet() {
    if (!m_showingNameSheet) {
        return;
    }
    // The same trim decides whether the Save button is enabled, but this method can also be called
    // directly. A name of only spaces and tabs returns here with the sheet still open and the
    // draft unchanged.
    const QString name = trimmedOfSpacesAndTabs(m_draftName);
    if (name.isEmpty()) {
        return;
    }
    // Closed before anything is stored, so that a second Return finds no sheet to save from.
    m_showingNameSheet = false;
    closeSheet();
    // closeSheet() leaves the draft and the editing id alone, so both can still be read here.
    if (m_editingSetId) {
        m_state.renameCalendarSet(*m_editingSetId, name, m_draftSymbol);
    } else {
        m_state.saveViewAsCalendarSet(name, m_draftSymbol);
    }
}

CalendarSetNameSheet::CalendarSetNameSheet(bool editing, const QString& name, const QString& symbol,
                                           int shownCalendars, const QColor& accent, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("calendarSetNameSheet"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(320);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    const LanguageTexts::Pair title =
        editing ? LanguageTexts::Pair{QStringLiteral("セットを変更"), QStringLiteral("Edit set")}
                : LanguageTexts::Pair{QStringLiteral("カレンダーセットを保存"),
                                      QStringLiteral("Save calendar set")};
    m_title = LanguageTexts::label(title.ja, title.en, this);
    m_title->setFont(AppFont::pixelFont(15, QFont::DemiBold));
    LanguageTexts::windowTitle(this, title.ja, title.en);
    column->addWidget(m_title);

    m_name = new QLineEdit(name, this);
    LanguageTexts::bind(m_name, QStringLiteral("placeholder"), [this] {
        m_name->setPlaceholderText(L(QStringLiteral("名前（例: 仕事、個人）"),
                                     QStringLiteral("Name (for example: Work, Personal)")));
        m_name->setToolTip(m_name->placeholderText());  // the whole example where the field cuts it
    });
    m_name->setFont(AppFont::pixelFont(13));
    column->addWidget(m_name);

    auto* grid = new QGridLayout();
    grid->setVerticalSpacing(8);
    grid->setHorizontalSpacing(8);
    m_symbols = new QButtonGroup(this);
    // Checking one cell unchecks the previous one, and a click on the chosen cell cannot clear it,
    // so a choice once made can be changed but not removed.
    m_symbols->setExclusive(true);
    const QStringList& choices = CalendarSetMenu::symbolChoices();
    for (int i = 0; i < choices.size(); ++i) {
        auto* cell = new SymbolCell(choices[i], accent, this);
        cell->setChecked(choices[i] == symbol);
        m_symbols->addButton(cell);
        // Six cells to a row: index 7 lands in row 1, column 1.
        grid->addWidget(cell, i / 6, i % 6, Qt::AlignCenter);
        // Six columns of 36 and five gaps of 8 take 256 pixels, which fits the 280 left by the
        // fixed width of 320 less its two margins of 20.
        grid->setColumnMinimumWidth(i % 6, 36);
        // Unlike toggled, clicked does not fire when code calls setChecked(), so only a press of
        // the button reports a choice.
        connect(cell, &QToolButton::clicked, this,
                [this, chosen = choices[i]] { Q_EMIT symbolChosen(chosen); });
    }
    auto* gridRow = new QHBoxLayout();
    gridRow->addStretch(1);
    gridRow->addLayout(grid);
    gridRow->addStretch(1);
    column->addLayout(gridRow);

    m_caption = new QLabel(this);
    // The count is captured by value, so the text can be made again after the constructor returns.
    // It stays the count from when the sheet was built.
    LanguageTexts::text(m_caption, [shownCalendars] {
        return Lf(QStringLiteral("現在表示中の %d 個のカレンダーを保存します"),
                  QStringLiteral("Saves the %d calendars you are showing now"), shownCalendars);
    });
    m_caption->setWordWrap(true);  // the sheet keeps its width in every language
    m_caption->setFont(AppFont::pixelFont(11));
    followTextColor(m_caption, TextTone::muted);
    // Renaming passes on just a name and a symbol, so the caption about saving the shown calendars
    // would not apply.
    m_caption->setVisible(!editing);
    column->addWidget(m_caption);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = LanguageTexts::pushButton(QStringLiteral("キャンセル"), QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default and take over Return when they get the focus.
    // Switched off here, so that Return in the name field does not cancel.
    m_cancel->setAutoDefault(false);
    m_save = LanguageTexts::pushButton(QStringLiteral("保存"), QStringLiteral("Save"), this);
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    const auto updateSave = [this] { m_save->setEnabled(!trimmedOfSpacesAndTabs(m_name->text()).isEmpty()); };
    // The field got its text before the connection below existed, so the state of Save is worked
    // out once by hand: disabled for the empty name of a new set.
    updateSave();
    connect(m_name, &QLineEdit::textChanged, this, [this, updateSave](const QString& text) {
        updateSave();
        // The text goes out untrimmed, so the draft mirrors the field exactly; saveSheet() trims
        // it.
        Q_EMIT nameEdited(text);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // This only emits a signal. The dialog stays open until the menu has found the name usable and
    // closes it.
    connect(m_save, &QPushButton::clicked, this, &CalendarSetNameSheet::saveRequested);
    // Return in the name field presses the default button, Save, while it is enabled.
}

// Null for a symbol outside the grid, so callers have to check the result.
QAbstractButton* CalendarSetNameSheet::symbolButton(const QString& symbol) const {
    for (QAbstractButton* button : m_symbols->buttons()) {
        if (button->objectName() == symbol) {
            return button;
        }
    }
    return nullptr;
}
