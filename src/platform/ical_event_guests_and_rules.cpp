/*
 * Turns a draft's guests and repeat rules into libical properties, and brings an event's ATTENDEE
 * lines in step with a guest list or with another event. Guests are matched by lower-cased mail
 * address, so the lines that stay keep their parameters and spelling. Both ways of changing guests
 * first drop the unwanted lines, then use the set of addresses still listed to add what is
 * missing. Rules go in two steps: all lines are parsed into owned properties, which are then
 * handed to an event, so a bad line throws before the event is touched.
 */
#include "platform/ical_event_guests_and_rules.h"

#include "platform/calendar_store_error.h"

#include <QSet>
#include <QString>

#include <optional>

namespace {

const QString kMailto = QStringLiteral("mailto:");

// The value without its "mailto:" (written in any case, even twice: a guest read as "MAILTO:..." comes
// back with the prefix in its address).
QString withoutMailto(const QString& value) {
    QString address = value.trimmed();
    // A loop, as the prefix can be there twice: "MAILTO:mailto:x" becomes "mailto:x", then "x".
    while (address.startsWith(kMailto, Qt::CaseInsensitive)) {
        address = address.mid(kMailto.size());
    }
    return address;
}

// The mail address an ATTENDEE value names, lower-cased; empty when it names none.
QString mailAddressOf(const QString& value) {
    const QString address = withoutMailto(value);
    // Lower-cased for comparing only; newAttendee writes the address in the guest's own case.
    return address.contains(QLatin1Char('@')) ? address.toLower() : QString();
}

icalparameter_partstat partstatOf(StoreParticipantStatus status) {
    switch (status) {
        case StoreParticipantStatus::accepted:
            return ICAL_PARTSTAT_ACCEPTED;
        case StoreParticipantStatus::declined:
            return ICAL_PARTSTAT_DECLINED;
        case StoreParticipantStatus::tentative:
            return ICAL_PARTSTAT_TENTATIVE;
        case StoreParticipantStatus::delegated:
            return ICAL_PARTSTAT_DELEGATED;
        case StoreParticipantStatus::completed:
            return ICAL_PARTSTAT_COMPLETED;
        case StoreParticipantStatus::inProcess:
            return ICAL_PARTSTAT_INPROCESS;
        // Both have no answer to record, so they leave the switch and are written as NEEDS-ACTION.
        case StoreParticipantStatus::unknown:
        case StoreParticipantStatus::pending:
            break;
    }
    return ICAL_PARTSTAT_NEEDSACTION;
}

icalparameter_role roleOf(StoreParticipantRole role) {
    switch (role) {
        case StoreParticipantRole::chair:
            return ICAL_ROLE_CHAIR;
        case StoreParticipantRole::optional:
            return ICAL_ROLE_OPTPARTICIPANT;
        case StoreParticipantRole::nonParticipant:
            return ICAL_ROLE_NONPARTICIPANT;
        // An unknown role is written as REQ-PARTICIPANT, the same as a required one.
        case StoreParticipantRole::unknown:
        case StoreParticipantRole::required:
            break;
    }
    return ICAL_ROLE_REQPARTICIPANT;
}

icalproperty* newAttendee(const StoreParticipant& guest) {
    // Stripping before adding leaves exactly one lower-case prefix, whether the guest's url had
    // none, one or two.
    const QString value = kMailto + withoutMailto(guest.url);
    icalproperty* attendee = icalproperty_new_attendee(value.toUtf8().constData());
    if (guest.name && !guest.name->isEmpty()) {
        icalproperty_add_parameter(attendee, icalparameter_new_cn(guest.name->toUtf8().constData()));
    }
    icalproperty_add_parameter(attendee, icalparameter_new_partstat(partstatOf(guest.status)));
    icalproperty_add_parameter(attendee, icalparameter_new_role(roleOf(guest.role)));
    return attendee;
}

}  // namespace

