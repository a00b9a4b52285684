// The slot finder sheet over a state whose range fetch the test answers: its initial settings and first
// search, the count and its note, day groups, the hour menus, copying the proposal and searches that
// finish out of order.
#include "views/slot_finder_view.h"
#include "support/patience.h"

#include "state/behaviour_fakes.h"
#include "support/locale_scopes.h"
#include "support/named_child.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace slot_finder_view_test {

namespace {

// Each test stages what the fake refresher will answer, opens the sheet, and compares its labels,
// menus and slots with answers worked out by hand. The fake is the shared state: it supplies the
// busy events, records each date range asked for, and holds an answer back while a gate is closed.
// Events and gates have to be in place before the sheet opens, because opening already starts a
// search. Later searches come from menu choices, and the event loop has to be drained before their
// results are read.
const char* const kTokyo = "Asia/Tokyo";

// A busy stretch between two moments of April 2026 in Tokyo.
CalendarEvent busyBetween(int fromDay, int fromHour, int fromMinute, int toDay, int toHour, int toMinute) {
    // The id comes from the start day and hour alone, so two stretches in one test must not begin
    // within the same hour. A start on day 15 at 12 gives "busy-15-12".
    CalendarEvent event = eventAt(QStringLiteral("busy-%1-%2").arg(fromDay).arg(fromHour),
                                  QStringLiteral("Busy"), at(kTokyo, 2026, 4, fromDay, fromHour, fromMinute));
    event.end = at(kTokyo, 2026, 4, toDay, toHour, toMinute);
    return event;
}

QStringList texts(const QList<QLabel*>& labels) {
    QStringList result;
    for (const QLabel* label : labels) {
        result.append(label->text());
    }
    return result;
}

QStringList menuTexts(const QComboBox& menu) {
    QStringList result;
    for (int index = 0; index < menu.count(); ++index) {
        result.append(menu.itemText(index));
    }
    return result;
}

// The clock stands at noon on Wednesday 15 April 2026 in Tokyo.
class SlotFinderSheet : public BehaviourFixture {
protected:
    // Declared before the sheet, which holds a reference to it: members are destroyed in reverse
    // order, so the sheet goes first.
    std::unique_ptr<AppState> m_state = makeState();
    int m_dismissals = 0;
    std::unique_ptr<SlotFinderView> m_sheet;

    // Calling this again replaces the sheet but keeps the dismissal count, so one test can open
    // several in turn. The sheet is shown because isVisible() on its labels is false while their
    // window is hidden. Draining the events lets an ungated search finish before the test reads
    // anything.
    void open() {
        m_sheet = std::make_unique<SlotFinderView>(*m_state, [this] { ++m_dismissals; });
        m_sheet->show();
        drainEvents();
    }
    // Queues a closed gate for a search that has not started yet. Gates are used up in the order
    // they are queued, so a test that holds three searches queues three gates before the first
    // one. The refresher and the test share ownership.
    std::shared_ptr<Gate> holdNextFetch() {
        auto gate = std::make_shared<Gate>();
        m_refresher.rangeGates.push_back(gate);
        return gate;
    }

