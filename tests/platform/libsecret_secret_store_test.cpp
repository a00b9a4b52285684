// The libsecret store against a real Secret Service: gnome-keyring on a private session bus.
#include "platform/libsecret_secret_store.h"
#include "support/await_task.h"
#include "support/private_keyring.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace libsecret_secret_store_test {

namespace {

// Two services share the account alice below, which shows that an entry is found by the pair and
// not by the account alone.
const QString kService = QStringLiteral("com.kesuno.daymosaic.oauth");
const QString kOtherService = QStringLiteral("com.kesuno.daymosaic.zoom");

// How many items the keyring itself holds for (service, account), asked over D-Bus without our store.
int itemCountOnBus(const QString& service, const QString& account) {
    // Qt opens this shared connection once per process, at the first call, with the bus address
    // the environment holds then. Call the helper after the private keyring has been started.
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    // QtDBus can marshal the map only once its type is registered, so this must come before the
    // call is sent. Registering again on a later call does no harm.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QMap<QString, QString> attributes{{QStringLiteral("service"), service},
                                      {QStringLiteral("account"), account}};
    call << QVariant::fromValue(attributes);
    const QDBusMessage reply = bus.call(call);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // EXPECT_EQ above does not leave the function, so an error reply gets this far with fewer
    // arguments than at(0) and at(1) need. The -1 equals no real count, so the caller's comparison
    // fails as well.
    if (reply.arguments().size() != 2) {
        return -1;
    }
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1));
    // Locked items count too, so a duplicate cannot hide by being locked.
    return static_cast<int>(unlocked.size() + locked.size());
}

// Works on its own copy and orders by code unit, so "Alice" (0x41) comes before "bob" (0x62) and
// both before "太郎" (0x592A). The expected lists below are written in that order.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

TEST(LibsecretSecretStore, SavesReplacesListsAndRemovesPerServiceAndAccount) {
    START_PRIVATE_KEYRING_OR_SKIP();
    LibsecretSecretStore store;
    const QString alice = QStringLiteral("Alice@example.com");
    const QString bob = QStringLiteral("bob@example.com");
    const QString japanese = QStringLiteral("太郎@example.jp");
    // Bytes that are not text: a NUL, bytes that are not UTF-8.
    const QByteArray binary("\x00\xff{\"access_token\":\"x\"}\xc3", 24);

    // An absent entry is an empty optional and an unknown service an empty list; neither is
    // reported by an exception.
    EXPECT_EQ(awaitTask(store.load(kService, alice)), std::nullopt);
    EXPECT_TRUE(awaitTask(store.accounts(kService)).isEmpty());

    awaitTask(store.save(kService, alice, QByteArray("first")));
    awaitTask(store.save(kService, alice, binary));
    // The value starts with a NUL, so a store that handled it as a C string would give back
    // nothing.
    EXPECT_EQ(awaitTask(store.load(kService, alice)), binary);
    // load returns a single value even if two items match, so only the keyring itself can show a
    // duplicate.
    EXPECT_EQ(itemCountOnBus(kService, alice), 1) << "a save must replace the item, not add a second one";

    awaitTask(store.save(kService, bob, QByteArray("bob's")));
    awaitTask(store.save(kService, japanese, QByteArray("taro's")));
    awaitTask(store.save(kOtherService, alice, QByteArray("zoom")));
    EXPECT_EQ(sorted(awaitTask(store.accounts(kService))), (QStringList{alice, bob, japanese}));
    EXPECT_EQ(awaitTask(store.accounts(kOtherService)), QStringList{alice});
    EXPECT_EQ(awaitTask(store.load(kOtherService, alice)), QByteArray("zoom"));
    EXPECT_EQ(awaitTask(store.load(kService, japanese)), QByteArray("taro's"));
    // Account names are matched exactly, without case folding.
    EXPECT_EQ(awaitTask(store.load(kService, alice.toLower())), std::nullopt);

    awaitTask(store.remove(kService, alice));
    EXPECT_EQ(awaitTask(store.load(kService, alice)), std::nullopt);
    EXPECT_EQ(sorted(awaitTask(store.accounts(kService))), (QStringList{bob, japanese}));
    EXPECT_EQ(awaitTask(store.load(kOtherService, alice)), QByteArray("zoom"))
        << "another service's item stays";

    // Removing what is not there is not an error.
    EXPECT_NO_THROW(awaitTask(store.remove(kService, alice)));
    EXPECT_NO_THROW(awaitTask(store.remove(QStringLiteral("com.kesuno.daymosaic.none"), bob)));
}

TEST(LibsecretSecretStore, ReportsAnUnreachableServiceAndStoresNothingElsewhere) {
    // A process that has joined a bus keeps its connection, so changing the address afterwards
    // would not make the service unreachable.
    if (PrivateKeyring::isRunning()) {
        GTEST_SKIP() << "this process is already connected to the private keyring's bus";
    }
    QTemporaryDir home;
    const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The directory is new and empty, so no socket has this name and connecting fails. The address
    // must be changed before the store is created and used.
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home.path() + "/no-bus-here").toUtf8());
    LibsecretSecretStore store;

    // Generic because the four operations return different task types. Another exception type is
    // not caught here and fails the test; a mismatch is recorded without stopping the remaining
    // operations.
    const auto expectUnavailable = [](auto task) {
        try {
            awaitTask(std::move(task));
            ADD_FAILURE() << "the operation succeeded without a Secret Service";
        } catch (const SecretStoreError& error) {
            EXPECT_EQ(error.kind(), SecretStoreError::Kind::unavailable);
            EXPECT_EQ(error.english(), QStringLiteral("The keyring (Secret Service) is not available."));
            EXPECT_EQ(error.japanese(),
                      QStringLiteral("キーチェーン（シークレットサービス）に接続できません。"));
            EXPECT_FALSE(error.detail().isEmpty());
        }
    };
    // The value doubles as the marker searched for in the files below, so it must stay the same in
    // both places.
    expectUnavailable(store.save(kService, QStringLiteral("a@example.com"), QByteArray("secret-token")));
    expectUnavailable(store.load(kService, QStringLiteral("a@example.com")));
    expectUnavailable(store.accounts(kService));
    expectUnavailable(store.remove(kService, QStringLiteral("a@example.com")));

    // Without QDir::Hidden the search would pass over dot files and dot directories, where a
    // fallback copy would most likely lie.
    QDirIterator files(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("secret-token")) << file.fileName().toStdString();
    }

    qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
}

}  // namespace

}  // namespace libsecret_secret_store_test
