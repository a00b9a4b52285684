// The document import sheet and its review list, driven offscreen over a state on the fake Google
// server: what each state shows, the keys, the dismissal, and the rows changed in place.
#include "views/document_import/document_import_view.h"
#include "services/document_text_reader.h"
#include "state/event_changes_fixture.h"
#include "support/gate.h"
#include "support/named_child.h"
#include "support/patience.h"
#include "support/patient_document_reading.h"
#include "support/shared_document_reader.h"
#include "support/source_tree.h"
#include "views/document_import/import_candidate_model.h"
#include "views/document_import/import_review_list.h"
#include "views/style/color_dot.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace document_import_view_test {

namespace {

// Drives the sheet as a user would, with clicks and keys on widgets found by name, and checks both
// what it shows and what it changes in the application state. Some tests set the state directly,
// and the sheet must follow; others act on the sheet, and the state must change. Reads go through
// a shared document reader that a test can replace, and the file dialog is replaced by a function.
// Calls to the dismissal callback are counted over all the sheets a test opens, so the expected
// counts grow from sheet to sheet.
class DocumentImportViewTest : public EventChangesFixture {
protected:
    DocumentImportViewTest() {
        m_clock.set(tokyo(2024, 3, 1, 9));
        m_work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
        m_state = makeChangingState({m_work});
    }
    // The file chooser is static and would outlive the test, along with functions that capture the
    // test's local variables by reference, so it is cleared here.
    ~DocumentImportViewTest() override { DocumentImportView::setFileChooserForTesting({}); }