    template <typename W>
    [[nodiscard]] W& child(const char* name) const {
        return requiredChild<W>(*m_sheet, name);
    }
    // Acts like a user picking an entry. Changing the index from code does not emit activated(),
    // which Qt keeps for user choices, so it is emitted by hand. A missing text fails the
    // assertion and leaves this helper only; the calling test runs on.
    void choose(const char* menuName, const QString& text) {
        auto& menu = child<QComboBox>(menuName);
        const int index = menu.findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        menu.setCurrentIndex(index);
        Q_EMIT menu.activated(index);
        drainEvents();
    }
    [[nodiscard]] QString status() const { return child<QLabel>("slotStatus").text(); }
    [[nodiscard]] bool showsEmptyNotice() const {
        return child<QStackedWidget>("slotResults").currentWidget()->objectName() ==
               QLatin1String("slotEmptyNotice");
    }
    [[nodiscard]] QStringList dayLabels() const {
        return texts(m_sheet->findChildren<QLabel*>(QStringLiteral("slotDay")));
    }
    // The rows of all days come as one flat list, so a test that cares about the grouping reads it
    // together with dayLabels().
    [[nodiscard]] QStringList rows() const {
        return texts(m_sheet->findChildren<QLabel*>(QStringLiteral("slotRow")));
    }
};

TEST_F(SlotFinderSheet, OpensWithItsInitialSettingsAndSearchesAtOnce) {
    InterfaceLanguage english(QStringLiteral("en"));
    // Queued before open(), or the first search would be over by the time the loading state is
    // checked.
    const std::shared_ptr<Gate> fetch = holdNextFetch();
    open();

    const SlotFinderConfig& config = m_sheet->config();
    // Compared as a whole, so a changed default fails here even if no menu shows it. The opening
    // 30, 7, 9 and 18 match the duration, days and hour menus read below, and the closing 20 is
    // the limit met at the end.
    EXPECT_EQ(config, (SlotFinderConfig{30, 7, 9, 18, true, 30, 0, true, 20}));
    EXPECT_EQ(child<QComboBox>("durationMenu").currentText(), QStringLiteral("30 min"));
    EXPECT_EQ(child<QComboBox>("daysMenu").currentText(), QStringLiteral("7 days from today"));
    EXPECT_EQ(child<QComboBox>("startHourMenu").currentText(), QStringLiteral("09:00"));
    EXPECT_EQ(child<QComboBox>("endHourMenu").currentText(), QStringLiteral("18:00"));
    EXPECT_TRUE(child<QCheckBox>("weekdaysOnly").isChecked());
    EXPECT_EQ(child<QComboBox>("bufferMenu").currentText(), QStringLiteral("None"));
    EXPECT_EQ(menuTexts(child<QComboBox>("durationMenu")),
              (QStringList{"15 min", "30 min", "45 min", "1 hr", "1 hr 30 min", "2 hr"}));
    EXPECT_EQ(menuTexts(child<QComboBox>("bufferMenu")), (QStringList{"None", "10 min", "15 min", "30 min"}));

    // While the events are fetched: the spinner text, an empty list (not the notice), no copying.
    EXPECT_TRUE(m_sheet->isLoading());
    EXPECT_EQ(status(), QStringLiteral("Working out your open time…"));
    EXPECT_FALSE(showsEmptyNotice());
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(child<QPushButton>("copySlots").isEnabled());
    EXPECT_EQ(m_refresher.ranges,
              (QList<CorpusEventRefresher::Range>{{QDate(2026, 4, 15), QDate(2026, 4, 21)}}))
        << "today and the six days after it, the last one included";

    // From noon to 18:00 Wednesday holds 12 half hours. The other 8 come from Thursday, 9:00 to
    // 13:00, and nothing from Friday is listed.
    fetch->open();
    drainEvents();
    EXPECT_FALSE(m_sheet->isLoading());
    // Wednesday from noon and Thursday: the search stops at 20.
    EXPECT_EQ(status(), QStringLiteral("20 slots"));
    EXPECT_TRUE(child<QLabel>("slotLimitNote").isVisible());
    EXPECT_EQ(child<QLabel>("slotLimitNote").text(), QStringLiteral("(showing up to 20)"));
    // English times put a narrow no-break space, U+202F, before PM; an ordinary space would not
    // match.
    EXPECT_EQ(rows().first(), QStringLiteral("12:00\u202fPM–12:30\u202fPM"));
    EXPECT_TRUE(child<QPushButton>("copySlots").isEnabled());
}

TEST_F(SlotFinderSheet, CountsTheSlotsAndNotesTheLimitOnlyWhenReached) {
    InterfaceLanguage english(QStringLiteral("en"));
    // Friday gives 18 half hours from 9:00 to 18:00. Busy until 17:00 on Thursday leaves 2 more,
    // 20 in all; busy until 17:30 leaves 1, so 19. In the first case nothing is cut off, yet the
    // note shows: reaching the limit is enough.
    const struct {
        int busyUntilHour;
        int busyUntilMinute;
        const char* status;
        bool note;
    } cases[] = {{17, 0, "20 slots", true}, {17, 30, "19 slots", false}};
    for (const auto& c : cases) {
        // Busy up to Thursday's end of the day, then from Friday evening to the end of the searched days:
        // what is left is Thursday's last slots and all of Friday.
        m_refresher.corpus = {busyBetween(15, 12, 0, 16, c.busyUntilHour, c.busyUntilMinute),
                              busyBetween(17, 18, 0, 23, 0, 0)};
        open();
        EXPECT_EQ(status(), QString::fromUtf8(c.status));
        EXPECT_EQ(child<QLabel>("slotLimitNote").isVisible(), c.note) << c.status;
        // The expected row count is the leading number of the status text, so "19 slots" asks for
        // 19 rows.
        EXPECT_EQ(rows().size(), QString::fromUtf8(c.status).split(QLatin1Char(' ')).first().toInt());
    }
    // Only Friday 17:30 to 18:00 stays free, which gives the singular form.
    m_refresher.corpus = {busyBetween(15, 12, 0, 17, 17, 30), busyBetween(17, 18, 0, 23, 0, 0)};
    open();
    EXPECT_EQ(status(), QStringLiteral("1 slot"));
}

TEST_F(SlotFinderSheet, GroupsTheSlotsByDayInJapanese) {
    InterfaceLanguage japanese(QStringLiteral("ja"));
    // Thursday 9:00–10:00 and Friday 9:00–10:30 are free; everything else is busy.
    m_refresher.corpus = {busyBetween(15, 12, 0, 16, 9, 0), busyBetween(16, 10, 0, 17, 9, 0),
                          busyBetween(17, 10, 30, 23, 0, 0)};
    open();
    EXPECT_EQ(menuTexts(child<QComboBox>("daysMenu")),
              (QStringList{"今日から3日", "今日から7日", "今日から14日", "今日から30日"}));
    EXPECT_EQ(status(), QStringLiteral("5件の候補"));
    // Wednesday is busy from noon on and gets no heading: a day without slots is left out. Of the
    // five rows below, the first two belong to Thursday and the last three to Friday.
    EXPECT_EQ(dayLabels(), (QStringList{"4月16日(木)", "4月17日(金)"}));
    EXPECT_EQ(rows(),
              (QStringList{"9:00〜9:30", "9:30〜10:00", "9:00〜9:30", "9:30〜10:00", "10:00〜10:30"}));
    EXPECT_FALSE(child<QLabel>("slotLimitNote").isVisible());
}

// In Hebrew, whose times hold no letter of its own, a slot reads from the right as the hours row above it
// does (a label takes its direction from its text's first letter).
TEST_F(SlotFinderSheet, HebrewSlotsReadRightToLeft) {
    InterfaceLanguage hebrew(QStringLiteral("he"));
    m_refresher.corpus = {busyBetween(15, 12, 0, 16, 9, 0), busyBetween(16, 9, 30, 23, 0, 0)};
    open();
    const QStringList shown = rows();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().isRightToLeft()) << shown.first().toStdString();
    // Digits and dashes have no strong direction, so the row reads from the right only through an
    // invisible right-to-left mark, U+200F. The marks are removed from a copy to compare the
    // visible text.
    EXPECT_EQ(QString(shown.first()).remove(QChar(0x200F)), QStringLiteral("9:00–9:30"));
}

