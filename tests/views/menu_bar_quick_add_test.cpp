// Quick add in the tray window over a state object with the real local store in a temporary folder, a
// fixed clock and dictation played by fakes: what a sentence creates, the field emptied at once and the
// sentence back after a failure, access to the tasks asked for on the first task, and dictation.
#include "views/menu_bar/menu_bar_quick_add.h"
#include "support/patience.h"

#include "quick_entry_fixture.h"
#include "services/event_text_parser.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace menu_bar_quick_add_test {

namespace {

// The real parser, recording what it is handed.
class RecordingParser final : public EventTextParser {
public:
    struct Call {
        QString text;
        int duration = 0;
    };
    // Mutable because the parser's methods are const and still have to record their calls.
    mutable QList<Call> calls;

    // Like the two overrides below, notes the text and the length and then hands everything to the
    // real parser, so the tests see real results. The list does not tell which of the three
    // methods was called.
    [[nodiscard]] ParsedEvent parse(const QString& text, const QDateTime& reference,
                                    const AppCalendar& calendar, int defaultDurationMinutes) const override {
        calls.append({text, defaultDurationMinutes});
        return m_real.parse(text, reference, calendar, defaultDurationMinutes);
    }
    [[nodiscard]] ParsedEvent parseForDay(const QString& text, const QDateTime& reference,
                                          const AppCalendar& calendar, int defaultDurationMinutes,
                                          const QDateTime& day) const override {
        calls.append({text, defaultDurationMinutes});
        return m_real.parseForDay(text, reference, calendar, defaultDurationMinutes, day);
    }
    [[nodiscard]] ParsedEvent parseWithoutGuests(const QString& text, const QDateTime& reference,
                                                 const AppCalendar& calendar,
                                                 int defaultDurationMinutes) const override {
        calls.append({text, defaultDurationMinutes});
        return m_real.parseWithoutGuests(text, reference, calendar, defaultDurationMinutes);
    }

private:
    NaturalLanguageTextParser m_real;
};

class MenuBarQuickAddTest : public QuickEntryFixture {
protected:
    // Destroyed before the inherited state object, to which the block is given a reference.
    std::unique_ptr<MenuBarQuickAdd> m_block;
    RecordingParser m_parser;

    MenuBarQuickAddTest() { EventTextParser::setShared(&m_parser); }
    // The body runs before the members are destroyed, so the shared pointer is cleared while
    // m_parser is still alive.
    ~MenuBarQuickAddTest() override { EventTextParser::setShared(nullptr); }

