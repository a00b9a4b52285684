// The event editor's window on screen: its frame, the questions of a save, the rows of its form and the
// date popover, driven with the mouse and the keyboard. Changes are recorded, not carried out.
#include "state/event_editor_fixture.h"
#include "support/patience.h"

#include "foundation/color_text.h"
#include "foundation/date_formatting.h"
#include "logic/editor_slots.h"
#include "logic/text_scale.h"
#include "services/travel_time_service.h"
#include "support/chevron_picture.h"
#include "support/locale_scopes.h"
#include "support/named_child.h"
#include "support/recording_geocoder.h"
#include "support/recording_url_opener.h"
#include "support/temp_home.h"
#include "views/editor/chevron_menu_button.h"
#include "views/editor/event_date_field.h"
#include "views/editor/event_edit_view.h"
#include "views/editor/event_title_field.h"
#include "views/editor/toggle_switch.h"
#include "views/map/mini_map_view.h"
#include "views/segmented_picker.h"
#include "views/style/app_font.h"
#include "views/style/app_palette.h"
#include "views/style/color_dot.h"
#include "views/style/painting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>

namespace event_edit_view_test {

namespace {

// Puts a real editor window over the shared m_state and hands it m_actions, which notes each
// operation instead of carrying it out. A test calls show(), drives the widgets with mouse and key
// events or writes to the model, drains the event queue, and then compares widgets, model values,
// the noted operations and m_dismissals. Each show() replaces the window before it, so a test
// holds one live editor at a time. State that an editor reads while it is built, such as
// calendars, events, language or clock, has to be set before show().
class EventEditViewTest : public EventEditorFixture {
protected:
    // The colours go in before the calendars are copied into the state, because the list holds
    // values: a later change to m_work or m_home does not reach the editor unless the list is
    // assigned again. The two colours are far apart, so a picture shows which calendar is in use.
    EventEditViewTest() {
        m_work.backgroundColorHex = QStringLiteral("#D50000");
        m_home.backgroundColorHex = QStringLiteral("#0B8043");
        m_state->calendars = QList<CalendarInfo>{m_work, m_team, m_home, m_local};
    }

    // The new editor is built before the assignment destroys the old one, so a reference or widget
    // pointer from an earlier call dangles once this returns. Without an event the editor starts a
    // new one on 20 April 2026, a date that several tests count from.
    EventEditView& show(std::optional<CalendarEvent> event = std::nullopt) {
        EventEditView::Inputs inputs;
        inputs.event = std::move(event);
        inputs.initialDate = at("Asia/Tokyo", 2026, 4, 20, 0);
        // Counts instead of closing anything. The count runs on over all the editors of a test, so
        // a test that shows several compares with a running total.
        inputs.onDismiss = [this] { ++m_dismissals; };
        m_view = std::make_unique<EventEditView>(*m_state, std::move(inputs), nullptr, &m_actions);
        m_view->show();
        // An EXPECT because the ASSERT macros return without a value and cannot stand in a
        // function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        drainEvents();
        return *m_view;
    }

    // The texts of a menu's items ("✓" before a checked one).
    static QStringList itemsOf(QMenu* menu) {
        // Raises the signal that a real opening would, so a menu that fills itself in answer is
        // read up to date without being popped up. The alert test depends on this: it reads the
        // same menu before and after the switch to all-day.
        Q_EMIT menu->aboutToShow();
        QStringList items;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                items.append((action->isChecked() ? QStringLiteral("✓") : QString()) + action->text());
            }
        }
        return items;
    }
    // Matches the action's raw text, so a name with an ampersand has to be given doubled, as
    // "R&&D". Gives null when nothing matches. The signal may make the menu build its actions
    // anew, so fetch an action again rather than keep it across calls.
    static QAction* item(QMenu* menu, const QString& text) {
        Q_EMIT menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }

    // Paints the whole window with its children into an image. Image pixels equal window
    // coordinates only at a device pixel ratio of 1, which the tests that probe fixed positions
    // count on.
    QImage picture() const { return m_view->grab().toImage(); }

    // These hide the members of the same name in the base class and begin as copies of them. Code
    // in the base that reads its own m_work or m_home does not see the colours set in the
    // constructor.
    CalendarInfo m_work = EventEditorFixture::m_work;
    CalendarInfo m_home = EventEditorFixture::m_home;
    // Declared before m_view, so it is destroyed after the editor.
    RecordingGeocoder m_geocoder;
    std::unique_ptr<EventEditView> m_view;
    int m_dismissals = 0;
};

// Types text that QTest's key table does not know (ideographic spaces).
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // Key code 0 with the character as the event's text: a text field inserts the text and
        // needs no known key. sendEvent delivers at once, so the field holds the character when
        // the call returns.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The colour of a pixel of a picture, for comparisons within a small tolerance.
bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    // Compares channel by channel, with the tolerance included and alpha ignored. At the default
    // of 3 a red of 213 matches 210 to 216. Antialiased edges need a wider tolerance, which
    // callers pass themselves.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor blend(const QColor& under, const QColor& over, double alpha) {
    // Lays one opaque colour over another at the given strength. White under #D50000 at 0.1 gives
    // a red of 255 × 0.9 + 213 × 0.1 = 250.8 and a green of 229.5.
    return QColor::fromRgbF(under.redF() * (1 - alpha) + over.redF() * alpha,
                            under.greenF() * (1 - alpha) + over.greenF() * alpha,
                            under.blueF() * (1 - alpha) + over.blueF() * alpha);
}

TEST(EventEditSheet, TheSheetIs750HighButFitsTheScreenWithItsFrame) {
    struct Case {
        int available;
        int frame;
        int height;
    };
    // The height is the smaller of 750 and the available height less the frame: 1040 − 30 leaves
    // 1010, so 750; 780 − 30 is exactly 750; 736 − 28 gives 708. A negative frame counts as none,
    // so 736 with −5 stays 736 and does not grow to 741.
    const Case cases[] = {{1040, 30, 750}, {780, 30, 750}, {736, 28, 708}, {400, 0, 400}, {736, -5, 736}};
    for (const Case& c : cases) {
        EXPECT_EQ(EventEditView::sheetHeight(c.available, c.frame), c.height)
            << c.available << " less " << c.frame;
    }
}

TEST_F(EventEditViewTest, TheFrameNamesWhatIsDoneAndOffersDeleteOnlyWhenEditing) {
    struct Case {
        const char* language;
        bool editing;
        const char* header;
        const char* save;
    };
    const Case cases[] = {
        {"en", false, "New event", "Create"},
        {"en", true, "Edit event", "Save"},
        {"ja", false, "新しい予定", "作成"},
        {"ja", true, "予定を編集", "保存"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + c.header);
        // Set before show(), so that the window is built with its texts in this language.
        InterfaceLanguage language{QString::fromLatin1(c.language)};
        EventEditView& view = show(c.editing ? std::optional<CalendarEvent>(workEvent()) : std::nullopt);
        EXPECT_EQ(view.headerLabel()->text(), QString::fromUtf8(c.header));
        EXPECT_EQ(view.saveButton()->text(), QString::fromUtf8(c.save));
        // A new event has no delete button at all, so callers must expect null here rather than a
        // hidden button.
        EXPECT_EQ(view.deleteButton() != nullptr, c.editing);
        EXPECT_EQ(view.width(), 600);
    }
}

// Follows one new event from blank to saved. Return in the title has to obey the same condition as
// the Create button, so both are tried while the title is blank and again while a save is running.
TEST_F(EventEditViewTest, CreateIsDisabledForABlankTitleAndWhileSaving) {
    EventEditView& view = show();
    EXPECT_TRUE(view.titlePlaceholder()->isVisible());
    EXPECT_FALSE(view.saveButton()->isEnabled());
    typeText(view.titleField(), QStringLiteral("\u3000 \u3000"));
    // The model keeps the spaces as typed. The placeholder goes by whether the text is empty,
    // while saving goes by whether anything but spaces is left, and ideographic spaces count as
    // spaces too.
    EXPECT_EQ(view.model().summary.value(), QStringLiteral("\u3000 \u3000"));
    EXPECT_FALSE(view.titlePlaceholder()->isVisible()) << "spaces hide the placeholder";
    EXPECT_FALSE(view.saveButton()->isEnabled());
    QTest::keyClick(view.titleField(), Qt::Key_Return);
    drainEvents();
    EXPECT_TRUE(m_actions.calls.isEmpty());

    QTest::keyClicks(view.titleField(), QStringLiteral("Plan"));
    EXPECT_TRUE(view.saveButton()->isEnabled());
    // The gate keeps the noted create from finishing, which leaves the editor in its saving state
    // long enough to look at. Without it the operation would be over once the events are drained.
    m_actions.hold = std::make_shared<Gate>();
    QTest::mouseClick(view.saveButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(view.model().saving.value());
    EXPECT_FALSE(view.saveButton()->isEnabled());
    EXPECT_TRUE(view.savingOverlay()->isVisible());
    // A second Return during the save must not start a second create: the list below still holds
    // exactly one.
    QTest::keyClick(view.titleField(), Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(m_actions.operations(), QStringList{"create"});
    m_actions.hold->open();
    drainEvents();
    // The editor is dismissed only after the operation has ended, and once, although a save was
    // asked for twice.
    EXPECT_EQ(m_dismissals, 1);
    EXPECT_FALSE(view.savingOverlay()->isVisible());
}

TEST_F(EventEditViewTest, EscapeCancelAndTheWindowsCloseAskBeforeDiscardingAChange) {
    // Escape is tried from the title and from the notes, because a multi-line field handles keys
    // of its own and has to let this one through to the editor.
    const std::function<void(EventEditView&)> ways[] = {
        [](EventEditView& view) { QTest::keyClick(view.titleField(), Qt::Key_Escape); },
        [](EventEditView& view) { QTest::mouseClick(view.cancelButton(), Qt::LeftButton); },
        [](EventEditView& view) { QTest::keyClick(view.notesEdit(), Qt::Key_Escape); },
        [](EventEditView& view) { view.close(); },
    };
    // Finds an answer by its visible text and reports whether it was there, so that a renamed
    // button fails the test instead of leaving the question open. Draining afterwards lets the box
    // go away and the editor close before the next check.
    const auto answer = [](QMessageBox* box, const QString& text) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text) {
                button->click();
                drainEvents();
                return true;
            }
        }
        return false;
    };
    // Each way of closing adds two dismissals, one for the untouched editor and one for the
    // discarded draft, so the total is 2 after the first way and 8 after the fourth.
    int expected = 0;
    for (const auto& way : ways) {
        EventEditView& untouched = show(workEvent());
        way(untouched);
        drainEvents();
        EXPECT_EQ(m_dismissals, ++expected) << "nothing changed: closed at once";
        EXPECT_FALSE(untouched.isVisible());
        EXPECT_EQ(untouched.discardConfirmBox(), nullptr);

        // From here on the reference to the untouched editor is dead, since show() has replaced
        // it. The change is written straight into the model: what counts is that the model differs
        // from the event, not that a key was pressed.
        EventEditView& view = show(workEvent());
        view.model().summary = QStringLiteral("Changed");
        way(view);
        drainEvents();
        EXPECT_EQ(m_dismissals, expected) << "asked first";
        EXPECT_TRUE(view.isVisible());
        ASSERT_NE(view.discardConfirmBox(), nullptr);
        EXPECT_EQ(view.discardConfirmBox()->text(), QStringLiteral("Discard changes?"));
        ASSERT_TRUE(answer(view.discardConfirmBox(), QStringLiteral("Keep Editing")));
        EXPECT_TRUE(view.isVisible());
        EXPECT_EQ(view.model().summary.value(), QStringLiteral("Changed"));

        // Asking again must bring the question back: "Keep Editing" settles only the one attempt
        // to close and is not remembered.
        way(view);
        drainEvents();
        ASSERT_NE(view.discardConfirmBox(), nullptr);
        ASSERT_TRUE(answer(view.discardConfirmBox(), QStringLiteral("Discard")));
        EXPECT_EQ(m_dismissals, ++expected);
        EXPECT_FALSE(view.isVisible());
    }
    // Neither closing nor discarding may touch the event itself, so no operation was noted in any
    // of the passes.
    EXPECT_TRUE(m_actions.calls.isEmpty());
}

