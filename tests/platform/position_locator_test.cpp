// The one-shot locator over a scripted position source: a fix, an error, no source, silence, a fix
// after the wait, and two callers sharing one request.
#include "platform/position_locator.h"
#include "support/await_task.h"
#include "support/fake_position_source.h"
#include "support/patience.h"

#include <QTest>

#include <gtest/gtest.h>

namespace position_locator_test {

namespace {

using Script = FakePositionSource::Script;
using Answer = Script::Answer;
constexpr std::chrono::milliseconds kWait{200};

struct Scripted {
    std::shared_ptr<FakePositionSource::Log> log = std::make_shared<FakePositionSource::Log>();
    PositionLocator locator;
    explicit Scripted(Script script) : locator(FakePositionSource::factory(script, log), kWait) {}
};

TEST(PositionLocator, AnswersWithTheFixOrNothing) {
    struct Case {
        const char* name;
        Script script;
        std::optional<Coordinate> expected;
    };
    const Case cases[] = {
        {"a fix", {Answer::fix, 43.0621, 141.3544, 10}, Coordinate{43.0621, 141.3544}},
        {"an error (refused, no service)", {Answer::error, 0, 0, 10}, std::nullopt},
        {"silence until the wait ends", {Answer::silence}, std::nullopt},
        {"a fix after the wait", {Answer::fix, 1, 2, int(kWait.count()) * 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        Scripted scripted(c.script);
        EXPECT_EQ(awaitTask(scripted.locator.current()), c.expected) << c.name;
        EXPECT_EQ(scripted.log->requests, 1) << c.name;
        EXPECT_EQ(scripted.log->stops, 1) << c.name;  // the source stops once answered
    }
}

TEST(PositionLocator, WithoutASourceAnswersNothingAtOnce) {
    // Waiting out the ten minutes would exceed the test's patience: an answer at all is an answer at once.
    PositionLocator locator([](QObject*) -> QGeoPositionInfoSource* { return nullptr; },
                            std::chrono::minutes(10));
    EXPECT_EQ(awaitTask(locator.current()), std::nullopt);
}

TEST(PositionLocator, ALateFixIsDroppedAndTheNextRequestAsksAgain) {
    Scripted scripted({Answer::fix, 1, 2, int(kWait.count()) * 2});
    EXPECT_EQ(awaitTask(scripted.locator.current()), std::nullopt);
    // The late fix comes, or its source is gone and it never can.
    const std::shared_ptr<FakePositionSource::Log> log = scripted.log;
    ASSERT_TRUE(
        QTest::qWaitFor([&log] { return log->answers == 1 || log->sourcesGone == 1; }, kTestPatienceMs));
    EXPECT_EQ(scripted.log->sourcesMade, 1);
    EXPECT_EQ(awaitTask(scripted.locator.current()), std::nullopt);
    EXPECT_EQ(scripted.log->sourcesMade, 2);
}

TEST(PositionLocator, CallersWhileOneWaitsShareItsAnswer) {
    Scripted scripted({Answer::fix, 35.1, 139.2, 50});
    std::vector<QCoro::Task<std::optional<Coordinate>>> waiting;
    waiting.push_back(scripted.locator.current());
    waiting.push_back(scripted.locator.current());
    for (auto& task : waiting) {
        EXPECT_EQ(awaitTask(std::move(task)), (Coordinate{35.1, 139.2}));
    }
    EXPECT_EQ(scripted.log->sourcesMade, 1);
    EXPECT_EQ(scripted.log->requests, 1);
}

TEST(PositionLocator, ARequestOutlivesTheLocator) {
    auto log = std::make_shared<FakePositionSource::Log>();
    auto locator =
        std::make_unique<PositionLocator>(FakePositionSource::factory({Answer::fix, 5, 6, 50}, log), kWait);
    QCoro::Task<std::optional<Coordinate>> waiting = locator->current();
    locator.reset();
    EXPECT_EQ(awaitTask(std::move(waiting)), (Coordinate{5, 6}));
}

}  // namespace

}  // namespace position_locator_test
