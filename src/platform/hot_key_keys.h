#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

// How the key combination of the quick-entry key is spoken to an X server. The application names its
// key in the desktop-neutral pair of a virtual key code and a modifier mask (49 with 0x1800: Space with
// Control and Option), which the X key grab translates here.
namespace HotKeyKeys {

// Modifier bits of the neutral mask.
inline constexpr quint32 kCommandKey = 0x0100;
inline constexpr quint32 kShiftKey = 0x0200;
inline constexpr quint32 kOptionKey = 0x0800;
inline constexpr quint32 kControlKey = 0x1000;

// X modifier bits (core protocol).
inline constexpr quint16 kXShiftMask = 1 << 0;
inline constexpr quint16 kXLockMask = 1 << 1;
inline constexpr quint16 kXControlMask = 1 << 2;
inline constexpr quint16 kXMod1Mask = 1 << 3;
inline constexpr quint16 kXMod4Mask = 1 << 6;

// The X modifier mask of a neutral mask: Control, Option as Alt (Mod1), Shift, Command as Super (Mod4).
// Nothing for bits that have no X meaning.
[[nodiscard]] std::optional<quint16> xModifiers(quint32 neutralModifiers);

// The keysym of a neutral virtual key code; nothing for keys the application does not use.
[[nodiscard]] std::optional<quint32> keysymForKeyCode(quint32 keyCode);

// Every modifier state in which a grab must fire for `modifiers`: with and without Caps Lock and with
// and without Num Lock (`numLockMask`, 0 when no modifier carries Num Lock), each exactly once.
[[nodiscard]] QList<quint16> lockVariants(quint16 modifiers, quint16 numLockMask);

}  // namespace HotKeyKeys

// X repeats a held key as a stream of presses (with detectable repeat) or of release and press pairs
// that carry the same server time. Only the first press of each hold counts.
class HotKeyRepeatFilter {
public:
    // Whether a press at X server time `time` is a new press rather than a repeat.
    bool acceptPress(quint32 time);
    void noteRelease(quint32 time);

private:
    bool m_held = false;
    std::optional<quint32> m_lastRelease;
};
