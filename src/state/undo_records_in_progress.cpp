#include "state/undo_records_in_progress.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <utility>

UndoRecordsInProgress& UndoRecordsInProgress::of(QObject& state) {
    auto* records = state.findChild<UndoRecordsInProgress*>(QString(), Qt::FindDirectChildrenOnly);
    if (!records) {
        records = new UndoRecordsInProgress(&state);
    }
    return *records;
}

UndoRecordsInProgress::Change::Change(UndoRecordsInProgress& owner, Record& lastUndo,
                                      std::shared_ptr<Entry> entry)
    : m_owner(&owner), m_lastUndo(&lastUndo), m_entry(std::move(entry)) {}

UndoRecordsInProgress::Change::Change(Change&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr)),
      m_lastUndo(other.m_lastUndo),
      m_entry(std::move(other.m_entry)) {}

UndoRecordsInProgress::Change::~Change() {
    end();
}

void UndoRecordsInProgress::Change::complete(const UndoAction& record) {
    if (!m_owner) {
        return;
    }
    m_entry->record = record;
    if (m_lastUndo->revision() == m_entry->revision) {
        *m_lastUndo = record;
        m_entry->revision = m_lastUndo->revision();
    }
}

void UndoRecordsInProgress::Change::end() {
    if (UndoRecordsInProgress* owner = std::exchange(m_owner, nullptr)) {
        owner->end(m_entry);
    }
}

UndoRecordsInProgress::Change UndoRecordsInProgress::begin(Record& lastUndo, const UndoAction& record) {
    lastUndo = record;
    auto entry = std::make_shared<Entry>(Entry{record, lastUndo.revision(), false, {}});
    m_underWay.push_back(entry);
    return Change(*this, lastUndo, std::move(entry));
}

void UndoRecordsInProgress::end(const std::shared_ptr<Entry>& entry) {
    std::erase(m_underWay, entry);
    entry->ended = true;
    // Each waiting Undo goes on at the next turn of the event loop, not inside the change that ended.
    for (const std::coroutine_handle<> waiter : std::exchange(entry->waiting, {})) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

QCoro::Task<UndoAction> UndoRecordsInProgress::completed(quint64 revision, UndoAction record) {
    if (m_underWay.empty()) {
        co_return record;
    }
    const std::vector<std::shared_ptr<Entry>> earlier = m_underWay;
    const auto own = std::find_if(earlier.begin(), earlier.end(),
                                  [revision](const auto& entry) { return entry->revision == revision; });
    const std::shared_ptr<Entry> ownEntry = own == earlier.end() ? nullptr : *own;
    ++m_waitingUndos;
    for (const std::shared_ptr<Entry>& entry : earlier) {
        co_await Ended{*entry};
    }
    --m_waitingUndos;
    co_return ownEntry ? ownEntry->record : record;
}
