// The Accounts tab over a state object with a fake token manager and a fake local calendar store: the
// count, the default mark, making a default, removing, the sign-in under way, and the local calendars.
#include "views/settings/accounts_pane.h"

#include "state/state_fakes.h"
#include "support/locale_scopes.h"
#include "support/named_child.h"
#include "support/patience.h"
#include "support/recording_url_opener.h"
#include "views/style/app_palette.h"
#include "views/style/busy_indicator.h"
#include "views/style/named_colors.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace accounts_pane_test {

namespace {

// The two addresses differ in their first letter alone, so a test can vary the letter case of one
// and leave the other as the contrast.
const QString kA = QStringLiteral("a@example.com");
const QString kB = QStringLiteral("b@example.com");

// A test opens the pane with the accounts it wants, acts on its widgets by object name, and
// compares three places: what the pane shows, what m_state holds, and what the inherited fakes
// recorded.
class AccountsPaneTest : public StateFixture {
protected:
    // Declared before m_pane because members are destroyed in reverse order: when the fixture
    // goes, the pane is destroyed before the state it was built on.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<AccountsPane> m_pane;

    // Fills a new state directly, without a sign-in or a load, then builds and shows the pane over
    // it. Whatever the pane should find at its start, such as the fakes' answers or the interface
    // language, has to be set before this call. Without arguments it gives an empty list and no
    // default.
    void open(const QStringList& accounts = {}, std::optional<QString> defaultAccount = std::nullopt) {
        m_state = makeState();
        QList<GoogleAccount> list;
        for (const QString& email : accounts) {
            list.append(account(email));
        }
        m_state->accounts = list;
        m_state->defaultAccount = defaultAccount;
        // The fake token manager holds the same addresses as the state, so a removal has a stored
        // account to delete on both sides.
        m_oauth.storedAccounts = accounts;
        m_pane = std::make_unique<AccountsPane>(*m_state);
        m_pane->resize(1040, 760);
        m_pane->show();
        drainEvents();
    }
    // The default type is enough for questions any widget answers, such as visibility; a test
    // names the type when it needs a text or a click.
    template <typename T = QWidget>
    T* child(const char* name) const {
        return namedChild<T>(*m_pane, name);
    }
    // Finds the row by its "email" property, not by the label's text, and gives null for an
    // address without a row. Callers use the result unchecked, so they ask for listed addresses.
    [[nodiscard]] QWidget* row(const QString& email) const {
        for (QWidget* each : m_pane->findChildren<QWidget*>(QStringLiteral("accountRow"))) {
            if (each->property("email").toString() == email) {
                return each;
            }
        }
        return nullptr;
    }
    // Reads the labels, unlike row(), so a comparison with a list checks the text shown, the
    // number of rows and their order at once.
    [[nodiscard]] QStringList rowEmails() const {
        QStringList emails;
        for (QWidget* each : m_pane->findChildren<QWidget*>(QStringLiteral("accountRow"))) {
            emails.append(each->findChild<QLabel*>(QStringLiteral("email"))->text());
        }
        return emails;
    }
    // The label's existence is the mark: a row that is not the default must have no such label,
    // and a hidden one would still count as marked.
    [[nodiscard]] bool marked(const QString& email) const {
        return row(email)->findChild<QLabel*>(QStringLiteral("defaultMark")) != nullptr;
    }
};

TEST_F(AccountsPaneTest, TheCountUsesTheLanguagesPluralForms) {
    struct Case {
        const char* language;
        QStringList accounts;
        QString count;
    };
    // English has two forms, and 0 takes the plural one: "0 accounts", "1 account", "2 accounts".
    // Japanese has the same form for 0 and 1.
    const QList<Case> cases{
        {"en", {}, "0 accounts connected"},       {"en", {kA}, "1 account connected"},
        {"en", {kA, kB}, "2 accounts connected"}, {"ja", {}, "0 アカウント接続中"},
        {"ja", {kA}, "1 アカウント接続中"},
    };
    for (const Case& c : cases) {
        // Set before open(), so the pane creates its texts in the language of the case.
        const InterfaceLanguage language{QLatin1String(c.language)};
        open(c.accounts);
        EXPECT_EQ(child<QLabel>("accountCount")->text(), c.count);
        EXPECT_EQ(rowEmails(), c.accounts);
    }
}

TEST_F(AccountsPaneTest, TheDefaultMarkNeedsTheExactAddressAndMakeDefaultMovesIt) {
    const InterfaceLanguage english{QStringLiteral("en")};
    // Differs from kA by the capital A alone. A comparison that ignored case would mark kA's row;
    // the exact one marks neither.
    open({kA, kB}, QStringLiteral("A@example.com"));
    EXPECT_FALSE(marked(kA)) << "letter case counts";
    EXPECT_FALSE(marked(kB));
    auto* makeDefault = row(kB)->findChild<QPushButton*>(QStringLiteral("makeDefault"));
    ASSERT_NE(makeDefault, nullptr);
    EXPECT_EQ(makeDefault->text(), QStringLiteral("Make Default"));
    EXPECT_EQ(makeDefault->toolTip(), QStringLiteral("New events will be created in this account"));
    // The rows are looked up again after this click, because a change of default may replace them;
    // makeDefault is not used past this point.
    makeDefault->click();
    drainEvents();
    EXPECT_EQ(m_state->defaultAccount.value(), kB);
    // The choice must reach the settings store as well as the state, or it would not outlast the
    // state object.
    EXPECT_EQ(m_store.value(QStringLiteral("defaultAccount")), QVariant(kB));
    EXPECT_TRUE(marked(kB));
    EXPECT_EQ(row(kB)->findChild<QLabel*>(QStringLiteral("defaultMark"))->text(), QStringLiteral("Default"));
    EXPECT_FALSE(marked(kA));
    EXPECT_NE(row(kA)->findChild<QPushButton*>(QStringLiteral("makeDefault")), nullptr);
}

TEST_F(AccountsPaneTest, TheRowsAndCaptionsTakeTheirColoursAgainWhenTheLookTurnsDark) {
    // The palette belongs to the whole application, so the guard puts it back even when the ASSERT
    // below leaves the test early.
    const QPalette saved = QApplication::palette();
    const auto restore = qScopeGuard([&saved] { QApplication::setPalette(saved); });
    QApplication::setPalette(appPalette(ColorScheme::light));
    open({kA, kB}, kA);
    // Looks the label up at each call, so the check holds whether the pane recolours its rows or
    // builds new ones.
    const auto markColor = [this] {
        return row(kA)
            ->findChild<QLabel*>(QStringLiteral("defaultMark"))
            ->palette()
            .color(QPalette::WindowText);
    };
    // Fixes the starting point: without it, a mark that had the dark colour all along would pass
    // the check after the switch.
    ASSERT_EQ(markColor(), mutedTextColor(ColorScheme::light));

    QApplication::setPalette(appPalette(ColorScheme::dark));
    drainEvents();
    EXPECT_EQ(markColor(), mutedTextColor(ColorScheme::dark));
    EXPECT_EQ(child<QLabel>("accountCount")->palette().color(QPalette::WindowText),
              mutedTextColor(ColorScheme::dark));
    // Taking the colours again must neither lose nor double a row, nor change the order.
    EXPECT_EQ(rowEmails(), (QStringList{kA, kB}));
}

TEST_F(AccountsPaneTest, AnAddressIsShownAsPlainText) {
    // Holds a tag and an entity; read as rich text it would appear as a bold x followed by
    // "&@example.com". QLabel::text() returns the raw string in either format, so the check of
    // textFormat() is what proves the display.
    const QString odd = QStringLiteral("<b>x</b>&amp;@example.com");
    open({odd}, odd);
    auto* email = row(odd)->findChild<QLabel*>(QStringLiteral("email"));
    EXPECT_EQ(email->textFormat(), Qt::PlainText);
    EXPECT_EQ(email->text(), odd);
}

TEST_F(AccountsPaneTest, RemovingAnAccountAsksFirstNamingItAndItsRowGoesOnlyAfterRemove) {
    const InterfaceLanguage english{QStringLiteral("en")};
    open({kA, kB}, kA);
    // Presses the remove button in kA's row, then the answer with the given English text. It
    // relies on the click returning while the question is still open; a box that blocked in exec()
    // would never let the lambda reach its buttons.
    const auto answer = [this](const QString& button) {
        row(kA)->findChild<QAbstractButton*>(QStringLiteral("removeAccount"))->click();
        QMessageBox* question = nullptr;
        // A box answered in an earlier call may still be a child of the pane, so the visible one
        // is taken.
        for (QMessageBox* box :
             m_pane->findChildren<QMessageBox*>(QStringLiteral("accountRemovalQuestion"))) {
            question = box->isVisible() ? box : question;
        }
        // A failed ASSERT leaves the lambda alone, not the test around it.
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->text(), QStringLiteral("Remove the account “") + kA + QStringLiteral("”?"));
        for (QAbstractButton* choice : question->buttons()) {
            if (choice->text() == button) {
                choice->click();
            }
        }
        drainEvents();
    };
    answer(QStringLiteral("Cancel"));
    EXPECT_EQ(rowEmails(), (QStringList{kA, kB}));
    EXPECT_TRUE(m_oauth.deletedTokens.isEmpty()) << "nothing happens before the answer";

