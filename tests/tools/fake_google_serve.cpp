// The fake Google server as a program of its own, for trying the application by hand against it:
//
//   fake_google_serve [--user EMAIL] [--zone ZONE] [--seed EVENTS.json] [--env FILE]
//
// It serves Google's sign-in, token, user-info and Calendar endpoints on 127.0.0.1 for one user whose
// consent is given at once, and writes to FILE (or prints) the environment that points the application at
// it: the DAYMOSAIC_GOOGLE_*_URL variables and the OAuth client to put into the settings. EVENTS.json is a
// list of event resources for the user's primary calendar, stored as an insert would store them.
//
// A second server on its own port, named in the environment file as FAKE_GOOGLE_CONTROL, stands for the
// user's other devices and shows what Google holds:
//   GET  /events                 every stored record of the primary calendar
//   POST /change?id=ID           a change of that record made elsewhere (the body: the fields)
//   POST /delete?id=ID           a deletion made elsewhere
//   POST /fail?method=M&path=P&status=S[&reason=R][&times=N]   the next matching requests are refused
//                                with S in Google's error shape (with the reason R, such as a 403's
//                                "rateLimitExceeded" or "requiredAccessLevel")
#include "support/fake_google_server.h"
#include "support/fake_http_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>

namespace {

ScriptedResponse textAnswer(int status, const QByteArray& text) {
    ScriptedResponse response;
    response.status = status;
    response.body = text;
    response.contentType = "text/plain; charset=utf-8";
    return response;
}

std::optional<ScriptedResponse> control(FakeGoogleServer& google, const QString& user,
                                        const RecordedRequest& request) {
    const QString id = request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    if (request.method == "GET" && request.path == QLatin1String("/events")) {
        QJsonArray events;
        for (const QJsonObject& event : google.storedEvents(user, user)) {
            events.append(event);
        }
        ScriptedResponse response;
        response.body = QJsonDocument(events).toJson(QJsonDocument::Indented);
        return response;
    }
    if (request.method == "POST" && request.path == QLatin1String("/change") && !id.isEmpty()) {
        google.changeAsAnotherDevice(user, user, id, QJsonDocument::fromJson(request.body).object());
        return textAnswer(200, "changed\n");
    }
    if (request.method == "POST" && request.path == QLatin1String("/delete") && !id.isEmpty()) {
        google.deleteAsAnotherDevice(user, user, id);
        return textAnswer(200, "deleted\n");
    }
    if (request.method == "POST" && request.path == QLatin1String("/fail")) {
        const auto value = [&request](const char* name) {
            return request.query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
        };
        bool timesRead = false;
        const int times = value("times").toInt(&timesRead);
        const int status = value("status").toInt();
        const QString reason = value("reason");
        fake_google::GoogleError error = status == 403 && !reason.isEmpty()
                                             ? fake_google::forbidden(reason)
                                             : fake_google::standardError(status);
        if (!reason.isEmpty()) {
            error.reason = reason;
        }
        google.failNext(GoogleRequestMatch::to(value("method").toLatin1(), value("path")), error,
                        timesRead ? times : 1);
        return textAnswer(200, "armed\n");
    }
    return textAnswer(404, "unknown control request\n");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("The signing-in user."),
                                        QStringLiteral("email"), QStringLiteral("me@example.com"));
    const QCommandLineOption zoneOption(QStringLiteral("zone"), QStringLiteral("The calendar's time zone."),
                                        QStringLiteral("zone"), QStringLiteral("Asia/Tokyo"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Events to store first."),
                                        QStringLiteral("file"));
    const QCommandLineOption envOption(
        QStringLiteral("env"), QStringLiteral("Where to write the environment."), QStringLiteral("file"));
    parser.addOptions({userOption, zoneOption, seedOption, envOption});
    parser.process(app);
    const QString user = parser.value(userOption);

    FakeGoogleServer google;
    google.addAccount(user, QStringLiteral("not-signed-in-yet"), parser.value(zoneOption));
    google.oauth().addUser(
        {user, QStringLiteral("Trial User"), QStringLiteral("Trial"), QStringLiteral("User"), std::nullopt});
    google.oauth().setSigningInUser(user);
    if (parser.isSet(seedOption)) {
        QFile seed(parser.value(seedOption));
        if (!seed.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(seed.fileName()));
            return 2;
        }
        for (const QJsonValue& event : QJsonDocument::fromJson(seed.readAll()).array()) {
            google.addEvent(user, user, event.toObject());
        }
    }

    FakeHttpServer controlServer;
    controlServer.setHandler(
        [&google, &user](const RecordedRequest& request) { return control(google, user, request); });

    QString environment;
    QTextStream out(&environment);
    out << "export DAYMOSAIC_GOOGLE_ACCOUNTS_URL=" << google.url() << "\n"
        << "export DAYMOSAIC_GOOGLE_OAUTH2_URL=" << google.url() << "\n"
        << "export DAYMOSAIC_GOOGLE_APIS_URL=" << google.url() << "\n"
        << "export DAYMOSAIC_GOOGLE_CALENDAR_URL=" << google.apiRoot() << "\n"
        << "export FAKE_GOOGLE_CONTROL=" << controlServer.url() << "\n"
        << "export FAKE_GOOGLE_CLIENT_ID=" << FakeGoogleOAuth::kClientId << "\n"
        << "export FAKE_GOOGLE_CLIENT_SECRET=" << FakeGoogleOAuth::kClientSecret << "\n";
    out.flush();
    if (parser.isSet(envOption)) {
        QFile file(parser.value(envOption));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 2;
        }
        file.write(environment.toUtf8());
    } else {
        std::fputs(environment.toUtf8().constData(), stdout);
        std::fflush(stdout);
    }
    return app.exec();
}
