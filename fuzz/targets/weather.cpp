// The forecast service's answer.
#include "fuzz_target.h"
#include "services/feed_errors.h"
#include "services/feed_providers.h"

DAYMOSAIC_FUZZ_TARGET(weather) {
    // A fixed moment, not the clock's, is passed in, so that a replayed input meets the same
    // `now`.
    static const QDateTime now(QDate(2025, 6, 11), QTime(5, 30), Qt::UTC);
    try {
        (void)OpenMeteoProvider::decodeForecast(input, now);
    } catch (const FeedDecodingError&) {
    }
}
