/*
 * Checks the pieces of an OAuth sign-in with PKCE: random verifiers and states, the S256 challenge
 * derived from a verifier, and the Zoom authorize address that carries challenge and state. Random
 * output cannot be compared with fixed values, so it is tested by length, alphabet, freshness and
 * distribution; the challenge and the address have exact expected texts.
 */
#include "logic/pkce.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

#include <array>

#include <gtest/gtest.h>

namespace pkce_test {

namespace {

// The anchors make the whole text count, and "+" rejects an empty one, hence the exception for
// length 0 further down.
const QRegularExpression kUnreserved(QStringLiteral("^[A-Za-z0-9._~-]+$"));

TEST(Pkce, ChallengeOfRfc7636AppendixB) {
    EXPECT_EQ(Pkce::codeChallengeS256(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

// RFC 7636 allows verifiers of 43 to 128 characters, so 43 is the shortest valid length.
TEST(Pkce, VerifiersAndStatesAreFreshUnreservedTextsOfTheirLength) {
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString verifier = Pkce::makeCodeVerifier();
        EXPECT_EQ(verifier.size(), 43);
        EXPECT_TRUE(kUnreserved.match(verifier).hasMatch()) << verifier.toStdString();
        const QString state = Pkce::makeState();
        EXPECT_EQ(state.size(), 32);
        EXPECT_TRUE(kUnreserved.match(state).hasMatch()) << state.toStdString();
        seen.insert(verifier);
        seen.insert(state);
        // A challenge is always 43 characters (32 digest bytes) of the same set.
        const QString challenge = Pkce::codeChallengeS256(verifier);
        EXPECT_EQ(challenge.size(), 43);
        EXPECT_TRUE(kUnreserved.match(challenge).hasMatch());
    }
    // 50 rounds add two values each. A verifier and a state differ in length and cannot be equal,
    // so 100 means no repeat within either kind.
    EXPECT_EQ(seen.size(), 100) << "every value must be new";
}

TEST(PkceRandomString, HasItsLengthInTheUnreservedAlphabetAndIsFresh) {
    for (const qsizetype length : {0, 1, 32, 64, 200}) {
        const QString text = pkceRandomString(length);
        EXPECT_EQ(text.size(), length);
        EXPECT_TRUE(length == 0 || kUnreserved.match(text).hasMatch()) << text.toStdString();
    }
    // A negative length is treated like zero and gives an empty text.
    EXPECT_EQ(pkceRandomString(-1), QString());
    EXPECT_NE(pkceRandomString(64), pkceRandomString(64));
}

// Every character as likely as any other: a byte taken modulo 66 without redrawing would make the last
// eight characters ("4" to "9", "-" ... "~" come after 58) a quarter rarer than the rest.
TEST(PkceRandomString, DrawsEveryCharacterEquallyOften) {
    constexpr int kPerCharacter = 3000;
    // Gives 198,000 draws. With the plain modulo, 256 = 3 * 66 + 58, so the last eight characters
    // would get 3 of 256 byte values and the others 4: about 2,320 draws against 3,094.
    const QString text = pkceRandomString(66 * kPerCharacter);
    std::array<int, 128> counts{};
    for (const QChar character : text) {
        // The mask keeps the index inside the 128 counters whatever character comes.
        ++counts[character.unicode() & 0x7F];
    }
    // The tolerance is 360 draws, so 2,320 would fail while ordinary scatter passes.
    for (const char character : std::string_view(Pkce::kUnreservedAlphabet)) {
        // About 55 draws is one standard deviation; a quarter less is more than ten.
        EXPECT_NEAR(counts[character], kPerCharacter, kPerCharacter * 0.12) << character;
    }
}

// The redirect address has a query of its own. Its "?", "=" and "&" must be percent-encoded, or
// "y=2" would become a parameter of the authorize address.
TEST(ZoomAuthorizeURL, AsksForACodeWithTheChallengeAndStateInItsOrder) {
    const QUrl url = zoomAuthorizeURL(QUrl(QStringLiteral("https://zoom.example/oauth/authorize")),
                                      QStringLiteral("AbCdEfGhIjKlMnOpQrStUv"),
                                      QStringLiteral("https://relay.example/zoom/callback?x=1&y=2"),
                                      QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"),
                                      QStringLiteral("st~a.te"));
    // Compared as encoded text, because this pins both the order of the parameters and the
    // escaping.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral(
                  "https://zoom.example/oauth/authorize?response_type=code&client_id=AbCdEfGhIjKlMnOpQrStUv"
                  "&redirect_uri=https%3A%2F%2Frelay.example%2Fzoom%2Fcallback%3Fx%3D1%26y%3D2"
                  "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"
                  "&code_challenge_method=S256&state=st~a.te"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
              QStringLiteral("https://relay.example/zoom/callback?x=1&y=2"));
}

}  // namespace

}  // namespace pkce_test
