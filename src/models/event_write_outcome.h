#pragma once

#include <QString>

#include <optional>

// What a change of an existing event wrote: everything, nothing, or part of it (moved but not updated,
// copied but the original kept, a split series whose rules could not be given back, or both halves of a
// split written but an exception of the series not carried over to the later one). A caller that
// saves again after a partial write would make the event twice.
struct EventWriteOutcome {
    enum class Extent {
        nothing,
        part,
        all,
    };

    Extent written = Extent::nothing;
    // The identifier of the later half after "this and following" split a series (the new series).
    std::optional<QString> laterHalfId;

    bool operator==(const EventWriteOutcome&) const = default;

    [[nodiscard]] static EventWriteOutcome nothing() { return {Extent::nothing, std::nullopt}; }
    [[nodiscard]] static EventWriteOutcome part(std::optional<QString> laterHalfId = std::nullopt) {
        return {Extent::part, std::move(laterHalfId)};
    }
    [[nodiscard]] static EventWriteOutcome all(std::optional<QString> laterHalfId = std::nullopt) {
        return {Extent::all, std::move(laterHalfId)};
    }

    [[nodiscard]] bool wroteAll() const { return written == Extent::all; }
    [[nodiscard]] bool wroteAnything() const { return written != Extent::nothing; }
};
