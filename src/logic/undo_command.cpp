#include "logic/undo_command.h"

#include "foundation/text_chooser.h"

namespace {

// An update that gave the event new times of the same length and changed nothing else.
bool isMove(const UndoAction::Updated& updated) {
    if (!updated.sent) {
        return false;
    }
    const EventDraft before = draftFromEvent(updated.before);
    EventDraft after = *updated.sent;
    if (after.start == before.start && after.end == before.end) {
        return false;
    }
    if (after.isAllDay != before.isAllDay ||
        after.start.secsTo(after.end) != before.start.secsTo(before.end)) {
        return false;
    }
    after.start = before.start;
    after.end = before.end;
    return after == before;
}

}  // namespace

UndoKind undoKind(const UndoAction& action) {
    if (std::holds_alternative<UndoAction::Created>(action.change)) {
        return UndoKind::newEvent;
    }
    if (const auto* updated = std::get_if<UndoAction::Updated>(&action.change)) {
        return isMove(*updated) ? UndoKind::move : UndoKind::edit;
    }
    if (std::holds_alternative<UndoAction::Deleted>(action.change) ||
        std::holds_alternative<UndoAction::SeriesEnded>(action.change)) {
        return UndoKind::deletion;
    }
    return UndoKind::plain;  // a local change's files: an update or a deletion alike
}

QString undoCommandTitle(const std::optional<UndoAction>& action) {
    switch (action ? undoKind(*action) : UndoKind::plain) {
        case UndoKind::newEvent:
            return L(QStringLiteral("予定の作成を取り消す"), QStringLiteral("Undo New Event"));
        case UndoKind::edit:
            return L(QStringLiteral("変更を取り消す"), QStringLiteral("Undo Edit"));
        case UndoKind::move:
            return L(QStringLiteral("移動を取り消す"), QStringLiteral("Undo Move"));
        case UndoKind::deletion:
            return L(QStringLiteral("削除を取り消す"), QStringLiteral("Undo Delete"));
        case UndoKind::plain:
            break;
    }
    return L(QStringLiteral("取り消す"), QStringLiteral("Undo"));
}

QString undoneEventTitle(const UndoAction& action) {
    return std::visit(
        [](const auto& change) -> QString {
            using Change = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<Change, UndoAction::Created>) {
                return change.title;
            } else if constexpr (std::is_same_v<Change, UndoAction::Updated>) {
                return change.before.summary;
            } else if constexpr (std::is_same_v<Change, UndoAction::Deleted>) {
                return change.event.summary;
            } else if constexpr (std::is_same_v<Change, UndoAction::LocalFiles>) {
                return change.title;
            } else {
                return change.series.summary;
            }
        },
        action.change);
}
