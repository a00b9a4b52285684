// The engine modules opened by a program linked as the application is: each opens from its folder and
// works; from a folder without them every engine is missing and nothing fails.

#include "support/patience.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace optional_engines_test {

namespace {

QString probeOutput(const QString& engineFolder, const QString& pdf) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DAYMOSAIC_ENGINE_DIR"), engineFolder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(DAYMOSAIC_ENGINE_PROBE), {pdf});
    EXPECT_TRUE(probe.waitForFinished(kTestPatienceMs));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    return QString::fromUtf8(probe.readAllStandardOutput());
}

TEST(OptionalEngines, EachEngineOpensFromItsFolderAndNoneFromAnEmptyOne) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("two-pages.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("April 24 Field trip"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("May 1"));
    }
    EXPECT_EQ(probeOutput(QStringLiteral(DAYMOSAIC_BUILT_ENGINES), pdf),
              QStringLiteral("documents 2\ndictation\nvideo\ncharts\n"));
    EXPECT_EQ(probeOutput(dir.path(), pdf), QString()) << "a folder without the modules";
}

}  // namespace

}  // namespace optional_engines_test
