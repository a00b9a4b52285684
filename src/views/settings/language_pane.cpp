/*
 * Offers the interface languages twice, in a combo box and as a list of clickable rows. Both write
 * the chosen code to the shared LocaleSettings and do not mark the choice themselves. Its
 * selectionChanged signal calls refresh(), which sets the checkmarks, percentages and current
 * picker row from the stored selection, so the two views stay in step whichever was used. Picker
 * items and rows are matched to AppLanguage::all() by index, so they have to be added in that
 * order.
 */
#include "views/settings/language_pane.h"

#include "foundation/app_language.h"
#include "foundation/locale_settings.h"
#include "foundation/translation_tables.h"
#include "logic/language_completeness.h"
#include "views/settings/pane_widgets.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kLanguageMarkSize = 16;

// A flat button whose whole rectangle chooses the language; its parts let every click through.
QPushButton* languageRow(const AppLanguage& language, QWidget* parent) {
    // The mark and the completeness label stay empty here. refresh() looks them up by object name,
    // so the names below have to match the ones it uses.
    auto* row = new QPushButton(parent);
    row->setObjectName(QStringLiteral("languageRow"));
    row->setProperty("code", language.code);
    row->setFlat(true);
    // A push button takes its size hint from its own text and icon, both empty here, and not from
    // the layout inside it. The minimum height keeps the labels from being squeezed.
    row->setMinimumHeight(26);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(10);
    auto* mark = new QLabel(row);
    mark->setObjectName(QStringLiteral("mark"));
    QLabel* name = PaneWidgets::plainLabel(row);
    name->setObjectName(QStringLiteral("name"));
    name->setWordWrap(false);
    name->setText(language.native);
    auto* completeness = new QLabel(row);
    completeness->setObjectName(QStringLiteral("completeness"));
    for (QLabel* part : {mark, name, completeness}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    layout->addWidget(mark);
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addWidget(completeness);
    return row;
}

}  // namespace

LanguagePane::LanguagePane(AppState& state, QWidget* parent) : SettingsPane(state, parent) {
    setObjectName(QStringLiteral("language"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);

    QFormLayout* display = section(column, "displayLanguageSection", QStringLiteral("表示言語"),
                                   QStringLiteral("Display language"));
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("languagePicker"));
    // The empty code stands for following the system. It is stored like any other selection, and
    // refresh() finds this row by it.
    m_picker->addItem(QString(), QString());
    LanguageTexts::itemText(m_picker, 0, QStringLiteral("システムに従う"),
                            QStringLiteral("Use system setting"));
    // The separator counts as a row, so the first language gets index 2, the value of
    // kFirstLanguageRow.
    m_picker->insertSeparator(1);
    for (const AppLanguage& language : AppLanguage::all()) {
        // The text stays empty until refresh(), which builds it from the language's name and its
        // coverage.
        m_picker->addItem(QString(), language.code);
    }
    m_picker->setMaxVisibleItems(20);
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        LocaleSettings::shared().setSelection(m_picker->itemData(index).toString());
    });
    display->addRow(rowLabel(QStringLiteral("言語"), QStringLiteral("Language")), m_picker);
    display->addRow(
        caption("languageNote",
                QStringLiteral("選んだ言語にすぐ切り替わります。訳がまだ無い文言は英語で表示します。"),
                QStringLiteral("The app switches immediately. Text that has not been translated yet "
                               "appears in English.")));

    QFormLayout* available = section(column, "availableLanguagesSection", QStringLiteral("対応している言語"),
                                     QStringLiteral("Languages available"));
    for (const AppLanguage& language : AppLanguage::all()) {
        QPushButton* row = languageRow(language, this);
        connect(row, &QPushButton::clicked, this,
                [code = language.code] { LocaleSettings::shared().setSelection(code); });
        available->addRow(row);
        m_rows.append(row);
    }
    column->addStretch(1);
    connect(&LocaleSettings::shared(), &LocaleSettings::selectionChanged, this, &LanguagePane::refresh);
    // Fills in the texts and marks for the first time. It comes last because it needs the picker
    // and all the rows.
    refresh();
}

void LanguagePane::refresh() {
    const QList<AppLanguage>& languages = AppLanguage::all();
    const QString& selection = LocaleSettings::shared().selection();
    // The colours are fetched anew at each refresh, so the marks are drawn with the current ones.
    const QColor muted = mutedTextColor(this);
    const QColor accent = namedColor(NamedColor::controlAccent, this);
    for (int i = 0; i < languages.size(); ++i) {
        const AppLanguage& language = languages[i];
        // Computed once per language for the process; the picker and the list share it.
        const double coverage = translationCoverage(language.code);
        // Language 0 is picker row 2 and language 3 is row 5, while the list below has no such
        // offset.
        m_picker->setItemText(kFirstLanguageRow + i, languageOptionLabel(language.native, coverage));
        QAbstractButton* row = m_rows[i];
        const bool chosen = selection == language.code;
        row->setProperty("chosen", chosen);
        // Drawn for the screen's pixel ratio, so the mark stays sharp on scaled displays.
        row->findChild<QLabel*>(QStringLiteral("mark"))
            ->setPixmap(
                symbolPixmap(chosen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                             kLanguageMarkSize, chosen ? accent : muted, devicePixelRatioF()));
        auto* completeness = row->findChild<QLabel*>(QStringLiteral("completeness"));
        completeness->setText(completenessText(coverage));
        PaneWidgets::caption(completeness, TextTone::muted);
    }
    // The selection comes from the settings here, so moving the picker to it is not announced as a
    // change.
    const QSignalBlocker blocker(m_picker);
    // An empty selection finds the system row at index 0. An unknown code gives -1, and the picker
    // then shows nothing.
    m_picker->setCurrentIndex(m_picker->findData(selection));
}
