// The seed corpus and every saved finding of each fuzz target, read through the target's own entry point:
// a finding that was mended stays mended. A fault aborts (sanitizers, or the target's own checks).
#include "fuzz_target.h"
#include "support/source_tree.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QStringList savedInputs(const QString& folder) {
    QStringList paths;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        paths.append(files.next());
    }
    paths.sort();
    return paths;
}

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplay, SeedsAndFindingsReadWithoutFault) {
    const FuzzTarget target = GetParam();
    const QString name = QString::fromLatin1(target.name);
    const QStringList seeds = savedInputs(sourceTreePath(QStringLiteral("fuzz/corpus/") + name));
    EXPECT_FALSE(seeds.isEmpty()) << "no seed corpus under fuzz/corpus/" << target.name;
    const QStringList findings = savedInputs(sourceTreePath(QStringLiteral("fuzz/findings/") + name));
    for (const QString& path : seeds + findings) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        target.entry(file.readAll());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzzTargets()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
