// The sidebar over a real state: the groups in their saved order and what each shows, the menus, the
// picker of the account shown, the connect buttons and sign-ins again, the local store's group, the rows'
// clicks, the collapsed groups kept across sidebars, and the reorder by dropping a header on another.
#include "views/sidebar/sidebar_view.h"
#include "platform/vdir_calendar_store.h"
#include "sidebar_state_fixture.h"
#include "support/await_task.h"
#include "views/sidebar/account_reauth_notice.h"
#include "views/sidebar/calendar_toggle_row.h"
#include "views/sidebar/sidebar_action_button.h"
#include "views/sidebar/sidebar_add_calendar_sheet.h"
#include "views/sidebar/sidebar_group.h"
#include "views/sidebar/sidebar_group_header.h"
#include "views/style/busy_indicator.h"
#include "views/style/named_colors.h"
#include "views/style/state_view_style.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace sidebar_view_test {

namespace {

// Runs the sidebar against an application state built on fake sign-in and calendar services and a
// local calendar store on disk. Tests script the services, connect accounts, then change state
// fields or send clicks, drags and menu actions to the view, and compare its groups, rows and
// labels with the state and the stored settings. Plain state changes reach the view at once;
// sign-ins, removals and adding the local calendars finish later and are waited for. The view
// refers to the state, so it has to be destroyed first.
const QString kAlice = QStringLiteral("alice@example.com");
const QString kBob = QStringLiteral("bob@example.com");
const QString kCarol = QStringLiteral("carol@example.com");

// Handles events in slices of up to 20 ms for at most five seconds. The condition is evaluated
// once more at the end, so one that comes true in the last slice still counts.
template <typename Condition>
bool waitUntil(Condition condition) {
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

QStringList titlesOf(const QList<SidebarGroup*>& groups) {
    QStringList titles;
    for (const SidebarGroup* group : groups) {
        titles.append(group->title());
    }
    return titles;
}

// The ids in the order shown. A collapsed or hidden group has no rows, so its list is empty.
QStringList rowIds(const SidebarGroup* group) {
    QStringList ids;
    for (const CalendarToggleRow* row : group->rows()) {
        ids.append(row->calendar().id);
    }
    return ids;
}

// Emitting aboutToShow runs what is connected to it, so the entries are up to date without a popup
// opening. Separators are returned as "-".
QStringList menuTexts(SidebarGroup* group) {
    Q_EMIT group->menu()->aboutToShow();
    QStringList texts;
    for (const QAction* action : group->menu()->actions()) {
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

// Returns null when no entry has exactly this text. Callers use the result directly, so the text
// must match the menu, including the "…" character.
QAction* menuAction(SidebarGroup* group, const QString& text) {
    Q_EMIT group->menu()->aboutToShow();
    for (QAction* action : group->menu()->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// A drag of the text entering the header and dropped there; whether the drop was accepted.
bool dropOn(QWidget* header, const QString& text) {
    // The data can live on the stack because sendEvent delivers synchronously; both events are
    // handled before this function returns.
    QMimeData data;
    data.setText(text);
    const QPoint inside(header->width() / 2, header->height() / 2);
    QDragEnterEvent enter(inside, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header, &enter);
    QDropEvent drop(inside, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header, &drop);
    return drop.isAccepted();
}

// The state is made in SetUp, but the sidebar only when a test first asks for it. A test can
// therefore prepare the state beforehand, or ask early and watch the view follow later changes.
class SidebarViewTest : public SidebarStateFixture {
protected:
    int m_newEventRequests = 0;
    std::unique_ptr<SidebarView> m_view;

    void SetUp() override {
        m_state = std::make_unique<AppState>(services());
        // Two calendars per account: the main one, whose id is the address itself, and one named
        // after the first letter, such as "a-team" for Alice.
        for (const QString& email : {kAlice, kBob, kCarol}) {
            m_api.lists.insert(email, QList<CalendarInfo>{googleCalendar(email, email, true, true),
                                                          googleCalendar(email, email.left(1) + "-team")});
        }
    }
    void TearDown() override {
        // The view goes first because it refers to the state. What is still pending then runs
        // while the state exists.
        m_view.reset();
        drainEvents();
    }

    // The list replaces the earlier one, so a second call with a longer list adds accounts to a
    // sidebar already shown. Accounts are loaded before the calendars that belong to them.
    void connectAccounts(const QStringList& emails) {
        m_oauth.storedAccounts = emails;
        awaitTask(m_state->loadAccounts());
        awaitTask(m_state->loadCalendars());
    }

    SidebarView& view() {
        if (!m_view) {
            m_view = std::make_unique<SidebarView>(*m_state, [this] { ++m_newEventRequests; });
            m_view->resize(260, 900);
            m_view->show();
        }
        return *m_view;
    }

    // Looks the group up anew and creates the sidebar if needed. The result is null when the
    // account has no group at the moment, as for the account not being viewed in the single
    // display.
    SidebarGroup* accountGroup(const QString& email) {
        for (SidebarGroup* group : view().accountGroups()) {
            if (group->orderKey() == email) {
                return group;
            }
        }
        return nullptr;
    }
};

TEST_F(SidebarViewTest, GroupsStandInTheSavedOrderAndListOnlyTheirOwnCalendars) {
    connectAccounts({kAlice, kBob, kCarol});
    // Bob is missing from the saved order and so comes last. The local source holds a place in it
    // but gets no group while its calendars are not in use, which leaves Carol, Alice, Bob.
    m_state->sidebarAccountOrder = QStringList{kCarol, VdirCalendarStore::sourceTitle(), kAlice};
    // A local calendar that carries an account's address is no calendar of that account.
    m_state->calendars.modify([](QList<CalendarInfo>& list) {
        list.insert(1, localCalendar(kAlice, "stray", EventKitSourceKind::onThisMac));
    });

    EXPECT_EQ(titlesOf(view().accountGroups()), (QStringList{kCarol, kAlice, kBob}));
    EXPECT_EQ(rowIds(accountGroup(kAlice)), (QStringList{kAlice, "a-team"}));
    EXPECT_EQ(rowIds(accountGroup(kBob)), (QStringList{kBob, "b-team"}));
    EXPECT_TRUE(view().sourceGroups().isEmpty()) << "the local calendars are not in use";

    // Republishing updates the groups in place.
    SidebarGroup* alice = accountGroup(kAlice);
    const QList<CalendarToggleRow*> rows = alice->rows();
    // Only Bob is named now. The others follow in the order of the accounts, not in the order they
    // had on screen: Bob, Alice, Carol.
    m_state->sidebarAccountOrder = QStringList{kBob};
    EXPECT_EQ(titlesOf(view().accountGroups()), (QStringList{kBob, kAlice, kCarol}));
    // The same pointers prove that the widgets were moved rather than rebuilt, so a group or row
    // held elsewhere stays valid.
    EXPECT_EQ(accountGroup(kAlice), alice);
    EXPECT_EQ(alice->rows(), rows);

    EXPECT_EQ(view().statusLabel()->text(), "3 accounts connected");
    EXPECT_EQ(view().statusDotColor(), namedColor(NamedColor::systemGreen, &view()));
    // Being offline takes precedence over the count of accounts, although all three are still
    // connected.
    m_state->isOffline = true;
    EXPECT_EQ(view().statusLabel()->text(), "Offline");
    EXPECT_EQ(view().statusDotColor(), namedColor(NamedColor::systemOrange, &view()));
}

TEST_F(SidebarViewTest, CollapsedOrHiddenGroupsKeepOnlyTheNotice) {
    connectAccounts({kAlice, kBob});
    // Both accounts need a new sign-in, while Alice's group is collapsed and Bob's is hidden. The
    // notice must survive both, or the user would not learn why events are missing.
    m_state->needsReauth = QSet<QString>{kAlice, kBob};
    m_state->hiddenAccounts = QSet<QString>{kBob};
    QTest::mouseClick(accountGroup(kAlice)->collapseButton(), Qt::LeftButton);

    SidebarGroup* alice = accountGroup(kAlice);
    SidebarGroup* bob = accountGroup(kBob);
    EXPECT_TRUE(alice->isCollapsed());
    EXPECT_TRUE(alice->rows().isEmpty());
    ASSERT_NE(alice->notice(), nullptr);
    EXPECT_TRUE(alice->notice()->message()->wordWrap());
    EXPECT_FALSE(alice->hiddenBadge()->isVisible());

    EXPECT_TRUE(bob->rows().isEmpty());
    EXPECT_NE(bob->notice(), nullptr);
    EXPECT_TRUE(bob->hiddenBadge()->isVisible());
    EXPECT_TRUE(bob->looksHidden());
    // The fade is a graphics effect found by its object name, so renaming it breaks this lookup.
    EXPECT_EQ(bob->findChild<QGraphicsOpacityEffect*>("hiddenFade")->opacity(), 0.55);

    // Shown and open again: the rows come back, the notice goes with the address.
    m_state->hiddenAccounts = QSet<QString>();
    // The set now names Alice alone, so Bob's notice goes although his group widget stays the
    // same.
    m_state->needsReauth = QSet<QString>{kAlice};
    EXPECT_EQ(rowIds(bob), (QStringList{kBob, "b-team"}));
    EXPECT_EQ(bob->notice(), nullptr);
    EXPECT_FALSE(bob->looksHidden());
}

TEST_F(SidebarViewTest, MenusForOneAndTwoAccountsAndTheAddCalendarTarget) {
    connectAccounts({kAlice});
    // With a single account there is nothing to hide or remove; these entries come with the second
    // one.
    EXPECT_EQ(menuTexts(accountGroup(kAlice)), QStringList{"Add a calendar…"});

    connectAccounts({kAlice, kBob});
    EXPECT_EQ(menuTexts(accountGroup(kAlice)),
              (QStringList{"Add a calendar…", "-", "Hide this account's events", "Remove this account"}));
    m_state->hiddenAccounts = QSet<QString>{kBob};
    EXPECT_EQ(menuTexts(accountGroup(kBob)),
              (QStringList{"Add a calendar…", "-", "Show this account's events", "Remove this account"}));

    // A name left over from an earlier opening, which the next opening has to clear.
    view().setAddCalName("typed before");
    menuAction(accountGroup(kBob), "Add a calendar…")->trigger();
    ASSERT_TRUE(view().addCalTarget().has_value());
    // A copy, since opening the sheet again replaces the target and its id is compared with the
    // new one below.
    const SidebarView::AddCalTarget first = *view().addCalTarget();
    EXPECT_EQ(first.google, kBob);
    // A target names either a Google account or a local source. The local case, with the two
    // fields the other way round, is checked with the local store's group.
    EXPECT_EQ(first.eventKitSourceId, std::nullopt);
    EXPECT_EQ(first.label, kBob);
    EXPECT_TRUE(view().addCalName().isEmpty());
    EXPECT_EQ(view().addCalColor(), QColor("#4285F4"));
    // Guarded, because the second opening may delete this sheet. The last check accepts both
    // outcomes, deleted or merely no longer visible.
    const QPointer<SidebarAddCalendarSheet> firstSheet = view().addCalendarSheet();
    ASSERT_NE(firstSheet, nullptr);
    EXPECT_TRUE(firstSheet->isVisible());

    // The header's context menu holds the same entry; every opening is a new target.
    const QList<QAction*> context = accountGroup(kBob)->header()->actions();
    ASSERT_EQ(context.size(), 1);
    EXPECT_EQ(context.first()->text(), "Add a calendar…");
    context.first()->trigger();
    EXPECT_NE(view().addCalTarget()->id, first.id);
    ASSERT_NE(view().addCalendarSheet(), nullptr);
    EXPECT_NE(view().addCalendarSheet(), firstSheet) << "a sheet of its own for the new target";
    EXPECT_TRUE(!firstSheet || !firstSheet->isVisible());
}

TEST_F(SidebarViewTest, ThePickerOfTheAccountShownOnlyInTheSingleDisplayWithTwoAccounts) {
    connectAccounts({kAlice});
    m_state->accountDisplayMode = AccountDisplayMode::single;
    // isHidden asks for the widget's own flag and does not depend on whether its ancestors are on
    // screen.
    EXPECT_TRUE(view().pickerSection()->isHidden());

    connectAccounts({kAlice, kBob});
    // With no account chosen, the picker and the groups fall back to the first account.
    m_state->viewingAccount = std::nullopt;
    EXPECT_FALSE(view().pickerSection()->isHidden());
    EXPECT_EQ(view().accountPicker()->currentText(), kAlice);
    EXPECT_EQ(titlesOf(view().accountGroups()), QStringList{kAlice});

    // Changing the index from code does not emit activated, which Qt keeps for choices made by the
    // user, so the test emits it itself.
    view().accountPicker()->setCurrentIndex(1);
    Q_EMIT view().accountPicker()->activated(1);
    EXPECT_EQ(m_state->viewingAccount.value(), kBob);
    EXPECT_EQ(titlesOf(view().accountGroups()), QStringList{kBob});

    m_state->accountDisplayMode = AccountDisplayMode::all;
    EXPECT_TRUE(view().pickerSection()->isHidden());
}

TEST_F(SidebarViewTest, AddAccountIsDisabledUntilAFailingSignInEnds) {
    // The closed gate holds the sign-in open, so that the disabled button and the progress can be
    // checked in between.
    m_oauth.signInGate = std::make_shared<Gate>();
    EXPECT_EQ(view().statusLabel()->text(), "Not connected");

    QTest::mouseClick(view().addAccountButton(), Qt::LeftButton);
    EXPECT_FALSE(view().addAccountButton()->isEnabled());
    EXPECT_TRUE(view().addAccountProgress()->isVisible());
    // A new account is signed in without a hint; signing in again passes the address, as the next
    // test shows.
    EXPECT_EQ(m_oauth.signInHints, QList<std::optional<QString>>{std::nullopt});

    m_oauth.signInGate->open();  // no answer scripted: the sign-in fails
    EXPECT_TRUE(waitUntil([&] { return view().addAccountButton()->isEnabled(); }));
    EXPECT_FALSE(view().addAccountProgress()->isVisible());
    EXPECT_TRUE(m_state->errorMessage->has_value());
    // An error turns the dot orange, the same colour as being offline.
    EXPECT_EQ(view().statusDotColor(), namedColor(NamedColor::systemOrange, &view()));
}

TEST_F(SidebarViewTest, BothSignInAgainActionsHintTheAccountAndKeepTheDefault) {
    // Bob's calendars answer with a 403 for missing permissions. This is separate from
    // needsReauth, set by hand below, so that both ways to sign in again stand in his group at
    // once.
    m_api.lists.insert(kBob, errorOf(CalendarAPIError::http(403, "insufficientPermissions")));
    connectAccounts({kAlice, kBob});
    m_state->defaultAccount = kAlice;
    m_state->needsReauth = QSet<QString>{kBob};
    ASSERT_NE(accountGroup(kBob)->notice(), nullptr);
    ASSERT_FALSE(accountGroup(kBob)->fullAuthButton()->isHidden());

    // A second click while the first sign-in waits in the browser starts nothing.
    m_oauth.signInGate = std::make_shared<Gate>();
    QTest::mouseClick(accountGroup(kBob)->notice()->signInButton(), Qt::LeftButton);
    QTest::mouseClick(accountGroup(kBob)->notice()->signInButton(), Qt::LeftButton);
    QTest::mouseClick(accountGroup(kBob)->fullAuthButton(), Qt::LeftButton);
    // Three clicks, one recorded hint: the notice and the full access button share the block while
    // a sign-in is running.
    EXPECT_EQ(m_oauth.signInHints, QList<std::optional<QString>>{kBob});

    // The answer has to be queued before the gate opens, because a sign-in that finds none fails.
    m_oauth.signInResults.push_back(kBob);
    m_oauth.signInGate->open();
    EXPECT_TRUE(waitUntil([&] { return accountGroup(kBob)->notice() == nullptr; }));
    // Without a gate the second sign-in runs straight through.
    m_oauth.signInGate.reset();

    m_oauth.signInResults.push_back(kBob);
    QTest::mouseClick(accountGroup(kBob)->fullAuthButton(), Qt::LeftButton);
    // The notice is already gone, so the used-up answer is the sign that this sign-in got its
    // result.
    EXPECT_TRUE(waitUntil([&] { return m_oauth.signInResults.empty(); }));
    EXPECT_EQ(m_oauth.signInHints, (QList<std::optional<QString>>{kBob, kBob}));
    // Signing in to Bob's account again must not make it the default in place of Alice's.
    EXPECT_EQ(m_state->defaultAccount.value(), kAlice);
    EXPECT_FALSE(m_state->errorMessage->has_value());
}

TEST_F(SidebarViewTest, AGrantedStoreWithoutCalendarsStillShowsItsGroup) {
    // The button and the widget around it are there until the local calendars are in use;
    // afterwards the surrounding widget is hidden as a whole.
    EXPECT_FALSE(view().useLocalCalendarsButton()->isHidden());
    QTest::mouseClick(view().useLocalCalendarsButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !view().isAddingSystemCalendars(); }));
    ASSERT_EQ(view().sourceGroups().size(), 1);
    EXPECT_TRUE(view().useLocalCalendarsButton()->parentWidget()->isHidden());

    // Every local calendar deleted: the group and its way to make one stay.
    const QList<CalendarInfo> made = awaitTask(m_local.calendars());
    ASSERT_EQ(made.size(), 1);
    // Deletes the calendar's folder on disk behind the state's back, so that the next load finds
    // the store still granted but empty.
    ASSERT_TRUE(QDir(m_home.dataHome() + "/daymosaic/calendars/" + made.first().id).removeRecursively());
    awaitTask(m_state->loadCalendars());
    ASSERT_EQ(view().sourceGroups().size(), 1);
    SidebarGroup* local = view().sourceGroups().first();
    EXPECT_EQ(local->title(), "This computer");
    // The shown title is for the user, while the key is the one used in the saved order. Saving
    // the shown title instead would tie the order to that text.
    EXPECT_EQ(local->header()->key(), VdirCalendarStore::sourceTitle()) << "the order keeps the title";
    EXPECT_TRUE(local->rows().isEmpty());
    menuAction(local, "Add a calendar…")->trigger();
    EXPECT_EQ(view().addCalTarget()->eventKitSourceId, VdirCalendarStore::sourceId());
    EXPECT_EQ(view().addCalTarget()->google, std::nullopt);
    EXPECT_EQ(view().addCalTarget()->label, "This computer");
}

// Local calendars alone are a connection: the line names their source, in the interface language, and
// the dot turns green; with nothing connected it is grey.
TEST_F(SidebarViewTest, TheStatusLineNamesTheLocalCalendarsInUse) {
    EXPECT_EQ(view().statusLabel()->text(), "Not connected");
    EXPECT_EQ(view().statusDotColor(), namedColor(NamedColor::tertiaryLabel, &view()));

    QTest::mouseClick(view().useLocalCalendarsButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !view().isAddingSystemCalendars(); }));
    EXPECT_EQ(view().statusLabel()->text(), "Connected: This computer");
    EXPECT_EQ(view().statusDotColor(), namedColor(NamedColor::systemGreen, &view()));
    // The line on screen is translated at once, without a new sidebar. English is set again below
    // because the remaining texts are compared in it.
    LocaleSettings::shared().setSelection(QStringLiteral("ja"));
    EXPECT_EQ(view().statusLabel()->text(), QStringLiteral("接続中：このコンピュータ"));
    LocaleSettings::shared().setSelection(QStringLiteral("en"));

    connectAccounts({kAlice});
    EXPECT_EQ(view().statusLabel()->text(), "Connected: This computer, 1 account");
    // Turning the local calendars off takes their name out of the line, and the wording changes
    // back to a plain count of accounts.
    m_state->showSystemCalendars = false;
    EXPECT_EQ(view().statusLabel()->text(), "1 account connected");
}

TEST_F(SidebarViewTest, AClickRightOfTheNameFlipsTheCalendarOnce) {
    connectAccounts({kAlice});
    CalendarToggleRow* row = accountGroup(kAlice)->rows().at(1);
    ASSERT_EQ(row->calendar().id, "a-team");
    // Four pixels from the right edge, at half the height, so the click lands on the row beyond
    // its text. If it were handled twice, the calendar would end up selected again.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
    // Keys join the account and the calendar id with "::". The main calendar alone is left, as its
    // id equals the address.
    EXPECT_EQ(selectedKeysOf(m_state->calendars), QStringList{kAlice + "::" + kAlice});
    EXPECT_EQ(accountGroup(kAlice)->rows().at(1), row) << "the clicked row survives the update";
    EXPECT_FALSE(row->calendar().selected);
}

TEST_F(SidebarViewTest, ARowsKindTipFollowsTheLanguage) {
    // Replaces the two calendars from SetUp with an own one and one shared by someone else; the
    // last argument makes the difference.
    m_api.lists.insert(kAlice,
                       QList<CalendarInfo>{googleCalendar(kAlice, kAlice, true, true),
                                           googleCalendar(kAlice, "shared-by-bob", true, false, false)});
    connectAccounts({kAlice});
    CalendarToggleRow* shared = accountGroup(kAlice)->rows().last();
    ASSERT_EQ(shared->calendar().id, "shared-by-bob");
    EXPECT_EQ(shared->toolTip(), "Shared with you by someone else");
    EXPECT_TRUE(accountGroup(kAlice)->rows().first()->toolTip().isEmpty()) << "an own calendar has none";

    LocaleSettings::shared().setSelection(QStringLiteral("ja"));
    ASSERT_EQ(accountGroup(kAlice)->rows().last(), shared) << "the row stays; only its texts change";
    EXPECT_EQ(shared->toolTip(), QStringLiteral("他の人から共有されたカレンダー"));
    // Screen readers get the same text as the tip, so both have to change with the language.
    EXPECT_EQ(shared->accessibleDescription(), shared->toolTip());
}

TEST_F(SidebarViewTest, RowClicksHideAndRemoveFreeNothingInUse) {
    connectAccounts({kAlice, kBob});
    QTest::mouseClick(accountGroup(kBob)->rows().first(), Qt::LeftButton);
    // The rows vanish while the menu's action is still being handled. Draining afterwards runs the
    // deferred work, where a use of something already deleted would come to light.
    menuAction(accountGroup(kBob), "Hide this account's events")->trigger();
    EXPECT_TRUE(accountGroup(kBob)->rows().isEmpty());
    drainEvents();
    menuAction(accountGroup(kBob), "Show this account's events")->trigger();
    EXPECT_EQ(accountGroup(kBob)->rows().size(), 2);

    // Removal asks first, naming the account; Cancel leaves it.
    const auto answerRemoval = [this](const QString& button) {
        menuAction(accountGroup(kBob), "Remove this account")->trigger();
        // The box answered with Cancel may still be among the window's children when the second
        // question opens, so the visible one is picked.
        QMessageBox* question = nullptr;
        for (QMessageBox* box :
             view().window()->findChildren<QMessageBox*>(QStringLiteral("accountRemovalQuestion"))) {
            question = box->isVisible() ? box : question;
        }
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->text(), QStringLiteral("Remove the account “") + kBob + QStringLiteral("”?"));
        for (QAbstractButton* choice : question->buttons()) {
            if (choice->text() == button) {
                choice->click();
            }
        }
        drainEvents();
    };
    answerRemoval(QStringLiteral("Cancel"));
    EXPECT_EQ(view().accountGroups().size(), 2);
    // Cancel must leave the sign-in tokens alone; they are deleted only after Remove, and then for
    // Bob only.
    EXPECT_TRUE(m_oauth.deletedTokens.isEmpty());
    answerRemoval(QStringLiteral("Remove"));
    EXPECT_TRUE(waitUntil([&] { return view().accountGroups().size() == 1; }));
    drainEvents();
    EXPECT_EQ(m_oauth.deletedTokens, QStringList{kBob});
    EXPECT_EQ(titlesOf(view().accountGroups()), QStringList{kAlice});
    EXPECT_EQ(view().statusLabel()->text(), "1 account connected");
}

TEST_F(SidebarViewTest, TheCollapsedStateIsStoredAndSurvivesANewSidebar) {
    connectAccounts({kAlice, kBob});
    QTest::mouseClick(accountGroup(kBob)->collapseButton(), Qt::LeftButton);
    QTest::mouseClick(accountGroup(kAlice)->collapseButton(), Qt::LeftButton);
    // Bob was collapsed first, yet Alice stands first in the stored text: the order of the clicks
    // does not matter. Keys are separated by a line break.
    EXPECT_TRUE(storedAs(m_store, "collapsedCalGroups", QVariant(kAlice + "\n" + kBob)));

    // Replaces the sidebar over the same state, so the collapsed groups can only come from what
    // was kept outside the old one. The new event callback is empty as it is not needed here.
    m_view = std::make_unique<SidebarView>(*m_state, [] {});
    m_view->show();
    EXPECT_TRUE(accountGroup(kAlice)->isCollapsed());
    EXPECT_TRUE(accountGroup(kBob)->rows().isEmpty());
    QTest::mouseClick(accountGroup(kAlice)->collapseButton(), Qt::LeftButton);
    EXPECT_TRUE(storedAs(m_store, "collapsedCalGroups", QVariant(kBob)));
    EXPECT_EQ(accountGroup(kAlice)->rows().size(), 2);
}

TEST_F(SidebarViewTest, DroppingAHeaderOnAnotherSavesTheNewOrder) {
    connectAccounts({kAlice, kBob, kCarol});
    // The pointer is used to the end of the test, which works because a new order moves the groups
    // without rebuilding them.
    SidebarGroupHeader* carol = accountGroup(kCarol)->header();
    const QPoint inside(carol->width() / 2, carol->height() / 2);
    // Drag events do not own their data, so the test keeps it alive until the drop has been
    // handled.
    const auto dragged = [](const QString& text) {
        auto* data = new QMimeData;
        data->setText(text);
        return std::unique_ptr<QMimeData>(data);
    };

    // While a drag of text hovers over it, the header is dimmed under a 2-pixel accent line.
    const auto alice = dragged(kAlice);
    QDragEnterEvent enter(inside, Qt::MoveAction, alice.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(carol, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(carol->isTargeted());
    EXPECT_TRUE(carol->findChild<QGraphicsOpacityEffect*>("dropTargetDim")->isEnabled());
    const QImage targeted = carol->grab().toImage();
    const QRgb accent = themeAccentColor(*m_state, carol).rgb();
    // Samples the middle column of the grabbed image. Its pixels are physical, so rows are scaled
    // by the device ratio: 0, 1 and 2 at ratio 1, but 0, 2 and 4 at ratio 2. The last one lies
    // just below the line.
    const int x = targeted.width() / 2;
    const qreal ratio = targeted.devicePixelRatio();
    EXPECT_EQ(targeted.pixel(x, 0), accent);
    EXPECT_EQ(targeted.pixel(x, int(1 * ratio)), accent);
    EXPECT_NE(targeted.pixel(x, int(2 * ratio)), accent);

    QDropEvent drop(inside, Qt::MoveAction, alice.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(carol, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(carol->isTargeted());
    EXPECT_FALSE(carol->findChild<QGraphicsOpacityEffect*>("dropTargetDim")->isEnabled());
    // The dragged header goes in front of the one it is dropped on: Alice leaves Alice, Bob, Carol
    // and comes back before Carol, giving Bob, Alice, Carol.
    EXPECT_EQ(m_state->sidebarAccountOrder.value(), (QStringList{kBob, kAlice, kCarol}));
    EXPECT_TRUE(storedAs(m_store, "sidebarAccountOrder", textList({kBob, kAlice, kCarol})));
    EXPECT_EQ(titlesOf(view().accountGroups()), (QStringList{kBob, kAlice, kCarol}));

    // On itself: rejected, nothing saved.
    m_store.remove("sidebarAccountOrder");
    // The stored value was removed just before, so its absence afterwards proves that nothing was
    // written.
    EXPECT_FALSE(dropOn(carol, kCarol));
    EXPECT_FALSE(m_store.contains("sidebarAccountOrder"));

    // Text from elsewhere: accepted, the order unchanged but saved whole.
    EXPECT_TRUE(dropOn(carol, QStringLiteral("some text")));
    // The value is back in the store after its removal, which shows that this drop did write the
    // order.
    EXPECT_TRUE(storedAs(m_store, "sidebarAccountOrder", textList({kBob, kAlice, kCarol})));

    // Dragging carries the key; the preview is drawn.
    EXPECT_FALSE(SidebarGroupHeader::dragPreview(kCarol, carol).isNull());
}

TEST_F(SidebarViewTest, TheProfilePictureOnlyInTheOwnGroupAndTheCloudOnlyForICloudTitles) {
    connectAccounts({kAlice, kBob});
    // The picture belongs to the default account, so it appears in Bob's group and Alice keeps the
    // placeholder.
    m_state->defaultAccount = kBob;
    EXPECT_EQ(accountGroup(kBob)->groupIcon()->objectName(), "person.crop.circle") << "no picture loaded yet";
    // Deliberately not square: the icon still has to come out as 20 by 20, measured independently
    // of the screen's pixel ratio.
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    m_state->userAvatar = picture;
    EXPECT_EQ(accountGroup(kBob)->groupIcon()->objectName(), "avatar");
    EXPECT_EQ(accountGroup(kBob)->groupIcon()->pixmap().deviceIndependentSize(), QSizeF(20, 20));
    EXPECT_EQ(accountGroup(kAlice)->groupIcon()->objectName(), "person.crop.circle");

    // Both sources are of the iCloud kind, but the icon goes by the title, whatever its case:
    // "Family iCLOUD" gets the cloud and "Work" the plain calendar.
    m_state->eventKitSources = QList<EventKitSource>{{"s1", "Family iCLOUD", EventKitSourceKind::iCloud},
                                                     {"s2", "Work", EventKitSourceKind::iCloud}};
    ASSERT_EQ(view().sourceGroups().size(), 2);
    EXPECT_EQ(view().sourceGroups().at(0)->groupIcon()->objectName(), "icloud");
    EXPECT_EQ(view().sourceGroups().at(1)->groupIcon()->objectName(), "calendar");
    EXPECT_EQ(view().sourceGroups().at(1)->title(), "Work");
}

TEST_F(SidebarViewTest, NewEventAndImportButtons) {
    QTest::mouseClick(view().newEventButton(), Qt::LeftButton);
    // The sidebar only calls the callback it was given, counted here; importing instead sets a
    // flag in the state.
    EXPECT_EQ(m_newEventRequests, 1);
    QTest::mouseClick(view().importButton(), Qt::LeftButton);
    EXPECT_TRUE(m_state->showImportSheet.value());
}

}  // namespace

}  // namespace sidebar_view_test