TEST_F(EventEditViewTest, AnEventOfAReadOnlyCalendarOffersNoOtherCalendarAndNoReply) {
    CalendarInfo shared =
        calendar(kA, QStringLiteral("shared@group.calendar.google.com"), QStringLiteral("Shared"), false);
    shared.isMutable = false;
    shared.accessRole = QStringLiteral("reader");
    m_state->calendars = QList<CalendarInfo>{m_work, shared};
    // The user has to be among the guests, or the missing reply buttons would prove nothing about
    // the calendar: an event without an invitation has none to offer.
    Attendee self = guest(kA);
    self.isSelf = true;
    CalendarEvent event = eventAt(QStringLiteral("p1"), QStringLiteral("Party"),
                                  at("Asia/Tokyo", 2026, 4, 20, 18), kA, shared.id);
    event.attendees = {guest(QStringLiteral("host@example.com")), self};
    EventEditView& view = show(event);
    // Where the calendar cannot be chosen the editor has no menu button but a plain label in its
    // place, so code that uses the button must allow for null.
    EXPECT_EQ(view.calendarMenuButton(), nullptr);
    const auto* fixed = view.findChild<QLabel*>(QStringLiteral("fixedCalendar"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->text(), QStringLiteral("Shared"));
    EXPECT_TRUE(view.replyButtons().isEmpty());

    // The same invitation in a writable calendar takes a reply.
    event.calendarId = m_work.id;
    // Only the calendar differs from the first half, so the three buttons show that the calendar
    // was what withheld the reply.
    EXPECT_EQ(show(event).replyButtons().size(), 3);
}

// An event of a local file that is not UTF-8 is shown as an event of a read-only calendar is, and the
// editor says why under its calendar, before anything is tried.
TEST_F(EventEditViewTest, AnEventOfAFileThatIsNotUtf8SaysWhyItCannotBeChanged) {
    // An invitation to the user in the work calendar would take a reply, as the test before shows.
    // The file named below is then the only thing that can withhold it.
    Attendee self = guest(kA);
    self.isSelf = true;
    CalendarEvent event = eventAt(QStringLiteral("o1"), QStringLiteral("Ärzte-Termin"),
                                  at("Asia/Tokyo", 2026, 4, 20, 18), kA, m_work.id);
    event.attendees = {guest(QStringLiteral("host@example.com")), self};
    // The file's name alone makes this event read-only. Its calendar stays writable, so the editor
    // has to look at the event as well as at the calendar.
    event.readOnlyFile = QStringLiteral("work/older-4f2a.ics");
    EventEditView& view = show(event);
    EXPECT_EQ(view.calendarMenuButton(), nullptr);
    ASSERT_NE(view.fixedCalendarLabel(), nullptr);
    EXPECT_EQ(view.fixedCalendarLabel()->text(), m_work.summary);
    ASSERT_NE(view.readOnlyFileNote(), nullptr);
    EXPECT_TRUE(view.readOnlyFileNote()->isVisible());
    EXPECT_EQ(view.readOnlyFileNote()->text(),
              QStringLiteral("“work/older-4f2a.ics” is not a UTF-8 file, so this event cannot be changed."));
    EXPECT_TRUE(view.replyButtons().isEmpty());

    // An event of a read-only calendar names its calendar only when it is changed: no note.
    CalendarInfo shared =
        calendar(kA, QStringLiteral("shared@group.calendar.google.com"), QStringLiteral("Shared"), false);
    shared.isMutable = false;
    m_state->calendars = QList<CalendarInfo>{m_work, shared};
    event.readOnlyFile = std::nullopt;
    event.calendarId = shared.id;
    EventEditView& sharedView = show(event);
    // The note exists in each editor and is merely hidden when there is nothing to say, unlike the
    // calendar menu button, which is null. A test must therefore ask for its visibility, not for
    // its presence.
    ASSERT_NE(sharedView.readOnlyFileNote(), nullptr);
    EXPECT_FALSE(sharedView.readOnlyFileNote()->isVisible());
}

// The title is filled in first, so the event could be saved at any moment. That makes each later
// Return a real trial: if one of them saved, the list of operations would not be empty.
TEST_F(EventEditViewTest, ReturnSavesFromTheTitleButNotFromThePlaceOrTheNotes) {
    EventEditView& view = show();
    QTest::keyClicks(view.titleField(), QStringLiteral("Plan"));
    QTest::keyClicks(view.locationField(), QStringLiteral("Kyoto"));
    QTest::keyClick(view.locationField(), Qt::Key_Return);
    QTest::keyClicks(view.notesEdit(), QStringLiteral("one"));
    QTest::keyClick(view.notesEdit(), Qt::Key_Return);
    QTest::keyClicks(view.notesEdit(), QStringLiteral("two"));
    drainEvents();
    EXPECT_TRUE(m_actions.calls.isEmpty());
    // In the notes Return is an ordinary character: "one", Return, "two" arrives in the model as
    // two lines.
    EXPECT_EQ(view.model().notes.value(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(m_dismissals, 0);
    QTest::keyClick(view.titleField(), Qt::Key_Return);
    drainEvents();
    ASSERT_EQ(m_actions.operations(), QStringList{"create"});
    // The draft carries the place typed earlier, so the Return in that field did not clear it or
    // hold it back.
    EXPECT_EQ(m_actions.calls.first().draft->location, QStringLiteral("Kyoto"));
    EXPECT_EQ(m_dismissals, 1);
}

TEST_F(EventEditViewTest, ACalendarChangeRecoloursTheBandStripeRuleAndCreate) {
    // Create is disabled while the title is blank, so a title is typed before its colour is
    // probed.
    EventEditView& view = show();
    QTest::keyClicks(view.titleField(), QStringLiteral("Plan"));
    const QColor window = view.palette().color(QPalette::Window);
    // Takes a new picture on each call and checks four places where the calendar's colour appears.
    // All expected values are worked out from the window's own colour, so the probe holds in a
    // light and a dark look alike.
    auto probe = [&](const QColor& color) {
        const QImage image = picture();
        const int bottom = view.header()->height() - 1;
        // The picture is of the whole window, so the point inside the button is mapped to the
        // window's coordinates. It lies near the left side at mid-height to keep away from the
        // button's text.
        const QPoint createInside =
            view.saveButton()->mapTo(&view, QPoint(3, view.saveButton()->height() / 2));
        EXPECT_TRUE(near(image.pixelColor(2, 40), color)) << "stripe";
        EXPECT_TRUE(near(image.pixelColor(400, 10), blend(window, color, 0.1))) << "band";
        // The rule is the header's lowest pixel row. Its 22 per cent lies over the tinted band,
        // not over the bare window: on white with #D50000 the band's green is 229.5 and the rule's
        // 229.5 × 0.78, about 179.
        EXPECT_TRUE(near(image.pixelColor(400, bottom), blend(blend(window, color, 0.1), color, 0.22)))
            << "rule";
        EXPECT_TRUE(near(image.pixelColor(createInside), color)) << "Create";
    };
    probe(QColor(0xD5, 0x00, 0x00));
    QAction* home = item(view.calendarMenuButton()->choices(), QStringLiteral("Home"));
    ASSERT_NE(home, nullptr);
    home->trigger();
    drainEvents();
    // The choice goes into the model as the calendar's key, and the colours follow from there.
    EXPECT_EQ(view.model().targetCalendarKey.value(), m_home.calendarKey());
    probe(QColor(0x0B, 0x80, 0x43));
}

// Goes through each question a save or a delete can raise by pressing the real buttons of its box.
// The title holds markup and an ampersand, which have to appear as typed and not be read as rich
// text.
TEST_F(EventEditViewTest, TheQuestionsAreAnsweredThroughTheirBoxes) {
    CalendarEvent event = workEvent(QStringLiteral("<b>R&D</b> review"));
    EventEditView& view = show(event);
    QTest::mouseClick(view.deleteButton(), Qt::LeftButton);
    QMessageBox* question = view.deleteConfirmBox();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("Delete this event?"));
    // This is the object name Qt itself gives the label with a message box's smaller text.
    // QMessageBox has no accessor for that label, so it is looked up by name to check its text
    // format.
    const auto* message = question->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), event.summary);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    question->button(QMessageBox::NoButton);
    // Unlike the helper in the closing test this one only clicks; the caller drains the events,
    // and until then the box may still exist.
    auto press = [](QMessageBox* box, const QString& text) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text) {
                button->click();
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(press(question, QStringLiteral("Cancel")));
    drainEvents();
    // An answered question is gone from the editor, so the pointer held above must not be used
    // again.
    EXPECT_EQ(view.deleteConfirmBox(), nullptr);
    EXPECT_TRUE(m_actions.calls.isEmpty());
    EXPECT_EQ(m_dismissals, 0);
    // The model's flag has to fall along with the box. The second click on the delete button below
    // shows that the question can then be asked again.
    EXPECT_FALSE(view.model().showDeleteConfirm.value());

    QTest::mouseClick(view.deleteButton(), Qt::LeftButton);
    ASSERT_NE(view.deleteConfirmBox(), nullptr);
    ASSERT_TRUE(press(view.deleteConfirmBox(), QStringLiteral("Delete")));
    drainEvents();
    EXPECT_EQ(m_actions.operations(), QStringList{"delete"});
    EXPECT_EQ(m_dismissals, 1);

    // A changed guest list of an occurrence: first the invitation question, then the scope.
    m_actions.calls.clear();
    CalendarEvent occurrence = workEvent();
    occurrence.recurringEventId = QStringLiteral("series");
    EventEditView& repeating = show(occurrence);
    // The changed guest list is what makes the save ask about invitations, and the series id is
    // what makes it ask for the scope. With both, the questions come one after the other.
    repeating.model().attendees = QList<Attendee>{guest(QStringLiteral("x@example.com"))};
    QTest::mouseClick(repeating.saveButton(), Qt::LeftButton);
    ASSERT_NE(repeating.inviteConfirmBox(), nullptr);
    EXPECT_EQ(repeating.inviteConfirmBox()->buttons().size(), 3);
    ASSERT_TRUE(press(repeating.inviteConfirmBox(), QStringLiteral("Send invitations")));
    drainEvents();
    // The second box appears only once the first is answered and the events are drained, so
    // nothing may look for it earlier.
    ASSERT_NE(repeating.recurrenceScopeBox(), nullptr);
    EXPECT_EQ(repeating.recurrenceScopeBox()->buttons().size(), 4);
    ASSERT_TRUE(press(repeating.recurrenceScopeBox(), QStringLiteral("All events")));
    drainEvents();
    ASSERT_EQ(m_actions.operations(), QStringList{"update"});
    EXPECT_EQ(m_actions.calls.first().scope, RepeatScope::allEvents);
    // Both answers have to reach the one update: the scope from the second box and the wish to
    // notify from the first.
    EXPECT_TRUE(m_actions.calls.first().notifyGuests);
    EXPECT_EQ(m_dismissals, 2);
}

