// The desktop notifier: its schedule (replacement, the minute, the ten-minute rule, the guard), its file
// across restarts, and what reaches a notification server on a private bus.
#include "platform/desktop_notifier.h"
#include "support/patience.h"

#include "platform/lifecycle_events.h"
#include "support/await_task.h"
#include "support/fake_notification_server.h"
#include "support/locale_scopes.h"
#include "support/private_session_bus.h"
#include "support/recording_notifier.h"
#include "support/settable_clock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace desktop_notifier_test {

namespace {

// Fixed on one UTC day, so expected times do not depend on the machine's time zone or on the date
// the tests run.
QDateTime at(int hour, int minute, int second = 0) {
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second), Qt::UTC);
}

// The title is built from the identifier, so request "a" is titled "Title a", which the bus test
// expects as the summary. Two calls with the same arguments give equal requests; the comparisons
// with pending() rely on that.
NotificationRequest request(const QString& identifier, const QDateTime& fireTime,
                            const QString& body = "body", std::optional<QString> subtitle = std::nullopt) {
    return {identifier, QStringLiteral("Title ") + identifier, std::move(subtitle), body, fireTime};
}

QStringList identifiersOf(const QList<NotificationRequest>& requests) {
    QStringList ids;
    for (const NotificationRequest& r : requests) {
        ids.append(r.identifier);
    }
    return ids;
}

class DesktopNotifierTest : public ::testing::Test {
protected:
    DesktopNotifierTest() { LifecycleEvents::setShared(&m_lifecycle); }
    // The body of a destructor runs before the members are destroyed, so the shared pointer is
    // cleared while m_lifecycle still exists.
    ~DesktopNotifierTest() override { LifecycleEvents::setShared(nullptr); }

    // A notifier on a connection that reaches no bus: the schedule works, nothing is shown anywhere.
    std::unique_ptr<DesktopNotifier> offline() {
        // Naming a connection that was never opened gives a disconnected object instead of an
        // error. Each notifier made here uses the same m_path, so a second one in a test starts
        // from what the first one wrote.
        return std::make_unique<DesktopNotifier>(QDBusConnection(QStringLiteral("daymosaic-no-bus")), m_path);
    }

    LifecycleEvents m_lifecycle;
    SettableClock m_clock{at(9, 0)};
    QTemporaryDir m_folder;
    // Initialised from m_folder, so it has to stay declared after it.
    QString m_path = m_folder.filePath(QStringLiteral("pending_notifications.json"));
};

TEST_F(DesktopNotifierTest, RequestsWaitForTheirMinuteOneLaterThanTenMinutesIsDropped) {
    auto notifier = offline();
    notifier->add(request("a", at(10, 0)));
    notifier->add(request("b", at(9, 30)));
    // The second "a" replaces the first in both time and text. Three calls therefore leave two
    // requests, and "b" at 9:30 comes before "a" at 10:05 although it was added later.
    notifier->add(request("a", at(10, 5), "replaced"));
    EXPECT_EQ(notifier->pending(),
              (QList<NotificationRequest>{request("b", at(9, 30)), request("a", at(10, 5), "replaced")}))
        << "one per identifier, earliest first";
    // At 9:00 the next request is 30 minutes away, which would be 1800000 ms; the interval is
    // capped at 60000.
    EXPECT_EQ(notifier->armedIntervalMs(), 60000) << "never set more than a minute ahead";

    m_clock.set(at(9, 29, 59));
    EXPECT_TRUE(notifier->deliverDue().isEmpty());
    // One second is left until 9:30, which is below the cap, so the exact remainder is used.
    EXPECT_EQ(notifier->armedIntervalMs(), 1000);
    m_clock.set(at(9, 30));
    EXPECT_EQ(identifiersOf(notifier->deliverDue()), QStringList{"b"});

    // Exactly ten minutes late still shows; a second more is dropped.
    notifier->add(request("c", at(10, 4, 59)));
    // "a" was due at 10:05 and is 600 seconds late; "c" was due at 10:04:59 and is 601 seconds
    // late. Only "a" is returned, yet both leave the schedule.
    m_clock.set(at(10, 15));
    EXPECT_EQ(identifiersOf(notifier->deliverDue()), QStringList{"a"});
    EXPECT_TRUE(notifier->pending().isEmpty());
    // With nothing waiting no timer is set at all, which is distinct from an interval of zero.
    EXPECT_EQ(notifier->armedIntervalMs(), std::nullopt);

    // After sleep the timer may be far behind: the wake-up looks at once.
    notifier->add(request("d", at(10, 20)));
    m_clock.set(at(10, 21));
    // The signal reaches the notifier through the object the fixture installed as shared. No event
    // loop runs before the next check, so the delivery has to happen within the emit itself.
    Q_EMIT m_lifecycle.woke();
    EXPECT_TRUE(notifier->pending().isEmpty());

    notifier->add(request("e", at(10, 30)));
    notifier->add(request("f", at(10, 31)));
    // An identifier that is not waiting is skipped and does not disturb the removal of the others.
    notifier->remove({QStringLiteral("e"), QStringLiteral("unknown")});
    EXPECT_EQ(identifiersOf(notifier->pending()), QStringList{"f"});
}

