// A new event's title typed into the editor's title field key by key (Japanese committed a word at a time
// by the input method), with the real sentence parser: where the event ends up, what it repeats and the
// title it is saved with, when words are typed on their way to others, erased again, typed on today's
// chosen hour or after a date was picked by hand.
#include "state/event_editor_fixture.h"

#include "foundation/date_formatting.h"
#include "views/editor/event_date_field.h"
#include "views/editor/event_edit_view.h"
#include "views/editor/event_title_field.h"

#include <QApplication>
#include <QInputMethodEvent>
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
struct Commit {  // one word committed by the input method
    const char* text;
};
struct Erase {  // Backspace this many times
    int characters;
};
struct PickDay {  // a day chosen in the start field's month
    int day;
};
using Step = std::variant<Type, Commit, Erase, PickDay>;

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
            const QString word = QString::fromUtf8(commit->text);
            for (qsizetype typed = 1; typed <= word.size(); ++typed) {  // composing, nothing committed
                QInputMethodEvent composing(word.left(typed), {});
                QApplication::sendEvent(field, &composing);
            }
            QInputMethodEvent committed(QString(), {});
            committed.setCommitString(word);
            QApplication::sendEvent(field, &committed);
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
        }
    }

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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

}  // namespace

}  // namespace event_edit_title_sentence_test
