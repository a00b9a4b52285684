// Zoom's answers: a created meeting (the meeting number shown as people read it), and the stored
// server-to-server credentials, which read back the same after a write.
#include "fuzz_target.h"
#include "services/zoom_service.h"

DAYMOSAIC_FUZZ_TARGET(zoom) {
    try {
        const ZoomMeeting meeting = parseMeetingResponse(input);
        (void)formatZoomMeetingID(meeting.meetingID);
    } catch (const ZoomError&) {
    }
    const std::optional<ZoomCredentials> credentials = decodeZoomCredentials(input);
    if (credentials && decodeZoomCredentials(encodeZoomCredentials(*credentials)) != credentials) {
        qFatal("zoom: credentials do not read back as they were written");
    }
}