// Return and Escape on any question keep the draft: the safe answer is the default and Escape's, and a
// destructive answer needs its own click.
TEST_F(EventEditViewTest, ReturnAndEscapeOnAQuestionKeepTheDraft) {
    CalendarEvent occurrence = workEvent();
    occurrence.recurringEventId = QStringLiteral("series");
    // Each row says how to raise one question, where to find its box and which answer must lose
    // nothing. A new question of the editor belongs in this table.
    const struct {
        const char* name;
        std::optional<CalendarEvent> event;
        std::function<void(EventEditView&)> ask;
        std::function<QMessageBox*(EventEditView&)> box;
        QString safe;
    } questions[] = {
        {"discard", workEvent(),
         [](EventEditView& view) { QTest::keyClick(view.titleField(), Qt::Key_Escape); },
         [](EventEditView& view) { return view.discardConfirmBox(); }, QStringLiteral("Keep Editing")},
        {"delete", workEvent(),
         [](EventEditView& view) { QTest::mouseClick(view.deleteButton(), Qt::LeftButton); },
         [](EventEditView& view) { return view.deleteConfirmBox(); }, QStringLiteral("Cancel")},
        {"invitations", std::nullopt,
         [](EventEditView& view) {
             view.model().attendees = QList<Attendee>{guest(QStringLiteral("x@example.com"))};
             QTest::mouseClick(view.saveButton(), Qt::LeftButton);
         },
         [](EventEditView& view) { return view.inviteConfirmBox(); }, QStringLiteral("Cancel")},
        {"scope", occurrence,
         [](EventEditView& view) { QTest::mouseClick(view.saveButton(), Qt::LeftButton); },
         [](EventEditView& view) { return view.recurrenceScopeBox(); }, QStringLiteral("Cancel")},
    };
    // Four questions by two keys make eight editors, each one new, so no answer can carry over
    // into the next pass.
    for (const auto& question : questions) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(question.name) + (key == Qt::Key_Return ? " / Return" : " / Escape"));
            EventEditView& view = show(question.event);
            // The title serves all four rows: it is the change that makes Escape ask before
            // discarding, and it gives the new event something to save.
            view.model().summary = QStringLiteral("Draft kept");
            drainEvents();
            question.ask(view);
            drainEvents();
            QMessageBox* box = question.box(view);
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->defaultButton(), nullptr);
            // Return presses the default button and Escape the escape button. The two are set
            // separately on a message box, so each is checked by its text before the key is sent.
            EXPECT_EQ(box->defaultButton()->text(), question.safe);
            ASSERT_NE(box->escapeButton(), nullptr);
            EXPECT_EQ(box->escapeButton()->text(), question.safe);
            QTest::keyClick(box, key);
            drainEvents();
            EXPECT_EQ(question.box(view), nullptr) << "answered";
            EXPECT_TRUE(view.isVisible());
            EXPECT_EQ(view.model().summary.value(), QStringLiteral("Draft kept"));
            // Backing out of a question has to leave the editor ready for another save, so the
            // saving state must not stay on.
            EXPECT_FALSE(view.model().saving.value());
            EXPECT_TRUE(m_actions.calls.isEmpty());
            EXPECT_EQ(m_dismissals, 0);
        }
    }
}

