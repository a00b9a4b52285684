// Calendar sets: saved from the current selection, recognised, applied, updated, renamed and deleted,
// and stored so that a set this version cannot read survives the next save.
#include "state_fakes.h"
#include "support/temp_home.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace app_state_calendar_sets_test {

namespace {

const QString kAlice = QStringLiteral("alice@example.com");
const QString kBob = QStringLiteral("bob@example.com");

// Works on a list written straight into the state and reads the result both from calendarSets and
// from the stored JSON. The starting selection is a1 and b1; a2 and the local "home" are off.
class CalendarSetsTest : public StateFixture {
protected:
    TempHome m_home;
    std::unique_ptr<AppState> m_state = makeState();

    void SetUp() override {
        m_state->calendars = QList<CalendarInfo>{
            googleCalendar(kAlice, "a1"),
            googleCalendar(kAlice, "a2", false),
            googleCalendar(kBob, "b1"),
            localCalendar("On My Mac", "home", EventKitSourceKind::onThisMac),
        };
        m_state->calendars.modify([](QList<CalendarInfo>& list) { list[3].selected = false; });
    }
    // Checks that the sets are stored as bytes and parses them. A missing value is recorded as a
    // failure but yields an empty array, so the test goes on instead of dereferencing an empty
    // optional.
    [[nodiscard]] QJsonArray stored() const {
        const std::optional<QVariant> value = m_store.value("calendarSets");
        EXPECT_TRUE(value && value->typeId() == QMetaType::QByteArray);
        return value ? QJsonDocument::fromJson(value->toByteArray()).array() : QJsonArray();
    }
    [[nodiscard]] QStringList ids() const {
        QStringList list;
        for (const CalendarSet& set : m_state->calendarSets.value()) {
            list.append(set.id);
        }
        return list;
    }
};

TEST_F(CalendarSetsTest, SavingTheViewStoresTheSelectionInListOrder) {
    const CalendarSet work = m_state->saveViewAsCalendarSet("Work", "briefcase");
    EXPECT_EQ(work.name, "Work");
    EXPECT_EQ(work.symbol, "briefcase");
    // Keys follow the order of the calendar list, and the two calendars that are off are left out.
    EXPECT_EQ(work.calendarKeys, (QStringList{kAlice + "::a1", kBob + "::b1"}));
    // 36 characters is a UUID without braces: 32 hex digits and 4 hyphens. fromString() gives a
    // null UUID for text it cannot parse, so the next check covers the form too.
    EXPECT_EQ(work.id.size(), 36);
    EXPECT_FALSE(QUuid::fromString(work.id).isNull());
    EXPECT_EQ(m_state->calendarSets.value(), QList<CalendarSet>{work});
    EXPECT_EQ(stored(), QJsonArray{toJson(work)});

    // Neither trimmed nor refused: a blank or repeated name is a set like any other.
    const CalendarSet blank = m_state->saveViewAsCalendarSet("  ", "star");
    EXPECT_EQ(blank.name, "  ");
    EXPECT_NE(blank.id, work.id);
    EXPECT_EQ(stored(), (QJsonArray{toJson(work), toJson(blank)}));

    // The next start reads them back in order.
    const auto restarted = makeState();
    restarted->loadCalendarSets();
    EXPECT_EQ(restarted->calendarSets.value(), (QList<CalendarSet>{work, blank}));
}

TEST_F(CalendarSetsTest, TheActiveSetIsTheFirstWithTheSameKeys) {
    // The selection is a1 and b1. "first" names them in reverse and b1 twice, yet matches, so keys
    // are compared as a set. "second" matches as well but comes later in the list.
    m_state->calendarSets = QList<CalendarSet>{
        {"other", "Other", "star", {kAlice + "::a2"}},
        {"first", "Work", "briefcase", {kBob + "::b1", kAlice + "::a1", kBob + "::b1"}},
        {"second", "Same", "briefcase", {kAlice + "::a1", kBob + "::b1"}},
        {"none", "Nothing", "moon", {}},
    };
    EXPECT_EQ(m_state->activeCalendarSetId(), QString("first"));

    // With b1 off only a1 is left, and no set holds just that key.
    m_state->toggleCalendar(kBob + "::b1");
    EXPECT_EQ(m_state->activeCalendarSetId(), std::nullopt);

    m_state->toggleCalendar(kAlice + "::a1");
    EXPECT_EQ(m_state->activeCalendarSetId(), QString("none")) << "nothing selected: the set with no keys";

    // Hidden accounts and the display mode do not enter the selection.
    m_state->toggleCalendar(kAlice + "::a2");
    m_state->hiddenAccounts = QSet<QString>{kAlice};
    m_state->accountDisplayMode = AccountDisplayMode::single;
    EXPECT_EQ(m_state->activeCalendarSetId(), QString("other"));
}

TEST_F(CalendarSetsTest, ApplyingSwitchesExactlyTheSetsCalendarsOnAndReloads) {
    int calendarChanges = 0;
    QObject::connect(m_state.get(), &AppState::calendarsChanged, [&] { ++calendarChanges; });
    // Two keys are in the list and the third belongs to an account that is not, as after an
    // account was removed.
    const CalendarSet set{
        "s", "Private", "house", {kAlice + "::a2", "On My Mac::home", "gone@example.com::x"}};
    m_state->calendarSets = QList<CalendarSet>{set};
    // Restarts the count so that it covers the apply alone, whatever the assignment above emitted.
    calendarChanges = 0;

    m_state->applyCalendarSet(set);
    drainEvents();

    EXPECT_EQ(selectedKeysOf(m_state->calendars), (QStringList{kAlice + "::a2", "On My Mac::home"}));
    // Here all four calendars flip: a1 and b1 go off, a2 and home go on.
    EXPECT_EQ(calendarChanges, 4) << "one change per calendar";
    EXPECT_EQ(m_refresher.yearLoads, QList<bool>{true});
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{true});
    // The set has three keys but only two calendars can be selected, so the comparison cannot come
    // out equal.
    EXPECT_EQ(m_state->activeCalendarSetId(), std::nullopt) << "a stale key keeps the set from being active";
    EXPECT_FALSE(m_store.contains("calendarSets")) << "applying does not touch the stored sets";

