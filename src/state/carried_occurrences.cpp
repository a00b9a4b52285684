#include "state/carried_occurrences.h"

#include "foundation/clock.h"
#include "models/strict_json.h"
#include "services/google_calendar_api.h"
#include "services/google_calendar_json.h"
#include "state/google_occurrence_carrying.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <utility>

namespace {

QString instantText(const QDateTime& instant) {
    return instant.toUTC().toString(Qt::ISODate);
}

// A required instant, written as instantText writes it; an invalid one fails the record.
QDateTime instantOf(const QJsonObject& object, const QString& key, bool& ok) {
    const QDateTime instant = QDateTime::fromString(object.value(key).toString(), Qt::ISODate);
    ok = ok && instant.isValid();
    return instant.toUTC();
}

// An instant that may be absent (written empty).
QDateTime optionalInstantOf(const QJsonObject& object, const QString& key) {
    return QDateTime::fromString(object.value(key).toString(), Qt::ISODate).toUTC();
}

QString fateText(CarriedOccurrence::OldFate fate) {
    switch (fate) {
        case CarriedOccurrence::OldFate::madePlain:
            return QStringLiteral("madePlain");
        case CarriedOccurrence::OldFate::keptForAnother:
            return QStringLiteral("keptForAnother");
        case CarriedOccurrence::OldFate::removed:
            break;
    }
    return QStringLiteral("removed");
}

CarriedOccurrence::OldFate fateOf(const QString& text, bool& ok) {
    if (text == QLatin1String("madePlain")) {
        return CarriedOccurrence::OldFate::madePlain;
    }
    if (text == QLatin1String("keptForAnother")) {
        return CarriedOccurrence::OldFate::keptForAnother;
    }
    ok = ok && text == QLatin1String("removed");
    return CarriedOccurrence::OldFate::removed;
}

const std::pair<CarriedOccurrence::Stage, const char*> kStageNames[] = {
    {CarriedOccurrence::Stage::seriesUnanswered, "seriesUnanswered"},
    {CarriedOccurrence::Stage::seriesUnansweredPlaced, "seriesUnansweredPlaced"},
    {CarriedOccurrence::Stage::toPlace, "toPlace"},
    {CarriedOccurrence::Stage::toPlaceRead, "toPlaceRead"},
    {CarriedOccurrence::Stage::placedUnread, "placedUnread"},
    {CarriedOccurrence::Stage::placed, "placed"},
    {CarriedOccurrence::Stage::removalSent, "removalSent"},
};
const std::pair<CarriedOccurrence::Carries, const char*> kCarriesNames[] = {
    {CarriedOccurrence::Carries::change, "change"},
    {CarriedOccurrence::Carries::changeElsewhere, "changeElsewhere"},
    {CarriedOccurrence::Carries::deletionElsewhere, "deletionElsewhere"},
};

template <typename Value, std::size_t count>
QString nameOf(const std::pair<Value, const char*> (&names)[count], Value value) {
    for (const auto& [each, name] : names) {
        if (each == value) {
            return QString::fromLatin1(name);
        }
    }
    return QString();
}

template <typename Value, std::size_t count>
std::optional<Value> valueNamed(const std::pair<Value, const char*> (&names)[count], const QJsonValue& name) {
    for (const auto& [each, text] : names) {
        if (name.toString() == QLatin1String(text)) {
            return each;
        }
    }
    return std::nullopt;
}

// Before the stages were kept, the flags "seriesUnconfirmed" (absent in the earliest), "placed" and
// "oldDeletionSent" told how far an entry had come; an entry at its place under a series that stood had
// read its old record since.
CarriedOccurrence::Stage stageOfFlags(const QJsonObject& object) {
    using Stage = CarriedOccurrence::Stage;
    const bool seriesUnconfirmed = object.value(QStringLiteral("seriesUnconfirmed")).toBool();
    if (seriesUnconfirmed) {
        return object.value(QStringLiteral("placed")).toBool() ? Stage::seriesUnansweredPlaced
                                                               : Stage::seriesUnanswered;
    }
    if (!object.value(QStringLiteral("placed")).toBool()) {
        const bool foundElsewhere = object.value(QStringLiteral("wantedDeleted")).toBool() ||
                                    object.value(QStringLiteral("changedElsewhere")).toBool();
        return foundElsewhere ? Stage::toPlaceRead : Stage::toPlace;
    }
    if (object.value(QStringLiteral("oldDeletionSent")).toBool()) {
        return Stage::removalSent;
    }
    return Stage::placed;
}

CarriedOccurrence::Carries carriesOfFlags(const QJsonObject& object) {
    using Carries = CarriedOccurrence::Carries;
    return object.value(QStringLiteral("wantedDeleted")).toBool()      ? Carries::deletionElsewhere
           : object.value(QStringLiteral("changedElsewhere")).toBool() ? Carries::changeElsewhere
                                                                       : Carries::change;
}

// Records by identifier with the version read, written as an object of identifiers with their versions
// (empty: any version).
QJsonObject versionsJson(const QHash<QString, std::optional<QString>>& versions) {
    QJsonObject object;
    for (auto each = versions.cbegin(); each != versions.cend(); ++each) {
        object.insert(each.key(), each->value_or(QString()));
    }
    return object;
}

QHash<QString, std::optional<QString>> versionsOf(const QJsonObject& object) {
    QHash<QString, std::optional<QString>> versions;
    for (auto each = object.begin(); each != object.end(); ++each) {
        const QString version = each->toString();
        versions.insert(each.key(), version.isEmpty() ? std::nullopt : std::optional<QString>(version));
    }
    return versions;
}

QJsonObject objectOf(const QJsonObject& object, const QString& key, bool& ok) {
    ok = ok && object.value(key).isObject();
    return object.value(key).toObject();
}

}  // namespace