    // Replaces the sheet of an earlier call but keeps the dismissal count. State set before the
    // call decides what the new sheet shows first.
    DocumentImportView& open() {
        m_view = std::make_unique<DocumentImportView>(*m_state, [this] { ++m_dismissals; });
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        return *m_view;
    }
    template <typename Widget = QWidget>
    Widget* child(const char* name) const {
        return namedChild<Widget>(*m_view, name);
    }
    // isVisible() is also false when a parent is hidden, so this tells whether the widget's whole
    // page is showing.
    [[nodiscard]] bool shows(const char* name) const { return child(name)->isVisible(); }
    // The titles carry markup so that a test can see it shown as plain text. Days run from 10 to
    // 19 March and then repeat: candidate 12 falls on 12 March, and 300 candidates still give
    // valid dates. Each call makes new ids, so two lists never share a candidate.
    QList<DocumentEventExtractor::Candidate> candidates(int count) {
        QList<DocumentEventExtractor::Candidate> list;
        for (int i = 0; i < count; ++i) {
            ParsedEvent event;
            event.title = QStringLiteral("<b>Event %1</b>").arg(i);
            event.start = tokyo(2024, 3, 10 + i % 10, 14);
            event.end = event.start.addSecs(3600);
            event.detectedDate = true;
            list.append({QUuid::createUuid(), event, QStringLiteral("line %1").arg(i), true});
        }
        return list;
    }
    // The file is closed on return, so a reader sees all of its bytes and a script written this
    // way can be run.
    QString file(const QString& name, const QByteArray& bytes) {
        QFile out(m_files.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }

    CalendarInfo m_work;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<DocumentImportView> m_view;
    int m_dismissals = 0;
    QTemporaryDir m_files;
};

TEST_F(DocumentImportViewTest, TheContentAndFooterFollowTheImport) {
    open();
    EXPECT_TRUE(shows("webAddress"));
    EXPECT_TRUE(shows("close"));
    EXPECT_FALSE(shows("addSelected"));
    EXPECT_FALSE(shows("importError"));
    EXPECT_FALSE(child<QPushButton>("webImport")->isEnabled());
    child<QLineEdit>("webAddress")->setText(QStringLiteral(" \t "));
    EXPECT_FALSE(child<QPushButton>("webImport")->isEnabled()) << "blank is nothing to import";
    child<QLineEdit>("webAddress")->setText(QStringLiteral("example.com"));
    EXPECT_TRUE(child<QPushButton>("webImport")->isEnabled());

    m_state->importError = QStringLiteral("<i>Not found</i>");
    EXPECT_TRUE(shows("importError"));
    EXPECT_EQ(child<QLabel>("importError")->text(), QStringLiteral("<i>Not found</i>"));
    // With automatic format detection the label would render the tags instead of showing them.
    EXPECT_EQ(child<QLabel>("importError")->textFormat(), Qt::PlainText);

    // There are no candidates yet, so the progress text takes the place of the source chooser.
    m_state->importing = true;
    EXPECT_TRUE(shows("importProgressText"));
    EXPECT_FALSE(shows("webAddress"));

    // Candidates while `importing` is still true mean that they are being added: the footer is
    // already the review's, but its add button is off, so the same events can't be added twice.
    m_state->importCandidates = candidates(3);
    EXPECT_TRUE(shows("importProgressText")) << "an add under way";
    EXPECT_TRUE(shows("addSelected"));
    EXPECT_FALSE(child<QPushButton>("addSelected")->isEnabled());
    EXPECT_TRUE(shows("startOver"));
    EXPECT_TRUE(shows("cancel"));

    m_state->importing = false;
    EXPECT_TRUE(shows("importReviewList"));
    EXPECT_TRUE(shows("reviewImportError")) << "the message shows in the review as well";
    EXPECT_FALSE(shows("close"));
    EXPECT_TRUE(child<QPushButton>("addSelected")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("addSelected")->isDefault());
    // In a dialog, an auto-default button becomes the default one when it gets the focus, and
    // Return would then press it instead of the add button.
    for (const char* name : {"startOver", "cancel", "chooseFile", "webImport", "selectAll", "deselectAll"}) {
        EXPECT_FALSE(child<QPushButton>(name)->autoDefault()) << name << ": only the add is a default button";
    }
    // The candidates stay in the list but none is ticked, so the count reads 0 of 3 and there is
    // nothing to add.
    m_state->importCandidates.modify([](auto& list) {
        for (auto& candidate : list) {
            candidate.enabled = false;
        }
    });
    EXPECT_FALSE(child<QPushButton>("addSelected")->isEnabled());
    EXPECT_EQ(child<QLabel>("importCount")->text(), QStringLiteral("Adding 0 of 3"));

    // Starting over clears the candidates and the message in the state, while the address is text
    // of the field itself and survives. The sheet is not dismissed.
    QTest::mouseClick(child<QPushButton>("startOver"), Qt::LeftButton);
    EXPECT_TRUE(m_state->importCandidates->isEmpty());
    EXPECT_FALSE(m_state->importError->has_value());
    EXPECT_TRUE(shows("webAddress"));
    EXPECT_EQ(child<QLineEdit>("webAddress")->text(), QStringLiteral("example.com")) << "the address stays";
    EXPECT_EQ(m_dismissals, 0);
}

TEST_F(DocumentImportViewTest, ReturnAndEscape) {
    open();
    // Return in the field imports even a blank address; the state says what is wrong with it.
    child<QLineEdit>("webAddress")->setText(QStringLiteral("  "));
    // The button is disabled for a blank address, but Return in the field doesn't go through the
    // button.
    QTest::keyClick(child<QLineEdit>("webAddress"), Qt::Key_Return);
    EXPECT_EQ(m_state->importError.value(), QStringLiteral("That URL is not valid."));
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    EXPECT_EQ(m_dismissals, 0) << "Return adds nothing in the source chooser";
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    EXPECT_EQ(m_dismissals, 1);
    EXPECT_FALSE(m_view->isVisible());

    // Return in the review adds the ticked candidates and then dismisses the sheet.
    m_state->importCandidates = candidates(2);
    open();
    // Set after the sheet is open, so that only the writes of the add are counted: one for each of
    // the two candidates.
    mark();
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    // The add starts within the key press and finishes later, so the dismissal has to be waited
    // for.
    EXPECT_TRUE(m_state->importing.value());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_dismissals == 2; }, kTestPatienceMs));
    EXPECT_EQ(writesSinceMark().size(), 2);
    EXPECT_FALSE(m_state->importing.value());

    // Escape in the review, and closing the window, dismiss once each.
    m_state->importCandidates = candidates(1);
    open();
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    // Escape has already dismissed this sheet, raising the count from 2 to 3; closing it
    // afterwards must not make it 4.
    m_view->close();
    EXPECT_EQ(m_dismissals, 3);
}