    // kA is the default here, so its removal also has to choose a new one; kB is all that remains.
    answer(QStringLiteral("Remove"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowEmails() == QStringList{kB}; }, kTestPatienceMs));
    EXPECT_EQ(m_oauth.deletedTokens, QStringList{kA});
    EXPECT_EQ(m_state->defaultAccount.value(), kB) << "the first remaining account becomes the default";
    EXPECT_TRUE(marked(kB));
}

TEST_F(AccountsPaneTest, AnEmptyListSaysHowToAddAnAccountUntilOneIsThere) {
    open();
    // Fetched once and used to the end, so the test also expects the pane to show and hide one
    // hint rather than create it anew.
    QWidget* hint = child("noAccountHint");
    EXPECT_TRUE(hint->isVisibleTo(m_pane.get())) << "no empty box without a word";
    EXPECT_TRUE(child("accountList")->isAncestorOf(hint));
    // Assigned to the state behind the pane's back: the rows and the hint must follow the state's
    // change without a new open().
    m_state->accounts = QList<GoogleAccount>{account(kA)};
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowEmails() == QStringList{kA}; }, kTestPatienceMs));
    EXPECT_FALSE(hint->isVisibleTo(m_pane.get()));
    m_state->accounts = QList<GoogleAccount>{};
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint->isVisibleTo(m_pane.get()); }, kTestPatienceMs));
    EXPECT_TRUE(rowEmails().isEmpty());
}