TEST_F(SlotFinderSheet, TheEndHourMenuFollowsTheStartHour) {
    InterfaceLanguage english(QStringLiteral("en"));
    open();
    QStringList starts;
    // Start hours end at 22 so that at least one later end hour, 23, is always left to offer.
    for (int hour = 0; hour <= 22; ++hour) {
        starts.append(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    }
    EXPECT_EQ(menuTexts(child<QComboBox>("startHourMenu")), starts);
    // With the start at 9, the end menu begins one hour later: entry 10 of the starts is "10:00",
    // and "23:00" follows the last of them.
    EXPECT_EQ(menuTexts(child<QComboBox>("endHourMenu")), starts.mid(10) << QStringLiteral("23:00"));

    // A start of 18 with the end still at 18 leaves a working day of no length, so the search
    // finds nothing and the notice appears.
    choose("startHourMenu", QStringLiteral("18:00"));
    EXPECT_EQ(m_sheet->config().workEndHour, 18) << "the end hour stays, unlisted";
    EXPECT_EQ(menuTexts(child<QComboBox>("endHourMenu")),
              (QStringList{"19:00", "20:00", "21:00", "22:00", "23:00"}));
    EXPECT_TRUE(m_sheet->slots().isEmpty());
    EXPECT_TRUE(showsEmptyNotice());
    EXPECT_EQ(status(), QStringLiteral("0 slots"));
    EXPECT_FALSE(child<QPushButton>("copySlots").isEnabled());

    choose("endHourMenu", QStringLiteral("20:00"));
    EXPECT_EQ(m_sheet->config().workEndHour, 20);
    EXPECT_FALSE(showsEmptyNotice());
    // One search from opening and one from each of the two menu choices.
    EXPECT_EQ(m_refresher.ranges.size(), 3) << "every change searches again";
}

TEST_F(SlotFinderSheet, CopiesTheProposalAndSaysSoForTwoSeconds) {
    InterfaceLanguage english(QStringLiteral("en"));
    // Leaves Thursday 17:00 to 18:00 free, which is exactly two slots of 30 minutes.
    m_refresher.corpus = {busyBetween(15, 12, 0, 16, 17, 0), busyBetween(16, 18, 0, 23, 0, 0)};
    open();
    auto& copy = child<QPushButton>("copySlots");
    EXPECT_EQ(copy.text(), QStringLiteral("Copy the slots"));
    QTest::mouseClick(&copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Would any of these times work for you? (30 min, Asia/Tokyo)\n\n"
                             "Thu, Apr 16 5:00\u202fPM–5:30\u202fPM\n"
                             "Thu, Apr 16 5:30\u202fPM–6:00\u202fPM"));
    EXPECT_TRUE(m_sheet->isCopied());
    EXPECT_EQ(copy.text(), QStringLiteral("Copied"));
    EXPECT_TRUE(m_sheet->copiedReset().isActive());
    EXPECT_EQ(m_sheet->copiedReset().interval(), 2000);
    // Waits for the real timer, so the patience limit has to be longer than its 2000 ms.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return copy.text() == QStringLiteral("Copy the slots"); }, kTestPatienceMs));
    EXPECT_FALSE(m_sheet->isCopied());

    // The next change of a setting turns the label back at once.
    QTest::mouseClick(&copy, Qt::LeftButton);
    EXPECT_TRUE(m_sheet->isCopied());
    // The timer has to stop along with the label; left running, it would still fire for a copy
    // that is no longer announced.
    choose("bufferMenu", QStringLiteral("15 min"));
    EXPECT_FALSE(m_sheet->isCopied());
    EXPECT_EQ(copy.text(), QStringLiteral("Copy the slots"));
    EXPECT_FALSE(m_sheet->copiedReset().isActive());
}