TEST_F(DocumentImportViewTest, AnAddWithoutACalendarKeepsTheSheetOpenWithItsMessage) {
    m_state->calendars = QList<CalendarInfo>();
    m_state->importCandidates = candidates(2);
    open();
    QTest::mouseClick(child<QPushButton>("addSelected"), Qt::LeftButton);
    // A wrong dismissal could come a little later than the click, so the event loop runs for a
    // moment before the check that none came.
    QTest::qWait(20);
    EXPECT_EQ(m_dismissals, 0);
    EXPECT_TRUE(m_view->isVisible());
    EXPECT_TRUE(shows("reviewImportError"));
    EXPECT_EQ(child<QLabel>("reviewImportError")->text(),
              QStringLiteral("There is no calendar to add the events to."));
}

// Holds every read until the test opens its gate, so the read has surely not started when the sheet closes.
class GatedDocumentReader : public DocumentTextReader {
public:
    GatedDocumentReader() : DocumentTextReader(patientDocumentReading()) {}
    // Both parameters are taken by value, so they live in the coroutine's frame while it waits at
    // the gate, even after the caller's own objects are gone.
    QCoro::Task<DocumentReaderOutcome> readDocumentText(QString path,
                                                        QPointer<DocumentReaderStop> stop) override {
        co_await gate.wait();
        // The stop object is handed on only after the gate opens, so a stop requested during the
        // wait is already set when the real read begins.
        co_return co_await DocumentTextReader::readDocumentText(std::move(path), std::move(stop));
    }
    Gate gate;
};

// Whether the process `pid` has ended (a zombie that nobody here reaps counts as ended).
bool processEnded(pid_t pid) {
    // A line of this file looks like "1234 (sh) Z 1 ...", with the state letter right after the
    // name in brackets, so ") Z " marks a zombie. A file that can't be opened is taken to mean
    // that the process no longer exists.
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    return !status.open(QIODevice::ReadOnly) || status.readAll().contains(") Z ");
}

// A reader that spins with a helper of its own, and no time limit that a test would see: closing the
// sheet ends both at once, and the read ends without candidates or a message.
TEST_F(DocumentImportViewTest, ClosingDuringAReadEndsTheReaderAndWhatItStarted) {
    const QString pids = m_files.filePath(QStringLiteral("pids"));
    // `$$` is the shell's own process id and `$!` that of the sleep it started in the background.
    // Both are written to a .part file that is then renamed, so once `pids` exists it is complete.
    // The endless loop keeps the shell from finishing by itself.
    const QString spinning =
        file(QStringLiteral("spinning-reader"), "#!/bin/sh\nsleep 1000 &\necho $$ $! > '" + pids.toUtf8() +
                                                    ".part'\nmv '" + pids.toUtf8() + ".part' '" +
                                                    pids.toUtf8() + "'\nwhile :; do :; done\n");
    // A newly written file has no execute permission, and the script is started as a program.
    QFile::setPermissions(spinning, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DocumentTextReader::Settings settings;
    settings.readerProgram = spinning;
    settings.readerLimits.time = std::chrono::hours(1);
    DocumentTextReader reader(settings);
    // Declared after the reader, so the scope ends before the reader it refers to is destroyed.
    SharedDocumentReaderScope sharedReader(reader);
    const QString schedule = file(QStringLiteral("plan.txt"), "3/20 Open campus\n3/27 Concert");
    DocumentImportView::setFileChooserForTesting([&](QWidget*) { return std::optional<QString>(schedule); });
    open();
    QTest::mouseClick(child<QPushButton>("chooseFile"), Qt::LeftButton);
    // The file shows that both the shell and its helper are running; closing the sheet any earlier
    // would not test that both are ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(pids); }, kTestPatienceMs));
    QFile pidText(pids);
    ASSERT_TRUE(pidText.open(QIODevice::ReadOnly));
    const QList<QByteArray> numbers = pidText.readAll().trimmed().split(' ');
    ASSERT_EQ(numbers.size(), 2);
    const pid_t readerPid = pid_t(numbers[0].toInt());
    const pid_t helperPid = pid_t(numbers[1].toInt());
    // toInt() gives 0 for unreadable text, and kill() with 0 would signal the test's own process
    // group, so such a number must stop the test here.
    ASSERT_GT(readerPid, 0);
    ASSERT_GT(helperPid, 0);
    EXPECT_TRUE(m_state->importing.value());

    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    EXPECT_EQ(m_dismissals, 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_state->importing.value(); }, kTestPatienceMs))
        << "the read waited for its reader's time limit";
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return processEnded(readerPid) && processEnded(helperPid); }, kTestPatienceMs))
        << "the reader and its helper are ended";
    EXPECT_TRUE(m_state->importCandidates->isEmpty());
    EXPECT_FALSE(m_state->importError->has_value()) << "nothing to tell: the user closed the sheet";
    // Reached with a live process only when an expectation above has failed; it keeps a spinning
    // shell or a long sleep from outliving the test.
    for (const pid_t pid : {readerPid, helperPid}) {
        if (!processEnded(pid)) {
            ::kill(pid, SIGKILL);
        }
    }
    open();
    EXPECT_TRUE(shows("chooseFile")) << "the next sheet opens at the choice of a source";

    // An empty optional stands for a file dialog closed without a choice.
    DocumentImportView::setFileChooserForTesting([](QWidget*) { return std::nullopt; });
    QTest::mouseClick(child<QPushButton>("chooseFile"), Qt::LeftButton);
    EXPECT_FALSE(m_state->importing.value()) << "a cancelled choice changes nothing";
}

