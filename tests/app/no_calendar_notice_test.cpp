// The card over the calendar area while there is no calendar: when it shows, its access-denied part,
// and where its buttons lead.
#include "views/no_calendar_notice.h"
#include "app/main_window.h"
#include "services/google_oauth_client.h"
#include "state/calendar_access_text.h"
#include "state/state_fakes.h"
#include "support/recording_url_opener.h"

#include <QPushButton>
#include <QTest>

namespace no_calendar_notice_test {

namespace {

// Tests the card inside a real main window over a state made from fakes. The tests assign the
// state's properties and read the widgets straight afterwards, without turning the event loop, so
// the window has to follow those changes synchronously. After the sign-in and access clicks the
// event loop is drained first, and the fakes' records then show where the click led.
class NoCalendarNoticeTest : public StateFixture {
protected:
    NoCalendarNoticeTest() {
        m_state = makeState();
        m_window = std::make_unique<MainWindow>(*m_state);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    [[nodiscard]] NoCalendarNotice& notice() const { return *m_window->noCalendarNotice(); }
    // isVisibleTo tells whether the card would show if the window did, so the answer does not
    // depend on the window being on screen yet.
    [[nodiscard]] bool noticeShown() const { return notice().isVisibleTo(m_window.get()); }

    // The window is made from a reference to the state, so the state is declared first and
    // destroyed last.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(NoCalendarNoticeTest, ShowsOverTheViewOnlyOnceAnEmptyListHasBeenLoaded) {
    EXPECT_FALSE(noticeShown()) << "the list has not been loaded yet";
    m_state->didLoadCalendars = true;
    ASSERT_TRUE(noticeShown());
    EXPECT_TRUE(m_window->calendarView()->isVisible()) << "the view stays beneath";
    const QWidget* area = m_window->calendarArea();
    EXPECT_EQ(notice().parentWidget(), area);
    // The card is 460 wide unless its contents need more: a minimum hint of 400 gives 460, one of
    // 500 gives 500.
    EXPECT_EQ(notice().width(), std::max(460, notice().minimumSizeHint().width()));
    EXPECT_GE(notice().useLocalCalendarsButton()->width(),
              notice().useLocalCalendarsButton()->sizeHint().width())
        << "the buttons keep their whole titles";
    EXPECT_GT(notice().height(), 0);
    // geometry() is relative to the parent, checked above to be the area, so the two centres can
    // be compared. Whole pixels allow a difference of one: in an area 801 wide with its centre at
    // 400, a card 460 wide placed at 170 has its centre at 399.
    EXPECT_LE(std::abs(notice().geometry().center().x() - area->rect().center().x()), 1);
    EXPECT_LE(std::abs(notice().geometry().center().y() - area->rect().center().y()), 1);
    EXPECT_FALSE(notice().deniedPart()->isVisibleTo(&notice()));

    m_state->calendarAccessDenied = true;
    EXPECT_TRUE(notice().deniedPart()->isVisibleTo(&notice()));
    m_state->calendarAccessDenied = false;
    EXPECT_FALSE(notice().deniedPart()->isVisibleTo(&notice()));

    m_state->switchViewMode(CalendarViewMode::week);
    EXPECT_TRUE(noticeShown());
    // Only direct children share one stacking order with the card; deeper widgets are stacked
    // within their own parents.
    const QWidgetList children = area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QWidget* top = nullptr;
    for (QWidget* child : children) {
        // A hidden sibling covers nothing, so it does not count as the topmost even when it is
        // last in the list.
        if (child->isVisible()) {
            top = child;  // children are kept in stacking order, the topmost last
        }
    }
    EXPECT_EQ(top, &notice()) << "a new view comes beneath the card";

    CalendarInfo calendar;
    calendar.id = QStringLiteral("work");
    m_state->calendars = QList<CalendarInfo>{calendar};
    EXPECT_FALSE(noticeShown());
}

TEST_F(NoCalendarNoticeTest, TheButtonsReachTheSignInTheAccessRequestAndTheCalendarFolder) {
    RecordingUrlOpener opener;
    m_state->didLoadCalendars = true;

    notice().connectGoogleButton()->click();
    drainEvents();
    EXPECT_EQ(m_oauth.signInHints.size(), 1);

    // The fake starts undecided and turns to denied once asked, so the click has to make a request
    // to reach the refusal.
    m_eventKit.status = StoreAccessStatus::notDetermined;
    m_eventKit.statusAfterRequest = StoreAccessStatus::denied;
    // Cleared because the sign-in click may have left a message; the text compared below then
    // comes from the access request.
    m_state->errorMessage = std::nullopt;
    notice().useLocalCalendarsButton()->click();
    drainEvents();
    EXPECT_EQ(m_eventKit.accessRequests, 1);
    EXPECT_TRUE(m_state->calendarAccessDenied.value());
    EXPECT_EQ(m_state->errorMessage.value(), calendarAccessDeniedText());
    ASSERT_TRUE(notice().deniedPart()->isVisibleTo(&notice()));
    EXPECT_TRUE(noticeShown());

    notice().openFolderButton()->click();
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_TRUE(opener.opened().first().isLocalFile());
}

// Without a Google client a click on "Connect a Google account" can only fail: the local calendars are
// the prominent button then.
TEST_F(NoCalendarNoticeTest, TheDefaultButtonIsTheLocalCalendarsWithoutAGoogleClient) {
    for (const bool configured : {true, false}) {
        SCOPED_TRACE(configured ? "client configured" : "no client");
        m_store.setValue(GoogleOAuthClient::kClientIdKey,
                         configured ? QStringLiteral("123.apps.googleusercontent.com") : QString());
        // The old window goes first, since make_unique would otherwise build the new one while the
        // old one still follows the same state. The new card is built with the changed client
        // setting already stored.
        m_window.reset();
        m_window = std::make_unique<MainWindow>(*m_state);
        m_window->show();
        m_state->didLoadCalendars = true;
        ASSERT_TRUE(noticeShown());
        EXPECT_EQ(notice().connectGoogleButton()->isDefault(), configured);
        EXPECT_EQ(notice().useLocalCalendarsButton()->isDefault(), !configured);
        // Back to not loaded, so that setting it to true in the next pass is a change again.
        m_state->didLoadCalendars = false;
    }
}

}  // namespace

}  // namespace no_calendar_notice_test
