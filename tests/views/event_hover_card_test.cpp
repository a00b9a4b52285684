// The hover card and the one floating preview that shows it: the card's rows for kinds of events, and
// the preview's delays, switching, placement and window that takes no focus.
#include "views/hover/event_hover_card.h"
#include "support/event_builder.h"
#include "support/locale_scopes.h"
#include "support/patience.h"
#include "support/settable_clock.h"
#include "views/hover/event_hover_preview.h"
#include "views/hover/line_limited_label.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace event_hover_card_test {

namespace {

// GoogleTest builds a new fixture for each test, so both scope members below are constructed
// before a test body runs and destroyed after it. The static helpers can be called without
// touching that state.
class EventHoverCardTest : public ::testing::Test {
protected:
    // The base event for the tests: 10:00 to 11:30 on 10 June, which is where the expected "1 hr,
    // 30 min" comes from. Changing the times, the colour or the title breaks literal expectations
    // further down.
    static CalendarEvent meeting() {
        CalendarEvent event = timedEvent("m", juneInTokyo(10, 10), juneInTokyo(10, 11, 30), "#FF0000");
        event.summary = QStringLiteral("Design review");
        return event;
    }
    static Attendee guest(const char* name, AttendeeResponse response, bool isSelf = false) {
        return Attendee{QString::fromLatin1(name) + QStringLiteral("@example.com"),
                        std::nullopt,
                        response,
                        false,
                        isSelf,
                        false};
    }
    // Searches the whole tree below the card, not just direct children, and gives an empty list
    // when nothing carries the name. Tests can therefore compare the result with a full list and
    // catch missing and surplus labels alike.
    static QStringList texts(const QWidget& card, const QString& objectName) {
        QStringList found;
        for (const QLabel* label : card.findChildren<QLabel*>(objectName)) {
            found.append(label->text());
        }
        return found;
    }

