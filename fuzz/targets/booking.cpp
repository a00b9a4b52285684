// The booking service's answers to its four requests.
#include "fuzz_target.h"
#include "services/booking_link_service.h"

DAYMOSAIC_FUZZ_TARGET(booking) {
    decodeEachRefusing<BookingError>(
        input, &BookingLinkService::decodeRegisterResponse, &BookingLinkService::decodeLinkResponse,
        &BookingLinkService::decodeCalendarsResponse, &BookingLinkService::decodeLinksResponse);
}
