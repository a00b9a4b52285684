#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// A notification waiting for its moment.
struct NotificationRequest {
    QString identifier;
    QString title;
    std::optional<QString> subtitle;  // shown as the first line of the body
    QString body;
    QDateTime fireTime;  // UTC

    bool operator==(const NotificationRequest&) const = default;
};

// The desktop's notifications with a schedule of our own: requests wait here until their fire time and
// are shown then. All calls on the GUI thread.
class Notifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether anything can show notifications now; nothing is asked of the user.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    // Adds a request; one pending with the same identifier is replaced.
    virtual void add(const NotificationRequest& request) = 0;
    // The pending requests, earliest fire time first.
    [[nodiscard]] virtual QList<NotificationRequest> pending() const = 0;
    // Removes the pending requests with these identifiers; unknown ones are ignored.
    virtual void remove(const QStringList& identifiers) = 0;

    static Notifier& shared();
    // Tests and the application entry; nullptr restores the default. Does not take ownership.
    static void setShared(Notifier* notifier);

Q_SIGNALS:
    // The user clicked a notification that was shown.
    void activated();
};