    // The tests compare literal English texts and times of day, so zone and language are pinned
    // rather than taken from the machine.
    ApplicationTimeZone m_zone{QStringLiteral("Asia/Tokyo")};
    InterfaceLanguage m_english{QStringLiteral("en")};
};

TEST_F(EventHoverCardTest, RowsFollowWhatTheEventHas) {
    // A bare event: title and time only, the time with its length and no badge two days ahead.
    {
        // The values are the event, the calendar's name, the text scale, the number of overlapping
        // events and the weather. The second argument is the card's "now", 09:00 on 8 June.
        const EventHoverCard card(EventHoverInfo{meeting(), std::nullopt, 1, 0, std::nullopt},
                                  juneInTokyo(8, 9));
        EXPECT_EQ(card.width(), 320);
        EXPECT_EQ(card.findChild<LineLimitedLabel*>(QStringLiteral("title"))->text(),
                  QStringLiteral("Design review"));
        EXPECT_EQ(card.findChildren<QLabel*>(QStringLiteral("statusBadge")).size(), 0);
        // The ending alone is compared, which leaves the wording of the date and the times free to
        // change.
        EXPECT_TRUE(card.findChild<QWidget*>(QStringLiteral("time"))
                        ->findChild<LineLimitedLabel*>()
                        ->text()
                        .endsWith(QStringLiteral("・1 hr, 30 min")));
        // Rows without content must not exist at all; a hidden or empty widget would still be
        // found here and fail.
        for (const char* absent : {"place", "meeting", "calendar", "guests", "extras", "overlapWarning"}) {
            EXPECT_EQ(card.findChild<QWidget*>(QString::fromLatin1(absent)), nullptr) << absent;
        }
        EXPECT_EQ(card.findChild<LineLimitedLabel*>(QStringLiteral("description")), nullptr);
    }

    // Everything at once, in progress, at a text scale of 1.2.
    CalendarEvent full = meeting();
    // The spaces and the line break around the place test trimming: the row must read "Room 5".
    full.location = QStringLiteral(" Room 5 \n");
    // No meeting link is set on its own, so the "Zoom" row has to be derived from this address
    // inside the notes.
    full.description = QStringLiteral("Join https://zoom.us/j/123456789 please");
    full.recurringEventId = QStringLiteral("series");
    full.reminderMinutes = QList<qint64>{10};
    // Seven guests, of whom four get a name and the rest a count: 7 - 4 = 3, hence "+3". The user
    // comes last and so falls among the uncounted names, which shows that the struck-through title
    // does not depend on the user's row being visible.
    full.attendees = {
        guest("ann", AttendeeResponse::accepted),     guest("bob", AttendeeResponse::declined),
        guest("cy", AttendeeResponse::tentative),     guest("dee", AttendeeResponse::needsAction),
        guest("eve", AttendeeResponse::accepted),     guest("fay", AttendeeResponse::accepted),
        guest("me", AttendeeResponse::declined, true)};
    const EventHoverInfo info{full, QStringLiteral("Work"), 1.2, 2,
                              DailyWeather{juneInTokyo(10), 0, 25, 18, 60, 2}};
    // 10:30 lies between the start at 10:00 and the end at 11:30, which gives the "In progress"
    // badge. The card is not const because grab() is a non-const method.
    EventHoverCard card(info, juneInTokyo(10, 10, 30));
    // Leaves a picture next to the test program for a person to look at. The result of save() is
    // not checked, so a folder that cannot be written to does not fail the test.
    card.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/hover_card_full.png"));
    // The width grows with the text scale: 320 * 1.2 = 384.
    EXPECT_EQ(card.width(), 384);
    EXPECT_EQ(texts(card, QStringLiteral("statusBadge")), QStringList{QStringLiteral("In progress")});
    EXPECT_EQ(card.findChild<QWidget*>(QStringLiteral("place"))->findChild<LineLimitedLabel*>()->text(),
              QStringLiteral("Room 5"));
    EXPECT_EQ(card.findChild<QWidget*>(QStringLiteral("meeting"))->findChild<LineLimitedLabel*>()->text(),
              QStringLiteral("Zoom"));
    EXPECT_EQ(card.findChild<QWidget*>(QStringLiteral("calendar"))->findChild<LineLimitedLabel*>()->text(),
              QStringLiteral("Work"));
    // The order counts too: names appear as in the attendee list, whatever each guest answered.
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(texts(card, QStringLiteral("guestName")),
              (QStringList{QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("cy"),
                           QStringLiteral("dee")}));
    EXPECT_EQ(texts(card, QStringLiteral("moreGuests")), QStringList{QStringLiteral("+3")});
    EXPECT_EQ(texts(card, QStringLiteral("extraText")).size(), 3) << "repeat, alert, temperatures";
    EXPECT_EQ(texts(card, QStringLiteral("overlapText")),
              QStringList{QStringLiteral("Overlaps 2 other events")});
    EXPECT_TRUE(card.findChild<LineLimitedLabel*>(QStringLiteral("title"))->strikeThrough().has_value())
        << "the user declined";
    EXPECT_NE(card.findChild<LineLimitedLabel*>(QStringLiteral("description")), nullptr);

    // The colour bar on the leading edge is the event's colour.
    const QImage picture = card.grab().toImage();
    // Samples one pixel in from the left edge at half height, away from the corners. The event is
    // pure red, and the loose bounds leave room for some blending.
    const QColor bar = picture.pixelColor(1, picture.height() / 2);
    EXPECT_GT(bar.red(), 200);
    EXPECT_LT(bar.green(), 60);
}

TEST_F(EventHoverCardTest, LongTextsStopAtTheirLineLimitWithAnEllipsis) {
    CalendarEvent event = meeting();
    // Makes forty words: each of the 40 spaces becomes "word ", and replace() does not look again
    // at the spaces it has just inserted. That is far more than two lines of a 320 pixel card can
    // hold.
    event.summary = QString(40, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("word "));
    event.description = QStringLiteral("one\ntwo\nthree\nfour\nfive");
    const EventHoverCard card(EventHoverInfo{event, std::nullopt, 1, 0, std::nullopt}, juneInTokyo(8, 9));
    const auto* title = card.findChild<LineLimitedLabel*>(QStringLiteral("title"));
    const QStringList titleLines = title->linesFor(title->width());
    EXPECT_EQ(titleLines.size(), 2);
    EXPECT_TRUE(titleLines.last().endsWith(QStringLiteral("…")));
    const auto* notes = card.findChild<LineLimitedLabel*>(QStringLiteral("description"));
    const QStringList noteLines = notes->linesFor(notes->width());
    // Stops the test here on a wrong count, since first() and last() need a list that is not
    // empty.
    ASSERT_EQ(noteLines.size(), 3);
    EXPECT_EQ(noteLines.first(), QStringLiteral("one"));
    // Lines four and five are dropped, and the ellipsis joins the last line kept instead of taking
    // a line of its own.
    EXPECT_TRUE(noteLines.last().startsWith(QStringLiteral("three")));
    EXPECT_TRUE(noteLines.last().endsWith(QStringLiteral("…")));
}

TEST_F(EventHoverCardTest, TheOverlapWarningTakesTheLanguagesPluralForm) {
    // One and three tell the English singular from the plural; Japanese uses the same noun
    // whatever the number.
    const struct {
        const char* language;
        int conflicts;
        const char* text;
    } cases[] = {
        {"en", 1, "Overlaps 1 other event"},
        {"en", 3, "Overlaps 3 other events"},
        {"ja", 1, "1件の予定と重複しています"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.conflicts));
        // Declared before the card so that the language is in force while the card builds its
        // texts, and stays so until the card is gone. It is renewed on each pass, on top of the
        // fixture's English.
        const InterfaceLanguage language{QString::fromLatin1(c.language)};
        const EventHoverCard card(EventHoverInfo{meeting(), std::nullopt, 1, c.conflicts, std::nullopt},
                                  juneInTokyo(8, 9));
        EXPECT_EQ(texts(card, QStringLiteral("overlapText")), QStringList{QString::fromUtf8(c.text)});
    }
}