// Closed before the reader has even started: it is ended as it starts.
TEST_F(DocumentImportViewTest, ClosingBeforeTheReaderStartsEndsItAsItStarts) {
    GatedDocumentReader reader;
    SharedDocumentReaderScope sharedReader(reader);
    const QString schedule = file(QStringLiteral("plan.txt"), "3/20 Open campus\n3/27 Concert");
    DocumentImportView::setFileChooserForTesting([&](QWidget*) { return std::optional<QString>(schedule); });
    open();
    QTest::mouseClick(child<QPushButton>("chooseFile"), Qt::LeftButton);
    EXPECT_TRUE(m_state->importing.value());
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    // The read is still held at the gate after the sheet has closed, which is the order of events
    // this test is about.
    ASSERT_TRUE(reader.gate.hasWaiter());
    reader.gate.open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_state->importing.value(); }, kTestPatienceMs));
    // The file holds two dated lines, so a read that ignored the stop would leave candidates here.
    EXPECT_TRUE(m_state->importCandidates->isEmpty()) << "the file, readable at once, was not read";
    EXPECT_FALSE(m_state->importError->has_value());
}

// A document whose page tree loops makes its reader spin: the sheet shows the read under way while the
// window goes on working, and once the reader's time is up the read ends with its message.
TEST_F(DocumentImportViewTest, ADocumentThatMakesItsReaderSpinEndsWithItsMessage) {
    DocumentTextReader::Settings quick;
    // Short enough to wait for, yet long enough to count ticks: 3 seconds hold about 60 ticks of
    // 50 ms, and the test asks for more than 5.
    quick.readerLimits.time = std::chrono::seconds(3);
    DocumentTextReader reader(quick);
    SharedDocumentReaderScope sharedReader(reader);
    const QString looping = m_files.filePath(QStringLiteral("Looping.PDF"));
    // The sample's own name has no suffix, so it is copied under one that marks it as a PDF; the
    // capitals check that case doesn't matter.
    ASSERT_TRUE(QFile::copy(
        sourceTreePath(QStringLiteral("fuzz/findings/document_pdf/page-tree-names-itself-among-its-kids")),
        looping));
    DocumentImportView::setFileChooserForTesting([&](QWidget*) { return std::optional<QString>(looping); });
    open();
    int ticksWhileReading = 0;
    QTimer ticker;
    // Only ticks that arrive during the import count. A read that blocked the event loop would
    // hold the timer back, and the count would stay near zero.
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { ticksWhileReading += m_state->importing.value() ? 1 : 0; });
    ticker.start(50);
    QTest::mouseClick(child<QPushButton>("chooseFile"), Qt::LeftButton);
    EXPECT_TRUE(m_state->importing.value());
    EXPECT_TRUE(shows("importProgressText"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_state->importing.value(); }, kTestPatienceMs));
    EXPECT_GT(ticksWhileReading, 5) << "the window went on working during the read";
    EXPECT_TRUE(shows("importError"));
    EXPECT_EQ(
        child<QLabel>("importError")->text(),
        QStringLiteral("The file could not be read: it may be damaged, or reading it takes too long or too "
                       "much memory."));
    EXPECT_TRUE(m_state->importCandidates->isEmpty());
}

