// What the user learns when the desktop refuses the quick-entry key or has no such keys: a log line
// every time, the alert when they turn the setting on and at the first start-up that fails.
#include "behaviour_fakes.h"

#include "support/sync_log_messages.h"

namespace quick_entry_hot_key_test {

namespace {

using Outcome = HotKeyRegistrar::Grab::Outcome;

const QString kAlertShown = QStringLiteral("quickEntryHotKeyAlertShown");

class QuickEntryHotKeyTest : public BehaviourFixture {
protected:
    InterfaceLanguage m_language{QStringLiteral("en")};
    qsizetype m_logStart = syncLogMessages().size();

    [[nodiscard]] QStringList newLogLines() const { return syncLogMessages().mid(m_logStart); }

    // A start-up as the panel controller makes it: register with the setting on, then report.
    void startUp(AppState& state) {
        state.quickEntry().hotKey().registerHotKey(GlobalHotKey::kQuickEntryKeyCode,
                                                   GlobalHotKey::kQuickEntryModifiers);
        state.reportQuickEntryHotKey(false);
    }
};

TEST_F(QuickEntryHotKeyTest, TurningTheSettingOnTellsEachTimeWhyTheKeyDoesNotWork) {
    struct Case {
        Outcome outcome;
        const char* logged;
        const char* alert;
    };
    const Case cases[] = {
        {Outcome::refused, "他のアプリが使用中",
         "Ctrl+Alt+Space is taken by another application. Open quick entry from the File menu."},
        {Outcome::unavailable, "このデスクトップでは使えません",
         "This desktop has no system-wide keys for applications. Open quick entry from the File menu, or "
         "bind "
         "“daymosaic --quick-entry” to a key in the keyboard settings."},
    };
    for (const Case& c : cases) {
        m_store.setValue(QStringLiteral("globalQuickEntryEnabled"), false);
        m_subsystems.registrar->nextOutcome = c.outcome;
        m_subsystems.registrar->detail = QStringLiteral("X の事情");
        auto state = makeState();
        for (int time = 0; time < 2; ++time) {
            state->errorMessage = std::nullopt;
            const qsizetype before = newLogLines().size();
            state->globalQuickEntryEnabled = false;
            state->globalQuickEntryEnabled = true;
            EXPECT_EQ(state->errorMessage.value(), QString::fromUtf8(c.alert)) << "turned on, time " << time;
            EXPECT_TRUE(state->globalQuickEntryEnabled.value()) << "the setting stays on";
            const QStringList lines = newLogLines().mid(before);
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines.first().contains(QString::fromUtf8(c.logged))) << lines.first().toStdString();
            EXPECT_TRUE(lines.first().endsWith(QStringLiteral("X の事情"))) << lines.first().toStdString();
        }
    }

    m_subsystems.registrar->nextOutcome = Outcome::grabbed;
    auto state = makeState();
    const qsizetype before = newLogLines().size();
    state->globalQuickEntryEnabled = false;
    state->globalQuickEntryEnabled = true;
    EXPECT_FALSE(state->errorMessage->has_value());
    EXPECT_EQ(newLogLines().size(), before);
    EXPECT_FALSE(m_store.contains(kAlertShown)) << "a key that works clears the memory of the alert";
}

TEST_F(QuickEntryHotKeyTest, StartUpsAlertOnlyAtTheFirstFailureUntilTheKeyWorksAgain) {
    struct StartUp {
        Outcome outcome;
        bool alerted;
    };
    const StartUp startUps[] = {
        {Outcome::refused, true},  {Outcome::refused, false},    {Outcome::unavailable, false},
        {Outcome::grabbed, false}, {Outcome::unavailable, true}, {Outcome::unavailable, false},
    };
    int index = 0;
    for (const StartUp& s : startUps) {
        m_subsystems.registrar->nextOutcome = s.outcome;
        auto state = makeState();
        const qsizetype before = newLogLines().size();
        startUp(*state);
        EXPECT_EQ(state->errorMessage->has_value(), s.alerted) << "start-up " << index;
        EXPECT_EQ(newLogLines().size() - before, s.outcome == Outcome::grabbed ? 0 : 1)
            << "start-up " << index;
        ++index;
    }
}

}  // namespace

}  // namespace quick_entry_hot_key_test
