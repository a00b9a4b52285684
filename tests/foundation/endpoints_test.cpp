/*
 * Checks how the root address of a service is chosen: a non-empty environment variable named after
 * the endpoint replaces the built-in root, and secureRoot() gives a root only if its scheme and
 * host qualify. The variable belongs to the whole process, so the tests that set it unset it at
 * their end.
 */
#include "foundation/endpoints.h"

#include <gtest/gtest.h>

namespace endpoints_test {

namespace {

const Endpoint kExample{QStringLiteral("EXAMPLE"), QStringLiteral("https://api.example.com/v3")};

TEST(Endpoints, DefaultRootWithoutOverride) {
    qunsetenv("DAYMOSAIC_EXAMPLE_URL");
    EXPECT_EQ(Endpoints::root(kExample), QUrl(QStringLiteral("https://api.example.com/v3")));
    EXPECT_EQ(Endpoints::url(kExample, QStringLiteral("/calendars/x")),
              QUrl(QStringLiteral("https://api.example.com/v3/calendars/x")));
}

TEST(Endpoints, OverrideReplacesTheWholeRoot) {
    // This root ends in a slash and the path below has none, while the test above has it the other
    // way round; both must join with exactly one slash.
    qputenv("DAYMOSAIC_EXAMPLE_URL", "http://127.0.0.1:4321/prefix/");
    EXPECT_EQ(Endpoints::url(kExample, QStringLiteral("events")),
              QUrl(QStringLiteral("http://127.0.0.1:4321/prefix/events")));
    // An empty value counts as no override.
    qputenv("DAYMOSAIC_EXAMPLE_URL", "");
    EXPECT_EQ(Endpoints::root(kExample), QUrl(QStringLiteral("https://api.example.com/v3")));
    qunsetenv("DAYMOSAIC_EXAMPLE_URL");
}

TEST(Endpoints, CredentialsGoOnlyToHttpsOrALoopbackHost) {
    const struct {
        const char* root;
        bool accepted;
    } cases[] = {
        {"https://book.example.com", true},
        {"http://127.0.0.1:4321", true},
        {"http://[::1]:4321/prefix", true},
        {"http://localhost:80", true},
        {"http://book.example.com", false},
        {"ftp://book.example.com", false},
        {"", false},
        {"https://", false},
    };
    for (const auto& c : cases) {
        qputenv("DAYMOSAIC_EXAMPLE_URL", c.root);
        const std::optional<QUrl> root =
            Endpoints::secureRoot(Endpoint{QStringLiteral("EXAMPLE"), QString()});
        EXPECT_EQ(root.has_value(), c.accepted) << c.root;
        if (root) {
            EXPECT_EQ(*root, QUrl(QString::fromLatin1(c.root)));
        }
    }
    qunsetenv("DAYMOSAIC_EXAMPLE_URL");
    // The booking service's row: a build without a root has none.
    EXPECT_EQ(bookingEndpoint().name, QStringLiteral("BOOKING"));
    EXPECT_EQ(Endpoints::overrideVariable(bookingEndpoint()), QStringLiteral("DAYMOSAIC_BOOKING_URL"));
}

}  // namespace

}  // namespace endpoints_test
