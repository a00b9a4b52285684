// Google's token endpoint answer to a code exchange or a renewal: what it gives is stored as the
// account's token record, and reads back from the keyring as it was.
#include "fuzz_target.h"
#include "services/calendar_api_error.h"
#include "services/google_oauth_manager.h"

DAYMOSAIC_FUZZ_TARGET(google_token_answer) {
    constexpr double kNowMilliseconds = 1'749'600'000'000.0;
    for (const bool readsTokenType : {true, false}) {
        readRefusing<CalendarAPIError>([&] {
            const OAuthToken token =
                GoogleOAuthManager::decodeTokenAnswer(input, kNowMilliseconds, readsTokenType);
            if (decodeTokenRecord(encodeTokenRecord(token)) != token) {
                qFatal("google_token_answer: the token does not read back as it was stored");
            }
        });
    }
}
