// A new event's title read as a sentence while it is typed, on a parser that answers as each test says:
// what fills the form, what the schedule guard keeps, and when the title loses the consumed words.
#include "event_editor_fixture.h"

#include "services/event_text_parser.h"

namespace event_editor_title_parse_test {

namespace {

// Answers each text with the parse the test set for it; any other text is a title without anything
// recognised. Records what it was asked.
class ScriptedTextParser final : public EventTextParser {
public:
    // Looked up by the exact text, so a title that is one blank longer gets the plain answer
    // instead.
    QHash<QString, ParsedEvent> answers;
    struct Asked {
        QString text;
        QDateTime reference;
        QTimeZone zone;
        int duration = 0;
    };
    // Mutable because the interface declares parse const, yet each request has to be noted.
    mutable QList<Asked> asked;

    // A text without a script comes back whole as the title, starting at the reference and with no
    // detected flag set, which the model takes as nothing recognised. The widening to qint64
    // before the multiplication keeps a large duration from overflowing int.
    [[nodiscard]] ParsedEvent parse(const QString& text, const QDateTime& reference,
                                    const AppCalendar& calendar, int defaultDurationMinutes) const override {
        asked.append({text, reference, calendar.zone(), defaultDurationMinutes});
        if (answers.contains(text)) {
            return answers.value(text);
        }
        ParsedEvent plain;
        plain.title = text;
        plain.start = reference;
        plain.end = reference.addSecs(qint64(defaultDurationMinutes) * 60);
        return plain;
    }
    // The day is ignored and the scripted answer returned unchanged, so the tests see the same
    // parse whichever of the three calls the model makes. A script therefore has to hold the final
    // date itself.
    [[nodiscard]] ParsedEvent parseForDay(const QString& text, const QDateTime& reference,
                                          const AppCalendar& calendar, int defaultDurationMinutes,
                                          const QDateTime& /*day*/) const override {
        return parse(text, reference, calendar, defaultDurationMinutes);
    }
    [[nodiscard]] ParsedEvent parseWithoutGuests(const QString& text, const QDateTime& reference,
                                                 const AppCalendar& calendar,
                                                 int defaultDurationMinutes) const override {
        return parse(text, reference, calendar, defaultDurationMinutes);
    }
};

class EventEditorTitleParseTest : public EventEditorFixture {
protected:
    // Members are built before this body runs, so the pointer handed over refers to a finished
    // parser.
    EventEditorTitleParseTest() { EventTextParser::setShared(&m_parser); }
    // Takes the pointer back while m_parser still exists. Members are destroyed after this body,
    // and a pointer left in place would dangle for the tests that follow.
    ~EventEditorTitleParseTest() override { EventTextParser::setShared(nullptr); }

    // "Lunch tomorrow 12:00" read as lunch at noon on 16 April, an hour long.
    ParsedEvent lunch(const QString& title = QStringLiteral("Lunch")) const {
        ParsedEvent parsed;
        parsed.title = title;
        parsed.start = at("Asia/Tokyo", 2026, 4, 16, 12);
        parsed.end = at("Asia/Tokyo", 2026, 4, 16, 13);
        // These flags, and not the dates above, tell the model that the title named a date or a
        // time. A test clears them to get a parse that carries a start without having recognised
        // one.
        parsed.detectedDate = true;
        parsed.detectedTime = true;
        return parsed;
    }

