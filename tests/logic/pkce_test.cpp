#include "logic/pkce.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QRegularExpression kUnreserved(QStringLiteral("^[A-Za-z0-9._~-]+$"));

TEST(Pkce, ChallengeOfRfc7636AppendixB) {
    EXPECT_EQ(Pkce::codeChallengeS256(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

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
    EXPECT_EQ(seen.size(), 100) << "every value must be new";
}

}  // namespace
