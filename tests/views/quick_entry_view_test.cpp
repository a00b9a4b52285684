// The quick-entry view over a state object with the real local store in a temporary folder, a fixed
// clock, and dictation played by fakes: what a submitted sentence creates, what the field shows, and the
// sentence kept when its creation fails.
#include "views/quick_entry_view.h"
#include "support/patience.h"
#include "support/typing.h"

#include "quick_entry_fixture.h"
#include "views/style/symbol_icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace quick_entry_view_test {

namespace {

class QuickEntryViewTest : public QuickEntryFixture {
protected:
    FakeAudioInput* m_input = nullptr;
    std::unique_ptr<QuickEntryView> m_view;
    int m_closes = 0;

    // The view as the panel holds it: shown, and hidden by its close action.
    void makeView(const QList<CalendarInfo>& calendars) {
        m_state = makeState(calendars);
        auto input = std::make_unique<FakeAudioInput>(m_microphone);
        m_input = input.get();
        m_view = std::make_unique<QuickEntryView>(
            *m_state,
            [this] {
                ++m_closes;
                m_view->hide();
            },
            dictation(std::move(input)));
        m_view->show();
    }
    [[nodiscard]] QLineEdit& field() const {
        return *m_view->findChild<QLineEdit*>(QStringLiteral("textField"));
    }
    [[nodiscard]] QToolButton& mic() const {
        return *m_view->findChild<QToolButton*>(QStringLiteral("micButton"));
    }
    [[nodiscard]] QLabel& label(const char* name) const {
        return *m_view->findChild<QLabel*>(QLatin1String(name));
    }
    void type(const QString& text) {
        field().setText(text);
        QTest::keyClick(&field(), Qt::Key_Return);
    }
    // Submits and waits until the creation it started has ended; returns how it ended.
    bool submitAndWait(const QString& text) {
        QSignalSpy finished(m_view.get(), &QuickEntryView::creationFinished);
        type(text);
        EXPECT_TRUE(finished.wait(kTestPatienceMs)) << text.toStdString();
        return !finished.isEmpty() && finished.first().first().toBool();
    }
    void showAgain() {
        m_view->show();
        QCoreApplication::processEvents();
    }
    // Shows the panel again, types `typed` as a user does (typeAsUser), submits it, waits until the event is
    // made, and returns the saved event with this title; none when there is none.
    // The event that typing `typed` and Return saved, titled `title`: none where it saved none.
    [[nodiscard]] std::optional<CalendarEvent> savedFromTyped(const char* typed, const char* title) {
        showAgain();
        QStringList before;
        for (auto event = m_state->events->cbegin(); event != m_state->events->cend(); ++event) {
            before.append(event->id);
        }
        QSignalSpy finished(m_view.get(), &QuickEntryView::creationFinished);
        typeAsUser(&field(), QString::fromUtf8(typed));
        QTest::keyClick(&field(), Qt::Key_Return);
        EXPECT_TRUE(finished.wait(kTestPatienceMs));
        const QString summary = QString::fromUtf8(title);
        const auto created =
            std::find_if(m_state->events->cbegin(), m_state->events->cend(), [&](const CalendarEvent& event) {
                return event.summary == summary && !before.contains(event.id);
            });
        return created == m_state->events->cend() ? std::nullopt : std::optional<CalendarEvent>(*created);
    }
};

TEST_F(QuickEntryViewTest, ASentenceBecomesAnEventInTheDefaultCalendarAndThePanelClosesAtOnce) {
    const CalendarInfo local = grantedLocalCalendar();
    makeView({local});
    QSignalSpy finished(m_view.get(), &QuickEntryView::creationFinished);
    type(QStringLiteral("明日15時 会議 @渋谷"));
    EXPECT_EQ(m_closes, 1) << "closed before the creation ends";
    EXPECT_TRUE(finished.isEmpty());
    ASSERT_TRUE(finished.wait(kTestPatienceMs));
    EXPECT_TRUE(finished.first().first().toBool());

    ASSERT_EQ(m_state->events->size(), 1);
    const CalendarEvent created = m_state->events->first();
    EXPECT_EQ(created.summary, QStringLiteral("会議"));
    EXPECT_EQ(created.location, QStringLiteral("渋谷"));
    EXPECT_EQ(created.start, tokyo(2024, 3, 5, 15));
    EXPECT_EQ(created.end, tokyo(2024, 3, 5, 16)) << "the default length of an hour";
    EXPECT_EQ(created.calendarId, local.id);

    EXPECT_EQ(field().text(), QStringLiteral("明日15時 会議 @渋谷")) << "a submit does not clear the field";
    showAgain();
    EXPECT_TRUE(field().text().isEmpty()) << "the next showing does";
}

// The event made here has no guests: an address typed in the sentence is saved in its title, whole, and
// nothing inside it is read as a day, a time, a repeat or a place.
TEST_F(QuickEntryViewTest, AnAddressTypedStaysInTheTitle) {
    struct Case {
        const char* typed;
        const char* title;
        QDateTime start;
    };
    const Case cases[] = {
        {"Call with ken@example.com tomorrow 3pm", "Call with ken@example.com", tokyo(2024, 3, 5, 15)},
        {"Lunch with thu.tran@example.com", "Lunch with thu.tran@example.com", tokyo(2024, 3, 4, 11)},
        {"Call tue.chen@example.com at 3pm", "Call tue.chen@example.com", tokyo(2024, 3, 4, 15)},
        {"Standup daily@example.com 9am", "Standup daily@example.com", tokyo(2024, 3, 5, 9)},
        {"Ask noon@example.com", "Ask noon@example.com", tokyo(2024, 3, 4, 11)},
    };
    makeView({grantedLocalCalendar()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<CalendarEvent> created = savedFromTyped(c.typed, c.title);
        ASSERT_TRUE(created.has_value());
        EXPECT_EQ(created->location, std::nullopt);
        EXPECT_EQ(created->start, c.start);
        EXPECT_EQ(created->recurringEventId, std::nullopt);
    }
}

// What a sentence says is where the event is saved, typed as users type it (Japanese committed a word at a
// time by the input method): a part of the day or a meal apart from its clock time, 今夜 alone, a word that
// begins with a day word in kana, a link, which stays in the title whole, ranges with a bare number,
// gatherings and compounds of a part of the day, bare hours and ranges converted by the input method. A bare
// hour is the next time the clock shows it that the words allow, typed in the morning or the evening.
TEST_F(QuickEntryViewTest, TheEventIsSavedWhereTheTypedSentenceSays) {
    const QDateTime morning = m_clock.now();
    struct Case {
        const char* typed;  // pieces split at '|': ASCII key by key, Japanese committed whole
        const char* title;
        QDateTime start;
        QDateTime end;
        QDateTime typedAt = {};  // the fixture's Monday morning where not given
    };
    const Case cases[] = {
        {"日曜の|午後| |映画| |2時", "映画", tokyo(2024, 3, 10, 14), tokyo(2024, 3, 10, 15)},
        {"Saturday afternoon tennis at 2", "tennis", tokyo(2024, 3, 9, 14), tokyo(2024, 3, 9, 15)},
        {"Tomorrow afternoon dentist at 3:30", "dentist", tokyo(2024, 3, 5, 15, 30),
         tokyo(2024, 3, 5, 16, 30)},
        {"今夜| |映画", "映画", tokyo(2024, 3, 4, 19), tokyo(2024, 3, 4, 20)},
        {"夕食| |7時| |土曜", "夕食", tokyo(2024, 3, 9, 19), tokyo(2024, 3, 9, 20)},
        {"晩ごはん| |8時| |佐藤さんと", "晩ごはん 佐藤さんと", tokyo(2024, 3, 4, 20), tokyo(2024, 3, 4, 21)},
        {"Dinner at 7", "Dinner", tokyo(2024, 3, 4, 19), tokyo(2024, 3, 4, 20)},
        {"Lunch with Sam at 1 Friday", "Lunch with Sam", tokyo(2024, 3, 8, 13), tokyo(2024, 3, 8, 14)},
        {"Call 4:30-5:30 tonight", "Call", tokyo(2024, 3, 4, 16, 30), tokyo(2024, 3, 4, 17, 30)},
        {"きょうぎかい| |土曜| |9時", "きょうぎかい", tokyo(2024, 3, 9, 9), tokyo(2024, 3, 9, 10)},
        {"夕方|飲み会", "飲み会", tokyo(2024, 3, 4, 17), tokyo(2024, 3, 4, 18)},
        {"Join https://meet.example.com/sat-9am Monday 4pm", "Join https://meet.example.com/sat-9am",
         tokyo(2024, 3, 4, 16), tokyo(2024, 3, 4, 17)},
        {"Read https://example.com/2026/12/25/notes at 4pm", "Read https://example.com/2026/12/25/notes",
         tokyo(2024, 3, 4, 16), tokyo(2024, 3, 4, 17)},
        // A range starts at its first number and ends at its second, whichever of them is bare.
        {"会議| 15-16|時", "会議", tokyo(2024, 3, 4, 15), tokyo(2024, 3, 4, 16)},
        {"面談| 10|〜|11|時| |金曜", "面談", tokyo(2024, 3, 8, 10), tokyo(2024, 3, 8, 11)},
        {"夕方| 4-5|時| |お迎え", "お迎え", tokyo(2024, 3, 4, 16), tokyo(2024, 3, 4, 17)},
        {"Interview 11-11:45 Friday", "Interview", tokyo(2024, 3, 8, 11), tokyo(2024, 3, 8, 11, 45)},
        {"Lunch 12-1", "Lunch", tokyo(2024, 3, 4, 12), tokyo(2024, 3, 4, 13)},
        {"Family dinner 7-9 Saturday", "Family dinner", tokyo(2024, 3, 9, 19), tokyo(2024, 3, 9, 21)},
        {"Coffee with Ken 3-4 tomorrow", "Coffee with Ken", tokyo(2024, 3, 5, 15), tokyo(2024, 3, 5, 16)},
        {"Dentist 2-3 Friday", "Dentist", tokyo(2024, 3, 8, 14), tokyo(2024, 3, 8, 15)},
        {"Team dinner at 7 until 9 tomorrow", "Team dinner", tokyo(2024, 3, 5, 19), tokyo(2024, 3, 5, 21)},
        // Gatherings and compounds of a part of the day place a bare hour; a bare hour before a part of today
        // is in it; noon is an hour long.
        {"忘年会| 7|時| |金曜", "忘年会", tokyo(2024, 3, 8, 19), tokyo(2024, 3, 8, 20)},
        {"夜ヨガ| 7|時| |明日", "夜ヨガ", tokyo(2024, 3, 5, 19), tokyo(2024, 3, 5, 20)},
        {"Evening class at 7 Friday", "Evening class", tokyo(2024, 3, 8, 19), tokyo(2024, 3, 8, 20)},
        {"Meeting 4 this afternoon", "Meeting", tokyo(2024, 3, 4, 16), tokyo(2024, 3, 4, 17)},
        {"Lunch at 12:00 noon", "Lunch", tokyo(2024, 3, 4, 12), tokyo(2024, 3, 4, 13)},
        // A bare hour is the hour people mean; a range the input method converts (full-width digits, its
        // minus sign) starts at its first number; a gathering yields to a daytime meal and to a task done for
        // it.
        {"打ち合わせ| |３じ>３時", "打ち合わせ", tokyo(2024, 3, 4, 15), tokyo(2024, 3, 4, 16)},
        {"定例| |１５ー１６じ>１５−１６時| |明日", "定例", tokyo(2024, 3, 5, 15), tokyo(2024, 3, 5, 16)},
        {"夕飯| |７ー９じ>７−９時| |土曜", "夕飯", tokyo(2024, 3, 9, 19), tokyo(2024, 3, 9, 21)},
        {"女子会ランチ| |１１じ>１１時", "女子会ランチ", tokyo(2024, 3, 4, 11), tokyo(2024, 3, 4, 12)},
        {"飲み会| |みせさがし>店探し| |１１じ>１１時| |明日", "飲み会 店探し", tokyo(2024, 3, 5, 11),
         tokyo(2024, 3, 5, 12)},
        {"Review at 3 tomorrow", "Review", tokyo(2024, 3, 5, 15), tokyo(2024, 3, 5, 16)},
        {"Party at 8 Saturday", "Party", tokyo(2024, 3, 9, 20), tokyo(2024, 3, 9, 21)},
        // The night and the early morning keep small hours, an evening out and a morning already over place
        // the evening, a task for a gathering and a children's party keep the day, "tonight" puts 1 to 4
        // after midnight, a label keeps its number and an hour before a day is the event's.
        {"しんやらじお>深夜ラジオ| |１じ>１時", "深夜ラジオ", tokyo(2024, 3, 5, 1), tokyo(2024, 3, 5, 2)},
        {"しはつ>始発| |５じ>５時", "始発", tokyo(2024, 3, 5, 5), tokyo(2024, 3, 5, 6)},
        {"ほいくえんおむかえ>保育園お迎え| |６じ>６時", "保育園お迎え", tokyo(2024, 3, 4, 18),
         tokyo(2024, 3, 4, 19)},
        {"じゅく>塾| |７じ>７時| |もくよう>木曜", "塾", tokyo(2024, 3, 7, 19), tokyo(2024, 3, 7, 20)},
        {"くすり>薬| |８じ>８時", "薬", tokyo(2024, 3, 4, 20), tokyo(2024, 3, 4, 21)},
        {"かんげいかい>歓迎会| |おみせ>お店| |よやく>予約| |１１じ>１１時", "歓迎会 お店 予約",
         tokyo(2024, 3, 4, 11), tokyo(2024, 3, 4, 12)},
        {"しめきり>締め切り| |２４じ>２４時", "締め切り", tokyo(2024, 3, 5, 0), tokyo(2024, 3, 5, 1)},
        {"Call mom at 7", "Call mom", tokyo(2024, 3, 4, 19), tokyo(2024, 3, 4, 20)},
        {"Alarm at 4:30 tomorrow", "Alarm", tokyo(2024, 3, 5, 4, 30), tokyo(2024, 3, 5, 5, 30)},
        {"Book club at 7", "Book club", tokyo(2024, 3, 4, 19), tokyo(2024, 3, 4, 20)},
        {"Kids birthday party at 10 Saturday", "Kids birthday party", tokyo(2024, 3, 9, 10),
         tokyo(2024, 3, 9, 11)},
        {"Call Ken at 2 tonight", "Call Ken", tokyo(2024, 3, 5, 2), tokyo(2024, 3, 5, 3)},
        {"Lecture 3 this afternoon", "Lecture 3", tokyo(2024, 3, 4, 13), tokyo(2024, 3, 4, 14)},
        {"Dinner with Ana 7 Saturday", "Dinner with Ana", tokyo(2024, 3, 9, 19), tokyo(2024, 3, 9, 20)},
        {"Office hours 3-5 Friday", "Office hours", tokyo(2024, 3, 8, 15), tokyo(2024, 3, 8, 17)},
        {"Submit report by 5 Friday", "Submit report", tokyo(2024, 3, 8, 17), tokyo(2024, 3, 8, 18)},
        {"Call dad at 7", "Call dad", tokyo(2024, 3, 5, 7), tokyo(2024, 3, 5, 8), tokyo(2024, 3, 4, 20, 30)},
        {"でんわ>電話| |９じ>９時", "電話", tokyo(2024, 3, 4, 21), tokyo(2024, 3, 4, 22),
         tokyo(2024, 3, 4, 20, 30)},
        {"はいしゃ>歯医者| |６ー７じ>６−７時", "歯医者", tokyo(2024, 3, 4, 18), tokyo(2024, 3, 4, 19),
         tokyo(2024, 3, 4, 17, 30)},
    };
    makeView({grantedLocalCalendar()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_clock.set(c.typedAt.isValid() ? c.typedAt : morning);
        const std::optional<CalendarEvent> created = savedFromTyped(c.typed, c.title);
        ASSERT_TRUE(created.has_value());
        EXPECT_EQ(created->start, c.start);
        EXPECT_EQ(created->end, c.end);
        EXPECT_EQ(created->location, std::nullopt);
    }
}

// Each kind of event typed in the morning (10:00), the afternoon (15:00) and the evening (20:30) of Monday,
// with and without a day: a bare hour is saved inside the hours its kind is held, and where both of its
// readings are, at the next one. Japanese is typed through the input method's conversions.
TEST_F(QuickEntryViewTest, ABareHourIsSavedInTheHoursItsKindOfEventIsHeld) {
    const QDateTime morning = tokyo(2024, 3, 4, 10);
    const QDateTime afternoon = tokyo(2024, 3, 4, 15);
    const QDateTime evening = tokyo(2024, 3, 4, 20, 30);
    struct Case {
        const char* typed;  // pieces split at '|': ASCII key by key, Japanese committed by the input method
        const char* title;
        QDateTime typedAt;
        QDateTime start;
    };
    const Case cases[] = {
        // By day: a morning hour that has passed is the next morning's.
        {"かいぎ>会議| |９じ>９時", "会議", morning, tokyo(2024, 3, 5, 9)},
        {"かいぎ>会議| |９じ>９時", "会議", evening, tokyo(2024, 3, 5, 9)},
        {"かいぎ>会議| |１１じはん>１１時半", "会議", afternoon, tokyo(2024, 3, 5, 11, 30)},
        {"Meeting at 10 Friday", "Meeting", evening, tokyo(2024, 3, 8, 10)},
        // Either half: the next one.
        {"でんわ>電話| |７じ>７時", "電話", morning, tokyo(2024, 3, 4, 19)},
        {"でんわ>電話| |７じ>７時", "電話", afternoon, tokyo(2024, 3, 4, 19)},
        {"でんわ>電話| |７じ>７時", "電話", evening, tokyo(2024, 3, 5, 7)},
        {"でんわ>電話| |７じ>７時| |きんよう>金曜", "電話", morning, tokyo(2024, 3, 8, 7)},
        {"Take meds at 9", "Take meds", evening, tokyo(2024, 3, 4, 21)},
        // A child's pick-up and the evening after noon; a thing's pick-up by day.
        {"おむかえ>お迎え| |６じ>６時", "お迎え", morning, tokyo(2024, 3, 4, 18)},
        {"おむかえ>お迎え| |６じ>６時", "お迎え", evening, tokyo(2024, 3, 5, 18)},
        {"Pick up dry cleaning at 11", "Pick up dry cleaning", afternoon, tokyo(2024, 3, 5, 11)},
        {"ぱーてぃー>パーティー| |８じ>８時| |どよう>土曜", "パーティー", morning, tokyo(2024, 3, 9, 20)},
        {"しょくじかい>食事会| |７じ>７時", "食事会", evening, tokyo(2024, 3, 5, 19)},
        // Films: the evening show at 6 to 9, a morning one at 10.
        {"えいが>映画| |１０じ>１０時| |どよう>土曜", "映画", evening, tokyo(2024, 3, 9, 10)},
        {"えいが>映画| |７じ>７時", "映画", afternoon, tokyo(2024, 3, 4, 19)},
        {"Movie at 9", "Movie", afternoon, tokyo(2024, 3, 4, 21)},
        {"Movie with kids at 10 Saturday", "Movie with kids", evening, tokyo(2024, 3, 9, 10)},
        // The late night as written; a task about a gathering by day.
        {"しんやばいと>深夜バイト| |１じ>１時", "深夜バイト", evening, tokyo(2024, 3, 5, 1)},
        {"ぼうねんかい>忘年会| |ごるふ>ゴルフ| |８じ>８時| |どよう>土曜", "忘年会 ゴルフ", morning,
         tokyo(2024, 3, 9, 8)},
        {"Buy concert tickets at 10 Friday", "Buy concert tickets", morning, tokyo(2024, 3, 8, 10)},
        // The word that names the event decides: not a place, people or a remark beside it, nor a word
        // inside its compound; a booking is of what it books, a call to a business is by day.
        {"Dinner at the venue at 7 Friday", "Dinner", morning, tokyo(2024, 3, 8, 19)},
        {"ぼうねんかい>忘年会| |７じ>７時| |きんよう>金曜| |みせはみてい>店は未定", "忘年会 店は未定",
         morning, tokyo(2024, 3, 8, 19)},
        {"Poker with the guys at 8 Friday", "Poker with the guys", evening, tokyo(2024, 3, 8, 20)},
        {"れんらくかいぎ>連絡会議| |９じ>９時", "連絡会議", morning, tokyo(2024, 3, 5, 9)},
        {"いざかや>居酒屋| |よやく>予約| |７じ>７時| |きんよう>金曜", "居酒屋 予約", morning,
         tokyo(2024, 3, 8, 19)},
        {"Basketball practice at 7", "Basketball practice", morning, tokyo(2024, 3, 4, 19)},
        {"うちあわせ>打ち合わせ| |６じ>６時", "打ち合わせ", afternoon, tokyo(2024, 3, 4, 18)},
        {"Call the bank at 9", "Call the bank", evening, tokyo(2024, 3, 5, 9)},
        {"Pick up from pharmacy at 9 tomorrow", "Pick up from pharmacy", evening, tokyo(2024, 3, 5, 9)},
        {"Buy wine for the party at 11 Saturday", "Buy wine for the party", morning, tokyo(2024, 3, 9, 11)},
        {"くすり>薬| |８じ>８時", "薬", tokyo(2024, 3, 4, 8, 30), tokyo(2024, 3, 4, 20)},
    };
    makeView({grantedLocalCalendar()});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " typed at " + c.typedAt.toString(Qt::ISODate).toStdString());
        m_clock.set(c.typedAt);
        const std::optional<CalendarEvent> created = savedFromTyped(c.typed, c.title);
        ASSERT_TRUE(created.has_value());
        EXPECT_EQ(created->start, c.start);
        EXPECT_EQ(created->end, c.start.addSecs(3600));
    }
}

TEST_F(QuickEntryViewTest, BlankTextCreatesNothingAndEscapeClosesKeepingTheTextUntilTheNextShowing) {
    makeView({grantedLocalCalendar()});
    type(QStringLiteral(" \t\u3000 "));
    EXPECT_EQ(m_closes, 0) << "stays open";
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_state->events->isEmpty());

