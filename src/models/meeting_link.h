#pragma once

#include "foundation/color_text.h"
#include "foundation/record_coding.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Video-meeting services, in the order in which the texts of an event are searched.
enum class MeetingProvider {
    zoom,
    googleMeet,
    teams,
    webex,
};

[[nodiscard]] QString toRaw(MeetingProvider provider);
template <>
std::optional<MeetingProvider> fromRaw<MeetingProvider>(const QString& raw);
[[nodiscard]] size_t qHash(MeetingProvider provider, size_t seed = 0);
[[nodiscard]] const QList<MeetingProvider>& allMeetingProviders();

// The service a conference address belongs to, by host name, ignoring case.
[[nodiscard]] std::optional<MeetingProvider> meetingProviderForURLText(const QString& text);
// The colour of the provider's badge.
[[nodiscard]] RgbColor brandColor(MeetingProvider provider);
// The service's own name, the same in every language.
[[nodiscard]] QString providerName(MeetingProvider provider);

// The video meeting of an event.
struct MeetingLink {
    MeetingProvider provider = MeetingProvider::zoom;
    QUrl url;

    bool operator==(const MeetingLink&) const = default;

    // The event's conference address when it is a web address (classified by host, else taken as a
    // Google Meet); otherwise the first link found in the notes and then the place, searching one
    // provider after the other.
    [[nodiscard]] static std::optional<MeetingLink> detect(const std::optional<QString>& description,
                                                           const std::optional<QString>& location,
                                                           const std::optional<QString>& conferenceUrl);

    // The meeting number of a Zoom link: the path piece after the first "j" or "w" piece.
    [[nodiscard]] std::optional<QString> zoomMeetingId() const;
};

[[nodiscard]] size_t qHash(const MeetingLink& link, size_t seed = 0);
