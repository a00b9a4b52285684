// The calendar list and calendar creation of the fake Google server.
#include "support/fake_google_records.h"
#include "support/fake_google_server.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace fake_google;

namespace {

const QString kCalendarIdKey = QStringLiteral("id");

// Roles rank by their place in the list, from 0 for "freeBusyReader" to 3 for "owner". An unknown
// role gives -1, which callers can use to detect it.
int accessRank(const QString& role) {
    static const QStringList order = {QStringLiteral("freeBusyReader"), QStringLiteral("reader"),
                                      QStringLiteral("writer"), QStringLiteral("owner")};
    return int(order.indexOf(role));
}

// Accepts exactly six hex digits after "#": "#9FE1E7" comes back as "#9fe1e7", while "#abc", "red"
// and a value that is not a string throw an error naming the field.
QString checkedColor(const QJsonValue& value, const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!value.isString() || !pattern.match(value.toString()).hasMatch()) {
        throw invalidParameter(name, QStringLiteral("Invalid color value: ") + name);
    }
    return value.toString().toLower();  // Google answers with lower-case digits
}

}  // namespace

// Adds the fields an entry lacks and leaves those it has. The id doubles as the default title, so
// the entry should already carry one.
QJsonObject FakeGoogleServer::completeCalendarEntry(const Account& account, QJsonObject entry) {
    const QString id = entry.value(kCalendarIdKey).toString();
    const QList<std::pair<QString, QJsonValue>> defaults = {
        {QStringLiteral("kind"), QStringLiteral("calendar#calendarListEntry")},
        {QStringLiteral("etag"), newEtag()},
        {QStringLiteral("summary"), id},
        {QStringLiteral("timeZone"), account.timeZone},
        {QStringLiteral("colorId"), QStringLiteral("14")},
        {QStringLiteral("backgroundColor"), QStringLiteral("#9fe1e7")},
        {QStringLiteral("foregroundColor"), QStringLiteral("#000000")},
        {QStringLiteral("accessRole"), QStringLiteral("owner")},
        {QStringLiteral("defaultReminders"), QJsonArray()},
        {QStringLiteral("conferenceProperties"),
         QJsonObject{{QStringLiteral("allowedConferenceSolutionTypes"),
                      QJsonArray{QStringLiteral("hangoutsMeet")}}}}};
    for (const auto& [key, value] : defaults) {
        // A key given as null counts as present and so keeps its default out; `withoutNulls` must
        // therefore run after this loop, on the merged entry.
        if (!entry.contains(key)) {
            entry.insert(key, value);
        }
    }
    return withoutNulls(entry);
}

ScriptedResponse FakeGoogleServer::listCalendarList(const ApiRequest& request) {
    const auto minAccessRole = request.queryValue(QStringLiteral("minAccessRole"));
    const int minimumRank = minAccessRole ? accessRank(*minAccessRole) : 0;
    // Without the parameter the minimum is 0, so a negative rank can only come from a role name
    // that is not in the list.
    if (minimumRank < 0) {
        throw invalidParameter(QStringLiteral("minAccessRole"));
    }
    const bool showHidden = request.queryFlag(QStringLiteral("showHidden"));
    (void)request.queryFlag(QStringLiteral("showDeleted"));  // no calendar is ever deleted here
    const int pageSize = maxResultsValue(request.queryValue(QStringLiteral("maxResults")), 100, 250);
    // The offset counts entries that passed the filters below, so a client must repeat the same
    // filters with each page token.
    const qsizetype offset = offsetOfPageToken(request.queryValue(QStringLiteral("pageToken")));

    QList<QJsonObject> entries;
    for (const Calendar& calendar : std::as_const(request.account->calendars)) {
        const QJsonObject& entry = calendar.entry;
        // An entry whose own role is unknown ranks -1 and is left out even when no minimum was
        // asked for.
        if (accessRank(entry.value(QStringLiteral("accessRole")).toString()) < minimumRank) {
            continue;
        }
        if (entry.value(QStringLiteral("hidden")).toBool() && !showHidden) {
            continue;
        }
        entries.append(entry);
    }
    QJsonArray items;
    // With 5 entries and a page size of 2, offset 4 yields the last entry alone. An offset past
    // the end yields an empty page, not an error.
    for (qsizetype i = offset; i < std::min(entries.size(), offset + pageSize); ++i) {
        items.append(entries[i]);
    }
    QJsonObject page{{QStringLiteral("kind"), QStringLiteral("calendar#calendarList")},
                     {QStringLiteral("etag"), newEtag()},
                     {QStringLiteral("items"), items}};
    // The token appears only while entries remain: in that example offsets 0 and 2 give one, and
    // offset 4 does not, since 6 is not below 5.
    if (offset + pageSize < entries.size()) {
        page.insert(QStringLiteral("nextPageToken"), pageTokenFor(offset + pageSize));
    }
    return jsonResponse(page);
}

