// The calendar-set button over a real state: its icon, tooltip and menu for the sets and the view, and
// the name sheet that saves and renames sets, as stored under "calendarSets".
#include "state/state_fakes.h"
#include "support/locale_scopes.h"
#include "support/patience.h"

#include "views/calendar_set_menu.h"
#include "views/style/app_palette.h"
#include "views/style/symbol_icons.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>

namespace calendar_set_menu_test {

namespace {

// Works the calendar-set button the way a user does: an entry is found by its text and triggered,
// the name sheet is filled in and confirmed, and the result is read from the state, from the
// stored JSON and from the button's icon and tooltip. The view starts with "work" and "home" shown
// and "gym" hidden. A set is active while its calendars are exactly those shown, so toggling
// calendars decides which entries the menu offers.
const QString kAlice = QStringLiteral("alice@example.com");

class CalendarSetMenuTest : public StateFixture {
protected:
    const InterfaceLanguage m_english{QStringLiteral("en")};
    std::unique_ptr<AppState> m_state = makeState();
    std::unique_ptr<QWidget> m_window = std::make_unique<QWidget>();
    CalendarSetMenu* m_menu = nullptr;

    CalendarSetMenuTest() {
        m_state->calendars =
            QList<CalendarInfo>{googleCalendar(kAlice, "work"), googleCalendar(kAlice, "home"),
                                googleCalendar(kAlice, "gym", false)};
        // The window is the button's parent and deletes it, so m_menu is only borrowed. The window
        // is declared after m_state and is destroyed before it, which keeps the state alive as
        // long as the button.
        m_menu = new CalendarSetMenu(*m_state, m_window.get());
        m_window->show();
    }

    // The menu's entries as it opens now: "text|symbol" for each, "-" for a divider.
    QStringList entries() {
        m_menu->rebuildMenu();
        QStringList lines;
        for (QAction* action : m_menu->calendarMenu()->actions()) {
            // Collects the text alone. Icons are compared separately, through picture.
            lines.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return lines;
    }
    // Rebuilds the menu first, so the action matches the present sets and view. Fetch it again
    // after each change. The text must match in full, doubled ampersands included.
    QAction* entry(const QString& text) {
        m_menu->rebuildMenu();
        for (QAction* action : m_menu->calendarMenu()->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }
    // Null while no sheet exists, which is why tests assert it before they use it.
    CalendarSetNameSheet* sheet() const { return qobject_cast<CalendarSetNameSheet*>(m_menu->nameSheet()); }
    // Fills in the name, picks the symbol and saves with Return in the name field. The sheet must
    // already be open.
    void saveThroughSheet(const QString& name, const QString& symbol) {
        ASSERT_TRUE(sheet());
        sheet()->nameField()->setText(name);
        QTest::mouseClick(sheet()->symbolButton(symbol), Qt::LeftButton);
        QTest::keyClick(sheet()->nameField(), Qt::Key_Return);
    }
    [[nodiscard]] QJsonArray stored() const {
        // Reads what was saved, not what the state holds in memory. A key that was never written
        // gives an empty array.
        const std::optional<QVariant> value = m_store.value(QStringLiteral("calendarSets"));
        return value ? QJsonDocument::fromJson(value->toByteArray()).array() : QJsonArray();
    }
    // QIcon has no comparison of its own, so both icons are drawn at 16 by 16 and their pixels
    // compared.
    static QImage picture(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }
    void toggle(const char* id) {
        // Calendar keys are the account and the calendar's id joined by "::", the same form in
        // which a set stores them.
        m_state->toggleCalendar(kAlice + QStringLiteral("::") + QLatin1String(id));
    }
};

TEST_F(CalendarSetMenuTest, WithoutSetsOnlySavingIsOffered) {
    EXPECT_EQ(entries(), QStringList{"Save the current view as a set…"});
    EXPECT_EQ(m_menu->toolTip(), QStringLiteral("Calendar sets"));
    EXPECT_EQ(picture(m_menu->icon()), picture(symbolIcon(QStringLiteral("square.stack.3d.up"))));
    EXPECT_EQ(m_menu->popupMode(), QToolButton::InstantPopup);
}

TEST_F(CalendarSetMenuTest, SavingANewSetClosesTheSheetOnTheFirstReturn) {
    entry(QStringLiteral("Save the current view as a set…"))->trigger();
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->title()->text(), QStringLiteral("Save calendar set"));
    EXPECT_EQ(sheet()->caption()->text(), QStringLiteral("Saves the 2 calendars you are showing now"));
    EXPECT_EQ(sheet()->width(), 320);

    // Blanks alone, ideographic spaces among them, keep Save disabled and Return does nothing.
    sheet()->nameField()->setText(QStringLiteral(" \u3000\t\u3000"));
    EXPECT_FALSE(sheet()->saveButton()->isEnabled());
    QTest::keyClick(sheet()->nameField(), Qt::Key_Return);
    EXPECT_TRUE(m_state->calendarSets->isEmpty());
    EXPECT_TRUE(m_menu->showingNameSheet());

    // The blanks around the name are dropped on saving, so " R&D " is stored as "R&D".
    sheet()->nameField()->setText(QStringLiteral(" R&D "));
    QTest::mouseClick(sheet()->symbolButton(QStringLiteral("briefcase")), Qt::LeftButton);
    CalendarSetNameSheet* shown = sheet();
    QTest::keyClick(shown->nameField(), Qt::Key_Return);
    m_menu->saveSheet();  // a second Return reaching the sheet before it is gone
    // The menu stops showing the sheet at once, but the sheet object goes away only after some
    // turns of the event loop, hence the wait that follows.
    EXPECT_FALSE(m_menu->showingNameSheet());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_menu->nameSheet(); }, kTestPatienceMs));

