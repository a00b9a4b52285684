// The booking service's answers to its four requests.
#include "fuzz_target.h"
#include "services/booking_link_service.h"

DAYMOSAIC_FUZZ_TARGET(booking) {
    try {
        (void)BookingLinkService::decodeRegisterResponse(input);
    } catch (const BookingError&) {
    }
    try {
        (void)BookingLinkService::decodeLinkResponse(input);
    } catch (const BookingError&) {
    }
    try {
        (void)BookingLinkService::decodeCalendarsResponse(input);
    } catch (const BookingError&) {
    }
    try {
        (void)BookingLinkService::decodeLinksResponse(input);
    } catch (const BookingError&) {
    }
}