std::vector<IcalPropertyPtr> icalRuleProperties(const QStringList& lines) {
    std::vector<IcalPropertyPtr> rules;
    for (const QString& line : lines) {
        // The whole property line is parsed, name included, so "RRULE:FREQ=DAILY" is read while a
        // bare "FREQ=DAILY" is not.
        IcalPropertyPtr rule(icalproperty_new_from_string(line.trimmed().toUtf8().constData()));
        // The kind is checked too, because another valid property, such as an EXDATE line, would
        // parse just as well. On a throw the rules read so far are freed by their pointers.
        if (!rule || icalproperty_isa(rule.get()) != ICAL_RRULE_PROPERTY) {
            throw CalendarStoreError(CalendarStoreError::Kind::invalidRecurrence);
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

void addIcalProperties(icalcomponent* event, std::vector<IcalPropertyPtr> properties) {
    for (IcalPropertyPtr& property : properties) {
        // The component takes ownership and frees the property with itself, so the pointer must
        // let go of it here.
        icalcomponent_add_property(event, property.release());
    }
}

namespace {

std::optional<QString> guestAddressOf(icalproperty* line) {
    const char* value = icalproperty_get_attendee(line);
    const QString address = mailAddressOf(QString::fromUtf8(value ? value : ""));
    return address.isEmpty() ? std::nullopt : std::optional<QString>(address);
}

// Drops the event's lines of mail addresses outside `wanted`; returns the addresses whose lines stay.
QSet<QString> keepGuestLines(icalcomponent* event, const QSet<QString>& wanted) {
    QSet<QString> listed;
    // Collected first and removed after the walk: libical keeps the walk's position inside the
    // component, and removing a line midway would disturb it.
    std::vector<icalproperty*> dropped;
    for (icalproperty* line = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); line;
         line = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
        const std::optional<QString> address = guestAddressOf(line);
        // A line without a mail address can't be matched to a guest, so it is neither dropped nor
        // reported as listed.
        if (!address) {
            continue;
        }
        if (wanted.contains(*address)) {
            listed.insert(*address);
        } else {
            dropped.push_back(line);
        }
    }
    for (icalproperty* line : dropped) {
        // Removing only detaches the line and makes it the caller's, hence the separate free.
        icalcomponent_remove_property(event, line);
        icalproperty_free(line);
    }
    return listed;
}

}  // namespace

void applyIcalGuests(icalcomponent* event, const QList<StoreParticipant>& guests) {
    QSet<QString> wanted;
    for (const StoreParticipant& guest : guests) {
        // A guest without a mail address adds an empty string, which matches no line, since
        // guestAddressOf never yields an empty address.
        wanted.insert(mailAddressOf(guest.url));
    }
    QSet<QString> listed = keepGuestLines(event, wanted);
    for (const StoreParticipant& guest : guests) {
        const QString address = mailAddressOf(guest.url);
        if (address.isEmpty() || listed.contains(address)) {
            continue;
        }
        // Noted at once, so a second guest with the same address in another case adds no second
        // line; the first one's name, status and role count.
        listed.insert(address);
        icalcomponent_add_property(event, newAttendee(guest));
    }
}

QSet<QString> icalGuestAddresses(icalcomponent* event) {
    QSet<QString> addresses;
    for (icalproperty* line = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); line;
         line = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
        if (const std::optional<QString> address = guestAddressOf(line)) {
            addresses.insert(*address);
        }
    }
    return addresses;
}

void followIcalGuests(icalcomponent* event, icalcomponent* series) {
    // The event's own line wins over the series' for a shared address, which keeps the answer
    // recorded there, for example.
    QSet<QString> listed = keepGuestLines(event, icalGuestAddresses(series));
    std::vector<icalproperty*> copied;
    for (icalproperty* line = icalcomponent_get_first_property(series, ICAL_ATTENDEE_PROPERTY); line;
         line = icalcomponent_get_next_property(series, ICAL_ATTENDEE_PROPERTY)) {
        const std::optional<QString> address = guestAddressOf(line);
        if (address && !listed.contains(*address)) {
            listed.insert(*address);
            copied.push_back(line);
        }
    }
    for (icalproperty* line : copied) {
        // A clone, as the original still belongs to the series and a property can have only one
        // parent. It carries over all parameters of the line.
        icalcomponent_add_property(event, icalproperty_new_clone(line));
    }
}
