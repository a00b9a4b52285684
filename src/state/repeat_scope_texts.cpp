#include "state/repeat_scope_texts.h"

#include "foundation/text_chooser.h"

QList<std::pair<QString, RepeatScope>> repeatScopeChoices() {
    return {
        {L(QStringLiteral("この予定のみ"), QStringLiteral("This event only")), RepeatScope::thisEvent},
        {L(QStringLiteral("これ以降のすべての予定"), QStringLiteral("This and all future events")),
         RepeatScope::thisAndFollowing},
        {L(QStringLiteral("すべての予定"), QStringLiteral("All events")), RepeatScope::allEvents},
    };
}

QString deleteRepeatingEventTitle() {
    return L(QStringLiteral("繰り返しの予定の削除"), QStringLiteral("Delete repeating event"));
}

QString deleteRepeatingEventQuestion() {
    return L(QStringLiteral("どの範囲の予定を削除しますか？"),
             QStringLiteral("Which events should be deleted?"));
}