TEST_F(DesktopNotifierTest, AtMost512WaitTheEarliestKept) {
    auto notifier = offline();
    for (int i = 0; i < DesktopNotifier::kMaxPending; ++i) {
        // "n0" is due at 10:01 and each later one a minute after the one before, up to "n511" at
        // 18:32. That leaves 10:00 free for a request earlier than all of them.
        notifier->add(request(QStringLiteral("n%1").arg(i), at(10, 0).addSecs(60LL * (i + 1))));
    }
    // Later than everything in a full schedule, so the new request itself is the one that is not
    // kept.
    notifier->add(request("late", at(23, 59).addDays(30)));
    EXPECT_EQ(notifier->pending().size(), DesktopNotifier::kMaxPending);
    EXPECT_FALSE(identifiersOf(notifier->pending()).contains("late"));
    // Earlier than everything in a full schedule, so it enters and pushes out "n511"; the size
    // stays at the limit and "n510" becomes the last.
    notifier->add(request("early", at(10, 0)));
    EXPECT_EQ(notifier->pending().first().identifier, QStringLiteral("early"));
    EXPECT_EQ(notifier->pending().last().identifier, QStringLiteral("n510")) << "the latest went";
}

TEST_F(DesktopNotifierTest, TheScheduleSurvivesARestartAndAnUnreadableFileIsMovedAside) {
    {
        auto notifier = offline();
        notifier->add(request("a", at(9, 5), "A & B", QStringLiteral("Room 1")));
        notifier->add(request("b", at(11, 0)));
        notifier->add(request("c", at(12, 0)));
        notifier->remove({QStringLiteral("c")});
        EXPECT_FALSE(QFile::exists(m_path)) << "written on the next turn of the event loop, once";
        // The write is deferred to the event loop, so the three additions and the removal before
        // it end in one file without "c".
        QCoreApplication::processEvents();
        EXPECT_TRUE(QFile::exists(m_path));
    }
    m_clock.set(at(9, 14));  // started again nine minutes after "a" was due
    {
        // Loading neither delivers nor drops: "a" is already nine minutes late but stays pending
        // until deliverDue() is called.
        auto notifier = offline();
        EXPECT_EQ(notifier->pending(),
                  (QList<NotificationRequest>{request("a", at(9, 5), "A & B", QStringLiteral("Room 1")),
                                              request("b", at(11, 0))}));
        // No event loop runs between this delivery and the end of the block, so the shortened
        // schedule must be on disk by the time the notifier is destroyed. Otherwise the next one
        // would show "a" again.
        EXPECT_EQ(identifiersOf(notifier->deliverDue()), QStringList{"a"})
            << "late, but by less than ten minutes";
    }
    {
        auto notifier = offline();
        EXPECT_EQ(identifiersOf(notifier->pending()), QStringList{"b"})
            << "what was shown is gone from the file";
    }

    // Three ways to be unreadable: no JSON, JSON that is an object instead of a list, and a list
    // with one bad time. In the last, the entry "a" is well formed, yet the whole file is
    // rejected, not just the entry "b".
    const QByteArray unreadable[] = {
        "not json",
        R"({"identifier": "a"})",
        R"([{"identifier": "a", "title": "t", "body": "b", "fireTime": "2024-03-05T10:00:00Z"},
            {"identifier": "b", "title": "t", "body": "b", "fireTime": "not a time"}])",
    };
    for (const QByteArray& content : unreadable) {
        // Clears what the previous round moved aside, so that the count of one below speaks for
        // this round alone.
        QDir(m_folder.filePath("recovered")).removeRecursively();
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();

        auto notifier = offline();
        EXPECT_TRUE(notifier->pending().isEmpty()) << content.constData();
        EXPECT_FALSE(QFile::exists(m_path));
        const QStringList moved = QDir(m_folder.filePath("recovered")).entryList(QDir::Files);
        ASSERT_EQ(moved.size(), 1) << content.constData();
        EXPECT_TRUE(moved.first().startsWith("pending_notifications-"));
        QFile kept(m_folder.filePath("recovered/" + moved.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), content) << "kept as it was";
    }
}

// What reaches a notification server on a private bus.
class DesktopNotifierBusTest : public DesktopNotifierTest {
protected:
    // Runs before the base destructor, so the notifier goes while the shared lifecycle object is
    // still installed. It also goes before its connection is closed.
    ~DesktopNotifierBusTest() override {
        m_notifier.reset();
        if (!m_clientName.isEmpty()) {
            QDBusConnection::disconnectFromBus(m_clientName);
        }
    }
    // Replaces the notifier and its connection, in that order. The returned reference is valid
    // until the next call or until m_notifier is reset.
    DesktopNotifier& onBus(PrivateSessionBus& bus) {
        m_notifier.reset();
        if (!m_clientName.isEmpty()) {
            QDBusConnection::disconnectFromBus(m_clientName);
        }
        // Connection names are shared by the whole process, so the counter is static and no two
        // tests or rounds reuse a name.
        static int counter = 0;
        m_clientName = QStringLiteral("daymosaic-notifier-test-%1").arg(++counter);
        m_notifier = std::make_unique<DesktopNotifier>(bus.connect(m_clientName), m_path);
        return *m_notifier;
    }

