// A new event's title typed into the editor's title field key by key (Japanese committed a word at a time
// by the input method), with the real sentence parser: where the event ends up, what it repeats and the
// title it is saved with, when words are typed on their way to others, erased again, typed on today's
// chosen hour or after a date was picked by hand.
#include "state/event_editor_fixture.h"

#include "foundation/date_formatting.h"
#include "support/await_task.h"
#include "support/recording_geocoder.h"
#include "support/typing.h"
#include "views/editor/event_date_field.h"
#include "views/editor/event_edit_view.h"
#include "views/editor/event_title_field.h"

#include <QTest>

#include <variant>

namespace event_edit_title_sentence_test {

namespace {

QDateTime tokyo(int day, int hour, int minute = 0) {
    return at("Asia/Tokyo", 2026, 12, day, hour, minute);
}

// "Fri 18 14:00", for readable failures.
std::string shown(const QDateTime& moment) {
    return moment.toTimeZone(QTimeZone("Asia/Tokyo")).toString(QStringLiteral("ddd d HH:mm")).toStdString();
}

// What the user does, in order.
struct Type {  // key by key
    const char* text;
};
struct Commit {  // one word committed by the input method, or "reading>converted" (commitPiece)
    const char* text;
};
struct Erase {  // Backspace this many times
    int characters;
};
struct PickDay {  // a day chosen in the start field's month
    int day;
};
struct TypePlace {  // typed key by key into the place field
    const char* text;
};
struct ChooseSlot {  // a free slot of the form's day offered beside an overlap
    int startHour, startMinute, endHour, endMinute;
};
struct ApplyTemplate {  // a timed template of this title and length
    const char* title;
    int minutes;
};
struct ChooseRepeat {  // one rule chosen in the repeat menu
    RecurrenceRule rule;
};
struct MoveDay {  // the start field set to another day at the same time, the title keeping the focus
    int day;
};
using Step =
    std::variant<Type, Commit, Erase, PickDay, TypePlace, ChooseSlot, ApplyTemplate, ChooseRepeat, MoveDay>;

struct Case {
    const char* name;
    QDateTime openedOn;
    NewEventTime openedAs;  // a double-click on an hour, or a day of the month view
    std::vector<Step> steps;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    RecurrenceRule rule = RecurrenceRule::none;
    const char* savedTitle;
    QDateTime typedAt = {};  // Wednesday 16 December 2026, 10:00 where not given
};

class EventEditTitleSentenceTest : public EventEditorFixture {
protected:
    EventEditTitleSentenceTest() {
        m_clock.set(tokyo(16, 10));  // Wednesday 16 December 2026, 10:00 in Tokyo
        m_state->defaultEventDurationMinutes = 60;
    }

    EventEditView& show(const Case& c) {
        EventEditView::Inputs inputs;
        inputs.initialDate = c.openedOn;
        inputs.initialTime = c.openedAs;
        inputs.onDismiss = [] {};
        m_view = std::make_unique<EventEditView>(*m_state, std::move(inputs), nullptr, &m_actions);
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        drainEvents();
        return *m_view;
    }

    void perform(EventEditView& view, const Step& step) {
        EventTitleField* field = view.titleField();
        if (const auto* type = std::get_if<Type>(&step)) {
            QTest::keyClicks(field, QString::fromUtf8(type->text));
        } else if (const auto* commit = std::get_if<Commit>(&step)) {
            commitPiece(field, QString::fromUtf8(commit->text));
        } else if (const auto* erase = std::get_if<Erase>(&step)) {
            for (int press = 0; press < erase->characters; ++press) {
                QTest::keyClick(field, Qt::Key_Backspace);
            }
        } else if (const auto* pick = std::get_if<PickDay>(&step)) {
            EventDateField* startField = view.startField();
            QTest::mouseClick(startField, Qt::LeftButton);
            CalendarPopover* popover = startField->popover();
            ASSERT_NE(popover, nullptr);
            const QList<QDateTime> days = popover->gridDays();
            const QDate wanted(2026, 12, pick->day);
            const auto cell = std::find_if(days.cbegin(), days.cend(), [&](const QDateTime& day) {
                return AppCalendar::current().dateOf(day) == wanted;
            });
            ASSERT_NE(cell, days.cend());
            QTest::mouseClick(popover->grid(), Qt::LeftButton, {},
                              popover->grid()->cellRect(int(cell - days.cbegin())).center());
            popover->close();
            field->setFocus();
            drainEvents();
        } else if (const auto* place = std::get_if<TypePlace>(&step)) {
            view.locationField()->setFocus();
            QTest::keyClicks(view.locationField(), QString::fromUtf8(place->text));
            field->setFocus();
        } else if (const auto* slot = std::get_if<ChooseSlot>(&step)) {
            const AppCalendar calendar = AppCalendar::current();
            const QDate day = calendar.dateOf(view.model().start.value());
            view.model().moveToSlot({calendar.formDateTime(day, slot->startHour, slot->startMinute),
                                     calendar.formDateTime(day, slot->endHour, slot->endMinute)});
            field->setFocus();
        } else if (const auto* chosen = std::get_if<ApplyTemplate>(&step)) {
            EventTemplate eventTemplate;
            eventTemplate.title = QString::fromUtf8(chosen->title);
            eventTemplate.durationMinutes = chosen->minutes;
            view.model().applyTemplate(eventTemplate);
            field->setFocus();
            field->setCursorPosition(int(field->text().size()));
        } else if (const auto* repeat = std::get_if<ChooseRepeat>(&step)) {
            view.model().setOnlyRepeatRule(repeat->rule);
        } else if (const auto* move = std::get_if<MoveDay>(&step)) {
            const AppCalendar calendar = AppCalendar::current();
            const QTime time = calendar.timeOf(view.model().start.value());
            view.model().editStart(
                calendar.formDateTime(QDate(2026, 12, move->day), time.hour(), time.minute()));
        }
    }

