#pragma once

#include "foundation/replaceable_shared.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;

// Fetches the bytes behind a picture address (the user's profile picture).
class PictureDownloader {
public:
    virtual ~PictureDownloader() = default;
    // The answer's body, whatever its HTTP status; throws AppError when no answer came or the address
    // is no web address.
    virtual QCoro::Task<QByteArray> download(QUrl address) = 0;

    static PictureDownloader& shared();
    static void setShared(PictureDownloader* downloader);
};

// Over the network, with the platform's usual limit of 60 seconds without progress.
class NetworkPictureDownloader final : public PictureDownloader {
public:
    QCoro::Task<QByteArray> download(QUrl address) override;

private:
    QNetworkAccessManager& network();

    QPointer<QNetworkAccessManager> m_network;
};

inline PictureDownloader& PictureDownloader::shared() {
    return ReplaceableShared<PictureDownloader, NetworkPictureDownloader>::get();
}

inline void PictureDownloader::setShared(PictureDownloader* downloader) {
    ReplaceableShared<PictureDownloader, NetworkPictureDownloader>::set(downloader);
}
