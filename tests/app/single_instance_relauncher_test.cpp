// An installed update hands the single-instance socket to the new copy and takes it back when the new
// copy never answers there.
#include "app/single_instance_relauncher.h"
#include "app/single_instance.h"

#include "support/await_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace single_instance_relauncher_test {

namespace {

using namespace std::chrono_literals;

TEST(SingleInstanceRelauncher, WaitsForTheNewCopyOnTheSocketAndTakesItBackOtherwise) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.socket"));
    SingleInstance ours;
    ASSERT_TRUE(ours.listen(path));
    SingleInstanceRelauncher relauncher;
    relauncher.setInstance(&ours, path);

    relauncher.stopListening();
    EXPECT_FALSE(ours.isListening());
    EXPECT_FALSE(awaitTask(relauncher.waitForAnswer(300ms)));  // nobody answers: not even ourselves

    {
        SingleInstance newCopy;  // a second launch now finds nobody and listens
        ASSERT_TRUE(newCopy.listen(path));
        EXPECT_TRUE(awaitTask(relauncher.waitForAnswer(5000ms)));
    }

    relauncher.listenAgain();
    EXPECT_TRUE(ours.isListening());
    SingleInstance another;
    EXPECT_FALSE(another.listen(path));  // ours answers there again
}

}  // namespace

}  // namespace single_instance_relauncher_test