ScriptedResponse FakeGoogleServer::getCalendarListEntry(const ApiRequest& request,
                                                        const QString& calendarId) {
    return jsonResponse(calendarFor(*request.account, calendarId).entry);
}

ScriptedResponse FakeGoogleServer::patchCalendarListEntry(const ApiRequest& request,
                                                          const QString& calendarId) {
    Calendar& calendar = calendarFor(*request.account, calendarId);
    const bool rgbColors = request.queryFlag(QStringLiteral("colorRgbFormat"));
    const QJsonObject body = readJsonBody(request.body);
    // The changes go into a copy that is stored only at the end, so a colour refused by
    // `checkedColor` leaves the calendar as it was.
    QJsonObject entry = calendar.entry;
    // The fields a user may set on their own list entry; Google ignores the others in a patch.
    for (const QString key : {QStringLiteral("summaryOverride"), QStringLiteral("colorId"),
                              QStringLiteral("hidden"), QStringLiteral("selected"),
                              QStringLiteral("defaultReminders"), QStringLiteral("notificationSettings")}) {
        // An explicit null removes the field. A key missing from the body reads as undefined,
        // which `isNull` does not report as null, so it reaches the `contains` test and the stored
        // value stays.
        if (body.value(key).isNull()) {
            entry.remove(key);
        } else if (body.contains(key)) {
            entry.insert(key, body.value(key));
        }
    }
    // Colours given as RGB count only with colorRgbFormat=true.
    for (const QString key : {QStringLiteral("backgroundColor"), QStringLiteral("foregroundColor")}) {
        // Without the flag a colour is ignored before it is checked, so even a malformed one
        // raises no error. A null colour is ignored too and does not remove the stored one.
        if (rgbColors && body.contains(key) && !body.value(key).isNull()) {
            entry.insert(key, checkedColor(body.value(key), key));
        }
    }
    // The etag changes with each accepted patch, even one that set nothing.
    entry.insert(QStringLiteral("etag"), newEtag());
    calendar.entry = entry;
    return jsonResponse(entry);
}

ScriptedResponse FakeGoogleServer::insertCalendar(const ApiRequest& request) {
    const QJsonObject body = readJsonBody(request.body);
    // A title that is not a string reads as empty and is refused like a missing one.
    const QString summary = body.value(QStringLiteral("summary")).toString();
    if (summary.isEmpty()) {
        throw GoogleError{400, QStringLiteral("required"), QStringLiteral("Missing title.")};
    }
    Account& account = *request.account;
    // A missing zone, or one that is not a string, falls back to the account's. Whichever is used
    // must pass the check below.
    const QString timeZone = body.value(QStringLiteral("timeZone")).toString(account.timeZone);
    if (!zoneNamed(timeZone)) {
        throw GoogleError{400, QStringLiteral("invalid"), QStringLiteral("Invalid time zone definition.")};
    }
    const QString id = newEventId() + QStringLiteral("@group.calendar.google.com");
    QJsonObject entry{{kCalendarIdKey, id},
                      {QStringLiteral("summary"), summary},
                      {QStringLiteral("timeZone"), timeZone},
                      {QStringLiteral("selected"), true}};
    for (const QString key : {QStringLiteral("description"), QStringLiteral("location")}) {
        if (body.value(key).isString()) {
            entry.insert(key, body.value(key));
        }
    }
    Calendar calendar;
    // The list entry is completed before it is stored, so later listings find an access role and
    // colours on it.
    calendar.entry = completeCalendarEntry(account, entry);
    account.calendars.append(calendar);

    // The answer describes the calendar, not its list entry: it has its own etag and carries
    // neither colours nor access role. The loop below leaves out a description or location that
    // was not given.
    QJsonObject created{{QStringLiteral("kind"), QStringLiteral("calendar#calendar")},
                        {QStringLiteral("etag"), newEtag()},
                        {QStringLiteral("conferenceProperties"),
                         calendar.entry.value(QStringLiteral("conferenceProperties"))}};
    for (const QString key : {kCalendarIdKey, QStringLiteral("summary"), QStringLiteral("description"),
                              QStringLiteral("location"), QStringLiteral("timeZone")}) {
        if (entry.contains(key)) {
            created.insert(key, entry.value(key));
        }
    }
    return jsonResponse(created);
}