TEST_F(DocumentImportViewTest, RowsChangeInPlace) {
    m_state->importCandidates = candidates(300);
    open();
    auto* review = child<ImportReviewList>("importReviewList");
    // Checks the model's signals and indexes through every change below and aborts the test at the
    // first inconsistency.
    QAbstractItemModelTester tester(review->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The spies are attached after the sheet has opened, so the first filling of the list is not
    // counted.
    QSignalSpy resets(review->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(review->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy stateChanges(m_state.get(), &AppState::importChanged);

    QTest::mouseClick(child<QPushButton>("deselectAll"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>("importCount")->text(), QStringLiteral("Adding 0 of 300"));
    QTest::mouseClick(child<QPushButton>("selectAll"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>("importCount")->text(), QStringLiteral("Adding 300 of 300"));
    EXPECT_EQ(resets.size(), 0);
    // Each button changes all 300 rows with a single dataChanged, so two clicks give 2 signals and
    // not 600.
    EXPECT_EQ(changes.size(), 2) << "one range per change";
    EXPECT_EQ(stateChanges.size(), 2) << "each is one change of the state";

    // A click on a row's tick unticks that candidate only.
    QListView* list = review->candidateList();
    // visualRect() is in viewport coordinates, so the clicks go to the viewport and not to the
    // list itself. The point 26 pixels in and 14 down lies on the tick.
    const QRect row = list->visualRect(review->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 26, row.top() + 14));
    EXPECT_FALSE(m_state->importCandidates->at(1).enabled);
    EXPECT_TRUE(m_state->importCandidates->at(0).enabled);
    // The same height in the middle of the row: a tick that answered to the whole row would turn
    // candidate 1 on again.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.center().x(), row.top() + 14));
    EXPECT_FALSE(m_state->importCandidates->at(1).enabled) << "the text of a row is no tick";
    EXPECT_EQ(resets.size(), 0);

    m_state->importCandidates = candidates(2);
    // Changes within the list kept the model, and with it the view's place; only a replaced list
    // may reset it.
    EXPECT_EQ(resets.size(), 1) << "new candidates are a new list";
    EXPECT_EQ(review->model()->index(0, 0).data().toString(), QStringLiteral("<b>Event 0</b>"));
}

TEST_F(DocumentImportViewTest, DateTexts) {
    ParsedEvent event;
    event.start = tokyo(2024, 3, 10, 14, 5);
    event.end = event.start;
    // The time and PM are joined by a narrow no-break space (U+202F), so an ordinary space here
    // would fail the comparison.
    EXPECT_EQ(ImportCandidateModel::candidateDateText(event), QStringLiteral("Sun, Mar 10 2:05\u202fPM"));
    event.isAllDay = true;
    EXPECT_EQ(ImportCandidateModel::candidateDateText(event), QStringLiteral("Sun, Mar 10"));
    // The same event is formatted again after the language changes, so the text must follow the
    // current language and not one remembered from the first call.
    useLanguage(QStringLiteral("ja"));
    EXPECT_EQ(ImportCandidateModel::candidateDateText(event), QStringLiteral("3月10日(日)"));
}

TEST_F(DocumentImportViewTest, TheCalendarPickerOffersWritableCalendarsAndWritesOnlyAChoice) {
    CalendarInfo readOnly = googleCalendar(kB, kB, true, false, false);
    CalendarInfo team = googleCalendar(kA, QStringLiteral("team"));
    team.summary = QStringLiteral("Team");
    // A calendar without a colour must still get a dot, which is checked by its icon below.
    team.backgroundColorHex = std::nullopt;
    const CalendarInfo local =
        localCalendar(QStringLiteral("このコンピュータ"), QStringLiteral("home"), std::nullopt);
    // Team comes after the local calendar although it shares an account with Work, so a picker
    // that simply kept this order would split the account into two sections.
    m_state->calendars = QList<CalendarInfo>{m_work, readOnly, local, team};
    m_state->importCandidates = candidates(1);
    m_state->importTargetCalendarKey = QStringLiteral("gone@example.com::old");
    open();
    auto* picker = child<QComboBox>("importTargetCalendar");
    QStringList entries;
    for (int i = 0; i < picker->count(); ++i) {
        entries.append(picker->itemText(i));
    }
    // Entry 0 is the header of the first account, 1 and 2 are its calendars, 3 is the local
    // store's header and 4 its calendar. The indexes used below rely on this.
    EXPECT_EQ(entries, (QStringList{kA, QStringLiteral("Work"), QStringLiteral("Team"),
                                    QStringLiteral("This computer"), QStringLiteral("home")}))
        << "sections by account in the order they first appear, the local store's in the interface "
           "language; read-only calendars are not offered";
    auto* items = qobject_cast<QStandardItemModel*>(picker->model());
    ASSERT_NE(items, nullptr);
    EXPECT_FALSE(items->item(0)->isEnabled()) << "a section header is no choice";
    EXPECT_EQ(picker->itemData(2).toString(), team.calendarKey());
    // Equal cache keys mean that both are the same shared icon, so the dot is compared without
    // looking at pixels.
    EXPECT_EQ(picker->itemIcon(2).cacheKey(), ColorDot::image(std::nullopt).cacheKey());
    EXPECT_EQ(picker->currentIndex(), -1) << "a key of no offered calendar shows no choice";

    // Filling a combo box can move its current entry by itself. Such a move must not be written to
    // the state as if the user had chosen a calendar.
    m_state->calendars = QList<CalendarInfo>{m_work, local, team};  // filled again
    EXPECT_EQ(m_state->importTargetCalendarKey.value(), QStringLiteral("gone@example.com::old"))
        << "left unchanged";

    picker->setFocus();
    // With nothing selected, Down starts from the top and passes over the disabled header at 0,
    // landing on Work at 1.
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_EQ(m_state->importTargetCalendarKey.value(), m_work.calendarKey()) << "the user's choice";
    // The other direction: a key set in the state moves the picker to its calendar.
    m_state->importTargetCalendarKey = local.calendarKey();
    EXPECT_EQ(picker->currentText(), QStringLiteral("home"));
}

// The header's symbol stands as far from its title as in the other sheets' headers, in both directions.
TEST_F(DocumentImportViewTest, TheHeaderSymbolStandsApartFromItsTitle) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // Each direction gets a new sheet, so nothing of the first layout carries over to the
        // second.
        open();
        m_view->setLayoutDirection(direction);
        // The new direction takes effect in the geometry only once the pending layout events have
        // been handled.
        drainEvents();
        const QLabel* symbol = child<QLabel>("headerSymbol");
        const QLabel* title = nullptr;
        for (const QLabel* label : m_view->findChildren<QLabel*>()) {
            // The title label is recognised by its text, which equals the window title.
            if (label->text() == m_view->windowTitle()) {
                title = label;
            }
        }
        ASSERT_NE(title, nullptr);
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1: a symbol
        // ending at pixel 43 and a title starting at 54 are 54 - 43 - 1 = 10 apart. From right to
        // left the symbol stands to the right of the title, so the two change places.
        const int gap = direction == Qt::LeftToRight
                            ? title->geometry().left() - symbol->geometry().right() - 1
                            : symbol->geometry().left() - title->geometry().right() - 1;
        EXPECT_EQ(gap, 10) << (direction == Qt::LeftToRight ? "left to right" : "right to left");
    }
}

}  // namespace

}  // namespace document_import_view_test