    // One set and not two: the second save added nothing.
    ASSERT_EQ(stored().size(), 1);
    const QJsonObject set = stored().first().toObject();
    EXPECT_EQ(set.value("name").toString(), QStringLiteral("R&D"));
    EXPECT_EQ(set.value("symbol").toString(), QStringLiteral("briefcase"));
    // Only the calendars shown at the time are stored, so "gym" is missing.
    EXPECT_EQ(set.value("calendarKeys").toArray(), (QJsonArray{kAlice + "::work", kAlice + "::home"}));

    // It is active now: checkmark, its icon and name, and the three entries that name it.
    EXPECT_EQ(entries(), (QStringList{"R&&D", "-", "Save the current view as a set…", "-",
                                      "Update “R&&D” with the current view",
                                      "Rename “R&&D” or change its icon…", "Delete “R&&D”"}));
    EXPECT_EQ(picture(entry(QStringLiteral("R&&D"))->icon()),
              picture(symbolIcon(QStringLiteral("checkmark"))));
    // Menu texts double the ampersand to keep it from marking a shortcut letter. The tooltip has
    // no such letters and shows the name as it is.
    EXPECT_EQ(m_menu->toolTip(), QStringLiteral("Calendar set: R&D"));
    EXPECT_EQ(picture(m_menu->icon()), picture(symbolIcon(QStringLiteral("briefcase"))));
}

TEST_F(CalendarSetMenuTest, RenamingKeepsTheCalendarsAndTheNextNewSetStartsEmpty) {
    // Saved directly through the state. The set matches the view and is therefore active, which is
    // what makes the rename entry appear.
    const CalendarSet set =
        m_state->saveViewAsCalendarSet(QStringLiteral("Work"), QStringLiteral("briefcase"));
    entry(QStringLiteral("Rename “Work” or change its icon…"))->trigger();
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->title()->text(), QStringLiteral("Edit set"));
    EXPECT_FALSE(sheet()->caption()->isVisibleTo(sheet()));
    EXPECT_EQ(sheet()->nameField()->text(), QStringLiteral("Work"));
    EXPECT_TRUE(sheet()->symbolButton(QStringLiteral("briefcase"))->isChecked());

    toggle("gym");  // the view changes while the sheet is open: the set keeps its calendars
    saveThroughSheet(QStringLiteral("Office"), QStringLiteral("house"));
    ASSERT_EQ(m_state->calendarSets->size(), 1);
    const CalendarSet renamed = m_state->calendarSets->first();
    // The same id shows that the existing set was changed, not replaced by a new one.
    EXPECT_EQ(renamed.id, set.id);
    EXPECT_EQ(renamed.name, QStringLiteral("Office"));
    EXPECT_EQ(renamed.symbol, QStringLiteral("house"));
    EXPECT_EQ(renamed.calendarKeys, set.calendarKeys);
    EXPECT_EQ(stored().first().toObject().value("name").toString(), QStringLiteral("Office"));

    // Follows a rename on purpose: "Office" and "house" from the last sheet must not turn up in
    // the draft of a new set.
    m_menu->startNewSet();
    EXPECT_EQ(m_menu->draftName(), QString());
    EXPECT_EQ(m_menu->draftSymbol(), QStringLiteral("square.stack.3d.up"));
    EXPECT_EQ(sheet()->title()->text(), QStringLiteral("Save calendar set"));
    EXPECT_EQ(sheet()->nameField()->text(), QString());
    EXPECT_TRUE(sheet()->symbolButton(QStringLiteral("square.stack.3d.up"))->isChecked());
    QTest::mouseClick(sheet()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(m_menu->showingNameSheet());
    EXPECT_EQ(m_state->calendarSets->size(), 1);
}

