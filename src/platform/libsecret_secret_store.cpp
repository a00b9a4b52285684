#include "platform/libsecret_secret_store.h"

#include <qcoro/qcorofuture.h>
#include <QtConcurrent/QtConcurrentRun>

#include <libsecret/secret.h>

#include <memory>
#include <variant>

namespace {

const SecretSchema kSchema = {
    "com.kesuno.daymosaic.Password",
    SECRET_SCHEMA_NONE,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// What a worker hands back to the awaiting thread: a value or the error to throw there.
template <typename T>
using Outcome = std::variant<T, SecretStoreError>;

struct Nothing {};

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;

QString messageOf(const GError* error) {
    return error ? QString::fromUtf8(error->message) : QString();
}

// The session's Secret Service, or the error that says it cannot be reached.
std::variant<ServicePtr, SecretStoreError> connectToService() {
    GError* rawError = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &rawError);
    ErrorPtr error(rawError);
    if (!service) {
        return SecretStoreError(SecretStoreError::Kind::unavailable, messageOf(error.get()));
    }
    return ServicePtr(service);
}

AttributesPtr itemAttributes(const QString& service, const QString& account) {
    const QByteArray serviceUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();
    return AttributesPtr(secret_attributes_build(&kSchema, "service", serviceUtf8.constData(), "account",
                                                 accountUtf8.constData(), nullptr));
}

AttributesPtr serviceAttributes(const QString& service) {
    const QByteArray serviceUtf8 = service.toUtf8();
    return AttributesPtr(secret_attributes_build(&kSchema, "service", serviceUtf8.constData(), nullptr));
}

SecretStoreError failure(const GError* error) {
    return SecretStoreError(SecretStoreError::Kind::failed, messageOf(error));
}

Outcome<Nothing> saveBlocking(const QString& service, const QString& account, const QByteArray& secret) {
    auto connection = connectToService();
    if (auto* error = std::get_if<SecretStoreError>(&connection)) {
        return *error;
    }
    SecretService* secretService = std::get<ServicePtr>(connection).get();
    const QByteArray label = QStringLiteral("Daymosaic: %1 (%2)").arg(account, service).toUtf8();
    SecretValue* value = secret_value_new(secret.constData(), secret.size(), "application/octet-stream");
    GError* rawError = nullptr;
    // With the same attributes the service replaces the item's secret instead of adding a second item.
    const gboolean stored =
        secret_service_store_sync(secretService, &kSchema, itemAttributes(service, account).get(),
                                  SECRET_COLLECTION_DEFAULT, label.constData(), value, nullptr, &rawError);
    secret_value_unref(value);
    ErrorPtr error(rawError);
    if (!stored) {
        return failure(error.get());
    }
    return Nothing{};
}

Outcome<std::optional<QByteArray>> loadBlocking(const QString& service, const QString& account) {
    auto connection = connectToService();
    if (auto* error = std::get_if<SecretStoreError>(&connection)) {
        return *error;
    }
    GError* rawError = nullptr;
    SecretValue* value =
        secret_service_lookup_sync(std::get<ServicePtr>(connection).get(), &kSchema,
                                   itemAttributes(service, account).get(), nullptr, &rawError);
    ErrorPtr error(rawError);
    if (error) {
        return failure(error.get());
    }
    if (!value) {
        return std::optional<QByteArray>();
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    QByteArray secret(bytes, static_cast<qsizetype>(length));
    secret_value_unref(value);
    return std::optional<QByteArray>(std::move(secret));
}

Outcome<Nothing> removeBlocking(const QString& service, const QString& account) {
    auto connection = connectToService();
    if (auto* error = std::get_if<SecretStoreError>(&connection)) {
        return *error;
    }
    GError* rawError = nullptr;
    // Returns false without an error when no item matched, which is not a failure here.
    secret_service_clear_sync(std::get<ServicePtr>(connection).get(), &kSchema,
                              itemAttributes(service, account).get(), nullptr, &rawError);
    ErrorPtr error(rawError);
    if (error) {
        return failure(error.get());
    }
    return Nothing{};
}

Outcome<QStringList> accountsBlocking(const QString& service) {
    auto connection = connectToService();
    if (auto* error = std::get_if<SecretStoreError>(&connection)) {
        return *error;
    }
    GError* rawError = nullptr;
    // Attributes are readable without unlocking, so listing never prompts.
    GList* items =
        secret_service_search_sync(std::get<ServicePtr>(connection).get(), &kSchema,
                                   serviceAttributes(service).get(), SECRET_SEARCH_ALL, nullptr, &rawError);
    ErrorPtr error(rawError);
    if (error) {
        g_list_free_full(items, g_object_unref);
        return failure(error.get());
    }
    QStringList accounts;
    for (GList* node = items; node; node = node->next) {
        AttributesPtr attributes(secret_item_get_attributes(static_cast<SecretItem*>(node->data)));
        const auto* account = static_cast<const gchar*>(g_hash_table_lookup(attributes.get(), "account"));
        if (account) {
            const QString name = QString::fromUtf8(account);
            if (!accounts.contains(name)) {
                accounts.append(name);
            }
        }
    }
    g_list_free_full(items, g_object_unref);
    return accounts;
}

template <typename T>
T valueOrThrow(Outcome<T> outcome) {
    if (auto* error = std::get_if<SecretStoreError>(&outcome)) {
        throw *error;
    }
    return std::get<T>(std::move(outcome));
}

}  // namespace

// The futures and results are named locals: g++ 12 destroys temporaries of a co_await expression twice.

QCoro::Task<void> LibsecretSecretStore::save(QString service, QString account, QByteArray secret) {
    QFuture<Outcome<Nothing>> work =
        QtConcurrent::run([service, account, secret] { return saveBlocking(service, account, secret); });
    Outcome<Nothing> outcome = co_await work;
    valueOrThrow(std::move(outcome));
}

QCoro::Task<std::optional<QByteArray>> LibsecretSecretStore::load(QString service, QString account) {
    QFuture<Outcome<std::optional<QByteArray>>> work =
        QtConcurrent::run([service, account] { return loadBlocking(service, account); });
    Outcome<std::optional<QByteArray>> outcome = co_await work;
    co_return valueOrThrow(std::move(outcome));
}

QCoro::Task<void> LibsecretSecretStore::remove(QString service, QString account) {
    QFuture<Outcome<Nothing>> work =
        QtConcurrent::run([service, account] { return removeBlocking(service, account); });
    Outcome<Nothing> outcome = co_await work;
    valueOrThrow(std::move(outcome));
}

QCoro::Task<QStringList> LibsecretSecretStore::accounts(QString service) {
    QFuture<Outcome<QStringList>> work = QtConcurrent::run([service] { return accountsBlocking(service); });
    Outcome<QStringList> outcome = co_await work;
    co_return valueOrThrow(std::move(outcome));
}