    // Tests set up their fakes before calling this. The state comes first because the block is
    // built on it, and the block is shown because isVisible() is false for children of a hidden
    // widget. An empty list leaves no calendar to create events in.
    void makeBlock(const QList<CalendarInfo>& calendars) {
        m_state = makeState(calendars);
        m_block = std::make_unique<MenuBarQuickAdd>(
            *m_state, dictation(std::make_unique<FakeAudioInput>(m_microphone)));
        m_block->show();
    }
    [[nodiscard]] QLineEdit& field() const {
        return *m_block->findChild<QLineEdit*>(QStringLiteral("textField"));
    }
    [[nodiscard]] QToolButton& button(const char* name) const {
        return *m_block->findChild<QToolButton*>(QLatin1String(name));
    }
    // Types and presses Return; returns how the creation it started ended.
    bool submitAndWait(const QString& text) {
        // The spy must exist before the key press, or a creation that ends at once would be
        // missed.
        QSignalSpy finished(m_block.get(), &MenuBarQuickAdd::creationFinished);
        field().setText(text);
        QTest::keyClick(&field(), Qt::Key_Return);
        // wait() only notices signals emitted after it is called, so the spy is checked first;
        // otherwise a creation already finished would run into the timeout.
        EXPECT_TRUE(!finished.isEmpty() || finished.wait(kTestPatienceMs)) << text.toStdString();
        // A timeout also returns false, but the expectation above has then failed already, so it
        // cannot pass for an expected failure.
        return !finished.isEmpty() && finished.first().first().toBool();
    }
};

TEST_F(MenuBarQuickAddTest, ATrimmedSentenceIsParsedWithTheDefaultLengthAndBecomesAnEvent) {
    const CalendarInfo local = grantedLocalCalendar();
    makeBlock({local});
    m_state->defaultEventDurationMinutes = 30;
    QSignalSpy finished(m_block.get(), &MenuBarQuickAdd::creationFinished);
    QStringList fieldWhenCreated;
    // Notes the field's text at each change of the events. The first entry therefore shows what
    // the field held when the new event appeared.
    QObject::connect(m_state.get(), &AppState::eventsChanged, m_block.get(),
                     [this, &fieldWhenCreated] { fieldWhenCreated.append(field().text()); });
    // Wide spaces (U+3000) and a tab surround the sentence; the parser must receive it without
    // them but with the place after the @ intact.
    field().setText(QStringLiteral("\u3000明日15時 会議 @渋谷\u3000\t"));
    button("submitButton").click();
    // Checked straight after the click, with no waiting: the field is emptied within the click
    // itself, and the sentence has been parsed once by then.
    EXPECT_TRUE(field().text().isEmpty());
    ASSERT_EQ(m_parser.calls.size(), 1);
    EXPECT_EQ(m_parser.calls.first().text, QStringLiteral("明日15時 会議 @渋谷"));
    EXPECT_EQ(m_parser.calls.first().duration, 30);
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(kTestPatienceMs));
    EXPECT_TRUE(finished.first().first().toBool());
    ASSERT_FALSE(fieldWhenCreated.isEmpty());
    EXPECT_TRUE(fieldWhenCreated.first().isEmpty()) << "emptied before the event existed";
    ASSERT_EQ(m_state->events->size(), 1);
    EXPECT_EQ(m_state->events->first().summary, QStringLiteral("会議"));
    // "Tomorrow at 15" gives 5 March 15:00, so the fixed clock stands on 4 March. The default of
    // 30 minutes sets the end at 15:30.
    EXPECT_EQ(m_state->events->first().start, tokyo(2024, 3, 5, 15));
    EXPECT_EQ(m_state->events->first().end, tokyo(2024, 3, 5, 15, 30));
    EXPECT_EQ(m_block->mode(), MenuBarQuickAdd::Mode::event) << "the mode stays";
}

TEST_F(MenuBarQuickAddTest, BlankTextCannotBeSubmitted) {
    makeBlock({grantedLocalCalendar()});
    field().setText(QStringLiteral(" \t\u3000"));
    EXPECT_FALSE(button("submitButton").isEnabled()) << "spaces alone";
    // Return does not go through the button, so the disabled button alone would not prove that
    // blank text is held back.
    QTest::keyClick(&field(), Qt::Key_Return);
    // Gives any queued work a chance to run before checking that nothing happened.
    QCoreApplication::processEvents();
    EXPECT_EQ(field().text(), QStringLiteral(" \t\u3000")) << "the field keeps its content";
    EXPECT_TRUE(m_parser.calls.isEmpty());
    field().setText(QStringLiteral("x"));
    EXPECT_TRUE(button("submitButton").isEnabled());
}

TEST_F(MenuBarQuickAddTest, AFailedCreationPutsTheSentenceBackWithTheMessage) {
    // Access to the tasks will be refused. It plays no part in the first failure, which comes from
    // having no calendar.
    m_reminders.refuse = true;
    makeBlock({});
    EXPECT_FALSE(submitAndWait(QStringLiteral("明日10時 打ち合わせ")));
    EXPECT_EQ(field().text(), QStringLiteral("明日10時 打ち合わせ"))
        << "no calendar: the sentence comes back";
    EXPECT_EQ(m_state->errorMessage.value(),
              QStringLiteral("予定を作成できるカレンダーがありません。アカウントを接続してください。"));

    m_block->setMode(MenuBarQuickAdd::Mode::task);
    // Clears the first failure's message so that the one read below can only come from the task.
    m_state->errorMessage = std::nullopt;
    EXPECT_FALSE(submitAndWait(QStringLiteral("牛乳を買う")));
    EXPECT_EQ(field().text(), QStringLiteral("牛乳を買う"));
    EXPECT_EQ(m_state->errorMessage.value(), QStringLiteral("タスクを保存できませんでした。"));
    EXPECT_EQ(m_reminders.accessRequests, 1) << "asked, refused, and the save still tried";
    EXPECT_FALSE(m_state->remindersAuthorized.value());
    // Passes when the store is empty; otherwise each task found there is reported by its title.
    for (const ReminderItem& item : awaitTask(m_reminderService.fetch())) {
        ADD_FAILURE() << "in the store: " << item.title.toStdString();
    }

    // Newer typing in the field stays when the failure comes in.
    m_reminders.saveGate = std::make_shared<Gate>();
    QSignalSpy finished(m_block.get(), &MenuBarQuickAdd::creationFinished);
    field().setText(QStringLiteral("来週 旅行"));
    QTest::keyClick(&field(), Qt::Key_Return);
    field().setText(QStringLiteral("新しい文"));
    m_reminders.saveGate->open();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(kTestPatienceMs));
    // The failed sentence must not overwrite what was typed meanwhile.
    EXPECT_EQ(field().text(), QStringLiteral("新しい文"));
}

