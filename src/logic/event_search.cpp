#include "logic/event_search.h"

#include "foundation/blank_trimming.h"
#include "logic/basic_entities.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace {

// Notes often come as HTML: tags become spaces and the common entities their characters. Only this
// much: the search needs the words, not the layout.
QString withoutMarkup(const QString& notes) {
    if (!notes.contains(QLatin1Char('<')) && !notes.contains(QLatin1Char('&'))) {
        return notes;
    }
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString text = notes;
    text.replace(tag, QStringLiteral(" "));
    // The search's own light cleaning, which leaves "&apos;" as written.
    return decodeBasicEntities(text, AposEntity::kept);
}

QStringList queryWords(const QString& query) {
    QStringList words;
    QString word;
    for (const QChar c : query.toLower()) {
        if (c == QChar(u' ') || c == QChar(u'\u3000')) {
            if (!word.isEmpty()) {
                words.append(word);
                word.clear();
            }
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty()) {
        words.append(word);
    }
    return words;
}

}  // namespace

QString trimSearchQuery(const QString& query) {
    return trimmedOfSpacesAndTabs(query);
}

QString searchableText(const CalendarEvent& event) {
    QStringList parts{event.summary};
    if (event.location && !event.location->isEmpty()) {
        parts.append(*event.location);
    }
    if (event.description && !event.description->isEmpty()) {
        parts.append(withoutMarkup(*event.description));
    }
    for (const Attendee& attendee : event.attendees) {
        parts.append(attendee.email);
        if (attendee.displayName && !attendee.displayName->isEmpty()) {
            parts.append(*attendee.displayName);
        }
    }
    return parts.join(QLatin1Char(' ')).toLower();
}

QList<CalendarEvent> searchEvents(const QList<CalendarEvent>& events, const QString& query,
                                  const QDateTime& reference, int limit) {
    const QStringList words = queryWords(query);
    if (words.isEmpty()) {
        return {};
    }
    QList<CalendarEvent> matches;
    for (const CalendarEvent& event : events) {
        const QString text = searchableText(event);
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&text](const QString& word) { return text.contains(word); });
        if (all) {
            matches.append(event);
        }
    }
    const qint64 now = reference.toMSecsSinceEpoch();
    std::stable_sort(matches.begin(), matches.end(), [now](const CalendarEvent& a, const CalendarEvent& b) {
        return std::llabs(a.start.toMSecsSinceEpoch() - now) < std::llabs(b.start.toMSecsSinceEpoch() - now);
    });
    QList<CalendarEvent> results;
    QSet<QString> seen;
    for (const CalendarEvent& event : matches) {
        if (results.size() >= limit) {
            break;
        }
        const QString key = event.eventKey();
        if (!seen.contains(key)) {
            seen.insert(key);
            results.append(event);
        }
    }
    return results;
}
