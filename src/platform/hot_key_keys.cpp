/*
 * Translates a neutral key combination into X terms and tells new presses from repeats. The
 * translations keep no state, while the filter depends on being told of presses and releases in
 * the order they arrive.
 */
#include "platform/hot_key_keys.h"

namespace HotKeyKeys {

namespace {

constexpr quint32 kSpaceKeyCode = 49;
constexpr quint32 kSpaceKeysym = 0x0020;

}  // namespace

std::optional<quint16> xModifiers(quint32 neutralModifiers) {
    struct Bit {
        quint32 neutral;
        quint16 x;
    };
    static constexpr Bit kBits[] = {
        {kControlKey, kXControlMask},
        {kOptionKey, kXMod1Mask},
        {kShiftKey, kXShiftMask},
        {kCommandKey, kXMod4Mask},
    };
    quint16 mask = 0;
    // Holds the bits not yet translated: 0x1800 becomes 0x0C (Control 0x04, Mod1 0x08) and leaves
    // 0. A remainder refuses the whole mask.
    quint32 left = neutralModifiers;
    for (const Bit& bit : kBits) {
        if (left & bit.neutral) {
            mask |= bit.x;
            left &= ~bit.neutral;
        }
    }
    if (left != 0) {
        return std::nullopt;
    }
    return mask;
}

std::optional<quint32> keysymForKeyCode(quint32 keyCode) {
    if (keyCode == kSpaceKeyCode) {
        return kSpaceKeysym;
    }
    return std::nullopt;
}

QList<quint16> lockVariants(quint16 modifiers, quint16 numLockMask) {
    QList<quint16> variants;
    for (const quint16 locks : {quint16(0), kXLockMask, numLockMask, quint16(kXLockMask | numLockMask)}) {
        const quint16 variant = modifiers | locks;
        // With numLockMask 0 the four combinations shrink to two.
        if (!variants.contains(variant)) {
            variants.append(variant);
        }
    }
    return variants;
}

}  // namespace HotKeyKeys

bool HotKeyRepeatFilter::acceptPress(quint32 time) {
    // A release with the same time as this press belongs to a repeat pair, so the key was not
    // really let go.
    const bool repeat = m_held || (m_lastRelease && *m_lastRelease == time);
    m_held = true;
    return !repeat;
}

void HotKeyRepeatFilter::noteRelease(quint32 time) {
    m_held = false;
    m_lastRelease = time;
}