QJsonObject toJson(const CarriedOccurrence& carried) {
    return {{QStringLiteral("id"), carried.id},
            {QStringLiteral("account"), carried.account},
            {QStringLiteral("calendarId"), carried.calendarId},
            {QStringLiteral("seriesId"), carried.seriesId},
            {QStringLiteral("seriesRules"), QJsonArray::fromStringList(carried.seriesRules)},
            {QStringLiteral("seriesStart"), instantText(carried.seriesStart)},
            {QStringLiteral("seriesRulesBefore"), QJsonArray::fromStringList(carried.seriesRulesBefore)},
            {QStringLiteral("seriesStartBefore"), instantText(carried.seriesStartBefore)},
            {QStringLiteral("zone"), carried.zone},
            {QStringLiteral("place"), instantText(carried.place)},
            {QStringLiteral("stage"), nameOf(kStageNames, carried.stage)},
            {QStringLiteral("carries"), nameOf(kCarriesNames, carried.carries)},
            {QStringLiteral("wanted"), carried.wanted},
            {QStringLiteral("oldId"), carried.oldId},
            {QStringLiteral("oldEtag"), carried.oldEtag},
            {QStringLiteral("oldSeriesId"), carried.oldSeriesId},
            {QStringLiteral("oldFields"), carried.oldFields},
            {QStringLiteral("original"), instantText(carried.original)},
            {QStringLiteral("oldFate"), fateText(carried.oldFate)},
            {QStringLiteral("oldSeriesBefore"), carried.oldSeriesBefore},
            {QStringLiteral("oldPlain"), carried.oldPlain},
            {QStringLiteral("seriesChangesKind"), carried.seriesChangesKind},
            {QStringLiteral("originalAllDay"),
             carried.originalAllDay ? QJsonValue(*carried.originalAllDay) : QJsonValue()},
            {QStringLiteral("placeAllDay"),
             carried.placeAllDay ? QJsonValue(*carried.placeAllDay) : QJsonValue()},
            {QStringLiteral("placeKnown"), carried.placeKnown},
            {QStringLiteral("placeDeleted"), versionsJson(carried.placeDeleted)}};
}

