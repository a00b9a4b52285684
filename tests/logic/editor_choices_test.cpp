// The editor's repeat list and alert choices: edits keep the order, a stale row changes nothing, and
// the alert lists and labels follow the kind of event.
#include "logic/editor_choices.h"

#include "support/locale_scopes.h"

#include <gtest/gtest.h>

namespace editor_choices_test {

namespace {

using R = RecurrenceRule;

// ICU writes a narrow no-break space before "AM" and "PM".
QString spaced(QString text) {
    // The parameter is a copy, so the caller's label stays as it was. Without this the expected
    // texts, typed with plain spaces, would not match.
    return text.replace(QChar(0x202F), QLatin1Char(' '));
}

TEST(RepeatRuleList, AddReplaceAndRemoveKeepTheOrderAndIgnoreStalePositions) {
    struct Case {
        const char* name;
        // The result is computed while the table is built, so a row needs no function pointer and
        // the loop just compares.
        QList<R> result;
        QList<R> expected;
    };
    // Three entries make 0 to 2 the valid positions, so 3 is the first stale one. The constant
    // list also shows that an edit returns a new list. Replacing may leave a rule in twice, as the
    // row with two daily rules shows.
    const QList<R> three{R::weekly, R::monthly, R::daily};
    const Case cases[] = {
        {"add goes last",
         EditorChoices::withRuleAdded(three, R::yearly),
         {R::weekly, R::monthly, R::daily, R::yearly}},
        {"replace keeps the place",
         EditorChoices::withRuleReplaced(three, 1, R::daily),
         {R::weekly, R::daily, R::daily}},
        {"remove the middle", EditorChoices::withRuleRemoved(three, 1), {R::weekly, R::daily}},
        {"replace past the end", EditorChoices::withRuleReplaced(three, 3, R::yearly), three},
        {"remove past the end", EditorChoices::withRuleRemoved(three, 3), three},
        {"remove below zero", EditorChoices::withRuleRemoved(three, -1), three},
        {"none is never added", EditorChoices::withRuleAdded(three, R::none), three},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
}

TEST(RepeatRuleList, TheAddMenuOffersWhatIsMissingInChoiceOrderAndNothingOnceAllSevenAreIn) {
    EXPECT_EQ(EditorChoices::repeatChoices(), (QList<R>{R::daily, R::weekly, R::biweekly, R::weekdays,
                                                        R::monthly, R::monthlyNthWeekday, R::yearly}));
    // The list holds yearly before weekly, yet the offer follows the order of repeatChoices, not
    // that of the rules already chosen.
    EXPECT_EQ(EditorChoices::addableRepeatRules({R::yearly, R::weekly}),
              (QList<R>{R::daily, R::biweekly, R::weekdays, R::monthly, R::monthlyNthWeekday}));
    EXPECT_TRUE(EditorChoices::addableRepeatRules(EditorChoices::repeatChoices()).isEmpty());
}

TEST(AlertChoices, ElevenTimedAndSevenAllDayItemsLabelledForTheKindOfEvent) {
    // A named object, so that English stays set until the end of the test; a temporary would be
    // gone before the labels are read.
    InterfaceLanguage language{QStringLiteral("en")};
    QStringList timed;
    for (const EventAlert& alert : EditorChoices::alertChoices(false)) {
        timed.append(alert.id());
    }
    // The ids are compared in order, so moving a choice in the list fails as well as adding or
    // dropping one.
    EXPECT_EQ(timed, (QStringList{"default", "none", "m0", "m5", "m10", "m15", "m30", "m60", "m120", "m1440",
                                  "m2880"}));
    QStringList allDay;
    for (const EventAlert& alert : EditorChoices::alertChoices(true)) {
        // The flag asks for the all-day wording, which counts the minutes back from midnight of
        // the event's day. Five minutes therefore read 11:55 PM on the day before, as checked
        // further down.
        allDay.append(spaced(EditorChoices::alertLabel(alert, true)));
    }
    EXPECT_EQ(allDay, (QStringList{"Default notification", "No alert", "On the day at 12:00 AM",
                                   "The day before at 6:00 PM", "The day before at 9:00 AM",
                                   "2 days before at 9:00 AM", "7 days before at 9:00 AM"}));
    // A five-minute alert kept when the event turns all-day is told the all-day way.
    EXPECT_EQ(spaced(EditorChoices::alertLabel(EventAlert::minutes(5), true)),
              QStringLiteral("The day before at 11:55 PM"));
    // With the flag false, zero minutes have a wording of their own and no clock time, so no
    // spaces need replacing.
    EXPECT_EQ(EditorChoices::alertLabel(EventAlert::minutes(0), false), QStringLiteral("At start time"));
}

}  // namespace

}  // namespace editor_choices_test
