// How the quick-entry key is spoken to an X server, and which presses of a held key count.
#include "platform/hot_key_keys.h"

#include <gtest/gtest.h>

namespace hot_key_keys_test {

namespace {

using namespace HotKeyKeys;

// 0x1800 and 0x0300 each set two bits and give two X masks. One unknown bit refuses the whole
// combination instead of being dropped, since the remaining bits would stand for a different key
// press. Zero is a valid answer, distinct from no value.
TEST(HotKeyKeys, NeutralModifiersBecomeXModifiers) {
    struct Case {
        const char* name;
        quint32 neutral;
        std::optional<quint16> x;
    };
    const Case cases[] = {
        {"Control-Option: Control and Mod1 (Alt)", 0x1800, quint16(kXControlMask | kXMod1Mask)},
        {"Shift-Command: Shift and Mod4 (Super)", 0x0300, quint16(kXShiftMask | kXMod4Mask)},
        {"none", 0, quint16(0)},
        {"Caps Lock bit has no X meaning here", 0x0400, std::nullopt},
        {"a known bit beside an unknown one", 0x1000 | 0x8000, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xModifiers(c.neutral), c.x) << c.name;
    }
    EXPECT_EQ(keysymForKeyCode(49), 0x20u) << "Space";
    EXPECT_EQ(keysymForKeyCode(36), std::nullopt) << "keys the application does not use";
}

// An X grab matches the modifier state exactly, so a key grabbed without the locks would not fire
// while Caps Lock or Num Lock is on. Two locks give four states. With no Num Lock modifier two of
// them would be the same, so only two are returned.
TEST(HotKeyKeys, EveryLockStateIsGrabbedOnce) {
    const quint16 controlAlt = kXControlMask | kXMod1Mask;
    const quint16 mod2 = 1 << 4;
    EXPECT_EQ(lockVariants(controlAlt, mod2),
              (QList<quint16>{controlAlt, quint16(controlAlt | kXLockMask), quint16(controlAlt | mod2),
                              quint16(controlAlt | kXLockMask | mod2)}));
    EXPECT_EQ(lockVariants(controlAlt, 0), (QList<quint16>{controlAlt, quint16(controlAlt | kXLockMask)}))
        << "no modifier carries Num Lock";
}

// A press counts if the key is not already held and the press does not carry the time of the last
// release. Release and press both at 600 are a repeat; a release at 700 and a press at 701 are a
// new hold.
TEST(HotKeyRepeatFilter, OnlyTheFirstPressOfEachHoldCounts) {
    enum Kind { press, release };
    struct Step {
        Kind kind;
        quint32 time;
        bool counted;  // presses only
    };
    struct Case {
        const char* name;
        QList<Step> steps;
    };
    const Case cases[] = {
        {"two separate presses",
         {{press, 100, true}, {release, 180, false}, {press, 900, true}, {release, 960, false}}},
        {"a held key repeated as release and press pairs at the same time",
         {{press, 100, true},
          {release, 600, false},
          {press, 600, false},
          {release, 633, false},
          {press, 633, false},
          {release, 700, false},
          {press, 1500, true}}},
        {"a held key repeated as presses only (detectable repeat)",
         {{press, 100, true},
          {press, 600, false},
          {press, 633, false},
          {release, 700, false},
          {press, 701, true}}},
    };
    for (const Case& c : cases) {
        // The filter remembers earlier events, so each case starts with a fresh one.
        HotKeyRepeatFilter filter;
        for (qsizetype i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (step.kind == press) {
                EXPECT_EQ(filter.acceptPress(step.time), step.counted) << c.name << ", step " << i;
            } else {
                filter.noteRelease(step.time);
            }
        }
    }
}

}  // namespace

}  // namespace hot_key_keys_test
