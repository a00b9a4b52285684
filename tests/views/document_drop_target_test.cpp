// Files dropped on a widget that has the document drop target: which drops are taken and what they
// start.
#include "views/document_import/document_drop_target.h"
#include "state/event_changes_fixture.h"
#include "support/patience.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace document_drop_target_test {

namespace {

// Sends hand-made drag-enter and drop events to a bare widget that carries the drop target, then
// watches the application state. A drop is judged twice: at once, by whether the two events were
// accepted, and later, by what the import leaves in the state. The import starts on a later turn
// of the event loop, so the tests let the loop run before reading its results.
class DocumentDropTargetTest : public EventChangesFixture {
protected:
    DocumentDropTargetTest() {
        m_state = makeChangingState({addGoogleCalendar(kA, kA, QStringLiteral("Work"))});
        new DocumentDropTarget(*m_state, &m_column);
        m_column.resize(400, 300);
    }
    // The file is flushed and closed as `out` goes out of scope, so its bytes are on disk before
    // the URL is dropped.
    QUrl file(const QString& name, const QByteArray& bytes) {
        QFile out(m_files.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return QUrl::fromLocalFile(out.fileName());
    }
    // The enter and the drop; whether each was accepted.
    std::pair<bool, bool> drop(const QList<QUrl>& urls) {
        // Both events only point to this data; sendEvent delivers them synchronously, before it
        // goes out of scope.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_column, &enter);
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_column, &dropped);
        return {enter.isAccepted(), dropped.isAccepted()};
    }
    void waitForImport() {
        // Lets a queued import begin. Without this turn `importing` could still be false and the
        // wait below would end at once.
        QTest::qWait(0);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_state->importing.value(); }, kTestPatienceMs));
    }

    QTemporaryDir m_files;
    QWidget m_column;
    std::unique_ptr<AppState> m_state;
};

TEST_F(DocumentDropTargetTest, ADocumentOpensTheSheetAndIsImported) {
    EXPECT_TRUE(m_column.acceptDrops());
    EXPECT_EQ(drop({file(QStringLiteral("Report.PDF"), "not really a PDF")}), std::make_pair(true, true));
    EXPECT_FALSE(m_state->showImportSheet.value()) << "on the next turn";
    waitForImport();
    EXPECT_TRUE(m_state->showImportSheet.value());
    EXPECT_EQ(m_state->importError.value(),
              QStringLiteral("No dated events were found. Try another file or page."))
        << "read as a PDF";
}

TEST_F(DocumentDropTargetTest, OnlyTheFirstLocalFileOfADropCounts) {
    // The link ends in .pdf, so its refusal rests on its not being a local file.
    const QUrl link(QStringLiteral("https://example.com/schedule.pdf"));
    EXPECT_EQ(drop({link}), std::make_pair(false, false)) << "a web link is no file";
    const QUrl first = file(QStringLiteral("first.txt"), "3/20 First");
    const QUrl second = file(QStringLiteral("second.txt"), "3/21 Second");
    EXPECT_EQ(drop({link, first, second}), std::make_pair(true, true));
    waitForImport();
    ASSERT_EQ(m_state->importCandidates->size(), 1);
    EXPECT_EQ(m_state->importCandidates->first().event.title, QStringLiteral("First"));
}

TEST_F(DocumentDropTargetTest, OtherFilesAndDropsDuringAnImportDoNothing) {
    for (const QString& name :
         {QStringLiteral("archive.zip"), QStringLiteral("table.xls"), QStringLiteral("Makefile")}) {
        EXPECT_EQ(drop({file(name, "x")}), std::make_pair(true, true)) << "accepted by the window";
    }
    // Nothing is expected to happen, so there is no condition to wait for, only a short time in
    // which a wrong import would show.
    QTest::qWait(20);
    EXPECT_FALSE(m_state->showImportSheet.value());
    EXPECT_FALSE(m_state->importError->has_value());

    m_state->importing = true;
    drop({file(QStringLiteral("late.txt"), "3/22 Late")});
    QTest::qWait(20);
    EXPECT_FALSE(m_state->showImportSheet.value());
    EXPECT_TRUE(m_state->importCandidates->isEmpty());
    m_state->importing = false;
}

}  // namespace

}  // namespace document_drop_target_test