    // A set none of whose keys is in the list switches everything off.
    m_state->applyCalendarSet(CalendarSet{"t", "Old", "clock", {"gone@example.com::x"}});
    EXPECT_TRUE(selectedKeysOf(m_state->calendars).isEmpty());

    const CalendarSet exact{"u", "Exact", "checkmark", {kBob + "::b1"}};
    m_state->calendarSets = QList<CalendarSet>{set, exact};
    m_state->applyCalendarSet(exact);
    EXPECT_EQ(m_state->activeCalendarSetId(), QString("u"));
}

TEST_F(CalendarSetsTest, UpdateRenameAndDelete) {
    // "s1" holds an outdated key for the update to replace, and two sets share the id "dup" so
    // that deleting by id meets a duplicate.
    m_state->calendarSets = QList<CalendarSet>{
        {"s1", "Work", "briefcase", {"x::y"}},
        {"dup", "One", "star", {}},
        {"s2", "Home", "house", {kAlice + "::a1"}},
        {"dup", "Two", "star", {}},
    };

    // Unknown identifiers change and save nothing.
    m_state->updateCalendarSet("missing");
    m_state->renameCalendarSet("missing", "Name", "star");
    EXPECT_FALSE(m_store.contains("calendarSets"));

    // An update swaps the keys for the current selection, so x::y gives way to a1 and b1, while
    // id, name and symbol stay.
    m_state->updateCalendarSet("s1");
    EXPECT_EQ(m_state->calendarSets->at(0),
              (CalendarSet{"s1", "Work", "briefcase", {kAlice + "::a1", kBob + "::b1"}}));
    EXPECT_EQ(stored().at(0).toObject(), toJson(m_state->calendarSets->at(0)));

    // A rename is the counterpart: it replaces name and symbol and leaves the keys, even though a1
    // alone is not the current selection.
    m_state->renameCalendarSet("s2", "Family", "figure.2");
    EXPECT_EQ(m_state->calendarSets->at(2), (CalendarSet{"s2", "Family", "figure.2", {kAlice + "::a1"}}));
    EXPECT_EQ(stored().at(2).toObject(), toJson(m_state->calendarSets->at(2)));

    // Every set with the identifier goes; the rest keep their order.
    m_state->deleteCalendarSet("dup");
    EXPECT_EQ(ids(), (QStringList{"s1", "s2"}));
    EXPECT_EQ(stored().size(), 2);

    // Deleting nothing still writes the list.
    m_store.remove("calendarSets");
    m_state->deleteCalendarSet("missing");
    EXPECT_EQ(stored().size(), 2);
}

TEST_F(CalendarSetsTest, ASetThisVersionCannotReadSurvivesTheNextSave) {
    // The two literals join into one array. Its second entry has no symbol, which makes it
    // unreadable as a set though it is valid JSON.
    const QByteArray storedBytes =
        R"([{"id":"s1","name":"Work","symbol":"briefcase","calendarKeys":["alice@example.com::a1"]},)"
        R"({"id":"s2","name":"No symbol","calendarKeys":[]}])";
    m_store.setValue("calendarSets", storedBytes);
    const QJsonArray original = QJsonDocument::fromJson(storedBytes).array();

    m_state->loadCalendarSets();
    EXPECT_EQ(m_state->calendarSets.value(),
              (QList<CalendarSet>{{"s1", "Work", "briefcase", {kAlice + "::a1"}}}));
    EXPECT_EQ(m_store.value("calendarSets"), QVariant(storedBytes)) << "loading leaves the stored data alone";

    const CalendarSet added = m_state->saveViewAsCalendarSet("New", "plus");
    // A save writes the readable sets first and the unreadable entries after them, so the new set
    // lands between s1 and s2 and the s2 object comes back unchanged.
    EXPECT_EQ(stored(), (QJsonArray{original.at(0), toJson(added), original.at(1)}));

    // With each readable set deleted, the unreadable entry is still written, and a fresh state
    // loads it as no set at all.
    m_state->deleteCalendarSet("s1");
    m_state->deleteCalendarSet(added.id);
    EXPECT_EQ(stored(), QJsonArray{original.at(1)});

    const auto restarted = makeState();
    restarted->loadCalendarSets();
    EXPECT_TRUE(restarted->calendarSets->isEmpty());
}

TEST_F(CalendarSetsTest, NothingOrSomethingElseStoredLoadsAnEmptyList) {
    // The stale set shows that a load replaces the list even when nothing is stored, rather than
    // returning early.
    m_state->calendarSets = QList<CalendarSet>{{"s", "Stale", "star", {}}};
    m_state->loadCalendarSets();
    EXPECT_TRUE(m_state->calendarSets->isEmpty());

    // Text instead of bytes loads as an empty list, and the foreign value stays as it was, since
    // only a save writes.
    m_store.setValue("calendarSets", QStringLiteral("not a list"));
    m_state->loadCalendarSets();
    EXPECT_TRUE(m_state->calendarSets->isEmpty());
    EXPECT_EQ(m_store.value("calendarSets"), QVariant(QStringLiteral("not a list")));
}

}  // namespace

}  // namespace app_state_calendar_sets_test
