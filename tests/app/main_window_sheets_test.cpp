// The import and paste-to-event sheets with their real contents in the main window, and a file dropped
// on the window's detail column.
#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "state/event_changes_fixture.h"
#include "support/patience.h"
#include "views/document_import/document_import_view.h"
#include "views/paste_to_event/paste_to_event_view.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace main_window_sheets_test {

namespace {

// Checks that the import and paste sheets open and close as values in the state change. The
// constructor prepares the state, builds the window over it, hands the window's modals makers that
// create the real views, and shows the window last. The tests then change a flag or a counter, or
// send drag events, and look at the resulting dialog; a click or key press in the dialog is
// followed back into the state and the window's editor values.
class MainWindowSheetsTest : public EventChangesFixture {
protected:
    MainWindowSheetsTest() {
        m_state = makeChangingState({addGoogleCalendar(kA, kA, QStringLiteral("Work"))});
        // A nonzero count that is already there when the window is built lets a test tell a sheet
        // opened by a change of the count from one opened by its mere value.
        m_state->pasteToEventRequest = 4;  // from before the window
        m_window = std::make_unique<MainWindow>(*m_state);
        MainWindowModals::Makers makers;
        makers.documentImport = [](AppState& state, MainWindowModals::Dismissal onDismiss, QWidget* parent) {
            return new DocumentImportView(state, std::move(onDismiss), parent);
        };
        makers.pasteToEvent = [](AppState& state, std::function<void(const ParsedEvent&)> onOpenEditor,
                                 MainWindowModals::Dismissal onDismiss, QWidget* parent) {
            return new PasteToEventView(state, std::move(onOpenEditor), std::move(onDismiss), parent);
        };
        // The makers go in before a test asks for a sheet, since they supply its contents.
        modals().setMakers(std::move(makers));
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    MainWindowModals& modals() { return m_window->modals(); }
    // Gives null when the sheet that is up is of another kind, so a test can use it both to fetch
    // a sheet and to check that it is absent.
    QDialog* shown(MainWindowModals::Sheet kind) {
        return modals().shownSheet() == kind ? modals().sheet() : nullptr;
    }
    QDialog* importSheet() { return shown(MainWindowModals::Sheet::documentImport); }
    QDialog* pasteSheet() { return shown(MainWindowModals::Sheet::pasteToEvent); }

    std::unique_ptr<AppState> m_state;
    // Declared after the state it is built over, so that it is destroyed first.
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowSheetsTest, TheImportSheetFollowsItsFlagAndItsDismissalClearsTheImport) {
    EXPECT_EQ(importSheet(), nullptr);
    m_state->openImportSheet();
    // QPointer turns null when the dialog is deleted, which lets the test tell a deleted sheet
    // from a hidden one.
    QPointer<QDialog> sheet = importSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    ParsedEvent event;
    event.title = QStringLiteral("Party");
    event.start = tokyo(2024, 3, 20, 18);
    event.end = event.start;
    // The candidates, the error and the result all get a value first, so the checks after the
    // dismissal show which are cleared and which stays.
    m_state->importCandidates = QList<DocumentEventExtractor::Candidate>{
        {QUuid::createUuid(), event, QStringLiteral("3/20 Party"), true}};
    m_state->importError = QStringLiteral("message");
    m_state->importResult = QStringLiteral("kept");
    // QDialog answers Escape with reject(), so this is a dismissal by the user and not a change of
    // the flag.
    QTest::keyClick(sheet.data(), Qt::Key_Escape);
    EXPECT_FALSE(m_state->showImportSheet.value());
    EXPECT_TRUE(m_state->importCandidates->isEmpty());
    EXPECT_FALSE(m_state->importError->has_value());
    EXPECT_EQ(m_state->importResult.value(), QStringLiteral("kept"));
    // Even with zero milliseconds qWait() delivers deferred deletions, which a plain
    // processEvents() may leave waiting.
    QTest::qWait(0);
    EXPECT_TRUE(sheet.isNull()) << "closed and gone";

    // A flag put back by someone else closes the sheet without clearing anything.
    m_state->openImportSheet();
    sheet = importSheet();
    // Set once the sheet is up, so that nothing but its closing could remove it.
    m_state->importError = QStringLiteral("still here");
    m_state->showImportSheet = false;
    QTest::qWait(0);
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(m_state->importError.value(), QStringLiteral("still here"));
}

TEST_F(MainWindowSheetsTest, EveryLaterPasteRequestOpensThePasteSheet) {
    EXPECT_EQ(pasteSheet(), nullptr) << "the request from before the window opens nothing";
    // The text is on the clipboard before the request, as nothing else here hands it to the sheet;
    // the title checked below comes from its subject line.
    QGuiApplication::clipboard()->setText(QStringLiteral("Subject: Budget review\nTomorrow 3pm"));
    // The count goes from 4 to 5. A request is a step of the count, so a later one needs another
    // step and no reset in between.
    m_state->pasteToEventRequest = m_state->pasteToEventRequest.value() + 1;
    QPointer<QDialog> sheet = pasteSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());

    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("editDetails")), Qt::LeftButton);
    EXPECT_EQ(pasteSheet(), nullptr) << "the sheet closes before the editor is asked for";
    // Asserted, because the next line reads through the optional.
    ASSERT_TRUE(m_window->editor().prefill.has_value());
    EXPECT_EQ(m_window->editor().prefill->title, QStringLiteral("Budget review"));
    EXPECT_TRUE(m_window->editor().showingEditor);
    QTest::qWait(0);
    EXPECT_TRUE(sheet.isNull());
    // Without an editor maker the editor's flag goes back down once it may open.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_window->editor().showingEditor; }, kTestPatienceMs));

    m_state->pasteToEventRequest = m_state->pasteToEventRequest.value() + 1;
    sheet = pasteSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(pasteSheet(), nullptr);
}

TEST_F(MainWindowSheetsTest, ADocumentDroppedOnTheWindowIsImportedInTheSheet) {
    QTemporaryDir dir;
    QFile schedule(dir.filePath(QStringLiteral("Schedule.TXT")));
    ASSERT_TRUE(schedule.open(QIODevice::WriteOnly));
    // Two dated lines give the two candidates awaited below.
    schedule.write("3/20 Open campus\n3/27 Concert\n");
    // Closing flushes the text to disk before the import reads the file.
    schedule.close();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(schedule.fileName())});
    QWidget* detail = m_window->findChild<QWidget*>(QStringLiteral("detailColumn"));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->acceptDrops());
    // The entry and the drop are sent straight to the column, in the order of a real drag, so no
    // platform drag has to run.
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(detail, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(detail, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The candidates may arrive after the drop has been handled, so the test polls for them before
    // it looks at the sheet.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_state->importCandidates->size() == 2; }, kTestPatienceMs));
    ASSERT_NE(importSheet(), nullptr);
    EXPECT_TRUE(importSheet()->findChild<QWidget*>(QStringLiteral("importReviewList"))->isVisible());
}

}  // namespace

}  // namespace main_window_sheets_test
