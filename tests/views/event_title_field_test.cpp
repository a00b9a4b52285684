// The title field with synthetic input-method events: what it reports while a composition runs and
// when it is committed, Return and Escape, text set by its owner, the delayed focus and the ellipsis.
#include "views/editor/event_title_field.h"
#include "support/patience.h"
#include "support/settable_clock.h"

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace event_title_field_test {

namespace {

// Drives one title field with key presses and hand-built input-method events, and compares what it
// signals with what it shows. Each test gets a fresh, exposed and activated window whose title
// field has asked for the focus, with a plain line edit beside it to take the focus away.
// `compose` plays one step of a composition, and `FieldSpies` records the field's five signals
// from the moment it is made, so it is created before the input it should see. Time passes for the
// delayed focus only as the test sets its clock and calls `runDueDelays`.
class EventTitleFieldTest : public ::testing::Test {
protected:
    EventTitleFieldTest() {
        auto* layout = new QVBoxLayout(&m_window);
        m_field = new EventTitleField(false, &m_window);
        m_other = new QLineEdit(&m_window);
        layout->addWidget(m_field);
        layout->addWidget(m_other);
        m_window.resize(300, 80);
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_window.activateWindow();
        m_field->setFocus();
    }

    // One step of a composition: the unconverted text `preedit`, and `commit` committed before it.
    void compose(const QString& preedit, const QString& commit = {}) {
        // The Cursor attribute puts the caret behind the last unconverted character, and its
        // length of 1 keeps it visible. An empty `preedit` leaves no composition open: with a
        // commit it is accepted, without one it is given up.
        QInputMethodEvent event(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor,
                                                                       int(preedit.size()), 1, QVariant())});
        if (!commit.isEmpty()) {
            event.setCommitString(commit);
        }
        // sendEvent delivers at once, so the field has handled the step when `compose` returns and
        // no turn of the event loop is needed.
        QApplication::sendEvent(m_field, &event);
    }
    // Takes the first argument of each recorded emission, oldest first, so a comparison with a
    // list checks the number and the order of the signals as well as their texts.
    static QStringList texts(const QSignalSpy& spy) {
        QStringList found;
        for (const QList<QVariant>& arguments : spy) {
            found.append(arguments.value(0).toString());
        }
        return found;
    }

    QDialog m_window;
    // Both edits are children of `m_window`, which deletes them; these pointers own nothing.
    EventTitleField* m_field = nullptr;
    QLineEdit* m_other = nullptr;
};

// One spy for each signal. A spy counts only what is emitted after it was connected, so text typed
// earlier is missing from it.
class FieldSpies {
public:
    explicit FieldSpies(EventTitleField* field)
        : written(field, &EventTitleField::textWritten),
          committed(field, &EventTitleField::committedChange),
          ended(field, &EventTitleField::editingEnded),
          submitted(field, &EventTitleField::submitted),
          cancelled(field, &EventTitleField::cancelled) {}
    QSignalSpy written;
    QSignalSpy committed;
    QSignalSpy ended;
    QSignalSpy submitted;
    QSignalSpy cancelled;
};

TEST_F(EventTitleFieldTest, TypingReportsEachChangeAndACompositionOnlyWhenItIsCommitted) {
    FieldSpies spies(m_field);
    QTest::keyClicks(m_field, QStringLiteral("L"));
    EXPECT_EQ(texts(spies.written), QStringList{"L"});
    EXPECT_EQ(texts(spies.committed), QStringList{"L"});

    compose(QStringLiteral("か"));
    compose(QStringLiteral("かい"));
    compose(QStringLiteral("会"));
    EXPECT_TRUE(m_field->isComposing());
    // text() leaves the unconverted part out, whereas textWritten has already carried it three
    // times, once for each step.
    EXPECT_EQ(m_field->text(), QStringLiteral("L"));
    EXPECT_EQ(texts(spies.written), (QStringList{"L", "Lか", "Lかい", "L会"}))
        << "the owner sees what is on screen, the unconverted part too";
    EXPECT_EQ(texts(spies.committed), QStringList{"L"}) << "nothing committed while composing";

    // An empty preedit together with a commit string closes the composition. The three steps
    // before it added nothing to `committed`, so its second entry is the whole converted word.
    compose(QString(), QStringLiteral("会議"));
    EXPECT_FALSE(m_field->isComposing());
    EXPECT_EQ(texts(spies.committed), (QStringList{"L", "L会議"})) << "the commit is one change";
    EXPECT_EQ(texts(spies.written).last(), QStringLiteral("L会議"));

    // A commit that leaves a new composition open is not committed yet.
    compose(QStringLiteral("の"), QStringLiteral("室"));
    // Still the two entries from before: 室 is now in the text, but の keeps a composition open and
    // holds the report back.
    EXPECT_EQ(texts(spies.committed).size(), 2);
    EXPECT_EQ(texts(spies.written).last(), QStringLiteral("L会議室の"));
    // Given up: the text without it is the committed text.
    compose(QString());
    EXPECT_EQ(texts(spies.committed).last(), QStringLiteral("L会議室"));
}