TEST_F(EventEditViewTest, RepeatMenusFollowTheStartAndTheAddMenuGoesOnceAllSevenAreIn) {
    InterfaceLanguage language{QStringLiteral("en")};
    EventEditView& view = show();
    // The menus name the weekday by its place in the month: in July 2024 the Tuesdays fall on 2,
    // 9, 16, 23 and 30, so the 16th is the third.
    view.model().startChanged(at("Asia/Tokyo", 2024, 7, 16, 10));  // a Tuesday
    drainEvents();
    auto none = view.repeatRows()->findChild<ChevronMenuButton*>(QStringLiteral("repeatNone"));
    ASSERT_NE(none, nullptr);
    // A secondary look marks the button as showing no choice yet, as with the untouched alert and
    // copy menus.
    EXPECT_TRUE(none->isSecondary());
    EXPECT_EQ(itemsOf(none->choices()),
              (QStringList{"Every day", "Every week", "Every 2 weeks", "Every weekday", "Monthly on day 16",
                           "Monthly on the third Tue", "Every year"}));
    item(none->choices(), QStringLiteral("Every week"))->trigger();
    drainEvents();
    auto* add = view.repeatRows()->findChild<QToolButton*>(QStringLiteral("addRepeat"));
    ASSERT_NE(add, nullptr);
    // Seven rules less the chosen "Every week". The add menu leaves out what the event already
    // has, so no rule can be entered twice.
    EXPECT_EQ(itemsOf(add->menu()).size(), 6);
    item(add->menu(), QStringLiteral("Monthly on day 16"))->trigger();
    drainEvents();

    // The 30th is the fifth and last Tuesday. The monthly rule already chosen moves with the
    // start, from day 16 to day 30, and the weekday rule on offer is now worded for the last
    // Tuesday.
    view.model().startChanged(at("Asia/Tokyo", 2024, 7, 30, 10));  // the last Tuesday
    drainEvents();
    auto* second = view.repeatRows()->findChild<QWidget*>(QStringLiteral("repeatRule1"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->findChild<ChevronMenuButton*>()->label(), QStringLiteral("Monthly on day 30"));
    EXPECT_TRUE(itemsOf(second->findChild<ChevronMenuButton*>()->choices()).contains("✓Monthly on day 30"));
    // Looked up again instead of reusing the pointer from above, because a change to the rules may
    // build the rows anew.
    add = view.repeatRows()->findChild<QToolButton*>(QStringLiteral("addRepeat"));
    EXPECT_TRUE(itemsOf(add->menu()).contains("Monthly on the last Tue"));

    // These five join the weekly rule and the one by day of the month, which makes all seven.
    for (RecurrenceRule rule : {RecurrenceRule::daily, RecurrenceRule::biweekly, RecurrenceRule::weekdays,
                                RecurrenceRule::monthlyNthWeekday, RecurrenceRule::yearly}) {
        view.model().addRepeatRule(rule);
    }
    drainEvents();
    // With nothing left to add the button is absent, not just disabled or hidden.
    EXPECT_EQ(view.repeatRows()->findChild<QToolButton*>(QStringLiteral("addRepeat")), nullptr);
    auto* removeFirst = view.repeatRows()
                            ->findChild<QWidget*>(QStringLiteral("repeatRule0"))
                            ->findChild<QToolButton*>(QStringLiteral("removeRepeat"));
    // Row 0 is the weekly rule, chosen first. Removing it brings the add button back with that one
    // rule to offer.
    QTest::mouseClick(removeFirst, Qt::LeftButton);
    drainEvents();
    add = view.repeatRows()->findChild<QToolButton*>(QStringLiteral("addRepeat"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(itemsOf(add->menu()), QStringList{"Every week"});
    // Neither the repeat rules nor startChanged() on the model marks the schedule as edited. The
    // all-day switch and a day chosen in the popover do, as other tests show.
    EXPECT_FALSE(view.model().scheduleEdited.value());
}

TEST_F(EventEditViewTest, TheAlertMenuOffersTheListOfTheKindOfEvent) {
    InterfaceLanguage language{QStringLiteral("en")};
    EventEditView& view = show();
    // The pointer stays good across the switch to all-day below: the same menu takes the other
    // list, so it can simply be read again.
    QMenu* alerts = view.alertMenuButton()->choices();
    QStringList timed = itemsOf(alerts);
    ASSERT_EQ(timed.size(), 11);
    EXPECT_EQ(timed.first(), QStringLiteral("✓Default notification"));
    EXPECT_TRUE(view.alertMenuButton()->isSecondary());
    item(alerts, QStringLiteral("5 min before"))->trigger();
    EXPECT_EQ(view.model().alert.value(), EventAlert::minutes(5));
    EXPECT_FALSE(view.alertMenuButton()->isSecondary());

    // The second segment is the all-day one.
    QTest::mouseClick(view.allDayPicker()->button(1), Qt::LeftButton);
    EXPECT_TRUE(view.model().isAllDay.value());
    EXPECT_TRUE(view.model().scheduleEdited.value());
    const QStringList allDay = itemsOf(alerts);
    EXPECT_EQ(allDay.size(), 7);
    // A choice that the new list does not contain is kept in the model, and no entry is checked in
    // its place. The button still words the kept value.
    EXPECT_FALSE(allDay.join(QString()).contains(QStringLiteral("✓")))
        << "five minutes is not an all-day item";
    // Five minutes before the midnight at which an all-day event begins is 11:55 PM of the day
    // before. The narrow no-break space in front of "PM" is turned into a plain space for the
    // comparison.
    EXPECT_EQ(QString(view.alertMenuButton()->label()).replace(QChar(0x202F), QLatin1Char(' ')),
              QStringLiteral("The day before at 11:55 PM"));
}

TEST_F(EventEditViewTest, TheCalendarMenuListsWritableCalendarsByAccountWithTheirDots) {
    CalendarInfo readOnly = calendar(kB, QStringLiteral("holidays"), QStringLiteral("Holidays"), false);
    // Being read-only is what keeps this calendar out of the menu. It stands in the state between
    // two that are listed, so leaving it out must not disturb their order or the account heading.
    readOnly.isMutable = false;
    // An ampersand in a menu text marks a shortcut letter, so the menu has to write the name as
    // "R&&D", while the button's label shows it with one.
    CalendarInfo rnd = calendar(kB, QStringLiteral("rnd"), QStringLiteral("R&D"), false);
    rnd.backgroundColorHex = QStringLiteral("#F4511E");
    m_state->calendars = QList<CalendarInfo>{m_work, m_team, m_home, readOnly, rnd, m_local};
    EventEditView& view = show();
    QMenu* menu = view.calendarMenuButton()->choices();
    Q_EMIT menu->aboutToShow();
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        // The helper itemsOf() skips separators, but here the account headings are separators with
        // a text, so the list is gathered by hand with the headings in brackets.
        entries.append(action->isSeparator() ? QStringLiteral("[%1]").arg(action->text())
                                             : (action->isChecked() ? "✓" : "") + action->text());
    }
    EXPECT_EQ(entries, (QStringList{"[a@example.com]", "✓Work", "Team", "[b@example.com]", "Home", "R&&D",
                                    "[This computer]", "Local"}))
        << "the local store's group in the interface language";
    QAction* rndItem = item(menu, QStringLiteral("R&&D"));
    ASSERT_NE(rndItem, nullptr);
    // Equal cache keys mean that the entry uses the very icon ColorDot gives for this colour, not
    // another that looks like it. The pixel in the middle then shows that the icon really has the
    // colour.
    EXPECT_EQ(rndItem->icon().cacheKey(), ColorDot::image(QStringLiteral("#F4511E")).cacheKey());
    const QImage dot = rndItem->icon().pixmap(12, 12).toImage();
    EXPECT_TRUE(near(dot.pixelColor(6, 6), QColor(0xF4, 0x51, 0x1E))) << "the calendar's own colour";
    rndItem->trigger();
    EXPECT_EQ(view.calendarMenuButton()->label(), QStringLiteral("R&D"));
    EXPECT_TRUE(view.calendarMenuButton()->note().isEmpty());
    // Choosing the chosen one again changes nothing.
    QSignalSpy calendarChanges(&view.model(), &EventEditorModel::calendarChanged);
    // The item is fetched afresh, and the spy, set up after the first choice, sees only what this
    // second one does.
    item(menu, QStringLiteral("R&&D"))->trigger();
    EXPECT_EQ(calendarChanges.size(), 0);

    CalendarEvent occurrence = workEvent();
    occurrence.recurringEventId = QStringLiteral("series");
    EventEditView& fixed = show(occurrence);
    // One occurrence of a series cannot be moved to another calendar, so its calendar is shown as
    // a fixed label.
    EXPECT_EQ(fixed.calendarMenuButton(), nullptr);
    ASSERT_NE(fixed.fixedCalendarLabel(), nullptr);
    EXPECT_EQ(fixed.fixedCalendarLabel()->text(), QStringLiteral("Work"));
}

TEST_F(EventEditViewTest, TheRecreationWarningShowsForAnotherAccountOrTheLocalStore) {
    EventEditView& view = show(workEvent());
    // The warning depends on the account, not on the calendar: Home belongs to another account
    // than Work, while Team shares Work's, so moving to Team takes the warning away again. It
    // follows the model at once, with no events to drain in between.
    EXPECT_FALSE(view.recreationWarning()->isVisible());
    view.model().targetCalendarKey = m_home.calendarKey();
    EXPECT_TRUE(view.recreationWarning()->isVisible());
    view.model().targetCalendarKey = m_team.calendarKey();
    EXPECT_FALSE(view.recreationWarning()->isVisible());
}

TEST_F(EventEditViewTest, ThePopoverChoosesDaysAndTimesWhileItsMonthStays) {
    // Today is set apart from the event's day, so that the test can tell a popover opened on the
    // event (the 20th) from one opened on today (the 15th).
    m_clock.set(at("Asia/Tokyo", 2026, 4, 15, 12));
    EventEditView& view = show();
    EventDateField* field = view.startField();
    const QColor accent = field->accent();
    QTest::mouseClick(field, Qt::LeftButton);
    CalendarPopover* popover = field->popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(field->isShowing());
    // The outline is looked for in the middle of the field's top edge. The wide tolerance allows
    // for a line blended with what lies beneath it.
    EXPECT_TRUE(near(field->grab().toImage().pixelColor(field->width() / 2, 0), accent, 40)) << "outlined";
    const QDateTime visible = popover->visibleMonth();
    EXPECT_EQ(AppCalendar::current().dateOf(visible), QDate(2026, 4, 20));

    // Weeks start on Monday, as set by default: the grid of April 2026 runs from 30 March to 10 May, its
    // last cell in May.
    ASSERT_TRUE(m_state->weekStartsMonday.value());
    // Cells count from 0 to 41 in six weeks of seven. Cell 41 is 41 days after 30 March, which is
    // 10 May.
    QTest::mouseClick(popover->grid(), Qt::LeftButton, {}, popover->grid()->cellRect(41).center());
    // Choosing a day changes the date and leaves the time at 10:00. The month on show stays April
    // although the chosen day lies in May, so the grid does not jump under the pointer.
    EXPECT_EQ(view.model().start.value(), at("Asia/Tokyo", 2026, 5, 10, 10));
    EXPECT_EQ(popover->visibleMonth(), visible);
    EXPECT_TRUE(view.model().scheduleEdited.value());

    // Moves the month well away from today first, so that the jump back is visible.
    popover->shiftMonth(3);
    popover->showToday();
    EXPECT_EQ(AppCalendar::current().dateOf(popover->visibleMonth()), QDate(2026, 4, 15));
    EXPECT_EQ(view.model().start.value(), at("Asia/Tokyo", 2026, 5, 10, 10)) << "Today only shows the month";

    QMenu* times = popover->timeDropdown()->menu();
    // One entry for each quarter of an hour: 24 × 4 = 96. Entry 38 is 38 × 15 = 570 minutes after
    // midnight, or 9:30, and the last, 95, is 23:45.
    ASSERT_EQ(times->actions().size(), 96);
    times->actions().at(38)->trigger();
    EXPECT_EQ(view.model().start.value(), at("Asia/Tokyo", 2026, 5, 10, 9, 30));
    times->actions().at(95)->trigger();
    // Each press adds one minute, so fifteen presses lead from 23:45 to midnight. The date has to
    // move on with the time and not wrap round within 10 May.
    for (int press = 0; press < 15; ++press) {
        QTest::mouseClick(popover->stepUpButton(), Qt::LeftButton);
    }
    EXPECT_EQ(view.model().start.value(), at("Asia/Tokyo", 2026, 5, 11, 0)) << "past 23:59 into the next day";
    EXPECT_EQ(AppCalendar::current().dateOf(popover->visibleMonth()), QDate(2026, 4, 15)) << "the grid stays";
    EXPECT_EQ(field->labelText(), QStringLiteral("Mon, May 11  12:00\u202FAM"));

    popover->close();
    drainEvents();
    // Read after the events are drained, so that the field has taken note of its popover's
    // closing.
    EXPECT_FALSE(field->isShowing());
    EXPECT_FALSE(near(field->grab().toImage().pixelColor(field->width() / 2, 0), accent, 40))
        << "outline gone";
}

// Right to left the popover's month starts each week at the right, as Qt's own calendar does, and its
// arrows point the way they move: the earlier months lie to the right.
TEST_F(EventEditViewTest, ARightToLeftPopoverStartsItsWeeksAtTheRightAndTurnsItsArrows) {
    m_clock.set(at("Asia/Tokyo", 2026, 4, 15, 12));
    EventEditView& view = show();
    view.setLayoutDirection(Qt::RightToLeft);
    QTest::mouseClick(view.startField(), Qt::LeftButton);
    CalendarPopover* popover = view.startField()->popover();
    ASSERT_NE(popover, nullptr);
    ASSERT_EQ(popover->layoutDirection(), Qt::RightToLeft);
    // Compares the icons themselves and not the buttons, so that frames and hover effects play no
    // part.
    const auto glyph = [popover](const char* name) {
        return namedChild<QToolButton>(*popover, name)->icon().pixmap(QSize(16, 16)).toImage();
    };
    const QImage previous = glyph("previousMonth");
    const QImage next = glyph("nextMonth");

    // The grid of April 2026 begins on Monday 30 March, in the top right cell.
    PopoverMonthGrid* grid = popover->grid();
    // Five pixels in from the top and right edges is inside the corner cell at any width of the
    // grid.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->width() - 5, 5));
    EXPECT_EQ(view.model().start.value(), at("Asia/Tokyo", 2026, 3, 30, 10));

    // Turning the popover back must swap the two pictures exactly: each arrow then looks as the
    // other did.
    popover->setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(glyph("previousMonth"), next);
    EXPECT_EQ(glyph("nextMonth"), previous);
    // Without this the two comparisons above would also hold if both arrows had the same picture.
    EXPECT_NE(previous, next);
}

// The month arrows as the user sees them, in Arabic and Hebrew (the application right to left) and in
// Japanese and English: each points the way it moves, at rest, under the pointer and after the direction
// changed while the popover is open. Right to left the earlier months lie to the right.
TEST_F(EventEditViewTest, ThePopoversArrowsPointTheWayTheyMoveAtRestAndUnderThePointer) {
    struct Case {
        const char* language;
        Qt::LayoutDirection direction;
    };
    // The application's direction is global and would reach later tests. The guard puts it back
    // even when an ASSERT leaves the test early.
    const auto restoreDirection = qScopeGuard(
        [direction = QGuiApplication::layoutDirection()] { QGuiApplication::setLayoutDirection(direction); });
    for (const Case c : {Case{"ar", Qt::RightToLeft}, Case{"ja", Qt::LeftToRight},
                         Case{"he", Qt::RightToLeft}, Case{"en", Qt::LeftToRight}}) {
        const InterfaceLanguage language(QString::fromLatin1(c.language));
        QGuiApplication::setLayoutDirection(c.direction);
        EventEditView& view = show();
        // Set on the window as well, so that the direction does not depend on what it takes over
        // from the application.
        view.setLayoutDirection(c.direction);
        QTest::mouseClick(view.startField(), Qt::LeftButton);
        CalendarPopover* popover = view.startField()->popover();
        ASSERT_NE(popover, nullptr) << c.language;
        drainEvents();
        auto* previous = namedChild<QToolButton>(*popover, "previousMonth");
        auto* next = namedChild<QToolButton>(*popover, "nextMonth");
        // Checks the places of the arrows as well as their pictures: "previous" stands on the side
        // it points to, which is the right when reading from right to left.
        const auto expect = [&](Qt::LayoutDirection direction, const char* when) {
            const bool rightToLeft = direction == Qt::RightToLeft;
            EXPECT_EQ(previous->x() > next->x(), rightToLeft) << c.language << " " << when;
            EXPECT_EQ(chevronPointing(previous->grab().toImage()),
                      rightToLeft ? Pointing::right : Pointing::left)
                << c.language << " " << when << ": previous";
            EXPECT_EQ(chevronPointing(next->grab().toImage()), rightToLeft ? Pointing::left : Pointing::right)
                << c.language << " " << when << ": next";
        };
        expect(c.direction, "at rest");
        for (QToolButton* arrow : {previous, next}) {
            // Moves the real pointer position, because the hover look comes from the widget's own
            // state. The assertion after it makes sure that the picture is indeed of a hovered
            // arrow.
            QTest::mouseMove(arrow, arrow->rect().center());
            drainEvents();
            ASSERT_TRUE(arrow->underMouse()) << c.language;
            const Pointing hovered = chevronPointing(arrow->grab().toImage());
            // The two conditions agree for "previous" right to left and for "next" left to right,
            // and just those two point right. The other two pairs differ and point left.
            EXPECT_EQ(hovered, (arrow == previous) == (c.direction == Qt::RightToLeft) ? Pointing::right
                                                                                       : Pointing::left)
                << c.language << " under the pointer: " << arrow->objectName().toStdString();
        }
        // Takes the pointer off the arrows again, so that the last check sees them at rest.
        QTest::mouseMove(popover->grid(), popover->grid()->rect().center());
        const Qt::LayoutDirection other = c.direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
        // Only the open popover is turned, not the editor or the application, which shows that the
        // arrows follow the popover's own direction while it is on screen.
        popover->setLayoutDirection(other);
        drainEvents();
        expect(other, "after a change of direction");
        popover->close();
        drainEvents();
    }
}

// Each date's popover opens below its field from the field's leading edge (right to left its right edge
// meets the field's) and stays within the editor: the end field's popover, whose leading edge right to left
// would reach past the editor's left side, is moved in rather than left hanging past it.
TEST_F(EventEditViewTest, BothPopoversOpenFromTheFieldsLeadingEdgeWithinTheEditor) {
    struct Case {
        const char* language;
        Qt::LayoutDirection direction;
    };
    for (const Case c : {Case{"ar", Qt::RightToLeft}, Case{"ja", Qt::LeftToRight},
                         Case{"he", Qt::RightToLeft}, Case{"en", Qt::LeftToRight}}) {
        const InterfaceLanguage language(QString::fromLatin1(c.language));
        EventEditView& view = show();
        view.setLayoutDirection(c.direction);
        // Against the screen's side where the popover opens, so that the screen never decides.
        const QRect screen = view.screen()->availableGeometry();
        view.move(
            c.direction == Qt::RightToLeft ? screen.right() - view.frameGeometry().width() : screen.left(),
            screen.top());
        drainEvents();
        // The editor's area without its window frame, in screen coordinates, since a popover is a
        // window of its own and gives its geometry that way.
        const QRect editorArea(view.mapToGlobal(QPoint(0, 0)), view.size());
        for (EventDateField* field : {view.startField(), view.endField()}) {
            const char* which = field == view.startField() ? "start" : "end";
            QTest::mouseClick(field, Qt::LeftButton);
            CalendarPopover* popover = field->popover();
            ASSERT_NE(popover, nullptr) << c.language << " " << which;
            const QRect fieldArea(field->mapToGlobal(QPoint(0, 0)), field->size());
            // Give or take the 2-pixel frame the offscreen platform draws around a window.
            const QRect popoverArea = popover->geometry();
            EXPECT_GE(popoverArea.left(), editorArea.left() - 2) << c.language << " " << which;
            EXPECT_LE(popoverArea.right(), editorArea.right() + 2) << c.language << " " << which;
            EXPECT_GT(popoverArea.top(), fieldArea.bottom()) << c.language << " " << which;
            const bool rightToLeft = c.direction == Qt::RightToLeft;
            // The left side the popover would have if its leading edge met the field's. Right to
            // left, a field from 100 that is 150 wide and a popover 320 wide give 100 + 150 − 320
            // = −70. The sums use left plus width because QRect::right() is one pixel less than
            // that.
            const int leadingLeft =
                rightToLeft ? fieldArea.left() + fieldArea.width() - popoverArea.width() : fieldArea.left();
            // Only where the popover would fit within the editor from the field's leading edge is
            // that edge expected. Otherwise it has to rest against the editor's side on which it
            // would have stuck out.
            if (leadingLeft >= editorArea.left() &&
                leadingLeft + popoverArea.width() <= editorArea.left() + editorArea.width()) {
                const int leadingEdgeGap = rightToLeft ? popoverArea.right() - fieldArea.right()
                                                       : popoverArea.left() - fieldArea.left();
                EXPECT_LE(std::abs(leadingEdgeGap), 2)
                    << c.language << " " << which << ": from its leading edge";
            } else {
                const int editorEdgeGap = rightToLeft ? popoverArea.left() - editorArea.left()
                                                      : popoverArea.right() - editorArea.right();
                EXPECT_LE(std::abs(editorEdgeGap), 2)
                    << c.language << " " << which << ": against the editor's edge";
            }
            // Closed before the next field is clicked, so that the click reaches the field and not
            // a popover still open.
            popover->close();
            drainEvents();
        }
    }
}

// The rows of a picture that differ from the same picture without the text: where the glyphs are inked.
QList<int> inkedRows(const QImage& withText, const QImage& without) {
    // Both pictures must be of the same size. Each row is listed once and in ascending order, so
    // the first entry is the top of the ink and the last its bottom. The tolerance of 24 passes
    // over the faintest edge pixels.
    QList<int> rows;
    for (int y = 0; y < withText.height(); ++y) {
        for (int x = 0; x < withText.width(); ++x) {
            if (!near(withText.pixelColor(x, y), without.pixelColor(x, y), 24)) {
                rows.append(y);
                break;
            }
        }
    }
    return rows;
}

// Descenders and ascenders of the title lie inside the field in every font family the settings offer, at
// the standard and the largest text size: the field is as tall as its font needs (it was 30 high for a
// 22-point font, and "Gym" read "Gvm").
TEST_F(EventEditViewTest, TheTitleKeepsItsDescendersInsideTheFieldInEveryFontFamily) {
    const QString before = AppFont::currentFamilyId();
    const QString title = QStringLiteral("Gym gjpqy ÅÉ");
    for (const double scale : {TextScale::kStandard, TextScale::kLargest}) {
        for (const FontFamily& family : AppFont::families()) {
            SCOPED_TRACE(family.id.toStdString() + " at text size " + std::to_string(scale));
            // Text size and family are set before the editor is built, so the field works out its
            // height from the font in use.
            m_state->fontScale = scale;
            AppFont::setCurrentFamilyId(family.id);
            EventEditView& view = show();
            EventTitleField* field = view.titleField();
            drainEvents();
            // No caret in the pictures. After the events: on a slow run the field's own focus on appearing
            // comes while they are drained, and nothing is handled between the two pictures.
            field->clearFocus();
            // A caret in only one of the pictures would count as ink.
            ASSERT_FALSE(field->hasFocus());
            const QImage empty = field->grab().toImage();
            field->setOwnerText(title);
            const QImage written = field->grab().toImage();
            const QList<int> rows = inkedRows(written, empty);
            // Stops here when nothing was drawn, because first() and last() below need at least
            // one row.
            ASSERT_FALSE(rows.isEmpty()) << "the title was drawn";

            // The same text drawn in the same font with room all round.
            QImage free(written.width(), written.height() * 3, QImage::Format_ARGB32);
            free.fill(Qt::white);
            // Kept before the text is drawn, as the empty picture to compare with.
            const QImage blank = free.copy();
            {
                // The inner block ends the painter before the image is read below.
                QPainter painter(&free);
                painter.setFont(field->font());
                painter.setPen(Qt::black);
                // Text is placed by its baseline, so adding the ascent puts its top one field
                // height down, with about as much room above and below it as the field is high.
                painter.drawText(QPointF(2, written.height() + QFontMetricsF(field->font()).ascent()), title);
            }
            const QList<int> freeRows = inkedRows(free, blank);
            // A row cut off by the field would be missing from the first list: 20 rows drawn
            // freely and 18 in the field would mean two are lost at an edge.
            EXPECT_EQ(rows.size(), freeRows.size()) << "every inked row of the text is inside the field";
            EXPECT_GT(rows.first(), 0) << "nothing touches the top edge";
            EXPECT_LT(rows.last(), written.height() - 1) << "nothing touches the bottom edge";
        }
    }
    // The font family is held outside the fixture and would otherwise stay in force for the tests
    // that follow.
    m_state->fontScale = TextScale::kStandard;
    AppFont::setCurrentFamilyId(before);
}

// The popover keeps its 320 width where its texts fit and widens where they do not: every month's title
// and every weekday name is shown whole, the names apart from one another and over their columns.
TEST_F(EventEditViewTest, ThePopoverShowsEveryMonthTitleAndWeekdayNameWhole) {
    m_clock.set(at("Asia/Tokyo", 2026, 1, 15, 12));
    for (const char* code : {"ja", "en", "de", "fr", "el", "ar"}) {
        SCOPED_TRACE(code);
        const InterfaceLanguage language{QString::fromLatin1(code)};
        EventEditView& view = show();
        QTest::mouseClick(view.startField(), Qt::LeftButton);
        CalendarPopover* popover = view.startField()->popover();
        ASSERT_NE(popover, nullptr);
        EXPECT_GE(popover->width(), CalendarPopover::kWidth);
        // The popover opens on the month of the event, so the counter is not the month's number.
        // Twelve steps of one month show each month's name once, wherever they begin.
        for (int month = 1; month <= 12; ++month) {
            QLabel* title = popover->titleLabel();
            // Lets the layout settle after the change of month, since the title's width is
            // measured next.
            drainEvents();
            EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width())
                << title->text().toStdString();
            EXPECT_TRUE(popover->rect().contains(title->geometry())) << title->text().toStdString();
            popover->shiftMonth(1);
        }
        const QList<QLabel*>& names = popover->weekdayLabels();
        ASSERT_EQ(names.size(), 7);
        for (int column = 0; column < names.size(); ++column) {
            const QLabel* name = names[column];
            // Strictly less, unlike the title: a name exactly as wide as its label would touch its
            // neighbour.
            EXPECT_LT(name->fontMetrics().horizontalAdvance(name->text()), name->width())
                << name->text().toStdString();
            // Over its column of days, as wide as it.
            const QRect cell = popover->grid()->cellRect(column);
            // The grid and the labels have different parents, so the cell's centre is mapped to
            // the popover before the two are compared. One pixel is allowed for the rounding of
            // centres.
            const int cellCentre = popover->grid()->mapTo(popover, cell.center()).x();
            EXPECT_NEAR(name->geometry().center().x(), cellCentre, 1) << name->text().toStdString();
        }
        popover->close();
    }
}

TEST_F(EventEditViewTest, AnAllDayPopoverHasNoTimeRowAndChoosesMidnight) {
    EventEditView& view = show();
    QTest::mouseClick(view.allDayPicker()->button(1), Qt::LeftButton);
    QTest::mouseClick(view.endField(), Qt::LeftButton);
    CalendarPopover* popover = view.endField()->popover();
    ASSERT_NE(popover, nullptr);
    // An all-day event has no time to choose, so the popover is built without the row and its
    // accessors give null.
    EXPECT_EQ(popover->timeDropdown(), nullptr);
    // The fifth week's third cell: weeks start on Monday 30 March.
    QTest::mouseClick(popover->grid(), Qt::LeftButton, {}, popover->grid()->cellRect(30).center());
    // The day is taken at midnight, in contrast to the timed popover, which keeps the time of day.
    // The label leaves the time out as well.
    EXPECT_EQ(view.model().end.value(), at("Asia/Tokyo", 2026, 4, 29, 0));
    EXPECT_TRUE(view.model().endEdited.value());
    EXPECT_EQ(view.endField()->labelText(), QStringLiteral("Wed, Apr 29"));
}

// Typing updates the button and the map's frame at once, but the look-up of the address waits
// until the typing stops.
TEST_F(EventEditViewTest, ThePlaceReachesTheMapWhenTypingPausesAndOpensInMaps) {
    RecordingUrlOpener opener;
    EventEditView& view = show();
    EXPECT_FALSE(view.openInMapsButton()->isVisible());
    // A place of nothing but spaces counts as none, both for the button and for the map.
    QTest::keyClicks(view.locationField(), QStringLiteral(" "));
    EXPECT_FALSE(view.openInMapsButton()->isVisible());
    EXPECT_FALSE(view.slotFrame(EditorSlots::map)->isVisible());
    QTest::keyClicks(view.locationField(), QStringLiteral("Kyoto"));
    EXPECT_TRUE(view.openInMapsButton()->isVisible());
    EXPECT_TRUE(view.slotFrame(EditorSlots::map)->isVisible());
    // Checked directly after typing and before any waiting, so a look-up for each letter would
    // already be listed here.
    EXPECT_TRUE(m_geocoder.asked.isEmpty()) << "no look-up per keystroke";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_geocoder.asked.isEmpty(); }, kTestPatienceMs));
    EXPECT_EQ(m_geocoder.asked, QStringList{"Kyoto"}) << "once, trimmed by the map";
    ASSERT_NE(view.miniMap(), nullptr);
    // The editor passes the text on with its leading space, and the look-up above was still for
    // "Kyoto". The trimming therefore takes place between the map's query and the geocoder.
    EXPECT_EQ(view.miniMap()->query(), QStringLiteral(" Kyoto"));
    QTest::mouseClick(view.openInMapsButton(), Qt::LeftButton);
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_TRUE(opener.opened().first().toString().contains(QStringLiteral("Kyoto")));
}

