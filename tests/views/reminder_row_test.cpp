// One task's row: its due text and colour, its priority mark, its list dot, the text scale it takes
// from its view, and ticking it off in the local store.
#include "views/reminder_row.h"
#include "views/week_fixture.h"

#include "support/event_builder.h"
#include "support/locale_scopes.h"
#include "views/hover/line_limited_label.h"
#include "views/style/app_palette.h"
#include "views/style/named_colors.h"
#include "views/style/view_environment.h"

#include <QAbstractButton>

namespace reminder_row_test {

namespace {

// Each test builds a task, lets row() turn it into a laid-out ReminderRow, and then compares the
// row's geometry, colours or grabbed pixels with fixed values. The state that every row is given,
// the clock and the local reminder store come from the week fixture. Text, colours and marks are
// read without running events, while the ticking test first has to get access and create its task
// through the state, in that order.
class ReminderRowTest : public WeekFixture {
protected:
    ReminderRowTest() { m_state = makeChangingState({m_work, m_local}); }

    // The caller owns the parentless row. The light palette is set here so that expected colours
    // do not depend on the application's palette, and the height is the one the row itself asks
    // for at 260, so nothing is cut off or stretched.
    std::unique_ptr<ReminderRow> row(const ReminderItem& item, bool showDue = true) {
        auto made = std::make_unique<ReminderRow>(*m_state, item, showDue);
        made->setPalette(appPalette(ColorScheme::light));
        made->resize(260, made->heightForWidth(260));
        return made;
    }
};

TEST_F(ReminderRowTest, DueTextsInBothLanguages) {
    struct Case {
        const char* language;
        bool hasTime;
        QString text;
    };
    // The English time has a narrow no-break space (U+202F) before PM. An ordinary space there
    // would make the comparison fail although both look alike.
    const Case cases[] = {
        {"ja", false, QStringLiteral("3月5日(火)")},
        {"ja", true, QStringLiteral("3月5日(火) 15:30")},
        {"en", false, QStringLiteral("Tue, Mar 5")},
        {"en", true, QStringLiteral("Tue, Mar 5 3:30\u202FPM")},
    };
    for (const Case& c : cases) {
        // dueText() is static and gets no language, so the language has to be in force before the
        // call.
        InterfaceLanguage language(QString::fromLatin1(c.language));
        // A QDateTime cannot say by itself that its time is meaningless, so hasTime has to go with
        // it.
        const QDateTime due = c.hasTime ? tokyo(2024, 3, 5, 15, 30) : tokyo(2024, 3, 5);
        EXPECT_EQ(ReminderRow::dueText(dueTask(QStringLiteral("Call"), due, c.hasTime)), c.text)
            << c.language;
    }
    EXPECT_EQ(ReminderRow::dueText(dueTask(QStringLiteral("Someday"), std::nullopt, false)), QString());
    const auto undated = row(dueTask(QStringLiteral("Someday"), std::nullopt, false));
    EXPECT_TRUE(undated->geometry().due.isEmpty()) << "only the title line";
    const auto hidden = row(dueTask(QStringLiteral("Call"), tokyo(2024, 3, 5), false), false);
    EXPECT_TRUE(hidden->geometry().due.isEmpty()) << "the agenda shows no due text";
    // Task and width are the same, so the difference in height can only come from the due line.
    EXPECT_LT(hidden->heightForWidth(260),
              row(dueTask(QStringLiteral("Call"), tokyo(2024, 3, 5), false))->heightForWidth(260));
}

TEST_F(ReminderRowTest, RedOnlyWhileOverdueAndOpen) {
    // Noon is the fixed now, so 11:59 is one minute late and 12:01 one minute early.
    m_clock.set(tokyo(2024, 3, 5, 12));
    const QColor red = namedColor(NamedColor::systemRed, ColorScheme::light);
    const QColor secondary = namedColor(NamedColor::secondaryLabel, ColorScheme::light);
    struct Case {
        const char* name;
        QDateTime due;
        bool hasTime;
        bool completed;
        QColor color;
    };
    // A date without a time is judged by its day: at noon on 5 March, 5 March is still secondary
    // and 4 March is red. Completion wins over lateness, as the two 11:59 cases differ only in
    // that flag.
    const Case cases[] = {
        {"a minute ago", tokyo(2024, 3, 5, 11, 59), true, false, red},
        {"a minute ago, done", tokyo(2024, 3, 5, 11, 59), true, true, secondary},
        {"in a minute", tokyo(2024, 3, 5, 12, 1), true, false, secondary},
        {"today without a time: due until its day ends", tokyo(2024, 3, 5), false, false, secondary},
        {"yesterday without a time", tokyo(2024, 3, 4), false, false, red},
        {"tomorrow", tokyo(2024, 3, 6), false, false, secondary},
    };
    for (const Case& c : cases) {
        ReminderItem item = dueTask(QStringLiteral("Call"), c.due, c.hasTime);
        item.completed = c.completed;
        EXPECT_EQ(row(item)->dueColor(), c.color) << c.name;
    }
}

TEST_F(ReminderRowTest, PriorityMarksInRedAndTheListDot) {
    // Marks belong to 1 to 9; 0 and 10 are the nearest values outside, and -1 checks that a
    // negative one is not taken as set.
    const struct {
        int priority;
        bool marked;
    } cases[] = {{-1, false}, {0, false}, {1, true}, {5, true}, {9, true}, {10, false}};
    for (const auto& c : cases) {
        ReminderItem item = dueTask(QStringLiteral("Call"), std::nullopt, false);
        item.priority = c.priority;
        const auto shown = row(item);
        const QRectF mark = shown->geometry().mark;
        EXPECT_EQ(!mark.isEmpty(), c.marked) << c.priority;
        if (c.marked) {
            const QImage image = shown->grab().toImage();
            int red = 0;
            // The mark's rectangle is used directly as pixel coordinates, which holds at a device
            // pixel ratio of 1.
            for (int x = int(mark.left()); x < int(mark.right()); ++x) {
                for (int y = int(mark.top()); y < int(mark.bottom()); ++y) {
                    const QColor pixel = image.pixelColor(x, y);
                    // The whole && test picks 1 or 0. White has full red but also full green, so
                    // the background is not counted, while partly blended edge pixels such as red
                    // 200, green 100 are.
                    red += pixel.red() > 180 && pixel.green() < 120 ? 1 : 0;
                }
            }
            EXPECT_GT(red, 4) << c.priority;
            EXPECT_GT(shown->geometry().title.left(), mark.right()) << "the title follows the mark";
        }
    }

    ReminderItem grey = dueTask(QStringLiteral("Call"), std::nullopt, false);
    const auto plain = row(grey);
    const QRectF dot = plain->geometry().dot;
    EXPECT_EQ(dot.size(), QSizeF(7, 7));
    // The dot ends flush with the 260 wide row, so it spans 253 to 260.
    EXPECT_EQ(dot.right(), 260);
    EXPECT_EQ(plain->grab().toImage().pixelColor(dot.center().toPoint()), QColor(0x8E, 0x8E, 0x93));
    grey.listColorHex = QStringLiteral("#FF9500");
    // Only the colour differs from the row before, so its dot's centre is still the right place to
    // probe.
    EXPECT_EQ(row(grey)->grab().toImage().pixelColor(dot.center().toPoint()), QColor(0xFF, 0x95, 0x00));
}

TEST_F(ReminderRowTest, FontsFollowTheTextScaleButTheDotDoesNot) {
    QWidget view;
    ViewStyle style;
    style.fontScale = 1.5;
    // The style has to be on the view before the row is made, as the first check reads the scale
    // without a refresh.
    setViewStyle(&view, style);
    const ReminderItem item = dueTask(QStringLiteral("Call the dentist"), tokyo(2024, 3, 5), false);
    // The row is a child of view, which deletes it.
    auto* scaled = new ReminderRow(*m_state, item, true, &view);
    const auto plain = row(item);
    EXPECT_EQ(scaled->fontScale(), 1.5);
    // Both layouts share the item and the width of 400, so only the scale differs. The title must
    // take the same number of lines in both, or the height ratio would be far from 1.5.
    const ReminderRow::Geometry large = ReminderRow::layout(item, true, 400, scaled->fontScale());
    const ReminderRow::Geometry normal = ReminderRow::layout(item, true, 400, plain->fontScale());
    EXPECT_DOUBLE_EQ(large.circle.width(), 22.5);
    EXPECT_DOUBLE_EQ(normal.circle.width(), 15);
    // Font heights need not grow in exact proportion, so anything from 1.38 to 1.62 passes.
    EXPECT_NEAR(large.title.height() / normal.title.height(), 1.5, 0.12) << "13 points grow to 19.5";
    EXPECT_NEAR(large.due.height() / normal.due.height(), 1.5, 0.12);
    EXPECT_EQ(large.dot.size(), QSizeF(7, 7));
    EXPECT_EQ(large.dot.top(), 4);

    // A changed scale reaches the row when it asks again.
    style.fontScale = 1;
    setViewStyle(&view, style);
    scaled->refreshStyle();
    EXPECT_EQ(scaled->fontScale(), 1);
}

TEST_F(ReminderRowTest, ADoneTaskIsStruckThroughAndLongTitlesStopAfterTwoLines) {
    ReminderItem done = dueTask(QStringLiteral("Call"), std::nullopt, false);
    done.completed = true;
    EXPECT_TRUE(row(done)->titleLabel()->strikeThrough().has_value());
    EXPECT_FALSE(
        row(dueTask(QStringLiteral("Call"), std::nullopt, false))->titleLabel()->strikeThrough().has_value());

    const auto long_ =
        row(dueTask(QStringLiteral("A very long task title that wraps over many lines in a narrow "
                                   "row and goes on and on"),
                    std::nullopt, false));
    // The lines are asked for at the title's own width, which is what the layout left for it, not
    // at the full 260.
    const QStringList lines = long_->titleLabel()->linesFor(long_->geometry().title.width());
    // Stops the test here on a wrong count, as last() must not be called on an empty list.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…")));
}

TEST_F(ReminderRowTest, TheCircleTicksTheTaskOffInTheStore) {
    // Access comes first, then the state learns of it, and only then is the task created, so that
    // the list can hold it.
    ASSERT_TRUE(awaitTask(m_reminderService.requestAccess()));
    awaitTask(m_state->refreshRemindersAuthorization());
    awaitTask(m_state->createReminder(QStringLiteral("Buy milk"), tokyo(2024, 3, 5), false));
    ASSERT_EQ(m_state->reminders->size(), 1);
    const auto shown = row(m_state->reminders->first());
    EXPECT_EQ(shown->doneButton()->toolTip(), QStringLiteral("Mark as done"));
    QTest::mouseClick(shown->doneButton(), Qt::LeftButton);
    // Checked before any waiting, so the list has to drop the task within the click itself.
    EXPECT_TRUE(m_state->reminders->isEmpty()) << "gone at once";
    settle();
    // Reads the list again from the store; a task still open there would come back.
    awaitTask(m_state->refreshReminders());
    EXPECT_TRUE(m_state->reminders->isEmpty()) << "the store holds it as done";
}

}  // namespace

}  // namespace reminder_row_test
