#pragma once

#include "logic/ics_feed.h"
#include "models/calendar_subscription.h"

#include "services/capped_download.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <optional>

// The validators of the last feed read, sent back so that an unchanged feed answers 304 without a body.
struct FeedValidators {
    QByteArray entityTag;
    QByteArray lastModified;
    bool operator==(const FeedValidators&) const = default;
};

// What one fetch of a subscription's feed gave.
struct SubscriptionFetch {
    enum class Outcome { read, unchanged, failed };
    Outcome outcome = Outcome::failed;
    ICSFeed feed;               // when read
    FeedValidators validators;  // when read: those of this answer
    QString failure;            // when failed: why, for the log
};

// Downloads the iCalendar feed of a subscription and reads its events. Never throws: a feed that cannot
// be fetched, or an answer that holds no calendar (a sign-in or error page sent as a success), is
// reported failed, with why; only a calendar is kept for readLastFeed. A body that is not UTF-8 is read in
// the charset its Content-Type names, else as Latin-1; that, and a feed whose events all fail to read, go to
// the sync log. Main thread; several fetches may run at once.
class SubscriptionFeedFetcher : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultTransferTimeout{20'000};
    static constexpr qint64 kDefaultMaxBodyBytes = 20 * 1024 * 1024;

    explicit SubscriptionFeedFetcher(QObject* parent = nullptr);
    ~SubscriptionFeedFetcher() override;

    // The feed's events (single ones in feed order, and its series), each with the calendar "sub::<id>",
    // the account "subscription" and the subscription's colour. With the validators of the feed read
    // last, the request is conditional, and a 304 answer is reported unchanged. The text of a feed read
    // is kept for readLastFeed.
    virtual QCoro::Task<SubscriptionFetch> fetchSubscription(CalendarSubscription subscription,
                                                             FeedValidators previous = {});

    // The address that is fetched: the subscription's normalized address when it is http or https
    // (a "webcal://" address becomes "https://"); none for any other scheme, so that no feed reads
    // local files or resources.
    [[nodiscard]] static std::optional<QUrl> feedAddress(const CalendarSubscription& subscription);

    // A feed that sends no data for this long fails.
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeout = timeout; }
    // A feed whose body grows beyond this fails.
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }

    // The events of the feed's text that the last successful fetch kept (SubscriptionFeedCache), read as a
    // fetch reads them; none when nothing was kept. For a start without the feed.
    QCoro::Task<std::optional<ICSFeed>> readLastFeed(CalendarSubscription subscription);

    static SubscriptionFeedFetcher& shared();
    // Tests: nullptr restores the default instance. Does not take ownership.
    static void setShared(SubscriptionFeedFetcher* fetcher);

private:
    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_transferTimeout = kDefaultTransferTimeout;
    qint64 m_maxBodyBytes = kDefaultMaxBodyBytes;
};
