#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// An X server of the test's own (Xvfb, on a display number it picks itself among the free ones, since
// other test runs start servers too), with xdotool to type on it. Ended with the object, or with the test
// process when that dies.
class PrivateXServer {
public:
    // A running server with one screen of `screenSize`; nullptr with the reason in `whyNot` when it
    // cannot run here.
    static std::unique_ptr<PrivateXServer> start(QString* whyNot, QSize screenSize = QSize(1280, 800));
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":<number>".
    [[nodiscard]] const QByteArray& displayName() const { return m_displayName; }
    // Runs xdotool on this display with the arguments ("key", "ctrl+alt+space"); true when it succeeded.
    bool xdotool(const QStringList& arguments) const;
    // The same, with what it printed; nullopt when it failed.
    [[nodiscard]] std::optional<QString> xdotoolOutput(const QStringList& arguments) const;

private:
    PrivateXServer() = default;

    std::unique_ptr<QProcess> m_server;
    QByteArray m_displayName;
};

// Starts a private X server (of the screen size given after the variable, if any) into `variable` or
// ends the test: CI must run these tests, so there it fails; elsewhere a machine without Xvfb or
// xdotool skips with the reason.
#define START_PRIVATE_X_SERVER_OR_SKIP(variable, ...)                                         \
    std::unique_ptr<PrivateXServer> variable;                                                 \
    do {                                                                                      \
        QString whyNot;                                                                       \
        variable = PrivateXServer::start(&whyNot __VA_OPT__(, ) __VA_ARGS__);                 \
        if (!variable) {                                                                      \
            if (qEnvironmentVariable("CI") == QLatin1String("true")) {                        \
                FAIL() << "the private X server could not start: " << whyNot.toStdString();   \
            }                                                                                 \
            GTEST_SKIP() << "the private X server could not start: " << whyNot.toStdString(); \
        }                                                                                     \
    } while (false)