template <>
std::optional<CarriedOccurrence> fromJson<CarriedOccurrence>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    bool ok = true;
    CarriedOccurrence carried{
        reader.text(QStringLiteral("id")),
        reader.text(QStringLiteral("account")),
        reader.text(QStringLiteral("calendarId")),
        reader.text(QStringLiteral("seriesId")),
        reader.textList(QStringLiteral("seriesRules")),
        instantOf(object, QStringLiteral("seriesStart"), ok),
        reader.textList(QStringLiteral("seriesRulesBefore")),
        optionalInstantOf(object, QStringLiteral("seriesStartBefore")),
        reader.text(QStringLiteral("zone")),
        instantOf(object, QStringLiteral("place"), ok),
        std::nullopt,
        CarriedOccurrence::Stage::toPlace,
        CarriedOccurrence::Carries::change,
        objectOf(object, QStringLiteral("wanted"), ok),
        reader.text(QStringLiteral("oldId")),
        reader.text(QStringLiteral("oldEtag")),
        object.value(QStringLiteral("oldSeriesId")).toString(),
        objectOf(object, QStringLiteral("oldFields"), ok),
        instantOf(object, QStringLiteral("original"), ok),
        std::nullopt,
        fateOf(reader.text(QStringLiteral("oldFate")), ok),
        objectOf(object, QStringLiteral("oldSeriesBefore"), ok),
        objectOf(object, QStringLiteral("oldPlain"), ok),
        reader.flag(QStringLiteral("seriesChangesKind")),
        object.value(QStringLiteral("placeKnown")).toObject(),  // absent in entries of earlier versions
        versionsOf(object.value(QStringLiteral("placeDeleted")).toObject()),
    };
    if (!reader.ok() || !ok) {
        return std::nullopt;
    }
    if (object.contains(QStringLiteral("stage")) || object.contains(QStringLiteral("carries"))) {
        const std::optional<CarriedOccurrence::Stage> stage =
            valueNamed(kStageNames, object.value(QStringLiteral("stage")));
        const std::optional<CarriedOccurrence::Carries> carries =
            valueNamed(kCarriesNames, object.value(QStringLiteral("carries")));
        if (!stage || !carries) {
            return std::nullopt;
        }
        carried.stage = *stage;
        carried.carries = *carries;
    } else {
        // As the versions before the stages wrote it.
        carried.stage = stageOfFlags(object);
        carried.carries = carriesOfFlags(object);
    }
    for (const auto& [key, allDay] : {std::pair{QStringLiteral("originalAllDay"), &carried.originalAllDay},
                                      std::pair{QStringLiteral("placeAllDay"), &carried.placeAllDay}}) {
        if (object.value(key).isBool()) {
            *allDay = object.value(key).toBool();
        }
    }
    return carried;
}

void CarriedOccurrence::seriesStood() {
    if (stage == Stage::seriesUnanswered) {
        stage = Stage::toPlace;
    } else if (stage == Stage::seriesUnansweredPlaced) {
        stage = Stage::placedUnread;
    }
}

void CarriedOccurrence::oldRecordRead() {
    if (stage == Stage::toPlace) {
        stage = Stage::toPlaceRead;
    } else if (stage == Stage::placedUnread) {
        stage = Stage::placed;
    }
}

void CarriedOccurrence::oldRecordChangedElsewhere(QJsonObject wantedNow, QJsonObject oldNow) {
    wanted = std::move(wantedNow);
    oldFields = std::move(oldNow);
    if (carries == Carries::change) {
        carries = Carries::changeElsewhere;
    }
    stage = Stage::toPlaceRead;
}

void CarriedOccurrence::oldRecordDeletedElsewhere() {
    oldId.clear();
    carries = Carries::deletionElsewhere;
    stage = Stage::toPlaceRead;
}

