#include "logic/undo_command.h"

#include "foundation/text_chooser.h"

bool isTimeShift(const EventDraft& before, EventDraft after) {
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

UndoKind undoKind(const UndoAction& action) {
    if (std::holds_alternative<UndoAction::Created>(action.change)) {
        return UndoKind::newEvent;
    }
    if (const auto* updated = std::get_if<UndoAction::Updated>(&action.change)) {
        const bool moved = updated->sent && isTimeShift(draftFromEvent(updated->before), *updated->sent);
        return moved ? UndoKind::move : UndoKind::edit;
    }
    if (const auto* local = std::get_if<UndoAction::LocalFiles>(&action.change)) {
        switch (local->kind) {
            case UndoAction::LocalFiles::Kind::edit:
                return UndoKind::edit;
            case UndoAction::LocalFiles::Kind::move:
                return UndoKind::move;
            case UndoAction::LocalFiles::Kind::deletion:
                return UndoKind::deletion;
        }
    }
    return UndoKind::deletion;  // a Google event or the later part of a series taken away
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
