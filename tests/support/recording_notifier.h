#pragma once

#include "platform/notifier.h"

#include <algorithm>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const NotificationRequest& request, std::ostream* out) {
    *out << "{" << request.identifier.toStdString() << " @"
         << request.fireTime.toString(Qt::ISODate).toStdString() << " \"" << request.title.toStdString()
         << "\" / " << (request.subtitle ? "\"" + request.subtitle->toStdString() + "\"" : std::string("-"))
         << " / \"" << request.body.toStdString() << "\"}";
}

// A notifier that shows nothing: it keeps the pending requests as the desktop one does (one per
// identifier, earliest first) and records every removal. The test main installs one as the shared
// notifier, so that no test posts to the desktop.
class RecordingNotifier final : public Notifier {
public:
    bool authorized = true;
    // The identifiers of each remove() call, one list per call.
    QList<QStringList> removals;

    QCoro::Task<bool> requestAuthorization() override { co_return authorized; }
    void add(const NotificationRequest& request) override {
        m_pending.removeIf(
            [&](const NotificationRequest& waiting) { return waiting.identifier == request.identifier; });
        const auto at = std::upper_bound(m_pending.begin(), m_pending.end(), request,
                                         [](const NotificationRequest& a, const NotificationRequest& b) {
                                             return a.fireTime < b.fireTime;
                                         });
        m_pending.insert(at, request);
    }
    [[nodiscard]] QList<NotificationRequest> pending() const override { return m_pending; }
    void remove(const QStringList& identifiers) override {
        removals.append(identifiers);
        m_pending.removeIf(
            [&](const NotificationRequest& waiting) { return identifiers.contains(waiting.identifier); });
    }

    void clear() {
        m_pending.clear();
        removals.clear();
    }
    // The pending request with this identifier.
    [[nodiscard]] std::optional<NotificationRequest> find(const QString& identifier) const {
        for (const NotificationRequest& request : m_pending) {
            if (request.identifier == identifier) {
                return request;
            }
        }
        return std::nullopt;
    }
    [[nodiscard]] QStringList identifiers() const {
        QStringList ids;
        for (const NotificationRequest& request : m_pending) {
            ids.append(request.identifier);
        }
        return ids;
    }

private:
    QList<NotificationRequest> m_pending;
};