    field().setText(QStringLiteral("明日 歯医者"));
    QTest::keyClick(&field(), Qt::Key_Escape);
    EXPECT_EQ(m_closes, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_state->events->isEmpty());
    EXPECT_EQ(field().text(), QStringLiteral("明日 歯医者"));
    field().clearFocus();
    showAgain();
    EXPECT_TRUE(field().text().isEmpty());
    // The offscreen platform activates no window: the view's own focus is what it decides.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_view->focusWidget() == &field(); }, kTestPatienceMs))
        << "the field takes the focus";
}

TEST_F(QuickEntryViewTest, ATaskAsksForAccessOnlyWhileItIsNotGrantedAndIsCreatedInTheStore) {
    makeView({});
    m_view->setMode(QuickEntryView::Mode::task);
    EXPECT_FALSE(m_state->remindersAuthorized.value());
    EXPECT_TRUE(submitAndWait(QStringLiteral("金曜 資料提出")));
    EXPECT_EQ(m_reminders.accessRequests, 1);
    EXPECT_TRUE(m_state->remindersAuthorized.value()) << "asked and granted first";
    EXPECT_FALSE(m_state->remindersNotDetermined.value());
    EXPECT_TRUE(m_state->showReminders.value());
    ASSERT_EQ(m_state->reminders->size(), 1);
    EXPECT_EQ(m_state->reminders->first().title, QStringLiteral("資料提出"));
    EXPECT_EQ(m_state->reminders->first().due, tokyo(2024, 3, 8));

    // Granted now: no request, and the next one is created as well.
    showAgain();
    EXPECT_TRUE(submitAndWait(QStringLiteral("明日18時 電話")));
    EXPECT_EQ(m_reminders.accessRequests, 1);
    EXPECT_EQ(m_state->reminders->size(), 2);

    // A task has no guests: an address stays in its title.
    showAgain();
    EXPECT_TRUE(submitAndWait(QStringLiteral("Email mon.chen@example.com friday")));
    const auto emailed =
        std::find_if(m_state->reminders->cbegin(), m_state->reminders->cend(),
                     [](const ReminderItem& task) { return task.title.startsWith(QLatin1String("Email")); });
    ASSERT_NE(emailed, m_state->reminders->cend());
    EXPECT_EQ(emailed->title, QStringLiteral("Email mon.chen@example.com"));
    EXPECT_EQ(emailed->due, tokyo(2024, 3, 8));
}