    RecordingGeocoder m_geocoder;  // the map of a place the title names looks up nothing outside
    std::unique_ptr<EventEditView> m_view;
};

TEST_F(EventEditTitleSentenceTest, TheEventGoesWhereTheWholeTitleSaysAndNothingTypedIsLost) {
    const NewEventTime hour = NewEventTime::initialDate;  // a double-click on an hour of the week view
    const NewEventTime monthDay =
        NewEventTime::editorsHour;  // a day of the month view: 10:00, today the next hour
    const RecurrenceRule none = RecurrenceRule::none;
    const Case cases[] = {
        // A word whose first letters name a weekday names no day once it goes on.
        {"Wedding",
         tokyo(18, 14),
         hour,
         {Type{"Wedding"}},
         tokyo(18, 14),
         tokyo(18, 15),
         false,
         none,
         "Wedding"},
        {"Lunch with Monica",
         tokyo(21, 10),
         hour,
         {Type{"Lunch with Monica"}},
         tokyo(21, 10),
         tokyo(21, 11),
         false,
         none,
         "Lunch with Monica"},
        {"Sunset walk",
         tokyo(20, 9),
         hour,
         {Type{"Sunset walk"}},
         tokyo(20, 9),
         tokyo(20, 10),
         false,
         none,
         "Sunset walk"},
        {"Satellite call",
         tokyo(19, 9),
         hour,
         {Type{"Satellite call"}},
         tokyo(19, 9),
         tokyo(19, 10),
         false,
         none,
         "Satellite call"},
        {"Friends",
         tokyo(21, 9),
         hour,
         {Type{"Friends"}},
         tokyo(21, 9),
         tokyo(21, 10),
         false,
         none,
         "Friends"},
        {"Thumbnail review",
         tokyo(18, 13),
         hour,
         {Type{"Thumbnail review"}},
         tokyo(18, 13),
         tokyo(18, 14),
         false,
         none,
         "Thumbnail review"},
        {"Money talk",
         tokyo(17, 15),
         hour,
         {Type{"Money talk"}},
         tokyo(17, 15),
         tokyo(17, 16),
         false,
         none,
         "Money talk"},
        {"Fried rice lunch",
         tokyo(21, 12),
         hour,
         {Type{"Fried rice lunch"}},
         tokyo(21, 12),
         tokyo(21, 13),
         false,
         none,
         "Fried rice lunch"},
        {"Wedding on today's hour",
         tokyo(16, 14),
         hour,
         {Type{"Wedding"}},
         tokyo(16, 14),
         tokyo(16, 15),
         false,
         none,
         "Wedding"},
        {"Wedding from the month view",
         tokyo(19, 0),
         monthDay,
         {Type{"Wedding"}},
         tokyo(19, 10),
         tokyo(19, 11),
         false,
         none,
         "Wedding"},
        {"Monthly report",
         tokyo(18, 14),
         hour,
         {Type{"Monthly report"}},
         tokyo(18, 14),
         tokyo(18, 15),
         false,
         RecurrenceRule::monthly,
         "report"},
        // A name or a longer word that holds a date or repeat word moves nothing and is saved whole.
        {"明日香さんとランチ",
         tokyo(18, 14),
         hour,
         {Commit{"明日香"}, Commit{"さんと"}, Commit{"ランチ"}},
         tokyo(18, 14),
         tokyo(18, 15),
         false,
         none,
         "明日香さんとランチ"},
        {"毎日新聞の取材",
         tokyo(18, 14),
         hour,
         {Commit{"毎日"}, Commit{"新聞の"}, Commit{"取材"}},
         tokyo(18, 14),
         tokyo(18, 15),
         false,
         none,
         "毎日新聞の取材"},
        // A given name that begins with a date word, a compound or set phrase that begins with a
        // time-of-day word: read as the first word is typed, and saved whole once the next one comes.
        {"明日奈と映画",
         tokyo(18, 14),
         hour,
         {Commit{"明日"}, Commit{"奈と映画"}},
         tokyo(18, 14),
         tokyo(18, 15),
         false,
         none,
         "明日奈と映画"},
        // A day word in kana before any other word names its day as that word comes, and a name whatever
        // its kanji stays a name.
        {"あしたお迎え 17時",
         tokyo(18, 14),
         hour,
         {Commit{"あした"}, Commit{"お迎え"}, Type{" "}, Commit{"17時"}},
         tokyo(17, 17),
         tokyo(17, 18),
         false,
         none,
         "お迎え"},
        {"あさってお墓参り",
         tokyo(21, 14),
         hour,
         {Commit{"あさって"}, Commit{"お墓参り"}},
         tokyo(18, 10),
         tokyo(18, 11),
         false,
         none,
         "お墓参り"},
        {"明日夢くんと公園 日曜",
         tokyo(18, 14),
         hour,
         {Commit{"明日"}, Commit{"夢くんと"}, Commit{"公園"}, Type{" "}, Commit{"日曜"}},
         tokyo(20, 10),
         tokyo(20, 11),
         false,
         none,
         "明日夢くんと公園"},
        {"深夜バス",
         tokyo(18, 14),
         hour,
         {Commit{"深夜"}, Commit{"バス"}},
         tokyo(18, 14),
         tokyo(18, 15),
         false,
         none,
         "深夜バス"},
        {"コンサート夜の部",
         tokyo(18, 14),
         hour,
         {Commit{"コンサート"}, Commit{"夜の"}, Commit{"部"}},
         tokyo(18, 14),
         tokyo(18, 15),
         false,
         none,
         "コンサート夜の部"},
        // A time-of-day word that is a word of its own stays read as the next word comes.
        {"正午に会議",
         tokyo(18, 14),
         hour,
         {Commit{"正午に"}, Commit{"会議"}},
         tokyo(18, 12),
         tokyo(18, 13),
         false,
         none,
         "会議"},
        // Words typed and erased again count no more.
        {"tomorrow erased",
         tokyo(20, 8),
         hour,
         {Type{"Call tomorrow"}, Erase{9}},
         tokyo(20, 8),
         tokyo(20, 9),
         false,
         none,
         "Call"},
        {"at 3pm erased",
         tokyo(20, 8),
         hour,
         {Type{"Call at 3pm"}, Erase{7}},
         tokyo(20, 8),
         tokyo(20, 9),
         false,
         none,
         "Call"},
        {"Fri erased",
         tokyo(20, 8),
         hour,
         {Type{"Call Fri"}, Erase{4}},
         tokyo(20, 8),
         tokyo(20, 9),
         false,
         none,
         "Call"},
        {"weekly erased",
         tokyo(20, 8),
         hour,
         {Type{"Call weekly"}, Erase{7}},
         tokyo(20, 8),
         tokyo(20, 9),
         false,
         none,
         "Call"},
        {"明日 erased",
         tokyo(20, 8),
         hour,
         {Commit{"会議"}, Commit{"明日"}, Erase{2}},
         tokyo(20, 8),
         tokyo(20, 9),
         false,
         none,
         "会議"},
        // A repetition alone keeps the hour the editor was opened on, today as on other days.
        {"Weekly review on today's hour",
         tokyo(16, 14),
         hour,
         {Type{"Weekly review"}},
         tokyo(16, 14),
         tokyo(16, 15),
         false,
         RecurrenceRule::weekly,
         "review"},
        {"Weekly review on Friday",
         tokyo(18, 14),
         hour,
         {Type{"Weekly review"}},
         tokyo(18, 14),
         tokyo(18, 15),
         false,
         RecurrenceRule::weekly,
         "review"},
        {"Daily standup on today's hour",
         tokyo(16, 16),
         hour,
         {Type{"Daily standup"}},
         tokyo(16, 16),
         tokyo(16, 17),
         false,
         RecurrenceRule::daily,
         "standup"},
        {"毎週定例 on today's hour",
         tokyo(16, 14),
         hour,
         {Commit{"毎週"}, Commit{"定例"}},
         tokyo(16, 14),
         tokyo(16, 15),
         false,
         RecurrenceRule::weekly,
         "定例"},
        // What the title names still moves the event.
        {"Wedding planning at 3pm",
         tokyo(18, 14),
         hour,
         {Type{"Wedding planning at 3pm"}},
         tokyo(18, 15),
         tokyo(18, 16),
         false,
         none,
         "Wedding planning"},
        {"Call on Tuesday at 3pm",
         tokyo(18, 14),
         hour,
         {Type{"Call on Tuesday at 3pm"}},
         tokyo(22, 15),
         tokyo(22, 16),
         false,
         none,
         "Call"},
        {"Dinner tomorrow 7pm",
         tokyo(20, 8),
         hour,
         {Type{"Dinner tomorrow 7pm"}},
         tokyo(17, 19),
         tokyo(17, 20),
         false,
         none,
         "Dinner"},
        {"Offsite all day",
         tokyo(18, 14),
         hour,
         {Type{"Offsite all day"}},
         tokyo(18, 0),
         tokyo(18, 0),
         true,
         none,
         "Offsite"},
        // A part of the day names the event after a word, or goes with the time or the day beside it.
        {"Game night at 8",
         tokyo(18, 14),
         hour,
         {Type{"Game night at 8"}},
         tokyo(18, 20),
         tokyo(18, 21),
         false,
         none,
         "Game night"},
        {"Dinner at 7:30 tomorrow night",
         tokyo(18, 14),
         hour,
         {Type{"Dinner at 7:30 tomorrow night"}},
         tokyo(17, 19, 30),
         tokyo(17, 20, 30),
         false,
         none,
         "Dinner"},
        {"Party tomorrow night",
         tokyo(18, 14),
         hour,
         {Type{"Party tomorrow night"}},
         tokyo(17, 19),
         tokyo(17, 20),
         false,
         none,
         "Party"},
        // A part of the day apart from the clock time places it, in either language.
        {"明日の夜 飲み会 7時",
         tokyo(18, 14),
         hour,
         {Commit{"明日の夜"}, Type{" "}, Commit{"飲み会"}, Type{" "}, Commit{"7時"}},
         tokyo(17, 19),
         tokyo(17, 20),
         false,
         none,
         "飲み会"},
        {"Friday evening drinks at 6",
         tokyo(16, 14),
         hour,
         {Type{"Friday evening drinks at 6"}},
         tokyo(18, 18),
         tokyo(18, 19),
         false,
         none,
         "drinks"},
        {"Dentist tomorrow morning",
         tokyo(18, 14),
         hour,
         {Type{"Dentist tomorrow morning"}},
         tokyo(17, 10),
         tokyo(17, 11),
         false,
         none,
         "Dentist"},
        {"Dentist tomorrow afternoon",
         tokyo(18, 14),
         hour,
         {Type{"Dentist tomorrow afternoon"}},
         tokyo(17, 13),
         tokyo(17, 14),
         false,
         none,
         "Dentist"},
        // 午後 and "afternoon" as well, and a meal, which stays in the title.
        {"日曜の午後 映画 2時",
         tokyo(18, 14),
         hour,
         {Commit{"日曜の"}, Commit{"午後"}, Type{" "}, Commit{"映画"}, Type{" "}, Commit{"2時"}},
         tokyo(20, 14),
         tokyo(20, 15),
         false,
         none,
         "映画"},
        {"明日の午後 面談",
         tokyo(18, 14),
         hour,
         {Commit{"明日の"}, Commit{"午後"}, Type{" "}, Commit{"面談"}},
         tokyo(17, 13),
         tokyo(17, 14),
         false,
         none,
         "面談"},
        {"Saturday afternoon tennis at 2",
         tokyo(16, 14),
         hour,
         {Type{"Saturday afternoon tennis at 2"}},
         tokyo(19, 14),
         tokyo(19, 15),
         false,
         none,
         "tennis"},
        {"夕食 7時 土曜",
         tokyo(18, 14),
         hour,
         {Commit{"夕食"}, Type{" "}, Commit{"7時"}, Type{" "}, Commit{"土曜"}},
         tokyo(19, 19),
         tokyo(19, 20),
         false,
         none,
         "夕食"},
        {"ランチ 1時 明日",
         tokyo(18, 14),
         hour,
         {Commit{"ランチ"}, Type{" "}, Commit{"1時"}, Type{" "}, Commit{"明日"}},
         tokyo(17, 13),
         tokyo(17, 14),
         false,
         none,
         "ランチ"},
        {"Lunch with Sam at 1 Friday",
         tokyo(16, 14),
         hour,
         {Type{"Lunch with Sam at 1 Friday"}},
         tokyo(18, 13),
         tokyo(18, 14),
         false,
         none,
         "Lunch with Sam"},
        {"Dinner at 7",
         tokyo(18, 14),
         hour,
         {Type{"Dinner at 7"}},
         tokyo(18, 19),
         tokyo(18, 20),
         false,
         none,
         "Dinner"},
        // 今夜 alone is tonight, today's evening, whatever day the editor was opened on.
        {"今夜 映画",
         tokyo(18, 14),
         hour,
         {Commit{"今夜"}, Type{" "}, Commit{"映画"}},
         tokyo(16, 19),
         tokyo(16, 20),
         false,
         none,
         "映画"},
        {"今夜の飲み会 8時",
         tokyo(18, 14),
         hour,
         {Commit{"今夜の"}, Commit{"飲み会"}, Type{" "}, Commit{"8時"}},
         tokyo(16, 20),
         tokyo(16, 21),
         false,
         none,
         "飲み会"},
        {"Call 4-5 tonight",
         tokyo(18, 14),
         hour,
         {Type{"Call 4-5 tonight"}},
         tokyo(16, 16),
         tokyo(16, 17),
         false,
         none,
         "Call"},
        {"Call 4:30-5:30 tonight",
         tokyo(18, 14),
         hour,
         {Type{"Call 4:30-5:30 tonight"}},
         tokyo(16, 16, 30),
         tokyo(16, 17, 30),
         false,
         none,
         "Call"},
        // No day is cut from a word that begins with a day word, a link or 夕方 glued to a word.
        {"きょうぎかい 土曜 9時",
         tokyo(18, 14),
         hour,
         {Commit{"きょうぎかい"}, Type{" "}, Commit{"土曜"}, Type{" "}, Commit{"9時"}},
         tokyo(19, 9),
         tokyo(19, 10),
         false,
         none,
         "きょうぎかい"},
        {"夕方飲み会",
         tokyo(18, 14),
         hour,
         {Commit{"夕方"}, Commit{"飲み会"}},
         tokyo(18, 17),
         tokyo(18, 18),
         false,
         none,
         "飲み会"},
        {"Webinar https://example.com/mon/3pm at 5pm",
         tokyo(18, 14),
         hour,
         {Type{"Webinar https://example.com/mon/3pm at 5pm"}},
         tokyo(18, 17),
         tokyo(18, 18),
         false,
         none,
         "Webinar https://example.com/mon/3pm"},
        {"Call Tuesday: the parser's hour",
         tokyo(18, 14),
         hour,
         {Type{"Call Tuesday"}},
         tokyo(22, 10),
         tokyo(22, 11),
         false,
         none,
         "Call"},
        {"19時から夕食",
         tokyo(18, 5),
         hour,
         {Commit{"19時から"}, Commit{"夕食"}},
         tokyo(18, 19),
         tokyo(18, 20),
         false,
         none,
         "夕食"},
        // Relative days with "の" read as without it, and leave the title whole.
        {"来週の金曜日 会議",
         tokyo(16, 14),
         hour,
         {Commit{"来週の"}, Commit{"金曜日"}, Type{" "}, Commit{"会議"}},
         tokyo(25, 10),
         tokyo(25, 11),
         false,
         none,
         "会議"},
        {"来週の水曜 15時",
         tokyo(18, 14),
         hour,
         {Commit{"来週の"}, Commit{"水曜"}, Type{" "}, Commit{"15時"}},
         tokyo(23, 15),
         tokyo(23, 16),
         false,
         none,
         "来週の水曜 15時"},
        {"再来週の月曜日 面談",
         tokyo(18, 14),
         hour,
         {Commit{"再来週の"}, Commit{"月曜日"}, Type{" "}, Commit{"面談"}},
         tokyo(28, 10),
         tokyo(28, 11),
         false,
         none,
         "面談"},
        // After a day picked by hand a typed time applies on it; a typed day stays in the title.
        {"Dinner at 7pm on a picked day",
         tokyo(20, 8),
         hour,
         {PickDay{24}, Type{"Dinner at 7pm"}},
         tokyo(24, 19),
         tokyo(24, 20),
         false,
         none,
         "Dinner"},
        {"Call tomorrow on a picked day",
         tokyo(20, 8),
         hour,
         {PickDay{24}, Type{"Call tomorrow"}},
         tokyo(24, 8),
         tokyo(24, 9),
         false,
         none,
         "Call tomorrow"},
        {"19時から夕食 on a picked day",
         tokyo(20, 8),
         hour,
         {PickDay{24}, Commit{"19時から"}, Commit{"夕食"}},
         tokyo(24, 19),
         tokyo(24, 20),
         false,
         none,
         "夕食"},
        {"a time erased on a picked day",
         tokyo(20, 8),
         hour,
         {PickDay{24}, Type{"Dinner at 7pm"}, Erase{7}},
         tokyo(24, 8),
         tokyo(24, 9),
         false,
         none,
         "Dinner"},
        {"a picked day, then weekly",
         tokyo(20, 8),
         hour,
         {PickDay{24}, Type{"Weekly sync"}},
         tokyo(24, 8),
         tokyo(24, 9),
         false,
         RecurrenceRule::weekly,
         "sync"},
        // A range starts at its first number; a gathering or a compound of a part of the day places a bare
        // hour; a bare hour before a part of today is in it.
        {"会議 15-16時",
         tokyo(16, 14),
         hour,
         {Commit{"会議"}, Type{" 15-16"}, Commit{"時"}},
         tokyo(16, 15),
         tokyo(16, 16),
         false,
         none,
         "会議"},
        {"夕方 4-5時 お迎え",
         tokyo(16, 14),
         hour,
         {Commit{"夕方"}, Type{" 4-5"}, Commit{"時"}, Type{" "}, Commit{"お迎え"}},
         tokyo(16, 16),
         tokyo(16, 17),
         false,
         none,
         "お迎え"},
        {"飲み会 7時 金曜",
         tokyo(16, 14),
         hour,
         {Commit{"飲み会"}, Type{" "}, Commit{"7時"}, Type{" "}, Commit{"金曜"}},
         tokyo(18, 19),
         tokyo(18, 20),
         false,
         none,
         "飲み会"},
        {"夜ヨガ 7時 明日",
         tokyo(16, 14),
         hour,
         {Commit{"夜ヨガ"}, Type{" "}, Commit{"7時"}, Type{" "}, Commit{"明日"}},
         tokyo(17, 19),
         tokyo(17, 20),
         false,
         none,
         "夜ヨガ"},
        {"Interview 11-11:45 Friday",
         tokyo(16, 14),
         hour,
         {Type{"Interview 11-11:45 Friday"}},
         tokyo(18, 11),
         tokyo(18, 11, 45),
         false,
         none,
         "Interview"},
        {"Dinner at 7 until 9 tomorrow",
         tokyo(16, 14),
         hour,
         {Type{"Dinner at 7 until 9 tomorrow"}},
         tokyo(17, 19),
         tokyo(17, 21),
         false,
         none,
         "Dinner"},
        {"Evening class at 7 Monday",
         tokyo(16, 14),
         hour,
         {Type{"Evening class at 7 Monday"}},
         tokyo(21, 19),
         tokyo(21, 20),
         false,
         none,
         "Evening class"},
        {"Meeting 4 this afternoon",
         tokyo(16, 14),
         hour,
         {Type{"Meeting 4 this afternoon"}},
         tokyo(16, 16),
         tokyo(16, 17),
         false,
         none,
         "Meeting"},
        {"Lunch at 12:00 noon",
         tokyo(16, 14),
         hour,
         {Type{"Lunch at 12:00 noon"}},
         tokyo(16, 12),
         tokyo(16, 13),
         false,
         none,
         "Lunch"},
        // A bare hour is the hour people mean, and a range converted by the input method (full-width digits,
        // its minus sign) starts at its first number.
        {"会議 3時",
         tokyo(16, 10),
         hour,
         {Commit{"会議"}, Type{" "}, Commit{"３じ>３時"}},
         tokyo(16, 15),
         tokyo(16, 16),
         false,
         none,
         "会議"},
        {"会議 １５−１６時 明日",
         tokyo(16, 10),
         hour,
         {Commit{"会議"}, Type{" "}, Commit{"１５ー１６じ>１５−１６時"}, Type{" "}, Commit{"明日"}},
         tokyo(17, 15),
         tokyo(17, 16),
         false,
         none,
         "会議"},
        {"保護者会 ２時〜３時半 金曜",
         tokyo(16, 10),
         hour,
         {Commit{"保護者会"}, Type{" "}, Commit{"２じ〜３じはん>２時〜３時半"}, Type{" "}, Commit{"金曜"}},
         tokyo(18, 14),
         tokyo(18, 15, 30),
         false,
         none,
         "保護者会"},
        {"Dentist 2-3 Friday",
         tokyo(16, 10),
         hour,
         {Type{"Dentist 2-3 Friday"}},
         tokyo(18, 14),
         tokyo(18, 15),
         false,
         none,
         "Dentist"},
        {"Meeting at 3 tomorrow",
         tokyo(16, 10),
         hour,
         {Type{"Meeting at 3 tomorrow"}},
         tokyo(17, 15),
         tokyo(17, 16),
         false,
         none,
         "Meeting"},
        // A bare hour is the next time the clock shows it that the words allow: on today's hour a morning
        // over
        // is the evening's, on another day's it stays; the night and the early morning keep small hours, an
        // evening out the evening, a task for a gathering the day; "tonight" puts 1 to 4 after midnight.
        {"薬 8時",
         tokyo(16, 10),
         hour,
         {Commit{"くすり>薬"}, Type{" "}, Commit{"８じ>８時"}},
         tokyo(16, 20),
         tokyo(16, 21),
         false,
         none,
         "薬"},
        {"薬 8時 on another day",
         tokyo(18, 10),
         hour,
         {Commit{"くすり>薬"}, Type{" "}, Commit{"８じ>８時"}},
         tokyo(18, 8),
         tokyo(18, 9),
         false,
         none,
         "薬"},
        {"電話 9時 typed in the evening",
         tokyo(16, 21),
         hour,
         {Commit{"でんわ>電話"}, Type{" "}, Commit{"９じ>９時"}},
         tokyo(16, 21),
         tokyo(16, 22),
         false,
         none,
         "電話",
         tokyo(16, 20, 30)},
        {"始発 5時",
         tokyo(17, 9),
         hour,
         {Commit{"しはつ>始発"}, Type{" "}, Commit{"５じ>５時"}},
         tokyo(17, 5),
         tokyo(17, 6),
         false,
         none,
         "始発"},
        {"塾 7時 木曜",
         tokyo(16, 10),
         hour,
         {Commit{"じゅく>塾"}, Type{" "}, Commit{"７じ>７時"}, Type{" "}, Commit{"もくよう>木曜"}},
         tokyo(17, 19),
         tokyo(17, 20),
         false,
         none,
         "塾"},
        {"歓迎会 お店 予約 11時",
         tokyo(16, 10),
         hour,
         {Commit{"かんげいかい>歓迎会"}, Type{" "}, Commit{"おみせ>お店"}, Type{" "}, Commit{"よやく>予約"},
          Type{" "}, Commit{"１１じ>１１時"}},
         tokyo(16, 11),
         tokyo(16, 12),
         false,
         none,
         "歓迎会 お店 予約"},
        {"Book club at 7",
         tokyo(16, 10),
         hour,
         {Type{"Book club at 7"}},
         tokyo(16, 19),
         tokyo(16, 20),
         false,
         none,
         "Book club"},
        {"Bed at 1 tonight",
         tokyo(16, 21),
         hour,
         {Type{"Bed at 1 tonight"}},
         tokyo(17, 1),
         tokyo(17, 2),
         false,
         none,
         "Bed",
         tokyo(16, 20, 30)},
        {"Coffee 3 tomorrow",
         tokyo(16, 10),
         hour,
         {Type{"Coffee 3 tomorrow"}},
         tokyo(17, 15),
         tokyo(17, 16),
         false,
         none,
         "Coffee"},
        // Each kind of event in the hours it is held, typed in the morning, the afternoon or the evening: a
        // meeting's morning hour that has passed is the next morning's, a call takes the next one, a child's
        // pick-up, a party and a gathering's task their own hours, a film at 10 a morning show, "night" in a
        // name the evening; the word that names the event decides, not a place or a word inside its compound,
        // and a booking is held when what it books is.
        {"会議 9時 typed in the afternoon",
         tokyo(16, 16),
         hour,
         {Commit{"かいぎ>会議"}, Type{" "}, Commit{"９じ>９時"}},
         tokyo(17, 9),
         tokyo(17, 10),
         false,
         none,
         "会議",
         tokyo(16, 15)},
        {"電話 7時 typed in the afternoon",
         tokyo(16, 16),
         hour,
         {Commit{"でんわ>電話"}, Type{" "}, Commit{"７じ>７時"}},
         tokyo(16, 19),
         tokyo(16, 20),
         false,
         none,
         "電話",
         tokyo(16, 15)},
        {"お迎え 11時 幼稚園",
         tokyo(16, 10),
         hour,
         {Commit{"おむかえ>お迎え"}, Type{" "}, Commit{"１１じ>１１時"}, Type{" "},
          Commit{"ようちえん>幼稚園"}},
         tokyo(16, 11),
         tokyo(16, 12),
         false,
         none,
         "お迎え 幼稚園"},
        {"パーティー 8時 on another day",
         tokyo(18, 10),
         hour,
         {Commit{"ぱーてぃー>パーティー"}, Type{" "}, Commit{"８じ>８時"}},
         tokyo(18, 20),
         tokyo(18, 21),
         false,
         none,
         "パーティー"},
        {"映画 10時 土曜 typed in the evening",
         tokyo(16, 21),
         hour,
         {Commit{"えいが>映画"}, Type{" "}, Commit{"１０じ>１０時"}, Type{" "}, Commit{"どよう>土曜"}},
         tokyo(19, 10),
         tokyo(19, 11),
         false,
         none,
         "映画",
         tokyo(16, 20, 30)},
        {"Movie with kids at 10 Saturday",
         tokyo(16, 10),
         hour,
         {Type{"Movie with kids at 10 Saturday"}},
         tokyo(19, 10),
         tokyo(19, 11),
         false,
         none,
         "Movie with kids"},
        {"連絡会議 9時 typed at 10:00",
         tokyo(16, 11),
         hour,
         {Commit{"れんらくかいぎ>連絡会議"}, Type{" "}, Commit{"９じ>９時"}},
         tokyo(17, 9),
         tokyo(17, 10),
         false,
         none,
         "連絡会議"},
        {"Dinner at the venue at 7 Friday",
         tokyo(16, 10),
         hour,
         {Type{"Dinner at the venue at 7 Friday"}},
         tokyo(18, 19),
         tokyo(18, 20),
         false,
         none,
         "Dinner"},
        {"居酒屋 予約 7時 金曜",
         tokyo(16, 10),
         hour,
         {Commit{"いざかや>居酒屋"}, Type{" "}, Commit{"よやく>予約"}, Type{" "}, Commit{"７じ>７時"},
          Type{" "}, Commit{"きんよう>金曜"}},
         tokyo(18, 19),
         tokyo(18, 20),
         false,
         none,
         "居酒屋 予約"},
        {"Basketball practice at 7 typed in the morning",
         tokyo(16, 11),
         hour,
         {Type{"Basketball practice at 7"}},
         tokyo(16, 19),
         tokyo(16, 20),
         false,
         none,
         "Basketball practice"},
        {"忘年会 ゴルフ 8時 土曜",
         tokyo(16, 10),
         hour,
         {Commit{"ぼうねんかい>忘年会"}, Type{" "}, Commit{"ごるふ>ゴルフ"}, Type{" "}, Commit{"８じ>８時"},
          Type{" "}, Commit{"どよう>土曜"}},
         tokyo(19, 8),
         tokyo(19, 9),
         false,
         none,
         "忘年会 ゴルフ"},
        {"Pick up rental car at 9 Friday",
         tokyo(16, 10),
         hour,
         {Type{"Pick up rental car at 9 Friday"}},
         tokyo(18, 9),
         tokyo(18, 10),
         false,
         none,
         "Pick up rental car"},
        {"Game night at 4 Saturday",
         tokyo(16, 10),
         hour,
         {Type{"Game night at 4 Saturday"}},
         tokyo(19, 16),
         tokyo(19, 17),
         false,
         none,
         "Game night"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_clock.set(c.typedAt.isValid() ? c.typedAt : tokyo(16, 10));
        EventEditView& view = show(c);
        view.titleField()->setFocus();
        for (const Step& step : c.steps) {
            perform(view, step);
        }
        const EventEditorModel& model = view.model();
        EXPECT_EQ(shown(model.start.value()), shown(c.start));
        EXPECT_EQ(shown(model.end.value()), shown(c.end));
        EXPECT_EQ(model.isAllDay.value(), c.allDay);
        const QList<RecurrenceRule> rules =
            c.rule == RecurrenceRule::none ? QList<RecurrenceRule>{} : QList<RecurrenceRule>{c.rule};
        EXPECT_EQ(model.recurrences.value(), rules);

        const qsizetype callsBefore = m_actions.calls.size();
        QTest::keyClick(view.titleField(), Qt::Key_Return);  // Create
        drainEvents();
        ASSERT_EQ(m_actions.calls.size(), callsBefore + 1);
        const RecordingEditorActions::Call& saved = m_actions.calls.last();
        ASSERT_TRUE(saved.draft.has_value());
        EXPECT_EQ(saved.draft->summary, QString::fromUtf8(c.savedTitle));
        EXPECT_EQ(shown(saved.draft->start), shown(c.start));
        EXPECT_EQ(saved.draft->isAllDay, c.allDay);
        EXPECT_EQ(saved.draft->recurrence.has_value(), c.rule != RecurrenceRule::none);
        m_view.reset();
    }
}

// The other parts the title fills (place, guests, alert) follow the title as it stands, and what the
// user sets by hand (a place, a free slot, a template, a repeat rule, the day) stays as set.
TEST_F(EventEditTitleSentenceTest, EveryPartOfTheFormFollowsTheTitleUnlessSetByHand) {
    struct Row {
        const char* name;
        std::vector<Step> steps;
        QDateTime start;
        QDateTime end;
        RecurrenceRule rule;
        const char* place;
        QStringList guests;
        EventAlert alert;
        const char* savedTitle;
        bool zoom = false;
    };
    m_state->zoomConfigured = true;
    const RecurrenceRule none = RecurrenceRule::none;
    const EventAlert noAlertChosen = EventAlert::calendarDefault();
    const Row rows[] = {
        // A time after "at" is no place on its way ("10a" before the "m").
        {"at 10am",
         {Type{"Meeting Friday at 10am"}},
         tokyo(18, 10),
         tokyo(18, 11),
         none,
         "",
         {},
         noAlertChosen,
         "Meeting"},
        {"at 11am",
         {Type{"Brunch Sunday at 11am"}},
         tokyo(20, 11),
         tokyo(20, 12),
         none,
         "",
         {},
         noAlertChosen,
         "Brunch"},
        {"at 7pm",
         {Type{"Dinner tomorrow at 7pm"}},
         tokyo(17, 19),
         tokyo(17, 20),
         none,
         "",
         {},
         noAlertChosen,
         "Dinner"},
        {"7pm corrected to 8pm",
         {Type{"Dinner tomorrow at 7pm"}, Erase{3}, Type{"8pm"}},
         tokyo(17, 20),
         tokyo(17, 21),
         none,
         "",
         {},
         noAlertChosen,
         "Dinner"},
        {"at 7pm on a picked day",
         {PickDay{24}, Type{"Dinner at 7pm"}},
         tokyo(24, 19),
         tokyo(24, 20),
         none,
         "",
         {},
         noAlertChosen,
         "Dinner"},
        // An address typed to its end is one guest; an erased one is none.
        {"an address typed",
         {Type{"Lunch tomorrow 12pm with bob@example.com"}},
         tokyo(17, 12),
         tokyo(17, 13),
         none,
         "",
         {"bob@example.com"},
         noAlertChosen,
         "Lunch"},
        // An address is one word: its first part is no repeat word.
        {"an address holding a repeat word",
         {Type{"Standup tomorrow 9am with daily@example.com"}},
         tokyo(17, 9),
         tokyo(17, 10),
         none,
         "",
         {"daily@example.com"},
         noAlertChosen,
         "Standup"},
        {"an address erased",
         {Type{"Lunch tomorrow 12pm with kim@example.org"}, Erase{21}},
         tokyo(17, 12),
         tokyo(17, 13),
         none,
         "",
         {},
         noAlertChosen,
         "Lunch"},
        // An alert phrase erased takes the alert back; one that stays stays.
        {"an alert erased",
         {Type{"Call tomorrow 3pm 15 minutes before"}, Erase{18}},
         tokyo(17, 15),
         tokyo(17, 16),
         none,
         "",
         {},
         noAlertChosen,
         "Call"},
        {"an alert that stays",
         {Type{"Call tomorrow 3pm 15 minutes before"}},
         tokyo(17, 15),
         tokyo(17, 16),
         none,
         "",
         {},
         EventAlert::minutes(15),
         "Call"},
        {"30分前 erased",
         {Commit{"明日"}, Commit{"15時"}, Commit{"会議"}, Commit{"30分前"}, Erase{4}},
         tokyo(17, 15),
         tokyo(17, 16),
         none,
         "",
         {},
         noAlertChosen,
         "会議"},
        // Zoom while the title asks for it.
        {"zoom",
         {Type{"Call tomorrow 3pm zoom"}},
         tokyo(17, 15),
         tokyo(17, 16),
         none,
         "",
         {},
         noAlertChosen,
         "Call",
         true},
        {"zoom erased",
         {Type{"Call tomorrow 3pm zoom"}, Erase{5}},
         tokyo(17, 15),
         tokyo(17, 16),
         none,
         "",
         {},
         noAlertChosen,
         "Call"},
        // A place: typed by hand first, named by the title, named and erased.
        {"a place typed by hand first",
         {TypePlace{"Home office"}, Type{"Dinner tomorrow at 7pm"}},
         tokyo(17, 19),
         tokyo(17, 20),
         none,
         "Home office",
         {},
         noAlertChosen,
         "Dinner"},
        {"a place named",
         {Type{"Lunch tomorrow at Luigi's"}},
         tokyo(17, 10),
         tokyo(17, 11),
         none,
         "Luigi's",
         {},
         noAlertChosen,
         "Lunch"},
        {"a place named and erased",
         {Type{"Lunch tomorrow at Luigi's"}, Erase{11}},
         tokyo(17, 10),
         tokyo(17, 11),
         none,
         "",
         {},
         noAlertChosen,
         "Lunch"},
        {"@渋谷",
         {Commit{"明日10時"}, Commit{"会議"}, Type{" @"}, Commit{"渋谷"}, Type{" "}},
         tokyo(17, 10),
         tokyo(17, 11),
         none,
         "渋谷",
         {},
         noAlertChosen,
         "会議"},
        // Set by hand after the title filled it: kept, and the title's words stay in the title.
        {"a free slot, then more words",
         {Type{"Review at 3pm"}, ChooseSlot{16, 0, 16, 30}, Type{" prep"}},
         tokyo(18, 16),
         tokyo(18, 16, 30),
         none,
         "",
         {},
         noAlertChosen,
         "Review at 3pm prep"},
        {"a repeat rule chosen, then more words",
         {Type{"Weekly review"}, ChooseRepeat{RecurrenceRule::monthly}, Type{" notes"}},
         tokyo(18, 8),
         tokyo(18, 9),
         RecurrenceRule::monthly,
         "",
         {},
         noAlertChosen,
         "Weekly review notes"},
        // Set before the title names it: a template's length stays with the title's start.
        {"a 30-minute template, then a time",
         {ApplyTemplate{"Standup", 30}, Type{" at 9am"}},
         tokyo(18, 9),
         tokyo(18, 9, 30),
         none,
         "",
         {},
         noAlertChosen,
         "Standup"},
        // Leaving the title for the day's calendar takes its words out: the time they set stays.
        {"a day picked after a time",
         {Type{"Lunch at 3pm"}, PickDay{19}, Type{" notes"}},
         tokyo(19, 15),
         tokyo(19, 16),
         none,
         "",
         {},
         noAlertChosen,
         "Lunch notes"},
        // A hand edit of the day leaves the time to the title: erased, the opened time comes back.
        {"the day by hand, the time erased",
         {Type{"Lunch at 3pm"}, MoveDay{19}, Erase{7}},
         tokyo(19, 8),
         tokyo(19, 9),
         none,
         "",
         {},
         noAlertChosen,
         "Lunch"},
        {"the day by hand, tomorrow erased",
         {Type{"Lunch tomorrow"}, MoveDay{19}, Erase{9}},
         tokyo(19, 8),
         tokyo(19, 9),
         none,
         "",
         {},
         noAlertChosen,
         "Lunch"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EventEditView& view = show(Case{row.name, tokyo(18, 8), NewEventTime::initialDate, {}, {}, {}});
        view.titleField()->setFocus();
        for (const Step& step : row.steps) {
            perform(view, step);
        }
        const EventEditorModel& model = view.model();
        EXPECT_EQ(shown(model.start.value()), shown(row.start));
        EXPECT_EQ(shown(model.end.value()), shown(row.end));
        EXPECT_EQ(model.recurrences.value(), row.rule == RecurrenceRule::none
                                                 ? QList<RecurrenceRule>{}
                                                 : QList<RecurrenceRule>{row.rule});
        EXPECT_EQ(model.location.value(), QString::fromUtf8(row.place));
        QStringList guests;
        for (const Attendee& guest : model.attendees.value()) {
            guests.append(guest.email);
        }
        EXPECT_EQ(guests, row.guests);
        EXPECT_TRUE(model.alert.value() == row.alert);
        EXPECT_EQ(model.isZoomMeeting.value(), row.zoom);

        const qsizetype callsBefore = m_actions.calls.size();
        QTest::keyClick(view.titleField(), Qt::Key_Return);  // Create
        drainEvents();
        if (view.model().showInviteConfirm.value()) {  // guests of a Google calendar: asked first
            awaitTask(view.model().perform(EditorDialog::Action::saveWithoutSending));
            drainEvents();
        }
        ASSERT_EQ(m_actions.calls.size(), callsBefore + 1);
        const RecordingEditorActions::Call& saved = m_actions.calls.last();
        ASSERT_TRUE(saved.draft.has_value());
        EXPECT_EQ(saved.draft->summary, QString::fromUtf8(row.savedTitle));
        EXPECT_EQ(saved.draft->location.value_or(QString()), QString::fromUtf8(row.place));
        EXPECT_EQ(saved.draft->attendees.size(), row.guests.size());
        EXPECT_EQ(shown(saved.draft->start), shown(row.start));
        EXPECT_EQ(shown(saved.draft->end), shown(row.end));
        m_view.reset();
    }
}

}  // namespace

}  // namespace event_edit_title_sentence_test
