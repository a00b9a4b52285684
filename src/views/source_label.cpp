/*
 * Turns stored calendar source titles into display text: two reserved titles get wording in the
 * interface language, and the rest pass through.
 */
#include "views/source_label.h"

#include "foundation/text_chooser.h"
#include "models/calendar_info.h"
#include "platform/vdir_calendar_store.h"

QString sourceDisplayName(const QString& storedTitle) {
    if (storedTitle == VdirCalendarStore::sourceTitle()) {
        return L(QStringLiteral("このコンピュータ"), QStringLiteral("This computer"));
    }
    if (storedTitle == kCalendarWithoutSourceTitle) {
        return L(QStringLiteral("カレンダー"), QStringLiteral("Calendar"));
    }
    return storedTitle;
}

QString sourceDisplayName(const EventKitSource& source) {
    // The id decides, so a source with another id keeps its title even if it equals the local
    // store's.
    if (source.id == VdirCalendarStore::sourceId()) {
        return sourceDisplayName(source.title);
    }
    return source.title;
}