TEST_F(EventEditViewTest, TheNotesPlaceholderShowsOnlyWhileTheNotesAreEmpty) {
    EventEditView& view = show();
    EXPECT_EQ(view.notesEdit()->placeholderText(), QStringLiteral("Add notes"));
    QTest::keyClicks(view.notesEdit(), QStringLiteral(" "));
    // A single space is content: it reaches the model untrimmed and ends the placeholder, which
    // the text field shows only while it is empty.
    EXPECT_EQ(view.model().notes.value(), QStringLiteral(" "));
    // The binding works the other way too: a change in the model replaces the text in the field.
    view.model().notes = QString();
    EXPECT_TRUE(view.notesEdit()->toPlainText().isEmpty());
}

// ---- guests, reply, overlaps, meetings, copies and templates

TEST_F(EventEditViewTest, GuestChipsShowNameReplyAndAddressAndTheFieldAddsOnReturn) {
    Attendee organizer = guest(QStringLiteral("boss@example.com"), QStringLiteral("Boss <b>"));
    organizer.organizer = true;
    organizer.responseStatus = AttendeeResponse::accepted;
    // Without a name the chip falls back to the part of the address before the @, here "ken".
    Attendee unnamed = guest(QStringLiteral("ken@example.com"), QString());
    unnamed.responseStatus = AttendeeResponse::declined;
    // An address with nothing before the @ would leave an empty chip, so the part after it is
    // shown instead.
    const Attendee atFirst = guest(QStringLiteral("@example.com"));
    CalendarEvent event = workEvent();
    event.attendees = {organizer, unnamed, atFirst};
    EventEditView& view = show(event);

    const QList<QWidget*> chips = view.guestChips();
    ASSERT_EQ(chips.size(), 3);
    struct Expected {
        QString name;
        QString badge;
        QString tooltip;
    };
    // The organizer's badge takes the place of the reply, so "Going" appears only in that chip's
    // tooltip. The others show their reply in both places.
    const Expected expected[] = {
        {"Boss <b>", "Organizer", "boss@example.com（Going）"},
        {"ken", "Not going", "ken@example.com（Not going）"},
        {"example.com", "No reply", "@example.com（No reply）"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto* name = chips[i]->findChild<QLabel*>(QStringLiteral("guestName"));
        EXPECT_EQ(name->text(), expected[i].name);
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
        EXPECT_EQ(chips[i]->findChild<QLabel*>(QStringLiteral("guestBadge"))->text(), expected[i].badge);
        // Qt reads a tooltip that looks like markup as rich text, so the text has to be escaped.
        // The labels need no escaping because their format is set to plain text.
        EXPECT_EQ(chips[i]->toolTip(), expected[i].tooltip.toHtmlEscaped());
    }

    // Spaces only offer no add button; an address added with Return empties the field and keeps the focus.
    view.guestInput()->setFocus();
    typeText(view.guestInput(), QStringLiteral("  "));
    EXPECT_TRUE(view.addGuestButton()->isHidden());
    typeText(view.guestInput(), QStringLiteral("Mika@Example.JP"));
    EXPECT_FALSE(view.addGuestButton()->isHidden());
    // Return belongs to the guest field here: it adds the address and does not save the event.
    QTest::keyClick(view.guestInput(), Qt::Key_Return);
    EXPECT_TRUE(view.guestInput()->text().isEmpty());
    EXPECT_TRUE(view.guestInput()->hasFocus());
    ASSERT_EQ(view.guestChips().size(), 4);
    EXPECT_EQ(view.guestChips().last()->findChild<QLabel*>(QStringLiteral("guestName"))->text(),
              QStringLiteral("mika"));

    // Chips wrap into rows within the form's width.
    QList<Attendee> many;
    for (int i = 0; i < 8; ++i) {
        many.append(guest(QStringLiteral("colleague.number%1@example.com").arg(i)));
    }
    view.model().attendees = many;
    drainEvents();
    QSet<int> rows;
    for (const QWidget* chip : view.guestChips()) {
        // Chips of one row share the same y, so the number of different values is the number of
        // rows.
        rows.insert(chip->y());
        EXPECT_LE(chip->geometry().right(), view.guestChipArea()->width());
    }
    EXPECT_GT(rows.size(), 1);

    // Removing every chip leaves only the field.
    while (!view.guestChips().isEmpty()) {
        // The first chip is looked up again in each round, because removing one may replace the
        // widgets of all the rest.
        QTest::mouseClick(view.guestChips().first()->findChild<QToolButton*>(QStringLiteral("removeGuest")),
                          Qt::LeftButton);
        drainEvents();
    }
    EXPECT_TRUE(view.guestChipArea()->isHidden());
}

TEST_F(EventEditViewTest, TheReplyRowHighlightsTheCurrentReplyAndMaybeSendsAndCloses) {
    Attendee self = guest(kA);
    self.isSelf = true;
    self.responseStatus = AttendeeResponse::accepted;
    CalendarEvent event = workEvent();
    event.attendees = {guest(QStringLiteral("boss@example.com")), self};
    EventEditView& view = show(event);
    ASSERT_EQ(view.replyButtons().size(), 3);
    QStringList labels;
    QList<bool> current;
    for (QPushButton* button : view.replyButtons()) {
        labels.append(button->text());
        // The highlight is read from a property on the button, which does not depend on the
        // colours of the style sheet.
        current.append(button->property("current").toBool());
    }
    EXPECT_EQ(labels, (QStringList{"Going", "Maybe", "Not going"}));
    EXPECT_EQ(current, (QList<bool>{true, false, false}));
    EXPECT_TRUE(view.slotFrame(EditorSlots::reply)->isVisible());

    // Holds the reply open, as in the saving test, to see the buttons disabled and the overlay
    // shown while it is sent.
    m_actions.hold = std::make_shared<Gate>();
    QTest::mouseClick(view.replyButtons()[1], Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(view.replyButtons()[0]->isEnabled());
    EXPECT_TRUE(view.savingOverlay()->isVisible());
    m_actions.hold->open();
    drainEvents();
    ASSERT_EQ(m_actions.operations(), QStringList{"respond"});
    EXPECT_EQ(m_actions.calls.first().response, AttendeeResponse::tentative);
    // A reply is complete in itself: it is sent without Save and closes the editor.
    EXPECT_EQ(m_dismissals, 1);
    m_actions.hold.reset();
}

TEST_F(EventEditViewTest, TheRepliesAndTheGuestChipsTakeANewLookAsAFreshEditorShowsIt) {
    const QPalette saved = QApplication::palette();
    // The palette belongs to the whole application, so it is put back on each way out of the test.
    const auto restore = qScopeGuard([&saved] { QApplication::setPalette(saved); });
    Attendee organizer = guest(QStringLiteral("boss@example.com"));
    organizer.organizer = true;
    Attendee self = guest(kA);
    self.isSelf = true;
    self.responseStatus = AttendeeResponse::accepted;
    CalendarEvent event = workEvent();
    event.attendees = {organizer, self};
    // What differs from the editor's look: each reply's sheet, each chip's badge and remove symbol.
    const auto look = [](const EventEditView& view) {
        QStringList parts;
        for (const QPushButton* button : view.replyButtons()) {
            parts.append(button->styleSheet());
        }
        for (const QWidget* chip : view.guestChips()) {
            parts.append(chip->findChild<QLabel*>(QStringLiteral("guestBadge"))->styleSheet());
            const QImage remove = chip->findChild<QToolButton*>(QStringLiteral("removeGuest"))
                                      ->icon()
                                      .pixmap(QSize(9, 9))
                                      .toImage();
            parts.append(QString::number(qHashBits(remove.constBits(), size_t(remove.sizeInBytes()))));
        }
        return parts;
    };
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        SCOPED_TRACE(int(scheme));
        QApplication::setPalette(appPalette(scheme));
        // The strings are copied out before the next show() destroys the editor they came from.
        const QStringList fresh = look(show(event));
        QApplication::setPalette(
            appPalette(scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark));
        EventEditView& view = show(event);
        // If the two looks gave the same list, the equality below would hold even for an editor
        // that never updated itself.
        ASSERT_NE(look(view), fresh) << "the looks differ";
        QApplication::setPalette(appPalette(scheme));
        drainEvents();
        EXPECT_EQ(look(view), fresh);
    }
}

// Every symbol the editor draws in a colour of its palette, after a live switch of the application's look
// (and of the direction), as an editor opened in that look draws it: right to left the arrow from the start
// to the end points left.
TEST_F(EventEditViewTest, ItsSymbolsTakeANewLookAsAFreshEditorDrawsThem) {
    const QPalette saved = QApplication::palette();
    const auto restore = qScopeGuard([&saved] { QApplication::setPalette(saved); });
    // The overlapping event is there to bring up the banner, whose symbol is one of the five
    // compared.
    m_state->events = QList<CalendarEvent>{eventAt(QStringLiteral("clash"), QStringLiteral("Budget"),
                                                   at("Asia/Tokyo", 2026, 4, 20, 10, 30), kB, kB)};
    const QStringList symbols{QStringLiteral("scheduleArrow"), QStringLiteral("guestAt"),
                              QStringLiteral("conflictSymbol"), QStringLiteral("removeRepeat"),
                              QStringLiteral("deleteButton")};
    // Each picture comes from an editor with the same contents and direction, so any difference
    // between two pictures stems from the palette alone.
    const auto open = [this](Qt::LayoutDirection direction) -> EventEditView& {
        EventEditView& view = show(workEvent());
        view.model().setOnlyRepeatRule(RecurrenceRule::weekly);  // a rule with its remove symbol
        view.setLayoutDirection(direction);
        drainEvents();
        return view;
    };
    const auto pictures = [&symbols](const EventEditView& view) {
        QList<QImage> shown;
        for (const QString& name : symbols) {
            const auto* widget = view.findChild<QWidget*>(name);
            // Labels carry their symbol as a pixmap and buttons as an icon, so each kind is read
            // in its own way. A missing widget fails the test but still adds an empty picture,
            // which keeps the list in step with the names.
            if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                shown.append(label->pixmap().toImage());
            } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
                shown.append(button->icon().pixmap(button->iconSize()).toImage());
            } else {
                ADD_FAILURE() << "no symbol " << name.toStdString();
                shown.append(QImage());
            }
        }
        return shown;
    };
    const auto compare = [&symbols](const QList<QImage>& shown, const QList<QImage>& fresh, bool same) {
        for (qsizetype i = 0; i < symbols.size(); ++i) {
            // Two missing pictures would compare as equal, so each fresh one must exist before the
            // comparison means anything.
            EXPECT_FALSE(fresh[i].isNull()) << symbols[i].toStdString();
            EXPECT_EQ(shown[i] == fresh[i], same) << symbols[i].toStdString();
        }
    };
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
            SCOPED_TRACE(
                QStringLiteral("direction %1, scheme %2").arg(direction).arg(int(scheme)).toStdString());
            const ColorScheme other = scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
            QApplication::setPalette(appPalette(scheme));
            const QList<QImage> fresh = pictures(open(direction));
            QApplication::setPalette(appPalette(other));
            EventEditView& view = open(direction);
            // First every symbol must differ between the two looks, then, after the switch, every
            // one must match. A symbol that takes no colour from the palette fails at the first
            // step.
            compare(pictures(view), fresh, false);
            QApplication::setPalette(appPalette(scheme));
            drainEvents();
            compare(pictures(view), fresh, true);
        }
    }
    // The arrow turns with a live change of direction.
    const auto arrow = [](const EventEditView& view) {
        return namedChild<QLabel>(view, "scheduleArrow")->pixmap().toImage();
    };
    // The picture is taken out as a value and outlives its editor, which the next call replaces.
    const QImage leftwards = arrow(open(Qt::RightToLeft));
    EventEditView& view = open(Qt::LeftToRight);
    ASSERT_NE(arrow(view), leftwards);
    view.setLayoutDirection(Qt::RightToLeft);
    drainEvents();
    EXPECT_EQ(arrow(view), leftwards);
}

