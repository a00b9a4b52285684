#include "platform/desktop_notifier.h"

#include "foundation/app_paths.h"
#include "foundation/clock.h"
#include "foundation/private_files.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "platform/lifecycle_events.h"

#include <QCoreApplication>
#include <QCoro/QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <atomic>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kCallTimeoutMs = 10000;
// The start-up sequence waits for this answer: a server that hangs must not hold it up for long.
constexpr int kProbeTimeoutMs = 3000;

std::atomic<Notifier*> s_replacementNotifier{nullptr};
DesktopNotifier* s_default = nullptr;

// The three characters a server that reads the body as markup would take for markup.
QString escapedMarkup(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

QJsonObject toJson(const NotificationRequest& request) {
    QJsonObject object{{"identifier", request.identifier},
                       {"title", request.title},
                       {"body", request.body},
                       {"fireTime", request.fireTime.toUTC().toString(Qt::ISODateWithMs)}};
    if (request.subtitle) {
        object.insert("subtitle", *request.subtitle);
    }
    return object;
}

std::optional<NotificationRequest> requestFromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const QJsonValue identifier = object.value("identifier");
    const QJsonValue title = object.value("title");
    const QJsonValue body = object.value("body");
    const QJsonValue subtitle = object.value("subtitle");
    const QDateTime fireTime =
        QDateTime::fromString(object.value("fireTime").toString(), Qt::ISODateWithMs).toUTC();
    if (!value.isObject() || !identifier.isString() || identifier.toString().isEmpty() || !title.isString() ||
        !body.isString() || !(subtitle.isUndefined() || subtitle.isString()) || !fireTime.isValid()) {
        return std::nullopt;
    }
    NotificationRequest request{identifier.toString(), title.toString(), std::nullopt, body.toString(),
                                fireTime};
    if (subtitle.isString()) {
        request.subtitle = subtitle.toString();
    }
    return request;
}

bool firesBefore(const NotificationRequest& a, const NotificationRequest& b) {
    return a.fireTime < b.fireTime;
}

}  // namespace

Notifier& Notifier::shared() {
    if (Notifier* replaced = s_replacementNotifier.load()) {
        return *replaced;
    }
    // Never destroyed: its timer and bus connection must not outlive the application object at exit.
    // A change still waiting to be written is written while the application object goes.
    static DesktopNotifier* const notifier = [] {
        auto* made = new DesktopNotifier(
            QDBusConnection::sessionBus(),
            AppPaths::appSupportDirectory() + QStringLiteral("/pending_notifications.json"));
        s_default = made;
        qAddPostRoutine([] { s_default->flush(); });
        return made;
    }();
    return *notifier;
}

void Notifier::setShared(Notifier* notifier) {
    s_replacementNotifier.store(notifier);
}

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QString storagePath, QObject* parent)
    : Notifier(parent), m_bus(std::move(bus)), m_storagePath(std::move(storagePath)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DesktopNotifier::deliverDue);
    connect(&LifecycleEvents::shared(), &LifecycleEvents::woke, this, &DesktopNotifier::deliverDue);
    // Only the notification server's own signals, and only for the notifications it showed for us.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    load();
    arm();
}

DesktopNotifier::~DesktopNotifier() {
    flush();
}