class EventHoverPreviewTest : public EventHoverCardTest {
protected:
    EventHoverPreviewTest() {
        // The preview asks this function instead of the real mouse. It reads m_pointer at the time
        // of the call, so a test may move the pointer after construction.
        m_preview.pointerPosition = [this] { return m_pointer; };
    }
    // The event is captured by value because callers pass temporaries and the builder may run long
    // after show() has returned. Each run raises m_built, which lets tests tell a card that was
    // built from one that was reused.
    EventHoverPreview::Builder builderFor(const CalendarEvent& event) {
        return [this, event] {
            ++m_built;
            return EventHoverInfo{event, std::nullopt, 1, 0, std::nullopt};
        };
    }
    // Moves the test's clock on and lets every delay that has run out by it act.
    void passMs(int ms) {
        // The clock has to move first, as runDueDelays() would otherwise find nothing that has run
        // out.
        m_clock.set(m_clock.now().addMSecs(ms));
        m_preview.runDueDelays();
    }
    // Differs from meeting() in id and title but keeps its times, so a switch between the two has
    // to go by the event's identity.
    static CalendarEvent other() {
        CalendarEvent event = meeting();
        event.id = QStringLiteral("other");
        event.summary = QStringLiteral("Lunch");
        return event;
    }

    // Declared before the preview, so the clock is set up first and outlives it.
    SettableClock m_clock{juneInTokyo(8, 9)};
    EventHoverPreview m_preview;
    QPoint m_pointer{400, 300};
    int m_built = 0;
};

