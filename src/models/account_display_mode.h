#pragma once

#include "foundation/record_coding.h"

#include <QList>
#include <QString>

#include <optional>

// Whether the calendars of all Google accounts are shown together or one account at a time. The
// Japanese raw value is the identity and the stored form of the setting.
enum class AccountDisplayMode {
    all,
    single,
};

[[nodiscard]] QString toRaw(AccountDisplayMode mode);
template <>
std::optional<AccountDisplayMode> fromRaw<AccountDisplayMode>(const QString& raw);
[[nodiscard]] size_t qHash(AccountDisplayMode mode, size_t seed = 0);
[[nodiscard]] const QList<AccountDisplayMode>& allAccountDisplayModes();
// The label of the settings pane in the interface language.
[[nodiscard]] QString label(AccountDisplayMode mode);