TEST_F(EventTitleFieldTest, ReturnAndEscapeAreTheFieldsOutsideACompositionOnly) {
    FieldSpies spies(m_field);
    QTest::keyClicks(m_field, QStringLiteral("Plan"));
    // An open composition, so that the next two keys belong to the input method and not to the
    // field.
    compose(QStringLiteral("か"));
    QTest::keyClick(m_field, Qt::Key_Return);
    QTest::keyClick(m_field, Qt::Key_Escape);
    EXPECT_TRUE(spies.submitted.isEmpty());
    EXPECT_TRUE(spies.cancelled.isEmpty());
    EXPECT_TRUE(m_window.isVisible()) << "Escape during a composition does not reach the dialog";

    // The commit ends the composition; from here the same two keys are the field's own.
    compose(QString(), QStringLiteral("会"));
    QTest::keyClick(m_field, Qt::Key_Return);
    EXPECT_EQ(spies.submitted.size(), 1);
    EXPECT_TRUE(m_field->hasFocus()) << "Return does not end editing";
    EXPECT_TRUE(spies.ended.isEmpty());
    // The keypad's Enter has a key code of its own and must submit just as Return does.
    QTest::keyClick(m_field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(spies.submitted.size(), 2);
    QTest::keyClick(m_field, Qt::Key_Escape);
    EXPECT_EQ(spies.cancelled.size(), 1);
    EXPECT_TRUE(m_window.isVisible()) << "the owner decides what Escape does";

    // Another control taking the focus ends editing.
    m_other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(spies.ended.size(), 1);
}

TEST_F(EventTitleFieldTest, TheOwnersTextKeepsTheCaretAndWaitsForAComposition) {
    FieldSpies spies(m_field);
    QTest::keyClicks(m_field, QStringLiteral("Lunch tomorrow 12:00"));
    m_field->setCursorPosition(10);
    // Selects the characters from 2 up to 7, which moves the caret from 10 to the selection's end
    // at 7. That 7 is what the next owner's text has to keep.
    m_field->setSelection(2, 5);
    // Outside a composition each typed character is reported once as written and once as
    // committed, so this one number serves as the baseline for both spies below.
    const qsizetype reports = spies.written.size();

    m_field->setOwnerText(QStringLiteral("Lunch at noon sharp"));
    EXPECT_EQ(m_field->text(), QStringLiteral("Lunch at noon sharp"));
    EXPECT_EQ(m_field->cursorPosition(), 7) << "the caret stays where it was (the selection's end)";
    EXPECT_FALSE(m_field->hasSelectedText());
    // 15 lies inside the 19 characters now shown but beyond the 5 of "Lunch", so the caret has to
    // be pulled back to 5.
    m_field->setCursorPosition(15);
    m_field->setOwnerText(QStringLiteral("Lunch"));
    EXPECT_EQ(m_field->cursorPosition(), 5) << "at the end of a shorter text";
    EXPECT_EQ(spies.written.size(), reports) << "the owner's text is no edit";
    EXPECT_EQ(spies.committed.size(), reports);

    // During a composition: the composition stays on screen; given up, the owner's text takes its place.
    compose(QStringLiteral("ひる"));
    // Held back while the composition is open: text() stays "Lunch", and "Brunch" appears only
    // once the composition is given up. No change is reported then, since the user committed
    // nothing.
    m_field->setOwnerText(QStringLiteral("Brunch"));
    EXPECT_EQ(m_field->text(), QStringLiteral("Lunch"));
    EXPECT_EQ(m_field->visibleText(), QStringLiteral("Lunchひる"));
    compose(QString());
    EXPECT_EQ(m_field->text(), QStringLiteral("Brunch"));
    EXPECT_EQ(spies.committed.size(), reports);

    // Committed instead: the user's newer text stands and is reported; the owner's text is dropped.
    EXPECT_EQ(m_field->cursorPosition(), 5) << "the caret stays where the composition was";
    // The caret stands at 5, before the last letter of the six in "Brunch". Without this step the
    // commit would land inside the word and not give "Brunch昼".
    m_field->end(false);
    compose(QStringLiteral("ひる"));
    m_field->setOwnerText(QStringLiteral("Dinner"));
    compose(QString(), QStringLiteral("昼"));
    EXPECT_EQ(m_field->text(), QStringLiteral("Brunch昼"));
    EXPECT_EQ(texts(spies.committed).last(), QStringLiteral("Brunch昼"));
}

TEST_F(EventTitleFieldTest, FocusComesAMomentAfterTheFieldIsMadeAndOnlyWhenAsked) {
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(other);
    auto* quiet = new EventTitleField(false, &window);
    layout->addWidget(quiet);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // Another control holds the focus first, so the eager field has to take it and cannot have it
    // by default.
    other->setFocus();

    // The delay runs on the test's clock, so "not at once" holds however slowly the steps run.
    SettableClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC));
    const QDateTime made = clock.now();
    auto* eager = new EventTitleField(true, &window);
    layout->addWidget(eager);
    eager->show();
    QApplication::processEvents();
    // One millisecond short of the delay, the field must still leave the focus alone; at exactly
    // the delay, below, it is due.
    clock.set(made.addMSecs(EventTitleField::kFocusDelayMs - 1));
    eager->runDueDelays();
    QApplication::processEvents();
    EXPECT_FALSE(eager->hasFocus()) << "not at once";
    clock.set(made.addMSecs(EventTitleField::kFocusDelayMs));
    eager->runDueDelays();
    // The focus is waited for in the event loop, as the window system may take a moment to grant
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return eager->hasFocus(); }, kTestPatienceMs));
    EXPECT_FALSE(quiet->hasFocus());

    // Closed before the moment comes: nothing happens.
    auto* gone = new EventTitleField(true, &window);
    // The field goes while its focus is still pending, so the later time must find nothing left to
    // act on and the focus stays with `eager`.
    delete gone;
    clock.set(clock.now().addMSecs(EventTitleField::kFocusDelayMs));
    QApplication::processEvents();
    EXPECT_TRUE(eager->hasFocus());
}

