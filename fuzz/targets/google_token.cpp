// A Google account's token record as the keyring holds it; what reads back is written the same again.
#include "fuzz_target.h"
#include "services/oauth_token.h"

DAYMOSAIC_FUZZ_TARGET(google_token) {
    const std::optional<OAuthToken> token = decodeTokenRecord(input);
    if (token && decodeTokenRecord(encodeTokenRecord(*token)) != token) {
        qFatal("google_token: a record does not read back as it was written");
    }
}
