/*
 * Keeps the list of writes still under way and tells listeners when it changes. begin enters a
 * write and hands out a Write that holds its number; ending or destroying that Write takes the
 * entry out again. Whichever ending comes first counts, and later ones do nothing.
 */
#include "state/pending_google_writes.h"

#include "foundation/text_chooser.h"

#include <algorithm>
#include <utility>

PendingGoogleWrites& PendingGoogleWrites::of(QObject& state) {
    // Only direct children are searched, so an object nested deeper is never taken for this
    // state's own.
    auto* writes = state.findChild<PendingGoogleWrites*>(QString(), Qt::FindDirectChildrenOnly);
    if (!writes) {
        writes = new PendingGoogleWrites(&state);
    }
    return *writes;
}

// The source is left without a pointer, so its destructor does not end the write that moved on.
PendingGoogleWrites::Write::Write(Write&& other) noexcept
    : m_writes(std::exchange(other.m_writes, nullptr)), m_id(other.m_id) {}

PendingGoogleWrites::Write::~Write() {
    end(false);
}

void PendingGoogleWrites::Write::done() {
    end(true);
}

void PendingGoogleWrites::Write::failed() {
    end(false);
}

void PendingGoogleWrites::Write::sentFirstOfSeveral() {
    if (m_writes) {
        m_writes->markHalfMade(m_id);
    }
}

void PendingGoogleWrites::Write::end(bool succeeded) {
    // Clearing the pointer first makes the destructor after done() harmless. It is also null when
    // the owning object was destroyed before the Write.
    if (PendingGoogleWrites* writes = std::exchange(m_writes, nullptr)) {
        writes->end(m_id, succeeded);
    }
}

PendingGoogleWrites::Write PendingGoogleWrites::begin(const QString& title, Kind kind) {
    // Numbers only rise and the map sorts by them, which gives titles its order.
    const quint64 id = ++m_lastId;
    m_writes.emplace(id, Pending{title, kind});
    Q_EMIT changed();
    return Write(*this, id);
}

void PendingGoogleWrites::end(quint64 id, bool succeeded) {
    // The entry is gone before either signal, so a listener that asks isEmpty already sees the new
    // state.
    if (m_writes.erase(id) == 0) {
        return;
    }
    if (!succeeded) {
        Q_EMIT writeFailed();
    }
    Q_EMIT changed();
}

void PendingGoogleWrites::markHalfMade(quint64 id) {
    if (const auto found = m_writes.find(id); found != m_writes.end()) {
        found->second.halfMade = true;
    }
}

bool PendingGoogleWrites::hasHalfMadeChange() const {
    return std::any_of(m_writes.begin(), m_writes.end(),
                       [](const auto& entry) { return entry.second.halfMade; });
}

QStringList PendingGoogleWrites::titles(Kind kind) const {
    QStringList titles;
    for (const auto& [id, write] : m_writes) {
        if (write.kind != kind) {
            continue;
        }
        const QString shown = write.title.trimmed().isEmpty()
                                  ? L(QStringLiteral("(タイトルなし)"), QStringLiteral("(No title)"))
                                  : write.title;
        // Compared as shown: "Lunch", "" and "Lunch" give "Lunch" and "(No title)".
        if (!titles.contains(shown)) {
            titles.append(shown);
        }
    }
    return titles;
}
