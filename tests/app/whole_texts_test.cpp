// No text is cut, in languages with longer words and other scripts: every label, button and placeholder
// of the main window (also at the largest text size), each sheet of the main window, the editor's date
// popover on its longest month, the calendar-set sheet, every settings tab and the tray window is shown
// whole (or says itself whole in its tool tip), at 1024 by 768.
#include "app/daymosaic_app.h"
#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "app/whole_app_fakes.h"
#include "logic/text_scale.h"
#include "state/state_fakes.h"
#include "support/locale_scopes.h"
#include "support/patience.h"
#include "support/temp_home.h"
#include "support/widget_tree_audit.h"
#include "views/calendar_set_menu.h"
#include "views/editor/event_date_field.h"
#include "views/editor/event_edit_view.h"
#include "views/menu_bar_window.h"
#include "views/settings_window.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>

namespace whole_texts_test {

namespace {

class WholeTextsTest : public StateFixture {
protected:
    TempHome m_home;
    HeadlessAppearanceController m_appearance;
    QuietMaintenance m_maintenance;

    // "<where>: <what cut>" for every text cut in the windows of the application in `code`.
    QStringList cutIn(const QString& code) {
        // Set before the application is built, so texts made in constructors are already in this
        // language; being declared first, it also outlasts the application.
        const InterfaceLanguage language(code);
        AppStateServices all = services();
        // Both pointers lead to fixture members, which outlive the application, a local of this
        // call.
        all.appearance = &m_appearance;
        all.maintenance = &m_maintenance;
        DaymosaicApp app(false, all);
        AppState& state = app.state();
        MainWindow& window = app.mainWindow();
        app.showMainWindow();
        window.resize(1024, 768);
        drainEvents();
        state.calendars = workAndHomeCalendars();
        drainEvents();

        QStringList cut;
        // Collects instead of failing, so one run reports every cut text with its place.
        const auto audit = [&cut](const QString& where, const QWidget* root) {
            for (const QString& text : cutTexts(root)) {
                cut.append(where + QStringLiteral(": ") + text);
            }
        };
        // Two sizes by five modes give ten audits of the main window for each language. The queued
        // events run before each, so that the layout is up to date when the texts are measured.
        for (const double scale : {TextScale::kStandard, TextScale::kLargest}) {
            state.fontScale = scale;
            for (const CalendarViewMode mode :
                 {CalendarViewMode::month, CalendarViewMode::week, CalendarViewMode::day,
                  CalendarViewMode::year, CalendarViewMode::agenda}) {
                state.switchViewMode(mode);
                drainEvents();
                audit(QStringLiteral("main window %1 at %2").arg(toRaw(mode)).arg(scale), &window);
            }
        }
        // Everything from here on is audited at the standard size only.
        state.fontScale = TextScale::kStandard;

        const QList<std::pair<QString, std::function<void()>>> sheets{
            {QStringLiteral("editor"), [&] { window.presentNewEventEditor(state.selectedDate.value()); }},
            {QStringLiteral("slot finder"), [&] { window.setShowingSlotFinder(true); }},
            {QStringLiteral("paste to event"), [&] { window.setShowingPasteToEvent(true); }},
            {QStringLiteral("import"), [&] { state.showImportSheet = true; }}};
        for (const auto& [name, open] : sheets) {
            open();
            // The sheet may open later than the call. EXPECT is used because ASSERT returns
            // without a value, which a function returning a list cannot do; the null check below
            // then skips to the next sheet.
            EXPECT_TRUE(
                QTest::qWaitFor([&window] { return window.modals().sheet() != nullptr; }, kTestPatienceMs));
            drainEvents();
            QDialog* sheet = window.modals().sheet();
            if (!sheet) {
                continue;
            }
            audit(name, sheet);
            // Only the editor sheet passes this cast; the others go straight to the reject.
            if (auto* editor = qobject_cast<EventEditView*>(sheet)) {
                QTest::mouseClick(editor->startField(), Qt::LeftButton);
                if (CalendarPopover* popover = editor->startField()->popover()) {
                    // Twelve months in a row cover every month name, so the longest one in any
                    // language is among them, whatever month the popover opens on.
                    for (int month = 0; month < 12; ++month) {
                        drainEvents();
                        audit(QStringLiteral("date popover ") + popover->titleLabel()->text(), popover);
                        popover->shiftMonth(1);
                    }
                    popover->close();
                }
            }
            // The old sheet must be gone before the next one is asked for, or the wait at the top
            // would be satisfied by it at once.
            sheet->reject();
            drainEvents();
        }
        if (auto* setMenu = window.findChild<CalendarSetMenu*>()) {
            setMenu->startNewSet();
            drainEvents();
            if (QDialog* sheet = setMenu->nameSheet()) {
                audit(QStringLiteral("calendar-set sheet"), sheet);
                sheet->reject();
            }
        }
        app.showSettingsWindow();
        SettingsWindow* settings = app.settingsWindowIfOpen();
        // With no settings window the condition is false at once and no tab is read.
        for (int tab = 0; settings && tab < settings->tabs().count(); ++tab) {
            settings->tabs().setCurrentIndex(tab);
            drainEvents();
            audit(QStringLiteral("settings tab %1").arg(tab), settings);
        }
        // The call toggles, so it shows the window only because nothing in this run has opened it
        // before.
        app.toggleMenuBarWindow(window.geometry().center());
        drainEvents();
        audit(QStringLiteral("tray window"), &app.menuBarWindow());
        return cut;
    }
};

TEST_F(WholeTextsTest, NoWindowCutsATextInLanguagesOfLongerWordsOrOtherScripts) {
    for (const char* code : {"en", "de", "fr", "ru", "el", "ar", "zh-Hans"}) {
        // Each language gets an application of its own, and EXPECT lets the remaining ones run
        // after a failure.
        const QStringList cut = cutIn(QString::fromLatin1(code));
        EXPECT_TRUE(cut.isEmpty()) << code << "\n" << cut.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace

}  // namespace whole_texts_test
