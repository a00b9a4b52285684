#include "platform/hot_key_registrar.h"

#include "platform/xcb_hot_key_registrar.h"

std::unique_ptr<HotKeyRegistrar> HotKeyRegistrar::forThisSession() {
    // An X grab in a Wayland session only sees keys typed into X windows: useless as a system-wide key.
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return std::make_unique<UnavailableHotKeyRegistrar>(
            QStringLiteral("Wayland のセッションでは X のキー登録が他のアプリのキーを受け取れません"));
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return std::make_unique<UnavailableHotKeyRegistrar>(QStringLiteral("X ディスプレイがありません"));
    }
    return std::make_unique<XcbHotKeyRegistrar>();
}