    InterfaceLanguage m_english{QStringLiteral("en")};
    QString m_clientName;
    std::unique_ptr<DesktopNotifier> m_notifier;
};

TEST_F(DesktopNotifierBusTest, NotifyCarriesTheTextsHintsAndActionsTheServerCanShow) {
    START_PRIVATE_BUS_OR_SKIP(bus);
    struct Case {
        QStringList capabilities;
        QString body;
        QStringList actions;
        bool sound;
    };
    // The first server does not offer "body-markup" and gets the text as it is. The second does,
    // so "<", ">" and "&" are escaped; lacking "actions" and "sound", it gets neither a button nor
    // a sound name.
    const Case cases[] = {
        {{"body", "actions", "sound"}, "Room <1>\nA & B", {"default", "Open"}, true},
        {{"body", "body-markup"}, "Room &lt;1&gt;\nA &amp; B", {}, false},
    };
    for (const Case& c : cases) {
        FakeNotificationServer server(*bus, c.capabilities);
        ASSERT_TRUE(server.isServing());
        DesktopNotifier& notifier = onBus(*bus);
        EXPECT_TRUE(awaitTask(notifier.requestAuthorization()));

        // Due exactly at the clock's 9:00, so deliverDue() takes both requests without the clock
        // being moved.
        notifier.add(request("a", at(9, 0), "A & B", QStringLiteral("Room <1>")));
        notifier.add(request("b", at(9, 0), "no place"));
        EXPECT_EQ(notifier.deliverDue().size(), 2);
        ASSERT_TRUE(server.waitForNotifications(2));
        const FakeNotificationServer::Notification& shown = server.notifications().first();
        EXPECT_EQ(shown.appName, QStringLiteral("Daymosaic"));
        // Zero asks the server for a new notification instead of replacing one already shown.
        EXPECT_EQ(shown.replacesId, 0U);
        EXPECT_EQ(shown.summary, QStringLiteral("Title a"));
        EXPECT_EQ(shown.body, c.body) << "the subtitle as the first line; escaped only for a markup server";
        // The protocol's flat list alternates an action's key with its label, so two strings are
        // one action.
        EXPECT_EQ(shown.actions, c.actions);
        EXPECT_EQ(shown.hints.value("desktop-entry").toString(), QStringLiteral("daymosaic"));
        EXPECT_EQ(shown.hints.value("sound-name").toString(),
                  c.sound ? QStringLiteral("message-new-instant") : QString());
        // Minus one leaves the display time to the server's own settings.
        EXPECT_EQ(shown.expireTimeout, -1);
        EXPECT_EQ(server.notifications().last().body, QStringLiteral("no place"));
        // The server of this round dies at the end of the loop body while m_notifier would live
        // on, so the notifier is taken down first.
        m_notifier.reset();
    }
}

TEST_F(DesktopNotifierBusTest, OnlyAClickOnOneOfOurNotificationsActivates) {
    START_PRIVATE_BUS_OR_SKIP(bus);
    FakeNotificationServer server(*bus, {"body", "actions"});
    ASSERT_TRUE(server.isServing());
    DesktopNotifier& notifier = onBus(*bus);
    QSignalSpy activated(&notifier, &Notifier::activated);

    notifier.add(request("a", at(9, 0)));
    notifier.deliverDue();
    ASSERT_TRUE(server.waitForNotifications(1));
    const uint ours = server.notifications().first().id;
    // The bus keeps the order of one sender's messages: the answer with the id comes before the signals.
    server.invokeAction(ours + 7, QStringLiteral("default"));  // another application's notification
    // The right notification but another action key, so it must not activate either.
    server.invokeAction(ours, QStringLiteral("snooze"));
    server.invokeAction(ours, QStringLiteral("default"));
    ASSERT_TRUE(activated.wait(kTestPatienceMs));
    EXPECT_EQ(activated.size(), 1) << "the two signals before it were handled first, and ignored";
}

// The bus itself works here but no notification service is on it. Authorization is refused, while
// delivery still hands the request over and removes it from the schedule, so it is not tried
// again.
TEST_F(DesktopNotifierBusTest, WithoutAServerNothingIsShownAndNothingFails) {
    START_PRIVATE_BUS_OR_SKIP(bus);
    DesktopNotifier& notifier = onBus(*bus);
    EXPECT_FALSE(awaitTask(notifier.requestAuthorization()));
    notifier.add(request("a", at(9, 0)));
    EXPECT_EQ(notifier.deliverDue().size(), 1) << "the bus answers with an error; nothing waits for it";
    EXPECT_TRUE(notifier.pending().isEmpty());
}

}  // namespace

}  // namespace desktop_notifier_test
