#include "services/zoom_service.h"

#include "foundation/replaceable_shared.h"
#include "foundation/text_chooser.h"
#include "services/http_answer.h"
#include "services/network_zoom_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>

using SharedZoomService = ReplaceableShared<ZoomService, NetworkZoomService>;

ZoomService& ZoomService::shared() {
    return SharedZoomService::get();
}

void ZoomService::setShared(ZoomService* service) {
    SharedZoomService::set(service);
}

// --- Errors ---------------------------------------------------------------------------------------------

ZoomError::ZoomError(Kind kind, int status, QString text, QString japanese, QString english,
                     QList<FormatArg> arguments)
    : AppError(std::move(japanese), std::move(english), std::move(arguments)),
      m_kind(kind),
      m_status(status),
      m_text(std::move(text)) {}

ZoomError ZoomError::http(int status, const QString& text) {
    return {Kind::http,
            status,
            text,
            QStringLiteral("Zoom APIエラー(%1$d): %2$@"),
            QStringLiteral("Zoom API error (%1$d): %2$@"),
            {status, text}};
}

ZoomError ZoomError::decode(const QString& text) {
    return {Kind::decode,
            0,
            text,
            QStringLiteral("Zoom レスポンス解析エラー: %@"),
            QStringLiteral("Zoom response could not be read: %@"),
            {text}};
}

ZoomError ZoomError::notConfigured() {
    return {Kind::notConfigured,
            0,
            {},
            QStringLiteral("Zoom が設定されていません。設定 > Zoom で認証情報を登録してください。"),
            QStringLiteral("Zoom is not set up. Add your credentials under Settings > Zoom."),
            {}};
}

ZoomError ZoomError::noRelay() {
    return {Kind::noRelay,
            0,
            {},
            QStringLiteral(
                "このビルドには Zoom のサインイン用サービスがありません。認証情報を手で登録してください。"),
            QStringLiteral("This build has no Zoom sign-in service. Register credentials by hand instead."),
            {}};
}

bool isZoomConnectionLostError(const std::exception_ptr& error) {
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const ZoomError& zoomError) {
        if (zoomError.kind() == ZoomError::Kind::notConfigured) {
            return true;
        }
        if (zoomError.kind() != ZoomError::Kind::http ||
            (zoomError.status() != 400 && zoomError.status() != 401)) {
            return false;
        }
        const QString text = zoomError.text().toLower();
        return text.contains(QLatin1String("invalid_grant")) ||
               text.contains(QLatin1String("invalid token")) ||
               text.contains(QLatin1String("invalid access token"));
    } catch (...) {
        return false;
    }
}

// --- Stored credentials ---------------------------------------------------------------------------------

QByteArray encodeZoomCredentials(const ZoomCredentials& credentials) {
    const QJsonObject object{{QStringLiteral("accountId"), credentials.accountId},
                             {QStringLiteral("clientId"), credentials.clientId},
                             {QStringLiteral("clientSecret"), credentials.clientSecret}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ZoomCredentials> decodeZoomCredentials(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue accountId = object.value(QStringLiteral("accountId"));
    const QJsonValue clientId = object.value(QStringLiteral("clientId"));
    const QJsonValue clientSecret = object.value(QStringLiteral("clientSecret"));
    if (!accountId.isString() || !clientId.isString() || !clientSecret.isString()) {
        return std::nullopt;
    }
    return ZoomCredentials{accountId.toString(), clientId.toString(), clientSecret.toString()};
}

// --- Meetings as text -----------------------------------------------------------------------------------

namespace {

// A JSON number that is a whole number within 64 bits; nothing for any other value (a text, a fraction).
std::optional<qint64> jsonInteger(const QJsonValue& value) {
    const QVariant variant = value.toVariant();
    if (variant.typeId() != QMetaType::LongLong) {
        return std::nullopt;
    }
    return variant.toLongLong();
}

}  // namespace

ZoomMeeting parseMeetingResponse(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object();
    const QJsonValue joinURL = object.value(QStringLiteral("join_url"));
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue password = object.value(QStringLiteral("password"));
    const std::optional<qint64> number = jsonInteger(id);
    const bool readable = document.isObject() && (joinURL.isUndefined() || joinURL.isString()) &&
                          (id.isUndefined() || number) && (password.isUndefined() || password.isString());
    if (!readable) {
        throw ZoomError::decode(utf8TextOrEmpty(body));
    }
    if (joinURL.isUndefined()) {
        throw ZoomError::decode(
            L(QStringLiteral("join_url がありません"), QStringLiteral("The response had no join_url")));
    }
    ZoomMeeting meeting{joinURL.toString(), number ? QString::number(*number) : QString(), std::nullopt};
    if (password.isString()) {
        meeting.passcode = password.toString();
    }
    return meeting;
}

QString formatZoomMeetingID(const QString& meetingID) {
    QString digits;
    for (const QChar character : meetingID) {
        if (character.isDigit()) {
            digits.append(character);
        }
    }
    if (digits.size() <= 9) {
        return meetingID;
    }
    return digits.left(3) + QLatin1Char(' ') + digits.mid(3, 4) + QLatin1Char(' ') + digits.mid(7);
}

QString zoomJoinText(const ZoomMeeting& meeting) {
    QString text = LfPlain(QStringLiteral("Zoomミーティングに参加する\n%@"),
                           QStringLiteral("Join the Zoom meeting\n%@"), meeting.joinURL);
    if (!meeting.meetingID.isEmpty()) {
        text += LfPlain(QStringLiteral("\n\nミーティングID: %@"), QStringLiteral("\n\nMeeting ID: %@"),
                        formatZoomMeetingID(meeting.meetingID));
    }
    if (meeting.passcode && !meeting.passcode->isEmpty()) {
        text +=
            LfPlain(QStringLiteral("\nパスコード: %@"), QStringLiteral("\nPasscode: %@"), *meeting.passcode);
    }
    return text;
}

QString zoomInvitationText(const ZoomMeeting& meeting, const std::optional<QString>& notes) {
    const QString join = zoomJoinText(meeting);
    if (!notes || notes->trimmed().isEmpty()) {
        return join;
    }
    return *notes + QStringLiteral("\n\n") + join;
}