TEST_F(AccountsPaneTest, AddAccountWaitsDisabledWhileTheSignInRuns) {
    const InterfaceLanguage english{QStringLiteral("en")};
    open();
    // The gate holds the sign-in under way until the test opens it, so the waiting look can be
    // examined; the queued error is the result delivered afterwards.
    m_oauth.signInGate = std::make_shared<Gate>();
    m_oauth.signInResults.push_back(errorOf(OAuthError::noCode()));
    auto* add = child<QPushButton>("addAccount");
    EXPECT_FALSE(child("addingAccount")->isVisibleTo(m_pane.get()));
    add->click();
    EXPECT_TRUE(m_pane->addingAccount());
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(child<BusyIndicator>("addingAccount")->isVisibleTo(m_pane.get()));
    // QAbstractButton::click() does nothing on a disabled button, so the number of recorded hints
    // stays at 1.
    add->click();
    EXPECT_EQ(m_oauth.signInHints.size(), 1) << "a second press starts no second sign-in";
    m_oauth.signInGate->open();
    drainEvents();
    EXPECT_FALSE(m_pane->addingAccount());
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(child("addingAccount")->isVisibleTo(m_pane.get()));
    EXPECT_TRUE(m_state->errorMessage.value().has_value()) << "the failure is the state's to show";
}

