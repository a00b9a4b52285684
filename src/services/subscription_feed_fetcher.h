#pragma once

#include "models/calendar_event.h"
#include "models/calendar_subscription.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <optional>

// Downloads the iCalendar feed of a subscription and reads its events. Never fails: a feed that cannot
// be fetched or read gives no events. Main thread; several fetches may run at once.
class SubscriptionFeedFetcher : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultTransferTimeout{20'000};
    static constexpr qint64 kDefaultMaxBodyBytes = 20 * 1024 * 1024;

    explicit SubscriptionFeedFetcher(QObject* parent = nullptr);
    ~SubscriptionFeedFetcher() override;

    // The feed's events in feed order, each with the calendar "sub::<id>", the account "subscription"
    // and the subscription's colour.
    virtual QCoro::Task<QList<CalendarEvent>> fetchSubscriptionEvents(CalendarSubscription subscription);

    // The address that is fetched: the subscription's normalized address when it is http or https
    // (a "webcal://" address becomes "https://"); none for any other scheme, so that no feed reads
    // local files or resources.
    [[nodiscard]] static std::optional<QUrl> feedAddress(const CalendarSubscription& subscription);

    // A feed that sends no data for this long fails.
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeout = timeout; }
    // A feed whose body grows beyond this fails.
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }

    static SubscriptionFeedFetcher& shared();
    // Tests: nullptr restores the default instance. Does not take ownership.
    static void setShared(SubscriptionFeedFetcher* fetcher);

private:
    // The body of a successful answer, or none.
    QCoro::Task<std::optional<QByteArray>> download(QUrl address);

    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_transferTimeout = kDefaultTransferTimeout;
    qint64 m_maxBodyBytes = kDefaultMaxBodyBytes;
};