TEST_F(EventHoverPreviewTest, ShowsAfterTheDelayOnlyWhileThePointerRests) {
    // Both delays run on the test's clock: only moving it lets one run out, however slowly the machine
    // runs the steps between.
    m_preview.show(meeting(), builderFor(meeting()));
    EXPECT_TRUE(m_preview.isWaiting());
    // The test's clock stands still between calls, so the full delay is left and an exact
    // comparison is possible.
    EXPECT_EQ(m_preview.waitingMs(), EventHoverPreview::kShowDelayMs);
    m_preview.hide();
    EXPECT_FALSE(m_preview.isWaiting());
    passMs(EventHoverPreview::kShowDelayMs + 100);
    EXPECT_EQ(m_built, 0) << "left before the delay: the builder never ran";
    EXPECT_FALSE(m_preview.isPanelVisible());

    // Entering the same event again while it waits does not restart the delay.
    m_preview.show(meeting(), builderFor(meeting()));
    passMs(30);
    m_preview.show(meeting(), builderFor(meeting()));
    EXPECT_EQ(m_preview.waitingMs(), EventHoverPreview::kShowDelayMs - 30);
    // 30 ms have passed already, and 30 + (delay - 31) is one short of the delay. Had the second
    // show() restarted the wait, the single millisecond below would not bring up the panel.
    passMs(EventHoverPreview::kShowDelayMs - 31);
    EXPECT_FALSE(m_preview.isPanelVisible()) << "a millisecond before the delay runs out";
    EXPECT_EQ(m_built, 0);
    passMs(1);
    EXPECT_TRUE(m_preview.isPanelVisible());
    EXPECT_EQ(m_built, 1);
    EXPECT_EQ(m_preview.shownKey(), meeting().eventKey());

    // The window takes no focus and lets the pointer through.
    QWidget* panel = m_preview.panel();
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::ToolTip));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(panel->isActiveWindow());

    // Straight to another event: switched at once.
    m_preview.show(other(), builderFor(other()));
    // With a panel already on screen there is no second wait: the new card is built inside show()
    // itself, with no step of the clock.
    EXPECT_FALSE(m_preview.isWaiting());
    EXPECT_EQ(m_preview.shownKey(), other().eventKey());
    EXPECT_EQ(m_built, 2);

    // Leaving and coming back within the hide delay keeps the card.
    m_preview.hide();
    EXPECT_TRUE(m_preview.isHiding());
    passMs(EventHoverPreview::kHideDelayMs - 1);
    EXPECT_TRUE(m_preview.isPanelVisible());
    m_preview.show(other(), builderFor(other()));
    EXPECT_FALSE(m_preview.isHiding());
    // Goes well past the moment at which the earlier hide() would have run out, proving that
    // show() cancelled it and did not merely postpone it.
    passMs(EventHoverPreview::kHideDelayMs + 50);
    EXPECT_TRUE(m_preview.isPanelVisible());
    EXPECT_EQ(m_built, 2) << "the card on screen is not built again";

    m_preview.hide();
    // Exactly the delay is enough; the end of the wait counts as run out.
    passMs(EventHoverPreview::kHideDelayMs);
    EXPECT_FALSE(m_preview.isPanelVisible());
    EXPECT_FALSE(m_preview.shownKey().has_value());
}

TEST_F(EventHoverPreviewTest, TheDelaysWakeUpByThemselvesOnceTheClockHasPassedThem) {
    // The preview's own wake-ups, not only a test's nudge, show and remove the card.
    m_preview.show(meeting(), builderFor(meeting()));
    // The clock is moved after show() so that the wait starts from the old time. runDueDelays() is
    // deliberately not called: qWaitFor() runs the event loop, and the preview has to notice by
    // itself.
    m_clock.set(m_clock.now().addMSecs(EventHoverPreview::kShowDelayMs));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_preview.isPanelVisible(); }, kTestPatienceMs));
    m_preview.hide();
    m_clock.set(m_clock.now().addMSecs(EventHoverPreview::kHideDelayMs));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_preview.isPanelVisible(); }, kTestPatienceMs));
    EXPECT_EQ(m_built, 1);
}

TEST_F(EventHoverPreviewTest, TheCardStaysInsideTheScreenBesideThePointer) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Just 20 pixels remain to the right and below, too few for a card 320 pixels wide, so it must
    // flip to the other side on both axes.
    m_pointer = QPoint(area.right() - 20, area.bottom() - 20);
    m_preview.show(meeting(), builderFor(meeting()));
    passMs(EventHoverPreview::kShowDelayMs);
    ASSERT_TRUE(m_preview.isPanelVisible());
    const QRect frame = m_preview.panel()->geometry();
    // The gap is 16 pixels, and the further 1 is there because QRect::right() names the last pixel
    // inside, x + width - 1. With the pointer at x = 1000 the card covers 664 to 983; bottom()
    // works the same way.
    EXPECT_EQ(frame.right(), m_pointer.x() - 16 - 1) << "left of the pointer";
    EXPECT_EQ(frame.bottom(), m_pointer.y() - 16 - 1) << "above the pointer";
    EXPECT_EQ(frame.width(), 320);
    m_preview.hide();
}

}  // namespace

}  // namespace event_hover_card_test