TEST_F(MenuBarQuickAddTest, TheFirstTaskAsksForAccessTurnsTheTasksOnAndLandsInTheStore) {
    makeBlock({});
    m_block->setMode(MenuBarQuickAdd::Mode::task);
    // Switched off beforehand, so that finding it on afterwards shows the creation did it.
    m_state->showReminders = false;
    EXPECT_TRUE(m_state->remindersNotDetermined.value());
    EXPECT_TRUE(submitAndWait(QStringLiteral("金曜 資料提出")));
    EXPECT_EQ(m_reminders.accessRequests, 1);
    EXPECT_TRUE(m_state->remindersAuthorized.value());
    EXPECT_FALSE(m_state->remindersNotDetermined.value());
    EXPECT_TRUE(m_state->showReminders.value());
    const QList<ReminderItem> stored = awaitTask(m_reminderService.fetch());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().title, QStringLiteral("資料提出"));
    // The Friday after Monday 4 March is the 8th. The day word goes into the due date and is gone
    // from the title.
    EXPECT_EQ(stored.first().due, tokyo(2024, 3, 8));

    EXPECT_TRUE(submitAndWait(QStringLiteral("明日18時 電話")));
    EXPECT_EQ(m_reminders.accessRequests, 1) << "granted now: not asked again";
    EXPECT_EQ(m_state->reminders->size(), 2);
}

TEST_F(MenuBarQuickAddTest, DictationReplacesTypedTextAndASubmitStopsIt) {
    // The labels below are compared in English, and the dictated sentence is English too.
    InterfaceLanguage english(QStringLiteral("en"));
    makeBlock({grantedLocalCalendar()});
    auto* listening = m_block->findChild<QLabel*>(QStringLiteral("listeningLabel"));
    field().setText(QStringLiteral("typed"));
    button("micButton").click();
    ASSERT_TRUE(m_block->dictation().isRecording());
    EXPECT_TRUE(listening->isVisible());
    EXPECT_EQ(listening->text(), QStringLiteral("Listening… tap the mic again to stop"));
    EXPECT_EQ(button("micButton").toolTip(), QStringLiteral("Stop recording"));
    EXPECT_EQ(field().text(), QStringLiteral("typed")) << "an empty transcript keeps the typed text";

    // The recognition exists only once recording has begun, so it is fetched after the click.
    FakeRecognition& recognition = *m_recognizer->recognitions.first();
    recognition.report(QStringLiteral("lunch tomorrow at 1pm"), false);
    EXPECT_EQ(field().text(), QStringLiteral("lunch tomorrow at 1pm"));
    // Submits the dictated text that is already in the field while the recording is still running.
    EXPECT_TRUE(submitAndWait(field().text()));
    EXPECT_FALSE(m_block->dictation().isRecording()) << "stopped by the submit";
    EXPECT_TRUE(recognition.cancelled);
    EXPECT_FALSE(listening->isVisible());
    EXPECT_EQ(button("micButton").toolTip(), QStringLiteral("Dictate"));
    ASSERT_EQ(m_state->events->size(), 1);
    // "Tomorrow at 1pm" is 13:00 on 5 March by the fixed clock.
    EXPECT_EQ(m_state->events->first().start, tokyo(2024, 3, 5, 13));
}

TEST_F(MenuBarQuickAddTest, WithoutARecognizerTheFirstClickHidesTheMicrophone) {
    // Set before the block is made, yet the button is visible at first: the lack of a recogniser
    // shows only when dictation is tried.
    m_recognizer->available = false;  // Japanese: no recogniser on this system
    makeBlock({});
    ASSERT_TRUE(button("micButton").isVisible());
    button("micButton").click();
    EXPECT_FALSE(button("micButton").isVisible());
    // The button disappears quietly, without an error message.
    EXPECT_FALSE(m_state->errorMessage->has_value());
}

}  // namespace

}  // namespace menu_bar_quick_add_test
