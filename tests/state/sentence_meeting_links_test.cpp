// Sentences typed into quick entry and saved in a Google calendar with Zoom connected, over the fake Google
// and Zoom servers: a meeting link typed in the sentence is the event's meeting, kept in its title as typed,
// and no second meeting is asked of Zoom; the word Zoom alone asks for one.
#include "event_changes_fixture.h"

#include "support/zoom_rig.h"
#include "views/quick_sentence.h"

namespace sentence_meeting_links_test {

namespace {

class SentenceMeetingLinksTest : public EventChangesFixture {
protected:
    std::unique_ptr<AppState> makeStateWithZoom(const QList<CalendarInfo>& calendars) {
        AppStateServices withZoom = services();
        withZoom.zoom = &m_rig.service;
        withZoom.calendarAPI = &m_calls;
        return makeState(calendars, withZoom);
    }

    ZoomRig m_rig;
};

TEST_F(SentenceMeetingLinksTest, AMeetingLinkInTheSentenceIsTheMeetingAndZoomMakesNoOther) {
    m_rig.storeSession(m_rig.zoom.grantSession(QStringLiteral("u@example.com")));
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = makeStateWithZoom({work});
    state->zoomConfigured = true;
    struct Case {
        const char* typed;
        const char* title;
        bool newMeeting;
    };
    const Case cases[] = {
        {"Client call https://us02web.zoom.us/j/85512345678?pwd=abc tomorrow 3pm",
         "Client call https://us02web.zoom.us/j/85512345678?pwd=abc", false},
        {"Zoom: https://zoom.us/j/9876543210 review Friday 10am", "https://zoom.us/j/9876543210 review",
         false},
        {"面談 https://meet.google.com/abc-defg-hij 明日 15時", "面談 https://meet.google.com/abc-defg-hij",
         false},
        {"Team sync on Zoom Friday 3pm", "Team sync", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const qsizetype meetingsBefore = m_rig.zoom.meetings().size();
        const std::optional<QuickSentence> sentence =
            QuickSentence::read(QString::fromUtf8(c.typed), true, *state);
        ASSERT_TRUE(sentence && sentence->parsed);
        ASSERT_TRUE(awaitTask(state->createEvent(*sentence->parsed)));
        EXPECT_EQ(m_rig.zoom.meetings().size() - meetingsBefore, c.newMeeting ? 1 : 0);

        const QList<QJsonObject> stored = m_google.storedEvents(kA, kA);
        const auto saved = std::find_if(stored.cbegin(), stored.cend(), [&](const QJsonObject& event) {
            return event.value("summary").toString() == QString::fromUtf8(c.title);
        });
        ASSERT_NE(saved, stored.cend());
        EXPECT_EQ(saved->value("description").toString().contains(QStringLiteral("Join the Zoom meeting")),
                  c.newMeeting);
    }
    EXPECT_FALSE(state->errorMessage->has_value());
}

}  // namespace

}  // namespace sentence_meeting_links_test