TEST_F(QuickEntryViewTest, AFailedCreationKeepsTheSentenceForTheNextShowing) {
    struct Case {
        const char* name;
        QuickEntryView::Mode mode;
        const char* sentence;
    };
    // No calendar to create events in; reminders that refuse access and saving.
    m_reminders.refuse = true;
    makeView({});
    for (const Case& c :
         {Case{"event without a calendar", QuickEntryView::Mode::event, "明日10時 打ち合わせ"},
          Case{"task refused", QuickEntryView::Mode::task, "牛乳を買う"}}) {
        m_view->setMode(c.mode);
        m_state->errorMessage = std::nullopt;
        EXPECT_FALSE(submitAndWait(QString::fromUtf8(c.sentence))) << c.name;
        EXPECT_TRUE(m_state->errorMessage->has_value()) << c.name << ": the state tells why";
        showAgain();
        EXPECT_EQ(field().text(), QString::fromUtf8(c.sentence)) << c.name;
    }
    EXPECT_EQ(m_reminders.accessRequests, 1) << "asked, refused, and the creation still requested";
    EXPECT_EQ(m_reminders.created, QStringList{QStringLiteral("牛乳を買う")});
    EXPECT_FALSE(m_state->remindersAuthorized.value());

    // The failure comes while the panel is shown again: back into an empty field, never over new typing.
    for (const bool typedMeanwhile : {false, true}) {
        m_reminders.saveGate = std::make_shared<Gate>();
        QSignalSpy finished(m_view.get(), &QuickEntryView::creationFinished);
        type(QStringLiteral("来週 旅行"));
        showAgain();
        ASSERT_TRUE(field().text().isEmpty());
        if (typedMeanwhile) {
            field().setText(QStringLiteral("新しい文"));
        }
        m_reminders.saveGate->open();  // the waiting save resumes in here
        ASSERT_TRUE(!finished.isEmpty() || finished.wait(kTestPatienceMs));
        EXPECT_EQ(field().text(), typedMeanwhile ? QStringLiteral("新しい文") : QStringLiteral("来週 旅行"));
    }
}

