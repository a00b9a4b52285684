#include "logic/sidebar_rules.h"

#include "foundation/printf_format.h"
#include "foundation/text_chooser.h"

#include <QStringList>

#include <algorithm>

QSet<QString> collapsedGroupKeys(const QString& stored) {
    QSet<QString> keys;
    for (const QString& line : stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        keys.insert(line);
    }
    return keys;
}

QString toggledCollapsedGroups(const QString& stored, const QString& key) {
    QSet<QString> keys = collapsedGroupKeys(stored);
    if (!keys.remove(key)) {
        keys.insert(key);
    }
    QStringList sorted(keys.begin(), keys.end());
    // UTF-16 order puts characters beyond the basic plane before U+E000..U+FFFF; scalar order does not.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return sorted.join(QLatin1Char('\n'));
}

SidebarStatusDot sidebarStatusDot(const SidebarStatusInput& input) {
    if (input.reauthCount > 0 || input.isOffline || input.hasError) {
        return SidebarStatusDot::orange;
    }
    return input.accountCount == 0 && input.localSources.isEmpty() ? SidebarStatusDot::gray
                                                                   : SidebarStatusDot::green;
}

QString sidebarStatusLine(const SidebarStatusInput& input) {
    if (input.accountCount == 0 && input.localSources.isEmpty()) {
        return L(QStringLiteral("未接続"), QStringLiteral("Not connected"));
    }
    if (input.accountCount > 0 && input.isOffline) {
        return L(QStringLiteral("オフライン"), QStringLiteral("Offline"));
    }
    if (input.reauthCount > 0) {
        return formatPrintf(
            Lplural(QStringLiteral("%d アカウントの接続が切れています"),
                    QStringLiteral("%d account needs you to sign in again"),
                    QStringLiteral("%d accounts need you to sign in again"), input.reauthCount),
            {FormatArg(static_cast<long long>(input.reauthCount))});
    }
    const auto count = FormatArg(static_cast<long long>(input.accountCount));
    if (input.localSources.isEmpty()) {
        return formatPrintf(
            Lplural(QStringLiteral("%d アカウント接続中"), QStringLiteral("%d account connected"),
                    QStringLiteral("%d accounts connected"), input.accountCount),
            {count});
    }
    QStringList parts = input.localSources;
    if (input.accountCount > 0) {
        parts.append(formatPrintf(Lplural(QStringLiteral("%d アカウント"), QStringLiteral("%d account"),
                                          QStringLiteral("%d accounts"), input.accountCount),
                                  {count}));
    }
    return Lf(QStringLiteral("接続中：%@"), QStringLiteral("Connected: %@"),
              parts.join(L(QStringLiteral("、"), QStringLiteral(", "))));
}