TEST_F(AccountsPaneTest, ADeniedLocalStoreLeavesTheToggleOffAndShowsTheNotice) {
    const InterfaceLanguage english{QStringLiteral("en")};
    RecordingUrlOpener opener;
    // The user has not been asked yet; the fake turns to denied when access is requested, which
    // the click below brings about.
    m_eventKit.status = StoreAccessStatus::notDetermined;
    m_eventKit.statusAfterRequest = StoreAccessStatus::denied;
    open();
    auto* use = child<QCheckBox>("useLocalCalendars");
    EXPECT_FALSE(child("calendarAccessNotice")->isVisibleTo(m_pane.get()));
    use->click();
    // Checked before any events run: the click's own toggle must already be undone, since the
    // setting has not changed.
    EXPECT_FALSE(use->isChecked()) << "the box shows the setting, not the click";
    drainEvents();
    EXPECT_EQ(m_eventKit.accessRequests, 1);
    EXPECT_FALSE(use->isChecked());
    EXPECT_FALSE(m_state->showSystemCalendars.value());
    // A missing value and a stored false both count as off.
    EXPECT_FALSE(m_store.value(QStringLiteral("showSystemCalendars")).has_value() &&
                 m_store.value(QStringLiteral("showSystemCalendars"))->toBool());
    ASSERT_TRUE(child("calendarAccessNotice")->isVisibleTo(m_pane.get()));
    EXPECT_TRUE(child<QLabel>("calendarAccessNoticeText")
                    ->text()
                    .startsWith(QStringLiteral("Daymosaic is not allowed")));
    EXPECT_FALSE(child("internetAccounts")->isEnabled());
    child<QPushButton>("openCalendarFolder")->click();
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_TRUE(opener.opened().first().isLocalFile());
}

TEST_F(AccountsPaneTest, InternetAccountCalendarsAreSwitchedAndTheLeftOutOnesNamed) {
    const InterfaceLanguage english{QStringLiteral("en")};
    // One source of the computer itself and two of internet accounts, so the notice has something
    // to leave out. The angle brackets in the second title show that it is not read as markup.
    m_eventKit.storeSources = {
        {QStringLiteral("s1"), QStringLiteral("このコンピュータ"), EventKitSourceKind::onThisMac},
        {QStringLiteral("s2"), QStringLiteral("Work <Exchange>"), EventKitSourceKind::internetAccount},
        {QStringLiteral("s3"), QStringLiteral("Fastmail"), EventKitSourceKind::internetAccount}};
    open();
    auto* internet = child<QCheckBox>("internetAccounts");
    EXPECT_FALSE(internet->isEnabled()) << "disabled while the local calendars are off";
    child<QCheckBox>("useLocalCalendars")->click();
    drainEvents();
    ASSERT_TRUE(m_state->showSystemCalendars.value());
    EXPECT_TRUE(child<QCheckBox>("useLocalCalendars")->isChecked());
    EXPECT_TRUE(internet->isEnabled());
    ASSERT_TRUE(child("hiddenInternetAccounts")->isVisibleTo(m_pane.get()));
    auto* hidden = child<QLabel>("hiddenInternetAccounts");
    EXPECT_EQ(hidden->text(), QStringLiteral("Not shown right now: Work <Exchange>, Fastmail"));
    EXPECT_EQ(hidden->textFormat(), Qt::PlainText);

    // Turning the local calendars on may have refreshed too; cleared, the list shows that the next
    // click causes exactly one refresh, with true.
    m_refresher.refreshes.clear();
    internet->click();
    drainEvents();
    EXPECT_TRUE(m_state->includeInternetAccounts.value());
    EXPECT_EQ(m_store.value(QStringLiteral("includeInternetAccounts")), QVariant(true));
    EXPECT_EQ(m_refresher.refreshes, (QList<bool>{true}));
    EXPECT_FALSE(child("hiddenInternetAccounts")->isVisibleTo(m_pane.get()));
    internet->click();
    drainEvents();
    EXPECT_TRUE(child("hiddenInternetAccounts")->isVisibleTo(m_pane.get()));
}

}  // namespace

}  // namespace accounts_pane_test
