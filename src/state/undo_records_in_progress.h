#pragma once

#include "models/undo_action.h"
#include "state/published.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

// The changes that have left their undo record and still write: to the other members of a mirror group,
// after the event itself. An Undo started meanwhile waits until they have ended, so that it takes back all
// of the change (nothing the change writes lands after the Undo) and takes the record as the change
// completed it (a deletion adds the copies it deleted). Main thread only; one per state object, which owns
// it.
class UndoRecordsInProgress final : public QObject {
    Q_OBJECT

    struct Entry {
        UndoAction record;
        quint64 revision = 0;  // of `lastUndo` when it last held the record
        bool ended = false;
        std::vector<std::coroutine_handle<>> waiting;
    };

public:
    using Record = Published<std::optional<UndoAction>>;

    // The records of `state`, made on first use.
    [[nodiscard]] static UndoRecordsInProgress& of(QObject& state);

    // One change from when it set its record until it has ended; destroyed before end(), it ends then.
    class Change {
    public:
        Change(Change&& other) noexcept;
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;
        Change& operator=(Change&&) = delete;
        ~Change();

        // The record as the change has completed it: in `lastUndo` while nothing else has set or cleared
        // it since, and what an Undo waiting for this change takes back.
        void complete(const UndoAction& record);
        void end();

    private:
        friend class UndoRecordsInProgress;
        Change(UndoRecordsInProgress& owner, Record& lastUndo, std::shared_ptr<Entry> entry);

        UndoRecordsInProgress* m_owner;
        Record* m_lastUndo;
        std::shared_ptr<Entry> m_entry;
    };

    // Sets `lastUndo` to `record` for a change that goes on writing.
    [[nodiscard]] Change begin(Record& lastUndo, const UndoAction& record);

    // For an Undo that has just taken `record`, set at `revision` of `lastUndo`: waits until every change
    // that set a record so far has ended, then gives the record as its change completed it.
    [[nodiscard]] QCoro::Task<UndoAction> completed(quint64 revision, UndoAction record);

    // Whether an Undo is waiting for a change to end.
    [[nodiscard]] bool undoWaits() const { return m_waitingUndos > 0; }

private:
    using QObject::QObject;
    void end(const std::shared_ptr<Entry>& entry);

    // A change's end, awaited.
    struct Ended {
        Entry& entry;
        [[nodiscard]] bool await_ready() const noexcept { return entry.ended; }
        void await_suspend(std::coroutine_handle<> waiter) { entry.waiting.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    std::vector<std::shared_ptr<Entry>> m_underWay;
    int m_waitingUndos = 0;
};
