#include "foundation/endpoints.h"

#include <gtest/gtest.h>

namespace {

const Endpoint kExample{QStringLiteral("EXAMPLE"), QStringLiteral("https://api.example.com/v3")};

TEST(Endpoints, DefaultRootWithoutOverride) {
    qunsetenv("DAYMOSAIC_EXAMPLE_URL");
    EXPECT_EQ(Endpoints::root(kExample), QUrl(QStringLiteral("https://api.example.com/v3")));
    EXPECT_EQ(Endpoints::url(kExample, QStringLiteral("/calendars/x")),
              QUrl(QStringLiteral("https://api.example.com/v3/calendars/x")));
}

TEST(Endpoints, OverrideReplacesTheWholeRoot) {
    qputenv("DAYMOSAIC_EXAMPLE_URL", "http://127.0.0.1:4321/prefix/");
    EXPECT_EQ(Endpoints::url(kExample, QStringLiteral("events")),
              QUrl(QStringLiteral("http://127.0.0.1:4321/prefix/events")));
    qputenv("DAYMOSAIC_EXAMPLE_URL", "");
    EXPECT_EQ(Endpoints::root(kExample), QUrl(QStringLiteral("https://api.example.com/v3")));
    qunsetenv("DAYMOSAIC_EXAMPLE_URL");
}

}  // namespace