TEST_F(EventTitleFieldTest, ALongTitleEndsInAnEllipsisOutsideEditing) {
    const QString title = QStringLiteral("Quarterly planning with the whole product team and its guests");
    m_field->setText(title);
    m_other->setFocus();
    const QString drawn = m_field->drawnText();
    EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
    // Without its last character, the ellipsis, the drawn text must be an unchanged beginning of
    // the title.
    EXPECT_TRUE(title.startsWith(drawn.chopped(1)));
    EXPECT_LE(m_field->fontMetrics().horizontalAdvance(drawn), m_field->width());
    EXPECT_EQ(m_field->text(), title) << "only the drawing is cut";
    // The drawing is the cut title: different from the plain field's, which clips the whole text.
    QImage cut(m_field->size(), QImage::Format_ARGB32);
    cut.fill(Qt::white);
    // Rendered while the other edit has the focus, which is when the title is drawn cut.
    m_field->render(&cut);

    m_field->setFocus();
    EXPECT_EQ(m_field->drawnText(), title) << "while editing the whole title scrolls";
    m_field->setText(QStringLiteral("Lunch"));
    m_other->setFocus();
    EXPECT_EQ(m_field->drawnText(), QStringLiteral("Lunch")) << "a title that fits is not cut";
    EXPECT_EQ(m_field->height(), m_field->sizeHint().height()) << "one line";
    m_field->setText(title);
    QImage whole(m_field->size(), QImage::Format_ARGB32);
    whole.fill(Qt::white);
    m_field->setFocus();
    // With the caret at the end, a line edit scrolls the start of a long text out of view. At 0
    // both pictures begin with the title's first letter.
    m_field->setCursorPosition(0);
    m_field->render(&whole);
    EXPECT_NE(cut, whole);
}

}  // namespace

}  // namespace event_title_field_test
