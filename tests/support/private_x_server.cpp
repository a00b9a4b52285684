#include "support/private_x_server.h"

#include "support/child_process.h"
#include "support/patience.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <signal.h>

std::unique_ptr<PrivateXServer> PrivateXServer::start(QString* whyNot, QSize screenSize) {
    for (const char* program : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            *whyNot =
                QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QLatin1String(program));
            return nullptr;
        }
    }
    std::unique_ptr<PrivateXServer> server(new PrivateXServer);
    server->m_server = std::make_unique<QProcess>();
    QProcess& process = *server->m_server;
    process.setChildProcessModifier(endWithParent);
    process.setStandardErrorFile(QProcess::nullDevice());
    // -displayfd: the server takes the first free display number and writes it to that descriptor once
    // it accepts connections.
    process.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height())});
    if (!process.waitForStarted(kTestPatienceMs)) {
        *whyNot = QStringLiteral("Xvfb did not start: ") + process.errorString();
        return nullptr;
    }
    QByteArray printed;
    const QDeadlineTimer deadline(kTestPatienceMs);
    while (!printed.contains('\n') && !deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        printed += process.readAllStandardOutput();
    }
    const QByteArray number = printed.left(printed.indexOf('\n')).trimmed();
    if (number.isEmpty()) {
        *whyNot = QStringLiteral("Xvfb printed no display number");
        return nullptr;
    }
    server->m_displayName = ':' + number;
    return server;
}

PrivateXServer::~PrivateXServer() {
    if (m_server && m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        if (!m_server->waitForFinished(5000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
}

bool PrivateXServer::xdotool(const QStringList& arguments) const {
    return xdotoolOutput(arguments).has_value();
}

std::optional<QString> PrivateXServer::xdotoolOutput(const QStringList& arguments) const {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_displayName));
    tool.setProcessEnvironment(environment);
    tool.setChildProcessModifier(endWithParent);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(kTestPatienceMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}