TEST_F(CalendarSetMenuTest, ApplyingUpdatingAndDeletingThroughTheMenu) {
    // Holds "work" and "home", the view at the start.
    const CalendarSet both =
        m_state->saveViewAsCalendarSet(QStringLiteral("Both"), QStringLiteral("person.2"));
    // After these two toggles "work" and "gym" are shown, and that view is stored as "Odd".
    toggle("home");
    toggle("gym");
    // A stored symbol the map does not know shows the default one and is kept as stored.
    m_state->saveViewAsCalendarSet(QStringLiteral("Odd"), QStringLiteral("no.such.symbol"));
    toggle("gym");  // now neither set matches
    EXPECT_EQ(entries().mid(0, 3), (QStringList{"Both", "Odd", "-"}));
    // Two sets, a divider and the save entry. The entries for updating, renaming and deleting need
    // an active set, and now only "work" is shown.
    EXPECT_EQ(entries().size(), 4);
    EXPECT_EQ(picture(entry(QStringLiteral("Odd"))->icon()),
              picture(symbolIcon(QStringLiteral("square.stack.3d.up"))));
    EXPECT_EQ(picture(entry(QStringLiteral("Both"))->icon()),
              picture(symbolIcon(QStringLiteral("person.2"))));

    // Forgets the refreshes that the toggles above may have asked for, so the list below holds
    // only those caused by applying the set.
    m_refresher.refreshes.clear();
    entry(QStringLiteral("Both"))->trigger();
    EXPECT_EQ(m_state->activeCalendarSetId(), both.id);
    EXPECT_EQ(m_menu->toolTip(), QStringLiteral("Calendar set: Both"));
    // The refresh is requested on a later turn of the event loop, and applying a set must lead to
    // exactly one.
    drainEvents();
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{true});

    entry(QStringLiteral("Delete “Both”"))->trigger();
    EXPECT_EQ(m_state->calendarSets->size(), 1);
    EXPECT_EQ(stored().first().toObject().value("symbol").toString(), QStringLiteral("no.such.symbol"));
    // Deleting the set leaves the view as it was, with "work" and "home" shown. "Odd" does not
    // match that, so no set is active and the tooltip is the general one again.
    EXPECT_EQ(m_menu->toolTip(), QStringLiteral("Calendar sets"));
    EXPECT_EQ(entries(), (QStringList{"Odd", "-", "Save the current view as a set…"}));
}

// A live switch between a light and a dark theme: the button then looks exactly as one made in the new
// look (its plate and its icon), as the rest of the toolbar does.
TEST_F(CalendarSetMenuTest, ThePlateAndTheIconFollowALiveSwitchOfTheLook) {
    // Palette and style belong to the whole application, so both are noted here and put back at
    // the end, or later tests would run in another look.
    const QPalette before = QApplication::palette();
    const QString style = QApplication::style()->name();
    QApplication::setStyle(QStringLiteral("Fusion"));  // the application's style
    // The events are run first so that the button has taken in the new palette before it is drawn.
    // One fixed image format is used throughout, because QImage treats images of different formats
    // as unequal.
    const auto lookOf = [this] {
        drainEvents();
        return m_menu->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // Draws a button created after the palette was set, as the model for the one that lives
    // through the switch. It gets the same size, since images of different sizes never match.
    const auto madeIn = [this](ColorScheme scheme) {
        QApplication::setPalette(appPalette(scheme));
        QWidget window;
        auto* fresh = new CalendarSetMenu(*m_state, &window);
        fresh->resize(m_menu->size());
        window.show();
        drainEvents();
        return fresh->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage light = madeIn(ColorScheme::light);
    const QImage dark = madeIn(ColorScheme::dark);
    // If both looks were the same picture, the comparisons below would pass without proving
    // anything.
    ASSERT_NE(light, dark) << "the looks differ";

    QApplication::setPalette(appPalette(ColorScheme::light));
    EXPECT_EQ(lookOf(), light);
    QApplication::setPalette(appPalette(ColorScheme::dark));
    EXPECT_EQ(lookOf(), dark) << "dark after light";
    // Going back to light shows that nothing of the dark look stays behind, in the plate or in the
    // icon.
    QApplication::setPalette(appPalette(ColorScheme::light));
    EXPECT_EQ(lookOf(), light) << "light after dark";

    QApplication::setPalette(before);
    QApplication::setStyle(style);
}

}  // namespace

}  // namespace calendar_set_menu_test