TEST_F(SlotFinderSheet, OnlyTheNewestSearchSetsTheSlots) {
    InterfaceLanguage english(QStringLiteral("en"));
    // One gate for each search: the opening one at 30 minutes, then 1 hr, then 2 hr. Opening them
    // as first, third, second makes the answers arrive out of order.
    const std::shared_ptr<Gate> first = holdNextFetch();
    const std::shared_ptr<Gate> second = holdNextFetch();
    const std::shared_ptr<Gate> third = holdNextFetch();
    open();
    choose("durationMenu", QStringLiteral("1 hr"));
    choose("durationMenu", QStringLiteral("2 hr"));
    ASSERT_EQ(m_refresher.ranges.size(), 3);

    first->open();
    drainEvents();
    EXPECT_TRUE(m_sheet->isLoading()) << "an older search does not end the newest";
    EXPECT_TRUE(m_sheet->slots().isEmpty());

    third->open();
    drainEvents();
    EXPECT_FALSE(m_sheet->isLoading());
    const QList<TimeInterval> newest = m_sheet->slots();
    ASSERT_FALSE(newest.isEmpty());
    // The slot length tells whose settings won: 7200 seconds belongs to the 2 hr search only.
    EXPECT_EQ(newest.first().start.secsTo(newest.first().end), 2 * 3600);

    second->open();
    drainEvents();
    EXPECT_EQ(m_sheet->slots(), newest) << "a search of older settings that ends last changes nothing";
    EXPECT_FALSE(m_sheet->isLoading());
}

TEST_F(SlotFinderSheet, EveryWayOfClosingDismissesOnce) {
    open();
    QTest::mouseClick(&child<QPushButton>("closeSlotFinder"), Qt::LeftButton);
    EXPECT_EQ(m_dismissals, 1);
    EXPECT_FALSE(m_sheet->isVisible());
    // Closing a sheet that is already closed must not call the callback a second time.
    m_sheet->close();
    EXPECT_EQ(m_dismissals, 1);

    // The count carries over from the first sheet, so one dismissal by Escape brings it to 2.
    open();
    QTest::keyClick(m_sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(m_dismissals, 2);
}

}  // namespace

}  // namespace slot_finder_view_test
