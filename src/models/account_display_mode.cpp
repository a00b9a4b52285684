#include "models/account_display_mode.h"

#include "foundation/text_chooser.h"

#include <QHashFunctions>

QString toRaw(AccountDisplayMode mode) {
    switch (mode) {
        case AccountDisplayMode::all:
            return QStringLiteral("全アカウントを同時表示");
        case AccountDisplayMode::single:
            return QStringLiteral("アカウントを切り替えて表示");
    }
    return {};
}

const QList<AccountDisplayMode>& allAccountDisplayModes() {
    static const QList<AccountDisplayMode> modes{AccountDisplayMode::all, AccountDisplayMode::single};
    return modes;
}

template <>
std::optional<AccountDisplayMode> fromRaw<AccountDisplayMode>(const QString& raw) {
    for (const AccountDisplayMode mode : allAccountDisplayModes()) {
        if (toRaw(mode) == raw) {
            return mode;
        }
    }
    return std::nullopt;
}

size_t qHash(AccountDisplayMode mode, size_t seed) {
    return qHash(toRaw(mode), seed);
}

QString label(AccountDisplayMode mode) {
    switch (mode) {
        case AccountDisplayMode::all:
            return L(toRaw(mode), QStringLiteral("Show all accounts together"));
        case AccountDisplayMode::single:
            return L(toRaw(mode), QStringLiteral("Show one account at a time"));
    }
    return {};
}