void CarriedOccurrence::placeWritten() {
    placeKnown = wanted;
    if (stage == Stage::toPlace) {
        stage = Stage::placedUnread;
    } else if (stage == Stage::toPlaceRead) {
        stage = Stage::placed;
    }
}

void CarriedOccurrence::placeFoundDeleted() {
    carries = Carries::deletionElsewhere;
    placeWritten();
}

void CarriedOccurrence::removalRefused() {
    if (stage == Stage::removalSent) {
        stage = Stage::placed;
    }
}

void CarriedOccurrence::takesOverFrom(const CarriedOccurrence& earlier) {
    seriesStood();
    if (isPlaced() && (earlier.stage == Stage::placed || earlier.stage == Stage::removalSent)) {
        stage = earlier.stage;
    }
}

CarriedOccurrences& CarriedOccurrences::of(QObject& state) {
    auto* carried = state.findChild<CarriedOccurrences*>(QString(), Qt::FindDirectChildrenOnly);
    if (!carried) {
        carried = new CarriedOccurrences(&state);
        carried->load();
    }
    return *carried;
}

CarriedOccurrence CarriedOccurrences::current(const CarriedOccurrence& entry) const {
    for (const CarriedOccurrence& stored : m_entries) {
        if (stored.id == entry.id) {
            return stored;
        }
    }
    return entry;
}

QList<CarriedOccurrence> CarriedOccurrences::unheld() const {
    QList<CarriedOccurrence> found;
    for (const CarriedOccurrence& entry : m_entries) {
        if (!m_held.contains(entry.id)) {
            found.append(entry);
        }
    }
    return found;
}

void CarriedOccurrences::addHeld(const QList<CarriedOccurrence>& entries) {
    if (entries.isEmpty()) {
        return;
    }
    for (const CarriedOccurrence& entry : entries) {
        m_entries.append(entry);
        m_held.insert(entry.id);
    }
    save();
}

void CarriedOccurrences::hold(const QString& id) {
    m_held.insert(id);
}

void CarriedOccurrences::release(const QString& id) {
    m_held.remove(id);
}

void CarriedOccurrences::update(const CarriedOccurrence& entry) {
    for (CarriedOccurrence& stored : m_entries) {
        if (stored.id == entry.id) {
            if (stored != entry) {
                stored = entry;
                save();
            }
            return;
        }
    }
}

void CarriedOccurrences::remove(const QString& id) {
    m_held.remove(id);
    m_waits.remove(id);
    if (m_entries.removeIf([&id](const CarriedOccurrence& entry) { return entry.id == id; }) > 0) {
        save();
    }
}

void CarriedOccurrences::handOver(const QStringList& earlier, const QList<CarriedOccurrence>& entries) {
    for (const QString& id : earlier) {
        m_held.remove(id);
        m_waits.remove(id);
    }
    m_entries.removeIf([&earlier](const CarriedOccurrence& entry) { return earlier.contains(entry.id); });
    for (const CarriedOccurrence& entry : entries) {
        m_entries.append(entry);
        m_held.insert(entry.id);
    }
    save();
}

