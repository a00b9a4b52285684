// The persisted settings of the state object: keys, defaults, stored forms, reading rules and hooks.
#include "logic/news_catalog.h"
#include "state_fakes.h"
#include "support/temp_home.h"

#include <functional>

namespace app_state_settings_test {

namespace {

// One row of the settings table, with the type erased so that all settings go through one loop.
struct SettingRow {
    // Used as the trace label, so a failure inside the shared loop names its setting. It can
    // differ from the key: menuBarIconRaw is stored under "menuBarIcon".
    QString property;
    QString key;
    // The expected presence of a change hook, compared with hasHook and also added up, so the
    // total is checked after the loop.
    bool hooked = false;
    // The stored form of the default (nothing: an absent optional, whose assignment removes the key).
    std::optional<QVariant> storedDefault;
    // A value other than the default, and its stored form.
    QVariant storedSample;
    // A stored value of another kind, which must read as the default.
    QVariant foreign;
    // These functions hide the setting's type. They take the state as an argument instead of
    // holding one, so the same row can be applied to a first object, to a restarted one and to one
    // reading a foreign value.
    std::function<bool(const AppState&)> holdsDefault;
    std::function<bool(const AppState&)> holdsSample;
    std::function<void(AppState&)> assignDefault;
    std::function<void(AppState&)> assignSample;
    std::function<QString(const AppState&)> keyOf;
    std::function<bool(const AppState&)> hasHook;
};

// T is deduced from the member pointer, the default and the sample together, so all three must
// agree exactly or the call does not compile. That is why the table writes OptText() and not
// std::nullopt for an absent default, QString("date") and not a bare literal, and 96.0 and not 96
// for hourHeight. The stored forms do not take part in the deduction, so they convert freely.
template <typename T>
SettingRow row(const char* property, AppState::Setting<T> AppState::*member, const char* key, bool hooked,
               T defaultValue, std::optional<QVariant> storedDefault, T sample, QVariant storedSample,
               QVariant foreign) {
    SettingRow r;
    r.property = QString::fromLatin1(property);
    r.key = QString::fromUtf8(key);
    r.hooked = hooked;
    r.storedDefault = std::move(storedDefault);
    r.storedSample = std::move(storedSample);
    r.foreign = std::move(foreign);
    // The lambdas capture the member pointer and the values by copy, because they are called long
    // after the parameters of row() are gone.
    r.holdsDefault = [member, defaultValue](const AppState& s) {
        return (s.*member).value() == defaultValue;
    };
    r.holdsSample = [member, sample](const AppState& s) { return (s.*member).value() == sample; };
    // The assignment goes through the setting's own operator, so it saves and runs the hook just
    // as an assignment in the application would. Writing to the store directly would bypass what
    // the test examines.
    r.assignDefault = [member, defaultValue](AppState& s) { s.*member = defaultValue; };
    r.assignSample = [member, sample](AppState& s) { s.*member = sample; };
    r.keyOf = [member](const AppState& s) { return (s.*member).key(); };
    r.hasHook = [member](const AppState& s) { return (s.*member).hasChangeHook(); };
    return r;
}

using OptText = std::optional<QString>;
using Texts = QStringList;

// The variant must hold a QString, since the kind of a stored value decides whether it is
// accepted. Decoding as UTF-8 keeps the Japanese texts intact.
QVariant text(const char* value) {
    return QVariant(QString::fromUtf8(value));
}
// Integers are stored in 64-bit form even where the setting itself is an int, as with
// notificationLead, so the expected values are built with the same type.
QVariant integer(qlonglong value) {
    return QVariant(value);
}
// A list of texts with one number among them: not a list of texts.
const QVariant kMixedList = QVariantList{QStringLiteral("beach"), qlonglong(3)};

// The order matters: the stored default is these symbols joined by commas in this order. The list
// is also the expected result when the stored value is not a text.
const QStringList kDefaultSymbols = {"^N225", "^GSPC", "USDJPY=X", "BTC-USD", "AAPL", "ETH-USD"};

// The 42 settings in their declaration order, then the two values saved beside them.
QList<SettingRow> settingsTable() {
    // Asking the catalog keeps this row in step with it if the default feed changes.
    const QString feed = defaultNewsFeedURL();
    // These two texts are the stored form of AccountDisplayMode. They are data, not labels:
    // changing a character would make values that are already saved unreadable.
    const QString all = QStringLiteral("全アカウントを同時表示");
    const QString single = QStringLiteral("アカウントを切り替えて表示");
    // After the member pointer, each row gives the key, the hook flag, the default with its stored
    // form, the sample with its stored form, and the foreign value. Foreign values are often near
    // misses that a lenient conversion would accept: the text "true" for a flag, "1.25" for a
    // number, a one-element list for a text, 45.5 for a whole number of minutes. A new row also
    // changes the expected size and, if hooked, the expected hook count in the test below.
    return {
        row("showSystemCalendars", &AppState::showSystemCalendars, "showSystemCalendars", false, false,
            QVariant(false), true, QVariant(true), text("true")),
        row("showReminders", &AppState::showReminders, "showReminders", true, true, QVariant(true), false,
            QVariant(false), text("false")),
        row("defaultAccount", &AppState::defaultAccount, "defaultAccount", false, OptText(), std::nullopt,
            OptText("a@example.com"), text("a@example.com"), textList({"a@example.com"})),
        row("userDisplayName", &AppState::userDisplayName, "userDisplayName", false, OptText(), std::nullopt,
            OptText("Hana"), text("Hana"), QVariant(QByteArray("Hana"))),
        row("showWeather", &AppState::showWeather, "showWeather", true, true, QVariant(true), false,
            QVariant(false), integer(7)),
        row("menuBarIconRaw", &AppState::menuBarIconRaw, "menuBarIcon", true, QString("date"), text("date"),
            QString("weather"), text("weather"), textList({"weather"})),
        row("menuBarShowsNextEvent", &AppState::menuBarShowsNextEvent, "menuBarShowsNextEvent", false, true,
            QVariant(true), false, QVariant(false), text("NO")),
        row("menuBarShowsStocks", &AppState::menuBarShowsStocks, "menuBarShowsStocks", true, false,
            QVariant(false), true, QVariant(true), text("1")),
        row("showStocks", &AppState::showStocks, "showStocks", true, false, QVariant(false), true,
            QVariant(true), QVariant(0.5)),
        row("stockSymbols", &AppState::stockSymbols, "stockSymbols", true, kDefaultSymbols,
            text("^N225,^GSPC,USDJPY=X,BTC-USD,AAPL,ETH-USD"), Texts{"AAPL", "7203.T"}, text("AAPL,7203.T"),
            textList({"AAPL"})),
        row("menuBarStockSymbol", &AppState::menuBarStockSymbol, "menuBarStockSymbol", false, OptText(),
            std::nullopt, OptText("^N225"), text("^N225"), textList({"^N225"})),
        row("newsPreviewScale", &AppState::newsPreviewScale, "newsPreviewScale", false, 1.5, QVariant(1.5),
            2.25, QVariant(2.25), text("2.25")),
        row("newsListDetailed", &AppState::newsListDetailed, "newsListDetailed", true, false, QVariant(false),
            true, QVariant(true), text("YES")),
        row("showNews", &AppState::showNews, "showNews", true, false, QVariant(false), true, QVariant(true),
            integer(2)),
        row("newsFeedURL", &AppState::newsFeedURL, "newsFeedURL", true, feed, QVariant(feed),
            QString("https://news.example.com/rss"), text("https://news.example.com/rss"),
            textList({"https://news.example.com/rss"})),
        row("fontScale", &AppState::fontScale, "fontScale", false, 1.0, QVariant(1.0), 1.25, QVariant(1.25),
            text("1.25")),
        row("hourHeight", &AppState::hourHeight, "hourHeight", false, 96.0, QVariant(96.0), 120.5,
            QVariant(120.5), text("120")),
        row("weekStartsMonday", &AppState::weekStartsMonday, "weekStartsMonday", false, true, QVariant(true),
            false, QVariant(false), text("0")),
        row("accountDisplayMode", &AppState::accountDisplayMode, "accountDisplayMode", true,
            AccountDisplayMode::all, QVariant(all), AccountDisplayMode::single, QVariant(single),
            text("single")),
        row("viewingAccount", &AppState::viewingAccount, "viewingAccount", false, OptText(), std::nullopt,
            OptText("b@example.com"), text("b@example.com"), QVariant(QVariantMap{{"b", true}})),
        row("hiddenAccounts", &AppState::hiddenAccounts, "hiddenAccounts", false, QSet<QString>(),
            textList({}), QSet<QString>{"a@example.com"}, textList({"a@example.com"}),
            QVariantList{QStringLiteral("a@example.com"), qlonglong(1)}),
        row("notificationLead", &AppState::notificationLead, "notificationLead", true, 10, integer(10), 25,
            integer(25), text("25")),
        row("defaultEventDurationMinutes", &AppState::defaultEventDurationMinutes,
            "defaultEventDurationMinutes", false, 60, integer(60), 45, integer(45), QVariant(45.5)),
        row("globalQuickEntryEnabled", &AppState::globalQuickEntryEnabled, "globalQuickEntryEnabled", true,
            true, QVariant(true), false, QVariant(false), text("false")),
        row("travelHomeBase", &AppState::travelHomeBase, "travelHomeBase", false, QString(), text(""),
            QString("Shibuya Station"), text("Shibuya Station"), textList({"Shibuya"})),
        row("travelModeRaw", &AppState::travelModeRaw, "travelModeRaw", false, QString("automobile"),
            text("automobile"), QString("transit"), text("transit"), QVariant(QByteArray("transit"))),
        row("leaveNotificationsEnabled", &AppState::leaveNotificationsEnabled, "leaveNotificationsEnabled",
            true, false, QVariant(false), true, QVariant(true), text("true")),
        row("dailySummaryEnabled", &AppState::dailySummaryEnabled, "dailySummaryEnabled", true, false,
            QVariant(false), true, QVariant(true), text("1")),
        row("dailySummaryHour", &AppState::dailySummaryHour, "dailySummaryHour", true, 8, integer(8), 7,
            integer(7), text("7")),
        row("dailySummaryMinute", &AppState::dailySummaryMinute, "dailySummaryMinute", true, 0, integer(0),
            30, integer(30), text("30")),
        row("themeId", &AppState::themeId, "themeId", true, QString("tokyo-night"), text("tokyo-night"),
            QString("solarized-light"), text("solarized-light"), textList({"solarized-light"})),
        row("fontFamilyId", &AppState::fontFamilyId, "fontFamilyId", true, QString("system"), text("system"),
            QString("serif"), text("serif"), QVariant(QVariantMap{{"id", "serif"}})),
        row("backgroundImagePath", &AppState::backgroundImagePath, "backgroundImagePath", true, OptText(),
            std::nullopt, OptText("/home/u/bg/a.jpg"), text("/home/u/bg/a.jpg"), textList({"/a.jpg"})),
        row("backgroundDim", &AppState::backgroundDim, "backgroundDim", false, 0.45, QVariant(0.45), 0.6,
            QVariant(0.6), text("0.6")),
        row("itemOpacity", &AppState::itemOpacity, "itemOpacity", false, 1.0, QVariant(1.0), 0.8,
            QVariant(0.8), text("0.8")),
        row("eventFillStrength", &AppState::eventFillStrength, "eventFillStrength", false, 1.0, QVariant(1.0),
            0.5, QVariant(0.5), text("0.5")),
        row("backgroundVideoPath", &AppState::backgroundVideoPath, "backgroundVideoPath", false, OptText(),
            std::nullopt, OptText("/home/u/bg/v.mp4"), text("/home/u/bg/v.mp4"), textList({"/v.mp4"})),
        row("travelModeEnabled", &AppState::travelModeEnabled, "travelModeEnabled", true, false,
            QVariant(false), true, QVariant(true), text("true")),
        row("autoBackgroundName", &AppState::autoBackgroundName, "autoBackgroundName", false, OptText(),
            std::nullopt, OptText("sunset-beach"), text("sunset-beach"), textList({"sunset-beach"})),
        row("travelModeMode", &AppState::travelModeMode, "travelModeMode", false, QString("both"),
            text("both"), QString("video"), text("video"), textList({"video"})),
        row("likedBackgroundTags", &AppState::likedBackgroundTags, "likedBackgroundTags", false, Texts(),
            textList({}), Texts{"beach", "city"}, textList({"beach", "city"}), kMixedList),
        row("travelTastes", &AppState::travelTastes, "travelTastes", false, Texts(), textList({}),
            Texts{"retro"}, textList({"retro"}), text("retro")),
        // Saved beside the settings on every assignment.
        row("includeInternetAccounts", &AppState::includeInternetAccounts, "includeInternetAccounts", true,
            false, QVariant(false), true, QVariant(true), text("true")),
        row("sidebarAccountOrder", &AppState::sidebarAccountOrder, "sidebarAccountOrder", false, Texts(),
            textList({}), Texts{"b@example.com", "a@example.com"},
            textList({"b@example.com", "a@example.com"}),
            QVariantList{QStringLiteral("b@example.com"), qlonglong(2)}),
    };
}

// The fixture adds a TempHome because building an AppState also deals with the avatar and the data
// folder, not just with the preferences store. It is in place before a test body builds its first
// state.
class SettingsTest : public StateFixture {
protected:
    TempHome m_home;
};

// Each row goes through a full life: read from nothing, assign the default, assign the sample,
// restart, return to the default, and finally meet a value of the wrong kind. The steps build on
// each other, since the restarted objects read what the earlier assignments left in the store.
TEST_F(SettingsTest, EverySettingHasItsKeyDefaultStoredFormTypeRuleAndHook) {
    const QList<SettingRow> table = settingsTable();
    // A row missing from the table would otherwise go unnoticed, because the loop checks just what
    // it is given. The 44 are the 42 settings and the two values saved beside them.
    ASSERT_EQ(table.size(), 44);
    int hooked = 0;
    for (const SettingRow& r : table) {
        SCOPED_TRACE(r.property.toStdString());
        hooked += r.hooked ? 1 : 0;

        // From an empty store: the default, the key, the hook.
        InMemoryPreferencesStore empty;
        // Only the preferences pointer is replaced; the other services stay those of the fixture.
        // A store per row keeps one setting's saved value from reaching the next row. It is
        // declared before the state objects that use it, so it is destroyed after them.
        AppStateServices fresh = services();
        fresh.preferences = &empty;
        AppState state(fresh);
        EXPECT_TRUE(r.holdsDefault(state));
        EXPECT_EQ(r.keyOf(state), r.key);
        EXPECT_EQ(r.hasHook(state), r.hooked);

        // Assigning saves at once in the setting's own stored form, also when the value is the same.
        r.assignDefault(state);
        // The state already holds the default, so finding it in the store proves that an equal
        // value is not skipped. For an optional setting the expectation is empty, which means the
        // key must be absent.
        EXPECT_TRUE(storedAs(empty, r.key, r.storedDefault)) << "after assigning the default";
        r.assignSample(state);
        EXPECT_TRUE(r.holdsSample(state));
        EXPECT_TRUE(storedAs(empty, r.key, r.storedSample)) << "after assigning the sample";
        // Saving one setting must leave the other keys alone. For the hooked rows this also shows
        // that the hook has put no further key into the store.
        EXPECT_EQ(empty.keys(), QStringList{r.key});

        // The next start reads the saved value back.
        AppState restarted(fresh);
        EXPECT_TRUE(r.holdsSample(restarted));

        // Back to the default: an absent optional text removes its key, and the next start reads it absent.
        r.assignDefault(restarted);
        EXPECT_TRUE(storedAs(empty, r.key, r.storedDefault)) << "after assigning the default again";
        // A third object is built here because the restarted one holds the default in memory
        // whatever the store says. For an optional setting this is where the removal proves
        // itself: a key left behind would bring the sample back.
        EXPECT_TRUE(r.holdsDefault(AppState(fresh)));

        // A stored value of another kind reads as the default.
        InMemoryPreferencesStore foreign;
        // A separate store holds the foreign value under the same key. The assertion ensures that
        // it was really stored; otherwise the default would be read merely because the key is
        // missing, and the check would prove nothing.
        ASSERT_TRUE(foreign.setValue(r.key, r.foreign));
        fresh.preferences = &foreign;
        EXPECT_TRUE(r.holdsDefault(AppState(fresh))) << "foreign " << r.foreign.toString().toStdString();
    }
    // The loop compares each hook with its row, so a change made to both a setting and its row
    // would pass there. This total catches it.
    EXPECT_EQ(hooked, 21);
}

TEST_F(SettingsTest, StockSymbolsAreOneCommaJoinedText) {
    struct Case {
        const char* name;
        QVariant stored;
        QStringList expected;
    };
    // Pieces are split at commas, trimmed of spaces and tabs, and dropped if nothing remains: "
    // AAPL , ,BTC-USD" gives " AAPL ", " " and "BTC-USD", and the middle one disappears. A line
    // break survives, which QString::trimmed() would have removed. A text without symbols gives an
    // empty list, while a value that is not a text gives the default symbols.
    const Case cases[] = {
        {"spaces and an empty piece", text(" AAPL , ,BTC-USD"), {"AAPL", "BTC-USD"}},
        {"tabs are trimmed", text("\tAAPL\t,^N225"), {"AAPL", "^N225"}},
        {"line breaks are not trimmed", text("AAPL\n,MSFT"), {"AAPL\n", "MSFT"}},
        {"empty text", text(""), {}},
        {"one comma", text(","), {}},
        {"blanks only", text(" , \t"), {}},
        {"a list is no text", textList({"AAPL", "MSFT"}), kDefaultSymbols},
        {"a number is no text", integer(5), kDefaultSymbols},
    };
    // Each case reads from its own store, so no earlier text can supply the result.
    for (const Case& c : cases) {
        InMemoryPreferencesStore store;
        ASSERT_TRUE(store.setValue("stockSymbols", c.stored)) << c.name;
        AppStateServices s = services();
        s.preferences = &store;
        EXPECT_EQ(AppState(s).stockSymbols.value(), c.expected) << c.name;
    }

    // From here on the fixture's own store is used. Each AppState(s) below is a fresh start that
    // reads what the first object has just saved there.
    AppStateServices s = services();
    AppState state(s);
    // A symbol typed with a comma in it comes back as two symbols.
    state.stockSymbols = QStringList{"BRK,B", "AAPL"};
    // Joining does not escape a comma inside a symbol, so the two entries become a text with two
    // commas, and splitting it yields three pieces.
    EXPECT_TRUE(storedAs(m_store, "stockSymbols", text("BRK,B,AAPL")));
    EXPECT_EQ(AppState(s).stockSymbols.value(), (QStringList{"BRK", "B", "AAPL"}));
    // An empty list is saved as the empty text and read back as an empty list, not as the default.
    state.stockSymbols = QStringList();
    EXPECT_TRUE(storedAs(m_store, "stockSymbols", text("")));
    EXPECT_TRUE(AppState(s).stockSymbols->isEmpty());
}

// Matching is by exact raw text. The enumerator's name, an English wording and the number 1 are
// not recognised and fall back to the default, which is all.
TEST_F(SettingsTest, AccountDisplayModeReadsOnlyItsJapaneseRawTexts) {
    const QList<std::pair<QVariant, AccountDisplayMode>> cases{
        {text("全アカウントを同時表示"), AccountDisplayMode::all},
        {text("アカウントを切り替えて表示"), AccountDisplayMode::single},
        {text("single"), AccountDisplayMode::all},
        {text("Switch between accounts"), AccountDisplayMode::all},
        {integer(1), AccountDisplayMode::all},
    };
    for (const auto& [stored, expected] : cases) {
        // The same key is overwritten on each pass, and makeState() must come after it because the
        // setting is read at construction.
        m_store.setValue("accountDisplayMode", stored);
        EXPECT_EQ(makeState()->accountDisplayMode.value(), expected) << stored.toString().toStdString();
    }
}

// The property's name is not a key: a value stored under "menuBarIconRaw" is ignored and the
// default "date" remains. That entry stays in the store, so the second result comes from
// "menuBarIcon" alone.
TEST_F(SettingsTest, TheMenuBarIconLivesUnderItsOwnKey) {
    m_store.setValue("menuBarIconRaw", text("weather"));
    EXPECT_EQ(makeState()->menuBarIconRaw.value(), "date");
    m_store.setValue("menuBarIcon", text("weather"));
    EXPECT_EQ(makeState()->menuBarIconRaw.value(), "weather");
}

TEST_F(SettingsTest, EveryAssignmentAnnouncesTheChangeBeforeAndTellsTheViewsAfter) {
    const auto state = makeState();
    QStringList seen;
    // A connection to a lambda without a context object is direct, so each one runs inside the
    // emission and records the theme as it is at that very moment. This is what makes the order of
    // announcing, storing and reporting visible.
    QObject::connect(state.get(), &AppState::objectWillChange,
                     [&] { seen.append("will " + state->themeId.value()); });
    QObject::connect(state.get(), &AppState::appearanceChanged,
                     [&] { seen.append("appearance " + state->themeId.value()); });
    QObject::connect(state.get(), &AppState::changed,
                     [&] { seen.append("changed " + state->themeId.value()); });
    state->themeId = QStringLiteral("nord");
    state->themeId = QStringLiteral("nord");
    // The first assignment announces itself while the default "tokyo-night" is still in place, and
    // the other two signals already see "nord". The second assigns an equal value and still sends
    // all three signals, so listeners cannot take a signal as proof of a different value.
    EXPECT_EQ(seen, (QStringList{"will tokyo-night", "appearance nord", "changed nord", "will nord",
                                 "appearance nord", "changed nord"}));
}

// A setting cell runs its hook after the new value is saved, with the previous value, before the views
// hear of the change; the same value again saves and runs the hook again.
struct RecordingOwner final : ChangeNotifier {
    // One shared log for the owner's calls and the hook's own entry, so that their relative order
    // can be compared as a single list.
    QStringList events;
    void willChange() override { events.append("will"); }
    // The group is turned into words so that a cell reporting under the wrong group shows up as
    // "did other" in the comparison.
    void didChange(StateGroup group) override {
        events.append(group == StateGroup::settings ? "did settings" : "did other");
    }
};

// This tests the cell with a small owner in place of AppState, so the order of steps is checked
// apart from what the real hooks do.
TEST(SettingCell, HookRunsAfterSavingWithThePreviousValue) {
    // The store and the owner are declared before the cell because it works on both by reference
    // and must not outlive them.
    InMemoryPreferencesStore store;
    RecordingOwner owner;
    // The hook has to read the cell it belongs to, which does not exist yet when the lambda is
    // written. It captures this pointer by reference, and the pointer is filled in once the cell
    // has been built.
    const ::Setting<int, RecordingOwner>* cell = nullptr;
    ::Setting<int, RecordingOwner> lead(
        owner, StateGroup::settings,
        Persisted<int, RecordingOwner>::load(
            "notificationLead", 10,
            [&](RecordingOwner& o, const int& previous) {
                // The entry records three things at the moment the hook runs: the value passed in
                // as previous, the value the cell holds now, and the value in the store.
                // Dereferencing the stored value relies on the save having come first, because the
                // key is absent until the first assignment.
                o.events.append(QString("hook previous %1 value %2 stored %3")
                                    .arg(previous)
                                    .arg(cell->value())
                                    .arg(store.value("notificationLead")->toLongLong()));
            },
            [](RecordingOwner& o) { o.willChange(); }, store));
    // This must come before the first assignment, since the hook dereferences the pointer. Loading
    // the cell does not run the hook, so the null pointer is not used before this line.
    cell = &lead;
    EXPECT_TRUE(lead.hasChangeHook());
    // Loading falls back to 10 for the missing key without saving it.
    EXPECT_FALSE(store.contains("notificationLead"));

    lead = 25;
    lead = 25;
    // The first round reports 10 as previous, with 25 already in both the cell and the store. The
    // second assigns 25 again and runs all the steps once more, now with 25 as previous, so a hook
    // that should act on real changes has to compare the two values itself.
    EXPECT_EQ(owner.events, (QStringList{"will", "hook previous 10 value 25 stored 25", "did settings",
                                         "will", "hook previous 25 value 25 stored 25", "did settings"}));
}

}  // namespace

}  // namespace app_state_settings_test
