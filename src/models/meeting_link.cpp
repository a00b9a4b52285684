#include "models/meeting_link.h"

#include "logic/web_page_address.h"
#include "models/value_hash.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kZoomHost = QStringLiteral("zoom.us");
const QString kGoogleMeetHost = QStringLiteral("meet.google.com");
const QString kTeamsHost = QStringLiteral("teams.microsoft.com");
const QString kTeamsHostWithoutTopLevelDomain = QStringLiteral("teams.microsoft");
const QString kWebexHost = QStringLiteral("webex.com");

// The address text after "/": anything up to white space, quotes, angle brackets or the closing
// brackets that Japanese text puts around a link.
const QString kPathPattern = QStringLiteral("/[^\\s\"'<>）】]+");
const QString kSubdomainsPattern = QStringLiteral("[A-Za-z0-9.\\-]*");

const QRegularExpression& addressPattern(MeetingProvider provider) {
    static const auto make = [](const QString& host) {
        return QRegularExpression(QStringLiteral("https?://") + host + kPathPattern,
                                  QRegularExpression::UseUnicodePropertiesOption);
    };
    static const QRegularExpression zoom = make(kSubdomainsPattern + QRegularExpression::escape(kZoomHost));
    static const QRegularExpression googleMeet = make(QRegularExpression::escape(kGoogleMeetHost));
    static const QRegularExpression teams = make(QRegularExpression::escape(kTeamsHost));
    static const QRegularExpression webex = make(kSubdomainsPattern + QRegularExpression::escape(kWebexHost));
    switch (provider) {
        case MeetingProvider::zoom:
            return zoom;
        case MeetingProvider::googleMeet:
            return googleMeet;
        case MeetingProvider::teams:
            return teams;
        case MeetingProvider::webex:
            break;
    }
    return webex;
}

// Whether a text reads as an address at all. Tolerant, like the links that mail and chat programs
// make clickable: characters that are not allowed in an address are encoded rather than refused.
std::optional<QUrl> readAddress(const QString& text) {
    const QUrl url(text);
    if (text.isEmpty() || !url.isValid()) {
        return std::nullopt;
    }
    return url;
}

}  // namespace

QString toRaw(MeetingProvider provider) {
    switch (provider) {
        case MeetingProvider::zoom:
            return QStringLiteral("zoom");
        case MeetingProvider::googleMeet:
            return QStringLiteral("googleMeet");
        case MeetingProvider::teams:
            return QStringLiteral("teams");
        case MeetingProvider::webex:
            return QStringLiteral("webex");
    }
    return {};
}

const QList<MeetingProvider>& allMeetingProviders() {
    static const QList<MeetingProvider> providers{MeetingProvider::zoom, MeetingProvider::googleMeet,
                                                  MeetingProvider::teams, MeetingProvider::webex};
    return providers;
}

template <>
std::optional<MeetingProvider> fromRaw<MeetingProvider>(const QString& raw) {
    for (const MeetingProvider provider : allMeetingProviders()) {
        if (toRaw(provider) == raw) {
            return provider;
        }
    }
    return std::nullopt;
}

size_t qHash(MeetingProvider provider, size_t seed) {
    return qHash(toRaw(provider), seed);
}

std::optional<MeetingProvider> meetingProviderForURLText(const QString& text) {
    const QString lowered = text.toLower();
    if (lowered.contains(kGoogleMeetHost)) {
        return MeetingProvider::googleMeet;
    }
    if (lowered.contains(kZoomHost)) {
        return MeetingProvider::zoom;
    }
    if (lowered.contains(kTeamsHostWithoutTopLevelDomain)) {
        return MeetingProvider::teams;
    }
    if (lowered.contains(kWebexHost)) {
        return MeetingProvider::webex;
    }
    return std::nullopt;
}

RgbColor brandColor(MeetingProvider provider) {
    switch (provider) {
        case MeetingProvider::zoom:
            return RgbColor{0.18, 0.55, 1.0, 1};
        case MeetingProvider::googleMeet:
            return RgbColor{0.0, 0.53, 0.18, 1};
        case MeetingProvider::teams:
            return RgbColor{0.32, 0.31, 0.79, 1};
        case MeetingProvider::webex:
            break;
    }
    return RgbColor{0.0, 0.68, 0.6, 1};
}

QString providerName(MeetingProvider provider) {
    switch (provider) {
        case MeetingProvider::zoom:
            return QStringLiteral("Zoom");
        case MeetingProvider::googleMeet:
            return QStringLiteral("Google Meet");
        case MeetingProvider::teams:
            return QStringLiteral("Teams");
        case MeetingProvider::webex:
            break;
    }
    return QStringLiteral("Webex");
}

std::optional<MeetingLink> MeetingLink::detect(const std::optional<QString>& description,
                                               const std::optional<QString>& location,
                                               const std::optional<QString>& conferenceUrl) {
    if (conferenceUrl) {
        // An organiser's conference address may name any scheme; only a web address is a meeting link.
        if (const std::optional<QUrl> url = readAddress(*conferenceUrl); url && isWebLink(*url)) {
            return MeetingLink{
                meetingProviderForURLText(*conferenceUrl).value_or(MeetingProvider::googleMeet), *url};
        }
    }
    QStringList texts;
    if (description) {
        texts.append(*description);
    }
    if (location) {
        texts.append(*location);
    }
    const QString joined = texts.join(u' ');
    if (joined.isEmpty()) {
        return std::nullopt;
    }
    for (const MeetingProvider provider : allMeetingProviders()) {
        const QRegularExpressionMatch match = addressPattern(provider).match(joined);
        if (!match.hasMatch()) {
            continue;
        }
        if (const std::optional<QUrl> url = readAddress(match.captured(0))) {
            return MeetingLink{provider, *url};
        }
    }
    return std::nullopt;
}

std::optional<QString> MeetingLink::zoomMeetingId() const {
    if (provider != MeetingProvider::zoom) {
        return std::nullopt;
    }
    const QStringList pieces = url.path().split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i] != QStringLiteral("j") && pieces[i] != QStringLiteral("w")) {
            continue;
        }
        if (i + 1 >= pieces.size()) {
            return std::nullopt;
        }
        const QString& number = pieces[i + 1];
        const QList<uint> characters = number.toUcs4();
        const bool allNumeric =
            !characters.isEmpty() &&
            std::all_of(characters.cbegin(), characters.cend(), [](uint c) { return QChar::isNumber(c); });
        return allNumeric ? std::optional<QString>(number) : std::nullopt;
    }
    return std::nullopt;
}

size_t qHash(const MeetingLink& link, size_t seed) {
    return ValueHasher(seed).add(link.provider).add(link.url).result();
}
