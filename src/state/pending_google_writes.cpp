#include "state/pending_google_writes.h"

#include "foundation/text_chooser.h"

#include <utility>

PendingGoogleWrites& PendingGoogleWrites::of(QObject& state) {
    auto* writes = state.findChild<PendingGoogleWrites*>(QString(), Qt::FindDirectChildrenOnly);
    if (!writes) {
        writes = new PendingGoogleWrites(&state);
    }
    return *writes;
}

PendingGoogleWrites::Write::Write(Write&& other) noexcept
    : m_writes(std::exchange(other.m_writes, nullptr)), m_id(other.m_id) {}

PendingGoogleWrites::Write::~Write() {
    done();
}

void PendingGoogleWrites::Write::done() {
    if (PendingGoogleWrites* writes = std::exchange(m_writes, nullptr)) {
        writes->end(m_id);
    }
}

PendingGoogleWrites::Write PendingGoogleWrites::begin(const QString& title) {
    const quint64 id = ++m_lastId;
    m_titles.emplace(id, title);
    Q_EMIT changed();
    return Write(*this, id);
}

void PendingGoogleWrites::end(quint64 id) {
    if (m_titles.erase(id) > 0) {
        Q_EMIT changed();
    }
}

QStringList PendingGoogleWrites::titles() const {
    QStringList titles;
    for (const auto& [id, title] : m_titles) {
        const QString shown = title.trimmed().isEmpty()
                                  ? L(QStringLiteral("(タイトルなし)"), QStringLiteral("(No title)"))
                                  : title;
        if (!titles.contains(shown)) {
            titles.append(shown);
        }
    }
    return titles;
}
