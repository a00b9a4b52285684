/*
 * Checks how settings are read from a preferences store and saved back. The readers convert a
 * stored value only where its type and value fit, and otherwise return the caller's default.
 * Persisted ties a value to its key: load() takes the starting value from the store, and assign()
 * announces the change, replaces the value, saves it and then runs the hook. To imitate a restart,
 * tests load a second object from the same store.
 */
#include "foundation/persisted.h"

#include "models/account_display_mode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace persisted_test {

namespace {

// A store that counts its writes, so that a test sees every save.
class CountingStore final : public PreferencesStore {
public:
    int writes = 0;

protected:
    // The map itself is ignored: the tests read values back through the base class and need only
    // the number of saves.
    void persist(const QVariantMap&) override { ++writes; }
};

struct ReadCase {
    const char* name;
    // Without a value the key is left out of the store, and the reader has to return its default.
    std::optional<QVariant> stored;
};

TEST(PersistedReaders, FlagsConvertOnlyFromBooleansZeroAndOne) {
    CountingStore store;
    // Texts such as "true" are refused, although QVariant's own conversion to bool would accept
    // them. "integer 2" must therefore read as true with the default true and as false with the
    // default false.
    const QList<QPair<ReadCase, std::optional<bool>>> cases{
        {{"nothing", std::nullopt}, std::nullopt},
        {{"true", QVariant(true)}, true},
        {{"false", QVariant(false)}, false},
        {{"integer 1", QVariant(qlonglong(1))}, true},
        {{"integer 0", QVariant(qlonglong(0))}, false},
        {{"double 1.0", QVariant(1.0)}, true},
        {{"integer 2", QVariant(qlonglong(2))}, std::nullopt},
        {{"double 0.5", QVariant(0.5)}, std::nullopt},
        {{"text true", QVariant(QStringLiteral("true"))}, std::nullopt},
        {{"text 1", QVariant(QStringLiteral("1"))}, std::nullopt},
        {{"bytes", QVariant(QByteArray("1"))}, std::nullopt},
        {{"list", QVariant(QVariantList{true})}, std::nullopt},
    };
    for (const auto& [c, expected] : cases) {
        // Clears the value of the row before, so that a row without one really finds no key.
        store.remove("flag");
        if (c.stored) {
            ASSERT_TRUE(store.setValue("flag", *c.stored)) << c.name;
        }
        // Both defaults, so that a default can never pass for a converted value.
        EXPECT_EQ(defaultsBool("flag", true, store), expected.value_or(true)) << c.name;
        EXPECT_EQ(defaultsBool("flag", false, store), expected.value_or(false)) << c.name;
    }
}

TEST(PersistedReaders, NumbersConvertOnlyWhenExact) {
    CountingStore store;
    struct Case {
        const char* name;
        QVariant stored;
        std::optional<qint64> integer;
        std::optional<double> real;
    };
    // A number is refused where the target type cannot hold it exactly. 2^53 + 1 needs 54
    // significant bits and a double has 53, so only the integer reader returns it. 2^63 is one
    // more than the largest qint64, so only the double reader does. -2^63 fits both.
    const Case cases[] = {
        {"integer 96", QVariant(qlonglong(96)), 96, 96.0},
        {"double 96.0", QVariant(96.0), 96, 96.0},
        {"double 1.5", QVariant(1.5), std::nullopt, 1.5},
        {"true", QVariant(true), 1, 1.0},
        {"text 5", QVariant(QStringLiteral("5")), std::nullopt, std::nullopt},
        {"bytes", QVariant(QByteArray("5")), std::nullopt, std::nullopt},
        {"map", QVariant(QVariantMap{{"a", 1}}), std::nullopt, std::nullopt},
        {"2^63 as a double", QVariant(std::ldexp(1.0, 63)), std::nullopt, std::ldexp(1.0, 63)},
        {"2^53 + 1", QVariant(qlonglong((1LL << 53) + 1)), (1LL << 53) + 1, std::nullopt},
        {"-2^63", QVariant(std::numeric_limits<qlonglong>::min()), std::numeric_limits<qlonglong>::min(),
         -std::ldexp(1.0, 63)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(store.setValue("number", c.stored)) << c.name;
        // The defaults -7 and -7.25 differ from every number in the table, so a default cannot
        // pass for a converted value.
        EXPECT_EQ(defaultsInt("number", -7, store), c.integer.value_or(-7)) << c.name;
        EXPECT_EQ(defaultsDouble("number", -7.25, store), c.real.value_or(-7.25)) << c.name;
    }
    // 2^40 does not fit an int of 32 bits, whose low bits would all be 0; the int reader has to
    // return its default 3 and not that 0.
    store.setValue("number", qlonglong(1) << 40);
    EXPECT_EQ(PreferenceCoding<int>::read(store, "number", 3), 3);
    EXPECT_EQ(PreferenceCoding<qint64>::read(store, "number", 3), qint64(1) << 40);
}

TEST(PersistedReaders, TextsAndListsOfTexts) {
    CountingStore store;
    store.setValue("text", QStringLiteral("hello"));
    store.setValue("number", qlonglong(42));
    store.setValue("real", 1.5);
    store.setValue("bytes", QByteArray("hello"));
    EXPECT_EQ(PreferenceCoding<QString>::read(store, "text", "d"), "hello");
    // Numbers are turned into text, although the readers above refuse to turn text into numbers.
    // Bytes are not taken as text.
    EXPECT_EQ(PreferenceCoding<QString>::read(store, "number", "d"), "42");
    EXPECT_EQ(PreferenceCoding<QString>::read(store, "real", "d"), "1.5");
    EXPECT_EQ(PreferenceCoding<QString>::read(store, "bytes", "d"), "d");
    EXPECT_EQ(PreferenceCoding<QString>::read(store, "missing", "d"), "d");

    const QStringList fallback{"AAPL"};
    store.setValue("list", QVariantList{QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(PreferenceCoding<QStringList>::read(store, "list", fallback), (QStringList{"a", "b"}));
    store.setValue("list", QVariantList{QStringLiteral("a"), qlonglong(3), QStringLiteral("b")});
    // One element that is not a text rejects the whole list; it is neither skipped nor converted,
    // and the set reader behaves the same.
    EXPECT_EQ(PreferenceCoding<QStringList>::read(store, "list", fallback), fallback);
    EXPECT_EQ(PreferenceCoding<QSet<QString>>::read(store, "list", {}), QSet<QString>{});
    // A single text is not split at its commas.
    store.setValue("list", QStringLiteral("a,b"));
    EXPECT_EQ(PreferenceCoding<QStringList>::read(store, "list", fallback), fallback);
    store.setValue("list", QVariantList{});
    // An empty list is a stored value like another and does not bring back the default.
    EXPECT_EQ(PreferenceCoding<QStringList>::read(store, "list", fallback), QStringList{});
}

// A stand-in for the application state object.
struct Owner {
    Persisted<bool, Owner> flag;
    // Records the order in which the two callbacks run.
    QStringList events;
    QList<bool> hookPrevious;
    QList<bool> valueSeenByHook;

    explicit Owner(PreferencesStore& store)
        : flag(Persisted<bool, Owner>::load("showWeather", true, &Owner::flagChanged, &Owner::willChange,
                                            store)) {}

    void willChange() { events << QStringLiteral("willChange"); }
    void flagChanged(const bool& previous) {
        events << QStringLiteral("hook");
        hookPrevious << previous;
        // Reads the setting from inside the hook, to show that the new value is already in place
        // while the old one arrives as the argument.
        valueSeenByHook << flag.value();
    }
};

TEST(Persisted, AssignmentNotifiesStoresSavesThenRunsTheHookWithThePreviousValue) {
    CountingStore store;
    Owner owner(store);
    EXPECT_TRUE(owner.flag.value());
    EXPECT_EQ(store.writes, 0);  // reading never writes

    owner.flag.assign(false, owner);
    EXPECT_EQ(owner.events, (QStringList{"willChange", "hook"}));
    EXPECT_EQ(owner.hookPrevious, QList<bool>{true});
    EXPECT_EQ(owner.valueSeenByHook, QList<bool>{false});
    EXPECT_EQ(store.value("showWeather"), QVariant(false));
    EXPECT_EQ(store.writes, 1);

    // The same value again still announces, saves and runs the hook.
    owner.flag.assign(false, owner);
    // Two assignments with two callbacks each make four entries.
    EXPECT_EQ(owner.events.size(), 4);
    EXPECT_EQ(owner.hookPrevious, (QList<bool>{true, false}));
    EXPECT_EQ(store.writes, 2);

    Owner restarted(store);
    // The default is true, so false can only have come from the store.
    EXPECT_FALSE(restarted.flag.value());
}

TEST(Persisted, SettingsWithoutHookAndCustomSavers) {
    CountingStore store;
    struct Plain {};
    Plain plain;
    // The empty arguments leave out the hook and the announcement; assign() then has to work
    // without either.
    auto count = Persisted<qint64, Plain>::load("defaultEventDuration", 60, {}, {}, store);
    EXPECT_FALSE(count.hasChangeHook());
    count.assign(30, plain);
    EXPECT_EQ(store.value("defaultEventDuration"), QVariant(qlonglong(30)));

    // A list saved as one joined text, as the stock symbols are.
    Persisted<QStringList, Plain> symbols(
        {"AAPL"}, "stockSymbols",
        [&store](const QStringList& value, const QString& key) { store.setValue(key, value.join(',')); });
    symbols.assign({"AAPL", "7203.T"}, plain);
    EXPECT_EQ(store.value("stockSymbols"), QVariant(QStringLiteral("AAPL,7203.T")));
}

TEST(Persisted, OptionalTextAbsentRemovesTheKey) {
    CountingStore store;
    struct Plain {};
    Plain plain;
    auto name =
        Persisted<std::optional<QString>, Plain>::load("viewingAccountEmail", std::nullopt, {}, {}, store);
    EXPECT_EQ(name.value(), std::nullopt);
    name.assign(QStringLiteral("a@example.com"), plain);
    EXPECT_EQ(store.value("viewingAccountEmail"), QVariant(QStringLiteral("a@example.com")));
    // The inner parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ(
        (Persisted<std::optional<QString>, Plain>::load("viewingAccountEmail", std::nullopt, {}, {}, store)
             .value()),
        QStringLiteral("a@example.com"));
    // Assigning no value removes the key instead of storing a null, so a later load() finds
    // nothing and returns its default.
    name.assign(std::nullopt, plain);
    EXPECT_FALSE(store.contains("viewingAccountEmail"));
    EXPECT_EQ(
        (Persisted<std::optional<QString>, Plain>::load("viewingAccountEmail", std::nullopt, {}, {}, store)
             .value()),
        std::nullopt);
}

TEST(Persisted, SetOfTextsRoundTripsWhateverTheOrder) {
    CountingStore store;
    struct Plain {};
    Plain plain;
    auto hidden = Persisted<QSet<QString>, Plain>::load("hiddenCalendarKeys", {}, {}, {}, store);
    hidden.assign({"a::1", "b::2", "c::3"}, plain);
    const QVariant stored = *store.value("hiddenCalendarKeys");
    // A QSet has no fixed order, so only the type and the size of the stored list are checked, not
    // its sequence.
    EXPECT_EQ(stored.typeId(), QMetaType::QVariantList);
    EXPECT_EQ(stored.toList().size(), 3);
    // Another order and a repeated key must still give the same set of three.
    store.setValue("hiddenCalendarKeys", QVariantList{QStringLiteral("c::3"), QStringLiteral("a::1"),
                                                      QStringLiteral("b::2"), QStringLiteral("a::1")});
    EXPECT_EQ((Persisted<QSet<QString>, Plain>::load("hiddenCalendarKeys", {}, {}, {}, store).value()),
              (QSet<QString>{"a::1", "b::2", "c::3"}));
}

TEST(Persisted, EnumerationsAreStoredAsTheirJapaneseRawValues) {
    CountingStore store;
    struct Plain {};
    Plain plain;
    auto mode = Persisted<AccountDisplayMode, Plain>::load("accountDisplayMode", AccountDisplayMode::all, {},
                                                           {}, store);
    mode.assign(AccountDisplayMode::single, plain);
    // The stored text is the format of the setting: if a raw value changed, stores written before
    // would no longer match it and would read as the default.
    EXPECT_EQ(store.value("accountDisplayMode"), QVariant(QStringLiteral("アカウントを切り替えて表示")));
    EXPECT_EQ((Persisted<AccountDisplayMode, Plain>::load("accountDisplayMode", AccountDisplayMode::all, {},
                                                          {}, store)
                   .value()),
              AccountDisplayMode::single);

    // The enumerator's C++ name is not a raw value, so the reader falls back to the default.
    store.setValue("accountDisplayMode", QStringLiteral("single"));
    EXPECT_EQ((Persisted<AccountDisplayMode, Plain>::load("accountDisplayMode", AccountDisplayMode::all, {},
                                                          {}, store)
                   .value()),
              AccountDisplayMode::all);
}

}  // namespace

}  // namespace persisted_test