TEST_F(QuickEntryViewTest, TheModeSwitchChangesIconAndPlaceholderAtOnceAndStays) {
    InterfaceLanguage english(QStringLiteral("en"));
    makeView({});
    const QImage eventIcon = label("modeIcon").pixmap().toImage();
    EXPECT_EQ(field().placeholderText(),
              QStringLiteral("Type an event (for example: tomorrow 3pm review @Shibuya zoom)"));
    QTest::mouseClick(m_view->findChild<QToolButton*>(QStringLiteral("modeTask")), Qt::LeftButton);
    EXPECT_EQ(m_view->mode(), QuickEntryView::Mode::task);
    EXPECT_EQ(field().placeholderText(),
              QStringLiteral("Type a task (for example: Friday send the deck, tomorrow 6pm call)"));
    EXPECT_NE(label("modeIcon").pixmap().toImage(), eventIcon);
    m_view->hide();
    showAgain();
    EXPECT_EQ(m_view->mode(), QuickEntryView::Mode::task);
    EXPECT_EQ(label("keyHint").text(), QStringLiteral("⏎ Create   esc Close"));
}

TEST_F(QuickEntryViewTest, DictatedTextReplacesTypedTextAndASubmitStopsTheRecording) {
    InterfaceLanguage english(QStringLiteral("en"));
    makeView({grantedLocalCalendar()});
    EXPECT_TRUE(mic().isVisible());
    EXPECT_EQ(mic().toolTip(), QStringLiteral("Dictate"));
    EXPECT_FALSE(label("listeningLabel").isVisible());

    field().setText(QStringLiteral("typed"));
    QTest::mouseClick(&mic(), Qt::LeftButton);
    ASSERT_TRUE(m_view->dictation().isRecording());
    EXPECT_TRUE(label("listeningLabel").isVisible());
    EXPECT_EQ(label("listeningLabel").text(), QStringLiteral("Listening…"));
    EXPECT_EQ(mic().toolTip(), QStringLiteral("Stop recording"));
    EXPECT_EQ(field().text(), QStringLiteral("typed")) << "an empty transcript leaves the field";

    FakeRecognition& recognition = *m_recognizer->recognitions.first();
    recognition.report(QStringLiteral("lunch"), false);
    EXPECT_EQ(field().text(), QStringLiteral("lunch"));
    recognition.report(QStringLiteral("lunch tomorrow at noon"), false);
    EXPECT_EQ(field().text(), QStringLiteral("lunch tomorrow at noon"));

    field().setText(QStringLiteral("lunch tomorrow at 1pm"));  // corrected by hand while still recording
    QSignalSpy finished(m_view.get(), &QuickEntryView::creationFinished);
    QTest::keyClick(&field(), Qt::Key_Return);
    EXPECT_FALSE(m_view->dictation().isRecording()) << "stopped first";
    EXPECT_TRUE(recognition.cancelled);
    ASSERT_TRUE(finished.wait(kTestPatienceMs));
    ASSERT_EQ(m_state->events->size(), 1);
    EXPECT_EQ(m_state->events->first().start, tokyo(2024, 3, 5, 13)) << "the field's text at that moment";

    // A final text stays in the field after the recording ends.
    showAgain();
    QTest::mouseClick(&mic(), Qt::LeftButton);
    m_recognizer->recognitions.last()->report(QStringLiteral("call mom"), true);
    EXPECT_FALSE(m_view->dictation().isRecording());
    EXPECT_FALSE(label("listeningLabel").isVisible());
    EXPECT_EQ(field().text(), QStringLiteral("call mom"));
}

TEST_F(QuickEntryViewTest, WithoutARecognizerTheFirstClickHidesTheMicrophoneForGood) {
    m_recognizer->available = false;  // Japanese: no model on this system
    makeView({});
    ASSERT_TRUE(mic().isVisible());
    QTest::mouseClick(&mic(), Qt::LeftButton);
    EXPECT_FALSE(mic().isVisible());
    m_view->hide();
    showAgain();
    EXPECT_FALSE(mic().isVisible());
    EXPECT_FALSE(m_state->errorMessage->has_value()) << "no message";
}

}  // namespace

}  // namespace quick_entry_view_test