    ScriptedTextParser m_parser;
};

// The round of a typed title: the text goes into the summary and then to applyTitleParse, which
// fills the schedule but leaves the title alone. commitParsedTitle, called when the field is left,
// puts in the cleaned title and forgets the parse. The steps further down show what a schedule set
// by hand changes about this.
TEST_F(EventEditorTitleParseTest, ADateInTheTitleMovesTheScheduleAndLeavingTheFieldCleansTheTitle) {
    m_state->defaultEventDurationMinutes = 3;
    const QString typed = QStringLiteral("Lunch tomorrow 12:00");
    m_parser.answers.insert(typed, lunch());
    const auto model = openNew();
    const QDateTime openedAt = model->start.value();
    model->summary = QStringLiteral("Lunch tomorrow");
    // The plain answer to this text does carry a start, the reference, but the model must not take
    // it over, since no flag says that the title named one.
    model->applyTitleParse(QStringLiteral("Lunch tomorrow"));
    EXPECT_EQ(model->start.value(), openedAt) << "nothing recognised: nothing moves";
    EXPECT_FALSE(model->titleParsed->has_value());

    model->summary = typed;
    model->applyTitleParse(typed);
    EXPECT_EQ(model->start.value(), at("Asia/Tokyo", 2026, 4, 16, 12));
    EXPECT_EQ(model->end.value(), at("Asia/Tokyo", 2026, 4, 16, 13));
    EXPECT_TRUE(model->endEdited.value());
    EXPECT_EQ(model->summary.value(), typed) << "the title keeps what was typed while typing";
    ASSERT_FALSE(m_parser.asked.isEmpty());
    // Relative words count from the present moment, not from the day the editor was opened on.
    EXPECT_EQ(m_parser.asked.last().reference, m_clock.now());
    EXPECT_EQ(m_parser.asked.last().zone, QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(m_parser.asked.last().duration, 5) << "a default below 5 minutes counts as 5";

    model->commitParsedTitle();
    EXPECT_EQ(model->summary.value(), QStringLiteral("Lunch"));
    // The parse and the text it came from are cleared together, so the cleaned title is not held
    // against an old parse at the next commit.
    EXPECT_FALSE(model->titleParsed->has_value());
    EXPECT_EQ(model->titleParsedFrom.value(), QString());

    // A later start keeps the parsed length.
    model->editStart(at("Asia/Tokyo", 2026, 4, 16, 15));
    EXPECT_EQ(model->end.value(), at("Asia/Tokyo", 2026, 4, 16, 16));

    // The time set by hand after the title filled it is the user's: a date and time typed next move
    // nothing, and their words stay in the title.
    const QString again = QStringLiteral("Lunch friday");
    ParsedEvent friday = lunch();
    friday.start = at("Asia/Tokyo", 2026, 4, 17, 12);
    friday.end = at("Asia/Tokyo", 2026, 4, 17, 11);  // before the start: the end is the start
    m_parser.answers.insert(again, friday);
    model->summary = again;
    model->applyTitleParse(again);
    // editStart above made the schedule the user's, so neither the date nor the time of this parse
    // is taken. The commit then leaves the title alone as well: cutting out "friday" without
    // having applied it would lose what the user wrote.
    EXPECT_EQ(model->start.value(), at("Asia/Tokyo", 2026, 4, 16, 15));
    model->commitParsedTitle();
    EXPECT_EQ(model->summary.value(), again);

    // In a new form the date applies, and an end before the start is the start.
    const auto fresh = openNew();
    fresh->summary = again;
    fresh->applyTitleParse(again);
    EXPECT_EQ(fresh->start.value(), friday.start);
    EXPECT_EQ(fresh->end.value(), friday.start);
    fresh->commitParsedTitle();
    EXPECT_EQ(fresh->summary.value(), QStringLiteral("Lunch"));
}

// Two conditions guard the swap of the title: the summary must still be the text that was parsed,
// and the parsed title must not be blank once it is trimmed. Without the first, words typed since
// the parse would be lost; without the second, a title made of date words alone would end up
// empty.
TEST_F(EventEditorTitleParseTest, TheCommitKeepsTheTitleUnlessItIsTheParsedTextAndSomethingIsLeft) {
    const QString typed = QStringLiteral("Lunch tomorrow 12:00");
    struct Case {
        const char* name;
        QString parsedTitle;
        QString summaryAtCommit;
        QString expected;
    };
    const Case cases[] = {
        {"cleaned", QStringLiteral(" \u3000Lunch\t"), typed, QStringLiteral("Lunch")},
        {"only date and time words: kept", QStringLiteral(" \u3000"), typed, typed},
        {"typed on since the parse", QStringLiteral("Lunch"), typed + QStringLiteral(" with"),
         typed + QStringLiteral(" with")},
        {"nothing consumed", typed, typed, typed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_parser.answers.insert(typed, lunch(c.parsedTitle));
        const auto model = openNew();
        // The parse runs on the typed text and the summary is set only afterwards, so a row can
        // stand for a field that has changed between the parse and the commit.
        model->applyTitleParse(typed);
        model->summary = c.summaryAtCommit;
        model->commitParsedTitle();
        EXPECT_EQ(model->summary.value(), c.expected);
    }

    // Deleting the date words again: the schedule is the one the editor opened with, the title as typed.
    m_parser.answers.insert(typed, lunch());
    const auto model = openNew();
    const QDateTime openedStart = model->start.value();
    const QDateTime openedEnd = model->end.value();
    model->summary = typed;
    model->applyTitleParse(typed);
    // No script exists for the shorter text, so its answer recognises nothing. That puts the
    // schedule back but does not clear the earlier parse, and the commit below finds a summary
    // that no longer matches the text of that parse and leaves it as it is.
    model->summary = QStringLiteral("Lunch");
    model->applyTitleParse(QStringLiteral("Lunch"));
    EXPECT_EQ(model->start.value(), openedStart);
    EXPECT_EQ(model->end.value(), openedEnd);
    EXPECT_FALSE(model->endEdited.value());
    model->commitParsedTitle();
    EXPECT_EQ(model->summary.value(), QStringLiteral("Lunch"));
    EXPECT_TRUE(model->titleParsed->has_value()) << "a failed commit leaves the parse";
}

// How much a hand edit protects depends on the edit. Here only editAllDay was used, so the day
// stays but a typed time still applies, whereas after editStart in the first test neither did.
// Place, repetition, alert, Zoom and guests are not held back by an edited schedule.
TEST_F(EventEditorTitleParseTest, AfterAnEditByHandTheDayStaysAndEverythingElseApplies) {
    m_state->zoomConfigured = true;
    const QString typed =
        QStringLiteral("Sync tomorrow 12:00 at Cafe weekly zoom with ken, 10 and 30 min before");
    ParsedEvent parsed = lunch(QStringLiteral("Sync"));
    parsed.location = QStringLiteral("Cafe");
    parsed.recurrence = RecurrenceRule::weekly;
    parsed.isZoom = true;
    parsed.alertMinutes = QList<qint64>{10, 30};
    parsed.attendees = {QStringLiteral("Ken@Example.com"), QStringLiteral("amy@example.com"),
                        QStringLiteral("AMY@example.com")};
    m_parser.answers.insert(typed, parsed);

    const auto model = openNew();
    // The value stays false, but going through the setter is enough to mark the schedule as set by
    // hand.
    model->editAllDay(false);
    // This place, the two rules and the guest are entered before the first parse, so that the
    // second parse can be seen to bring them back.
    model->location = QStringLiteral("Office");
    model->recurrences = QList<RecurrenceRule>{RecurrenceRule::daily, RecurrenceRule::monthly};
    model->attendees = QList<Attendee>{guest(QStringLiteral("ken@example.com"), QStringLiteral("Ken"))};
    model->applyTitleParse(typed);

    EXPECT_EQ(model->start.value(), at("Asia/Tokyo", 2026, 4, 20, 12))
        << "the day set by hand stays; the typed time applies on it";
    // The day comes from the form and the times from the parse: 16 April 12:00 to 13:00 becomes 20
    // April 12:00 to 13:00.
    EXPECT_EQ(model->end.value(), at("Asia/Tokyo", 2026, 4, 20, 13));
    EXPECT_TRUE(model->endEdited.value());
    EXPECT_EQ(model->location.value(), QStringLiteral("Cafe"));
    EXPECT_EQ(model->recurrences.value(), QList<RecurrenceRule>{RecurrenceRule::weekly});
    EXPECT_TRUE(model->isZoomMeeting.value());
    EXPECT_EQ(model->alert.value(), EventAlert::minutes(30));
    // Addresses are compared without regard to letter case. The guest entered before stays
    // untouched, name included, and the matching parsed address is dropped; of the two spellings
    // of the new guest the first is kept.
    EXPECT_EQ(model->attendees.value(),
              (QList<Attendee>{guest(QStringLiteral("ken@example.com"), QStringLiteral("Ken")),
                               guest(QStringLiteral("amy@example.com"))}))
        << "a known guest in other letter case and an address named twice are added once";

    // A later parse that finds less takes back what the title no longer names: the place and the guests
    // set before come back and Zoom goes off again; one asking for no alert sets none.
    const QString fewer = QStringLiteral("Sync tomorrow, no alert");
    ParsedEvent quiet = lunch(QStringLiteral("Sync"));
    // An empty list is a request for no alert. A list that is missing would say nothing about
    // alerts.
    quiet.alertMinutes = QList<qint64>{};
    m_parser.answers.insert(fewer, quiet);
    model->applyTitleParse(fewer);
    EXPECT_EQ(model->location.value(), QStringLiteral("Office"));
    // Zoom goes off because the earlier parse had switched it on. A switch the user has set is
    // left on, as AZoomWordNeverSwitchesZoomOnWhereItCannotBeMadeNorOff checks.
    EXPECT_FALSE(model->isZoomMeeting.value());
    EXPECT_EQ(model->alert.value(), EventAlert::none());
    EXPECT_EQ(model->attendees.value(),
              QList<Attendee>{guest(QStringLiteral("ken@example.com"), QStringLiteral("Ken"))});
    EXPECT_EQ(model->recurrences.value(),
              (QList<RecurrenceRule>{RecurrenceRule::daily, RecurrenceRule::monthly}))
        << "the repetition is no longer named: the rules set before come back";
    model->commitParsedTitle();
    EXPECT_EQ(model->summary.value(), QString()) << "the summary was never the parsed text";
    // Now the summary is the parsed text and the cleaned title is not blank, so both guards on the
    // title would let the swap through. It is held back only because the date word had no effect.
    model->summary = fewer;
    model->commitParsedTitle();
    EXPECT_EQ(model->summary.value(), fewer) << "\"tomorrow\" was not applied to the day set by hand";
}

// One of the four signs is enough, and the rest of the parse then applies with it. Without one the
// parse is dropped whole, although its place, guest, alert and Zoom are all filled in, and
// titleParsed stays empty.
TEST_F(EventEditorTitleParseTest, OnlyADateTimeAllDayWordOrRepetitionLetsAParseApply) {
    struct Case {
        const char* name;
        bool date;
        bool time;
        bool allDay;
        RecurrenceRule recurrence;
        bool applies;
    };
    const Case cases[] = {
        {"a date", true, false, false, RecurrenceRule::none, true},
        {"a time", false, true, false, RecurrenceRule::none, true},
        {"an all-day word", false, false, true, RecurrenceRule::none, true},
        {"a repetition word", false, false, false, RecurrenceRule::daily, true},
        {"a place, a guest, an alert and Zoom alone", false, false, false, RecurrenceRule::none, false},
    };
    m_state->zoomConfigured = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedEvent parsed = lunch(QStringLiteral("Meet"));
        parsed.detectedDate = c.date;
        parsed.detectedTime = c.time;
        parsed.isAllDay = c.allDay;
        parsed.recurrence = c.recurrence;
        parsed.location = QStringLiteral("Cafe");
        parsed.isZoom = true;
        parsed.alertMinutes = QList<qint64>{15};
        parsed.attendees = {QStringLiteral("ken@example.com")};
        const QString typed = QStringLiteral("Meet %1").arg(QString::fromLatin1(c.name));
        m_parser.answers.insert(typed, parsed);
        const auto model = openNew();
        model->applyTitleParse(typed);
        EXPECT_EQ(model->titleParsed->has_value(), c.applies);
        EXPECT_EQ(model->location.value() == QStringLiteral("Cafe"), c.applies);
        EXPECT_EQ(model->isAllDay.value(), c.applies && c.allDay);
        // The editor opened on another day than today: a repetition alone keeps its schedule.
        const bool repetitionAlone = !c.date && !c.time && !c.allDay;
        // An all-day parse starts at the beginning of its day, so 16 April 12:00 becomes 16 April
        // 00:00.
        const QDateTime parsedStart =
            c.allDay ? AppCalendar::current().startOfDay(parsed.start) : parsed.start;
        // Two truth values are compared, so the check also fails when the start moves in a row
        // where it should stay. The row with a time alone lands on 16 April too: with no edit by
        // hand, the model takes the day from the parser's answer.
        EXPECT_EQ(model->start.value() == parsedStart, c.applies && !repetitionAlone);
        EXPECT_EQ(model->attendees->size(), c.applies ? 1 : 0);
    }
}

// A Zoom word switches Zoom on only while it is connected and Meet is not chosen for the event. In
// no case does a parse switch off what was on before it.
TEST_F(EventEditorTitleParseTest, AZoomWordNeverSwitchesZoomOnWhereItCannotBeMadeNorOff) {
    const QString typed = QStringLiteral("Call tomorrow 12:00 on zoom");
    ParsedEvent parsed = lunch(QStringLiteral("Call"));
    parsed.isZoom = true;
    m_parser.answers.insert(typed, parsed);
    struct Case {
        const char* name;
        bool connected;
        bool meet;
        bool zoomBefore;
        bool zoomAfter;
    };
    const Case cases[] = {
        {"connected", true, false, false, true},
        {"not connected", false, false, false, false},
        {"Meet chosen", true, true, false, false},
        {"already on stays on", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state->zoomConfigured = c.connected;
        const auto model = openNew();
        model->addGoogleMeet = c.meet;
        // Written before the parse, as a choice the user has already made. The last row keeps it
        // even though Zoom is not connected, since the parse neither makes that choice nor takes
        // it back.
        model->isZoomMeeting = c.zoomBefore;
        model->applyTitleParse(typed);
        EXPECT_EQ(model->isZoomMeeting.value(), c.zoomAfter);
    }
    ParsedEvent noZoom = parsed;
    noZoom.isZoom = false;
    m_parser.answers.insert(QStringLiteral("Call tomorrow"), noZoom);
    const auto model = openNew();
    // The title names a date but no Zoom, so the parse applies. Zoom still stays on, because it
    // was not a parse that switched it on.
    model->isZoomMeeting = true;
    model->applyTitleParse(QStringLiteral("Call tomorrow"));
    EXPECT_TRUE(model->isZoomMeeting.value());
}

TEST_F(EventEditorTitleParseTest, AnExistingEventsTitleIsNeverParsed) {
    const QString typed = QStringLiteral("Review tomorrow 12:00");
    // The script is there so that a parse run by mistake would show: it would move the start to 16
    // April and shorten the title.
    m_parser.answers.insert(typed, lunch(QStringLiteral("Review")));
    const CalendarEvent event = workEvent();
    const auto model = open(event);
    model->summary = typed;
    // Both calls do nothing for an existing event, so renaming it cannot move it, and the parser
    // is not even asked.
    model->applyTitleParse(typed);
    model->commitParsedTitle();
    EXPECT_TRUE(m_parser.asked.isEmpty());
    EXPECT_EQ(model->start.value(), event.start);
    EXPECT_EQ(model->summary.value(), typed);
    model->requestSave();
    ASSERT_EQ(m_actions.calls.size(), 1);
    EXPECT_EQ(m_actions.calls[0].draft->summary, typed) << "saved as typed";
}

TEST_F(EventEditorTitleParseTest, SavingCommitsTheParsedTitleFirst) {
    const QString typed = QStringLiteral("Lunch tomorrow 12:00");
    m_parser.answers.insert(typed, lunch());
    const auto model = openNew();
    model->summary = typed;
    model->applyTitleParse(typed);
    // No commit comes before this call. requestSave has to do it ahead of building the draft, or
    // the whole sentence would be saved as the title of an event that has already moved.
    model->requestSave();
    ASSERT_EQ(m_actions.calls.size(), 1);
    EXPECT_EQ(m_actions.calls[0].draft->summary, QStringLiteral("Lunch"));
    EXPECT_EQ(m_actions.calls[0].draft->start, at("Asia/Tokyo", 2026, 4, 16, 12));
}

// The sentence parser itself, fed one keystroke at a time as the title field reports them.
class EventEditorSentenceTest : public EventEditorFixture {};

// Each key runs a full parse on a text one character longer, so whatever a shorter text put into
// the form has to be replaced or taken back by a later one. Apart from "tom", only the state after
// the last key is checked.
TEST_F(EventEditorSentenceTest, ASentenceTypedKeyByKeyFillsTheFormAndLeavesItsTitle) {
    // Without a connected Zoom the word would leave the switch off.
    m_state->zoomConfigured = true;
    const QString sentence = QStringLiteral("tomorrow 3pm review @Shibuya zoom");
    const auto model = openNew();
    const QDateTime openedAt = model->start.value();
    for (qsizetype length = 1; length <= sentence.size(); ++length) {
        model->summary = sentence.left(length);
        model->applyTitleParse(model->summary.value());
        if (length == 3) {
            EXPECT_EQ(model->start.value(), openedAt) << "\"tom\" names nothing yet";
        }
    }
    EXPECT_EQ(model->start.value(), at("Asia/Tokyo", 2026, 4, 16, 15));
    EXPECT_EQ(model->end.value(), at("Asia/Tokyo", 2026, 4, 16, 16));
    EXPECT_EQ(model->location.value(), QStringLiteral("Shibuya"));
    EXPECT_TRUE(model->isZoomMeeting.value());
    EXPECT_EQ(model->summary.value(), sentence);
    model->commitParsedTitle();
    // Date, time, place and the Zoom word are all consumed, and the one word left is the title.
    EXPECT_EQ(model->summary.value(), QStringLiteral("review"));
}

// Three readings meet here. A title without a date stays on the day the editor was opened on, past
// or future. A title with a date moves the event, counted from today. In an editor opened on
// today, a time that has already passed falls on the next day: at noon, 11am means 16 April.
TEST_F(EventEditorSentenceTest, ATitleThatNamesNoDateKeepsTheDayTheEditorWasOpenedOn) {
    // Today is Wednesday 15 April 2026, noon in Tokyo.
    m_state->defaultEventDurationMinutes = 45;
    struct Case {
        const char* title;
        QDateTime openedAt;
        QDateTime start;
        // In the all-day rows this equals the start, because the form holds the last day itself
        // and not the day after it.
        QDateTime end;
        bool allDay;
        RecurrenceRule rule;
    };
    // The clock stands on the 15th, so 13 is a past day, 16 is tomorrow and 18 or 20 lie ahead.
    const auto tokyo = [](int day, int hour, int minute = 0) {
        return at("Asia/Tokyo", 2026, 4, day, hour, minute);
    };
    // The default of 45 minutes applies where the title names no end: 7pm gives 19:00 to 19:45,
    // while 7-9pm brings its own end, 21:00. "Dinner at 7pm" stands here three times, opened on a
    // later day, on a past day and on today, and each time lands on the day it was opened on.
    const Case cases[] = {
        // A time of day on another day: that day, even when the time has passed today.
        {"Dinner at 7pm", tokyo(18, 4), tokyo(18, 19), tokyo(18, 19, 45), false, RecurrenceRule::none},
        {"Dinner 7-9pm", tokyo(18, 4), tokyo(18, 19), tokyo(18, 21), false, RecurrenceRule::none},
        {"Call at 11am", tokyo(17, 10), tokyo(17, 11), tokyo(17, 11, 45), false, RecurrenceRule::none},
        {"Dinner at 7pm", tokyo(13, 10), tokyo(13, 19), tokyo(13, 19, 45), false, RecurrenceRule::none},
        {"19時から夕食", tokyo(18, 5), tokyo(18, 19), tokyo(18, 19, 45), false, RecurrenceRule::none},
        {"午後3時 打ち合わせ", tokyo(20, 7), tokyo(20, 15), tokyo(20, 15, 45), false, RecurrenceRule::none},
        // A repetition alone keeps the start and end; the rule follows the editor's start.
        {"Weekly review", tokyo(20, 7), tokyo(20, 7), tokyo(20, 7, 45), false, RecurrenceRule::weekly},
        {"毎週 定例", tokyo(20, 7), tokyo(20, 7), tokyo(20, 7, 45), false, RecurrenceRule::weekly},
        {"Standup daily 9am", tokyo(18, 4), tokyo(18, 9), tokyo(18, 9, 45), false, RecurrenceRule::daily},
        // "All day" makes the editor's day an all-day event.
        {"Holiday all day", tokyo(18, 4), tokyo(18, 0), tokyo(18, 0), true, RecurrenceRule::none},
        {"終日 研修", tokyo(18, 4), tokyo(18, 0), tokyo(18, 0), true, RecurrenceRule::none},
        {"Retreat all day weekly", tokyo(20, 7), tokyo(20, 0), tokyo(20, 0), true, RecurrenceRule::weekly},
        // A date in the title moves the event; relative words count from today.
        {"Lunch tomorrow 12:00", tokyo(18, 4), tokyo(16, 12), tokyo(16, 12, 45), false, RecurrenceRule::none},
        {"明日15時 会議", tokyo(18, 4), tokyo(16, 15), tokyo(16, 15, 45), false, RecurrenceRule::none},
        // Opened on today: the parser's own reading, a time that has passed falling on tomorrow.
        {"Dinner at 11am", tokyo(15, 13), tokyo(16, 11), tokyo(16, 11, 45), false, RecurrenceRule::none},
        {"Dinner at 7pm", tokyo(15, 13), tokyo(15, 19), tokyo(15, 19, 45), false, RecurrenceRule::none},
        {"Weekly review", tokyo(15, 16), tokyo(15, 16), tokyo(15, 16, 45), false, RecurrenceRule::weekly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 opened at %2")
                         .arg(QString::fromUtf8(c.title), c.openedAt.toString(Qt::ISODate))
                         .toStdString());
        // With initialDate the editor starts at the very time handed over, such as 7:00, and not
        // at the ten o'clock other days get in the state tests. The rows with a repetition alone
        // depend on this, as they expect that time unchanged.
        const auto model = open(std::nullopt, c.openedAt, std::nullopt, NewEventTime::initialDate);
        // Decoded before it is cut: taking the UTF-8 bytes one by one would split the Japanese
        // characters, while left() on the decoded text adds one whole character at a time.
        const QString title = QString::fromUtf8(c.title);
        // Typed key by key, as the title field reports it.
        for (qsizetype length = 1; length <= title.size(); ++length) {
            model->summary = title.left(length);
            model->applyTitleParse(model->summary.value());
        }
        EXPECT_EQ(model->start.value(), c.start);
        EXPECT_EQ(model->end.value(), c.end);
        EXPECT_EQ(model->isAllDay.value(), c.allDay);
        // The model holds no repetition as an empty list, so RecurrenceRule::none must not appear
        // in what is expected.
        const QList<RecurrenceRule> rules =
            c.rule == RecurrenceRule::none ? QList<RecurrenceRule>{} : QList<RecurrenceRule>{c.rule};
        EXPECT_EQ(model->recurrences.value(), rules);
    }

    // The rule is written from the day kept: Monday 20 April repeats on Mondays.
    const auto model = open(std::nullopt, tokyo(20, 7), std::nullopt, NewEventTime::initialDate);
    model->summary = QStringLiteral("Weekly review");
    model->applyTitleParse(model->summary.value());
    // Today, 15 April, is a Wednesday. A rule worked out from the clock instead of the editor's
    // start would say WE here.
    EXPECT_EQ(rrule(RecurrenceRule::weekly, model->start.value()),
              QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO"));
}

}  // namespace

}  // namespace event_editor_title_parse_test