QCoro::Task<bool> DesktopNotifier::requestAuthorization() {
    QDBusConnection bus = m_bus;
    const QDBusMessage reply = co_await bus.asyncCall(
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetServerInformation")),
        kProbeTimeoutMs);
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

void DesktopNotifier::add(const NotificationRequest& request) {
    NotificationRequest stored = request;
    stored.fireTime = stored.fireTime.toUTC();
    m_pending.removeIf(
        [&](const NotificationRequest& waiting) { return waiting.identifier == stored.identifier; });
    m_pending.insert(std::upper_bound(m_pending.begin(), m_pending.end(), stored, firesBefore), stored);
    if (m_pending.size() > kMaxPending) {
        m_pending.resize(kMaxPending);
    }
    scheduleSave();
    arm();
}

QList<NotificationRequest> DesktopNotifier::pending() const {
    return m_pending;
}

void DesktopNotifier::remove(const QStringList& identifiers) {
    const QSet<QString> gone(identifiers.cbegin(), identifiers.cend());
    if (m_pending.removeIf(
            [&](const NotificationRequest& waiting) { return gone.contains(waiting.identifier); }) > 0) {
        scheduleSave();
        arm();
    }
}

QList<NotificationRequest> DesktopNotifier::deliverDue() {
    const QDateTime now = Clock::shared().now();
    QList<NotificationRequest> shown;
    bool changed = false;
    while (!m_pending.isEmpty() && m_pending.first().fireTime <= now) {
        const NotificationRequest due = m_pending.takeFirst();
        changed = true;
        if (due.fireTime.msecsTo(now) <= kLateLimitMs) {
            shown.append(due);
            show(due);
        }
    }
    if (changed) {
        scheduleSave();
    }
    arm();
    return shown;
}

std::optional<int> DesktopNotifier::armedIntervalMs() const {
    if (!m_timer.isActive()) {
        return std::nullopt;
    }
    return m_timer.interval();
}

void DesktopNotifier::arm() {
    if (m_pending.isEmpty()) {
        m_timer.stop();
        return;
    }
    const qint64 wait = Clock::shared().now().msecsTo(m_pending.first().fireTime);
    m_timer.start(static_cast<int>(std::clamp<qint64>(wait, 0, kLongestWaitMs)));
}

QCoro::Task<> DesktopNotifier::show(NotificationRequest request) {
    QPointer<DesktopNotifier> self(this);
    QDBusConnection bus = m_bus;
    const QDBusMessage answer = co_await bus.asyncCall(
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities")),
        kCallTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        co_return;  // no notification server: there is nothing to show it on
    }
    const QStringList capabilities = answer.arguments().value(0).toStringList();

    QString body = request.body;
    if (request.subtitle && !request.subtitle->isEmpty()) {
        body = *request.subtitle + QLatin1Char('\n') + body;
    }
    // Titles, places and notes come from invitations: a server that reads markup must not see any.
    if (capabilities.contains(QStringLiteral("body-markup"))) {
        body = escapedMarkup(body);
    }
    QStringList actions;
    if (capabilities.contains(QStringLiteral("actions"))) {
        actions << QStringLiteral("default") << L(QStringLiteral("開く"), QStringLiteral("Open"));
    }
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("daymosaic")}};
    if (capabilities.contains(QStringLiteral("sound"))) {
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    }
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    notify << QStringLiteral("Daymosaic") << uint(0) << QStringLiteral("x-office-calendar") << request.title
           << body << actions << hints << int(-1);
    const QDBusMessage shown = co_await bus.asyncCall(notify, kCallTimeoutMs);
    if (self && shown.type() == QDBusMessage::ReplyMessage) {
        self->m_shown.insert(shown.arguments().value(0).toUInt());
    }
}

void DesktopNotifier::onActionInvoked(uint id, const QString& actionKey) {
    if (actionKey == QLatin1String("default") && m_shown.contains(id)) {
        Q_EMIT activated();
    }
}

void DesktopNotifier::onNotificationClosed(uint id, uint) {
    m_shown.remove(id);
}

void DesktopNotifier::load() {
    QFile file(m_storagePath);
    if (!file.exists()) {
        return;
    }
    QList<NotificationRequest> loaded;
    bool readable = file.open(QIODevice::ReadOnly);
    if (readable) {
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        file.close();
        readable = document.isArray();
        for (const QJsonValue& element : document.array()) {
            const std::optional<NotificationRequest> request = requestFromJson(element);
            if (!request) {
                readable = false;
                break;
            }
            loaded.append(*request);
        }
    }
    if (readable) {
        std::stable_sort(loaded.begin(), loaded.end(), firesBefore);
        m_pending = loaded.mid(0, kMaxPending);
        return;
    }
    // Kept for a look by hand; the schedule starts afresh and the next refresh fills it again.
    const QFileInfo info(m_storagePath);
    const QDir folder(info.absolutePath() + QStringLiteral("/recovered"));
    const QString stamp = Clock::shared().now().toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = folder.filePath(QStringLiteral("%1-%2.json").arg(info.completeBaseName(), stamp));
    for (int suffix = 2; QFile::exists(target); ++suffix) {
        target =
            folder.filePath(QStringLiteral("%1-%2-%3.json").arg(info.completeBaseName(), stamp).arg(suffix));
    }
    if (PrivateFiles::makeFolder(folder.path()) && QFile::rename(m_storagePath, target)) {
        PrivateFiles::restrictToOwner(target);
        SyncLog::log(QStringLiteral("読めない通知の予定を %1 に移しました").arg(target));
    } else {
        SyncLog::log(QStringLiteral("読めない通知の予定 %1 を移せませんでした").arg(m_storagePath));
    }
}

void DesktopNotifier::scheduleSave() {
    if (m_savePending) {
        return;
    }
    m_savePending = true;
    QMetaObject::invokeMethod(this, &DesktopNotifier::flush, Qt::QueuedConnection);
}

void DesktopNotifier::flush() {
    if (m_savePending) {
        m_savePending = false;
        save();
    }
}

void DesktopNotifier::save() {
    QJsonArray array;
    for (const NotificationRequest& request : m_pending) {
        array.append(toJson(request));
    }
    PrivateFiles::makeFolder(QFileInfo(m_storagePath).absolutePath());
    if (PrivateFiles::writeAtomically(m_storagePath, QJsonDocument(array).toJson(QJsonDocument::Compact))) {
        SyncLog::log(QStringLiteral("通知の予定を %1 に保存できませんでした").arg(m_storagePath));
    }
}