namespace {

bool isOfEntry(const CarriedOccurrence& entry, const CalendarEvent& event) {
    return event.provider == CalendarProvider::google && entry.calendarId == event.calendarId &&
           entry.account == event.accountEmail;
}

// A record left under a start the changed series no longer makes, once the series stands.
bool isLeftBehind(const CarriedOccurrence& entry, const CalendarEvent& event) {
    return entry.oldFate == CarriedOccurrence::OldFate::removed && !entry.seriesUnanswered() &&
           !entry.oldId.isEmpty() && entry.oldId == event.id && isOfEntry(entry, event);
}

// The changed series' occurrence at the entry's place, while that place is still to be written.
bool isWaitingPlace(const CarriedOccurrence& entry, const CalendarEvent& event) {
    const bool waiting = entry.stage == CarriedOccurrence::Stage::toPlace ||
                         entry.stage == CarriedOccurrence::Stage::toPlaceRead;
    return waiting && event.recurringEventId == entry.seriesId && event.originalStartTime &&
           *event.originalStartTime == entry.place && isOfEntry(entry, event);
}

// `event` with the values of `wanted` (an event body); none when they do not read.
std::optional<CalendarEvent> withWanted(CalendarEvent event, const QJsonObject& wanted) {
    std::optional<CalendarEvent> shown;
    try {
        CalendarInfo calendar;
        calendar.id = event.calendarId;
        shown = GoogleCalendarAPI::makeCalendarEvent(
            GoogleCalendarJson::decodeEvent(QJsonDocument(wanted).toJson(QJsonDocument::Compact)),
            event.accountEmail, calendar);
    } catch (...) {
    }
    if (!shown) {
        return std::nullopt;
    }
    event.summary = shown->summary;
    event.description = shown->description;
    event.location = shown->location;
    event.start = shown->start;
    event.end = shown->end;
    event.isAllDay = shown->isAllDay;
    event.reminderMinutes = shown->reminderMinutes;
    event.attendees = shown->attendees;
    return event;
}

// How long an entry Google asked to try later is left alone after that many such answers in a row: the
// first leaves it to the next sync, each one after it doubles the wait, from two minutes up to an hour.
constexpr qint64 kSecondWaitSeconds = 120;
constexpr qint64 kLongestWaitSeconds = 64 * 60;

qint64 waitSeconds(int answers) {
    if (answers <= 1) {
        return 0;
    }
    qint64 seconds = kSecondWaitSeconds;
    for (int i = 2; i < answers && seconds < kLongestWaitSeconds; ++i) {
        seconds *= 2;
    }
    return std::min(seconds, kLongestWaitSeconds);
}

}  // namespace

std::optional<CalendarEvent> CarriedOccurrences::shown(const CalendarEvent& event) const {
    if (event.provider != CalendarProvider::google) {
        return event;
    }
    std::optional<CalendarEvent> shown = event;
    for (const CarriedOccurrence& entry : m_entries) {
        if (isLeftBehind(entry, event)) {
            return std::nullopt;
        }
        if (isWaitingPlace(entry, event)) {
            if (entry.wantedDeleted()) {
                return std::nullopt;
            }
            // What the user changed there since shows at once, as the write keeps it.
            const std::optional<QJsonObject> wanted =
                OccurrenceCarrying::wantedNow(entry, m_entries, draftFromEvent(event));
            shown = (wanted ? withWanted(event, *wanted) : std::nullopt).value_or(event);
        }
    }
    return shown;
}

QList<CalendarEvent> CarriedOccurrences::shown(const QList<CalendarEvent>& events) const {
    if (m_entries.isEmpty()) {
        return events;
    }
    QList<CalendarEvent> result;
    result.reserve(events.size());
    for (const CalendarEvent& event : events) {
        if (std::optional<CalendarEvent> one = shown(event)) {
            result.append(*std::move(one));
        }
    }
    return result;
}

void CarriedOccurrences::triedLater(const QString& id) {
    Wait& wait = m_waits[id];
    ++wait.answers;
    wait.until = Clock::shared().now().addSecs(waitSeconds(wait.answers));
}

QList<CarriedOccurrence> CarriedOccurrences::due() const {
    const QDateTime now = Clock::shared().now();
    QList<CarriedOccurrence> found = unheld();
    found.removeIf([&](const CarriedOccurrence& entry) {
        const auto wait = m_waits.constFind(entry.id);
        return wait != m_waits.cend() && now < wait->until;
    });
    return found;
}

void CarriedOccurrences::load() {
    m_entries = m_file.load();
}

void CarriedOccurrences::save() {
    (void)m_file.save(m_entries);  // a failure is logged where it happens
}