TEST_F(EventEditViewTest, TheOverlapBannerListsEventsAndAnOpenSlotMovesTheEvent) {
    CalendarEvent clash = eventAt(QStringLiteral("clash"), QStringLiteral("<i>Budget</i> & plan"),
                                  at("Asia/Tokyo", 2026, 4, 20, 10, 30), kB, kB);
    m_state->events = QList<CalendarEvent>{clash};
    // The work event and the one from 10:30 to 11:30 have to overlap for the banner to show.
    EventEditView& view = show(workEvent());
    ASSERT_TRUE(view.slotFrame(EditorSlots::conflicts)->isVisible());
    QWidget* details = view.conflictDetails();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->findChild<QLabel*>(QStringLiteral("conflictTitle"))->text(),
              QStringLiteral("Overlaps 1 other event"));
    const auto* summary = details->findChild<QLabel*>(QStringLiteral("conflictSummary"));
    EXPECT_EQ(summary->text(), clash.summary);
    EXPECT_EQ(summary->textFormat(), Qt::PlainText);
    EXPECT_EQ(details->findChild<QLabel*>(QStringLiteral("conflictTimes"))->text(),
              QStringLiteral("10:30\u202FAM–11:30\u202FAM"));
    // A variable can be called "slots" only where Qt's lower-case keyword macros are switched off,
    // which is also why signals are raised with Q_EMIT here.
    const QList<QPushButton*> slots = details->findChildren<QPushButton*>(QStringLiteral("openSlot"));
    ASSERT_EQ(slots.size(), 3);
    EXPECT_EQ(slots.first()->text(), QStringLiteral("11:30\u202FAM–12:30\u202FPM"));

    // The first open slot begins where the clashing event ends. Once the event has moved there the
    // overlap is gone, and the banner's details go with it, so the widget pointers above are dead
    // after the events are drained.
    QTest::mouseClick(slots.first(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(view.model().start.value(), at("Asia/Tokyo", 2026, 4, 20, 11, 30));
    EXPECT_TRUE(view.slotFrame(EditorSlots::conflicts)->isHidden());
    EXPECT_EQ(view.conflictDetails(), nullptr);
}

// Right to left the overlap rows and the open-slot buttons read their ranges in one order, the window's:
// the start at the right, in Hebrew, whose times hold no letter of its own, as in Arabic.
TEST_F(EventEditViewTest, RightToLeftTheOverlapTimesAndTheOpenSlotsReadFromTheRight) {
    // Whether `from` stands right of `to` in the range laid out in `direction`.
    const auto startStandsRight = [](const QString& range, const QString& from, const QString& to,
                                     Qt::LayoutDirection direction) {
        QTextLayout layout(range, AppFont::font(12));
        QTextOption option;
        option.setTextDirection(direction);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough to hold the whole range on one line; only this first line is ever laid out.
        line.setLineWidth(1000);
        layout.endLayout();
        // Finds the start from the front and the end from the back, so the two stay apart even if
        // one time's text occurs twice.
        const qsizetype start = range.indexOf(from);
        const qsizetype end = range.lastIndexOf(to);
        EXPECT_TRUE(start >= 0 && end > start) << range.toStdString();
        // Turns positions in the text into places on the line. In a range read from the right the
        // start has the larger x.
        return line.cursorToX(int(start)) > line.cursorToX(int(end));
    };
    m_state->events = QList<CalendarEvent>{eventAt(QStringLiteral("clash"), QStringLiteral("Budget"),
                                                   at("Asia/Tokyo", 2026, 4, 20, 10, 30), kB, kB)};
    for (const char* code : {"he", "ar"}) {
        SCOPED_TRACE(code);
        const InterfaceLanguage language{QString::fromLatin1(code)};
        EventEditView& view = show(workEvent());
        view.setLayoutDirection(Qt::RightToLeft);
        drainEvents();
        ASSERT_NE(view.conflictDetails(), nullptr);
        // Made while the language scope is in force, so that it writes the times just as the
        // editor does and they can be found in its texts.
        const DateFormatter time = makeDateFormatter(QStringLiteral("jmm"));
        const auto* times = namedChild<QLabel>(*view.conflictDetails(), "conflictTimes");
        // A plain label lays its text out in the direction of the text's first letter, a button in its own.
        EXPECT_TRUE(startStandsRight(times->text(), time.format(at("Asia/Tokyo", 2026, 4, 20, 10, 30)),
                                     time.format(at("Asia/Tokyo", 2026, 4, 20, 11, 30)),
                                     times->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight));
        const auto* slot = namedChild<QPushButton>(*view.conflictDetails(), "openSlot");
        EXPECT_TRUE(startStandsRight(slot->text(), time.format(at("Asia/Tokyo", 2026, 4, 20, 11, 30)),
                                     time.format(at("Asia/Tokyo", 2026, 4, 20, 12, 30)),
                                     slot->layoutDirection()));
    }
}

TEST_F(EventEditViewTest, TheOverlapTitleTakesTheLanguagesPluralForm) {
    struct Case {
        const char* language;
        int clashes;
        const char* title;
    };
    const Case cases[] = {
        {"en", 1, "Overlaps 1 other event"},
        {"en", 2, "Overlaps 2 other events"},
        {"ja", 1, "1件の予定と重複しています"},
        {"ja", 2, "2件の予定と重複しています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.clashes));
        const InterfaceLanguage language{QString::fromLatin1(c.language)};
        QList<CalendarEvent> clashes;
        for (int i = 0; i < c.clashes; ++i) {
            // The clashes start at 10:15 and 10:25, so each overlaps the work event and the banner
            // has to count them all.
            clashes.append(eventAt(QStringLiteral("clash%1").arg(i), QStringLiteral("Budget"),
                                   at("Asia/Tokyo", 2026, 4, 20, 10, 15 + 10 * i), kB, kB));
        }
        m_state->events = clashes;
        EventEditView& view = show(workEvent());
        ASSERT_NE(view.conflictDetails(), nullptr);
        EXPECT_EQ(view.conflictDetails()->findChild<QLabel*>(QStringLiteral("conflictTitle"))->text(),
                  QString::fromUtf8(c.title));
    }
}

TEST_F(EventEditViewTest, MeetingRowsFollowTheZoomConnectionTheSwitchesAndTheTarget) {
    // Set before the editor opens, so that both meeting rows are on offer at the start.
    m_state->zoomConfigured = true;
    EventEditView& view = show();
    using namespace EditorSlots;
    EXPECT_TRUE(view.slotFrame(zoom)->isVisible());
    EXPECT_TRUE(view.slotFrame(googleMeet)->isVisible());
    QTest::mouseClick(view.zoomSwitch(), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(view.model().isZoomMeeting.value());
    // Zoom and Meet exclude each other: switching one on takes the other's row away, and switching
    // it off brings it back.
    EXPECT_TRUE(view.slotFrame(googleMeet)->isHidden());
    QTest::mouseClick(view.zoomSwitch(), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(view.slotFrame(googleMeet)->isVisible());

    QTest::mouseClick(view.zoomSwitch(), Qt::LeftButton);
    // The switch was turned on just before. Losing the connection hides the row, and the model
    // must then no longer ask for a Zoom meeting, or a save would request one that the user can no
    // longer see or undo.
    m_state->zoomConfigured = false;  // the connection goes while the editor is open
    drainEvents();
    EXPECT_TRUE(view.slotFrame(zoom)->isHidden());
    EXPECT_FALSE(view.model().zoomRequested());

    // A calendar of the local store offers neither kind of meeting.
    view.model().targetCalendarKey = m_local.calendarKey();
    drainEvents();
    EXPECT_TRUE(view.slotFrame(zoom)->isHidden());
    EXPECT_TRUE(view.slotFrame(googleMeet)->isHidden());

    // The travel menu of a new event with a place: seven entries, "None" first.
    view.model().location = QStringLiteral("Kyoto");
    drainEvents();
    EXPECT_TRUE(view.slotFrame(travelTime)->isVisible());
    EXPECT_EQ(view.travelMenuButton()->label(), QStringLiteral("None"));
    EXPECT_EQ(itemsOf(view.travelMenuButton()->choices()),
              (QStringList{"✓None", "Automatic (measured)", "15 min before", "30 min before", "45 min before",
                           "60 min before", "90 min before"}));
    // The choice is stored as a number of minutes, and the button takes over the entry's wording.
    item(view.travelMenuButton()->choices(), QStringLiteral("45 min before"))->trigger();
    EXPECT_EQ(view.model().travelMinutes.value(), 45);
    EXPECT_EQ(view.travelMenuButton()->label(), QStringLiteral("45 min before"));
}

TEST_F(EventEditViewTest, ATeamsLinkOffersJoinTeamsInItsColourAndJoinOpensIt) {
    RecordingUrlOpener opener;
    CalendarEvent event = workEvent();
    // The link stands in the middle of the description, so the editor has to find it in the text;
    // no other field of the event names the meeting.
    event.description = QStringLiteral("Join: https://teams.microsoft.com/l/meetup-join/abc");
    EventEditView& view = show(event);
    ASSERT_NE(view.joinButton(), nullptr);
    EXPECT_TRUE(view.slotFrame(EditorSlots::meetingLink)->isVisible());
    EXPECT_EQ(view.joinButton()->text(), QStringLiteral("Join Teams"));
    EXPECT_TRUE(view.joinButton()->styleSheet().contains(
        styleSheetColor(brandColor(MeetingProvider::teams).toQColor())));
    // An event that already has a meeting link does not offer to create another.
    EXPECT_TRUE(view.slotFrame(EditorSlots::zoom)->isHidden());
    EXPECT_TRUE(view.slotFrame(EditorSlots::googleMeet)->isHidden());
    QTest::mouseClick(view.joinButton(), Qt::LeftButton);
    // The list has to hold the address exactly once and unaltered.
    EXPECT_EQ(opener.opened(),
              QList<QUrl>{QUrl(QStringLiteral("https://teams.microsoft.com/l/meetup-join/abc"))});
    // Joining leaves the editor open, so unsaved changes are not at stake.
    EXPECT_EQ(m_dismissals, 0);
}

TEST_F(EventEditViewTest, CopyMenusAreKeyedByCalendarAndShowTheChoiceWithItsCheckmark) {
    EventEditView& view = show();
    ASSERT_TRUE(view.slotFrame(EditorSlots::mirrors)->isVisible());
    // The event's own calendar is missing since the event is there already, and the local one is
    // not offered for copies either.
    EXPECT_EQ(QSet<QString>(view.mirrorMenus().keyBegin(), view.mirrorMenus().keyEnd()),
              (QSet<QString>{m_team.calendarKey(), m_home.calendarKey()}));
    ChevronMenuButton* home = view.mirrorMenus().value(m_home.calendarKey());
    EXPECT_EQ(home->label(), QStringLiteral("Do not add"));
    EXPECT_TRUE(home->isSecondary());
    EXPECT_EQ(itemsOf(home->choices()),
              (QStringList{"✓Do not add", "Add with the details", "Private (added as “Busy”)"}));
    item(home->choices(), QStringLiteral("Private (added as “Busy”)"))->trigger();
    drainEvents();
    // Fetched again after the choice, because the row of menus may have been built anew. The
    // button's label is a shorter wording than the menu's entry.
    home = view.mirrorMenus().value(m_home.calendarKey());
    EXPECT_EQ(home->label(), QStringLiteral("Add as private"));
    EXPECT_EQ(home->accent(), std::optional(colorFromHex(*m_work.backgroundColorHex).toQColor()))
        << "in the colour of the event's own calendar";
    EXPECT_EQ(itemsOf(home->choices()),
              (QStringList{"Do not add", "Add with the details", "✓Private (added as “Busy”)"}));

    // A local target hides the section.
    view.model().targetCalendarKey = m_local.calendarKey();
    drainEvents();
    EXPECT_TRUE(view.slotFrame(EditorSlots::mirrors)->isHidden());

    // An event that already belongs to a group of copies shows a notice in place of the menus, so
    // its copies cannot be chosen a second time.
    CalendarEvent mirrored = workEvent();
    mirrored.mirrorGroup = QStringLiteral("group-1");
    EventEditView& existing = show(mirrored);
    ASSERT_NE(existing.mirroredNotice(), nullptr);
    EXPECT_TRUE(existing.mirroredNotice()->isVisible());
    EXPECT_TRUE(existing.mirrorMenus().isEmpty());
}

TEST_F(EventEditViewTest, TheTemplatesMenuAppliesAndSavesThroughTheNameAlert) {
    TempHome home;
    EventEditView& view = show();
    QMenu* menu = view.templatesMenuButton()->menu();
    // Without any template the menu holds only the entry for saving; the deleting entry comes with
    // the first template.
    EXPECT_EQ(itemsOf(menu), QStringList{"Save this as a template…"});

    view.model().summary = QStringLiteral("Standup");
    item(menu, QStringLiteral("Save this as a template…"))->trigger();
    drainEvents();
    QInputDialog* alert = view.templateNameAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    // The name is suggested from the event's title, and the text set below replaces it.
    EXPECT_EQ(alert->textValue(), QStringLiteral("Standup"));
    alert->setTextValue(QStringLiteral("Daily & short"));
    alert->accept();
    drainEvents();
    EXPECT_EQ(view.templateNameAlert(), nullptr);
    // A second template gets the same name but another title, so that later steps can tell which
    // of the two was meant.
    view.model().summary = QStringLiteral("Other");
    item(menu, QStringLiteral("Save this as a template…"))->trigger();
    drainEvents();
    view.templateNameAlert()->setTextValue(QStringLiteral("Daily & short"));
    view.templateNameAlert()->accept();
    drainEvents();
    ASSERT_EQ(m_state->eventTemplates->size(), 2);
    // Equal names are allowed and both are listed. The ampersand is doubled for the menu, as with
    // the calendars.
    EXPECT_EQ(itemsOf(menu), (QStringList{"Daily && short", "Daily && short", "Save this as a template…",
                                          "Delete a template"}));

    // Applying the first one fills the title.
    view.model().summary = QString();
    menu->actions().at(1)->trigger();  // actions: the section, then the two templates
    // The first template was saved with the title "Standup". "Other" would mean that the entries
    // were matched by name or put in the wrong order.
    EXPECT_EQ(view.model().summary.value(), QStringLiteral("Standup"));

    // Deleting the second of the two equal names removes only that one, and the menu drops it at once.
    const QString firstId = m_state->eventTemplates->at(0).id;
    QMenu* deleteMenu = item(menu, QStringLiteral("Delete a template"))->menu();
    ASSERT_NE(deleteMenu, nullptr);
    ASSERT_EQ(deleteMenu->actions().size(), 2);
    // The submenu has no heading, so its index is the template's own place in the list: 1 is the
    // second.
    deleteMenu->actions().at(1)->trigger();
    ASSERT_EQ(m_state->eventTemplates->size(), 1);
    EXPECT_EQ(m_state->eventTemplates->at(0).id, firstId);
    EXPECT_EQ(itemsOf(menu),
              (QStringList{"Daily && short", "Save this as a template…", "Delete a template"}));
}

}  // namespace

}  // namespace event_edit_view_test
