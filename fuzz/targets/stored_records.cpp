// The stored lists of calendar sets and subscriptions: whatever the preferences hold under their keys is
// read element by element, and a save after the read keeps every element it could not read.
#include "foundation/stored_record_list.h"
#include "fuzz_target.h"
#include "models/calendar_set.h"
#include "models/calendar_subscription.h"

#include <QJsonDocument>

namespace {

template <typename T>
void readAndSave(const QByteArray& input) {
    InMemoryPreferencesStore preferences;
    preferences.setValue(QStringLiteral("records"), input);
    StoredRecordList<T> list(QStringLiteral("records"), preferences);
    const QList<T> records = list.load();
    // A value that is no JSON array would be copied aside on save: that writes a file, so only lists
    // take the round trip here.
    if (!QJsonDocument::fromJson(input).isArray()) {
        return;
    }
    const qsizetype unreadable = list.unreadableElements().size();
    list.save(records);
    StoredRecordList<T> reread(QStringLiteral("records"), preferences);
    if (reread.load() != records || reread.unreadableElements().size() != unreadable) {
        qFatal("stored_records: a save lost or changed what was read");
    }
}

}  // namespace

DAYMOSAIC_FUZZ_TARGET(stored_records) {
    readAndSave<CalendarSet>(input);
    readAndSave<CalendarSubscription>(input);
}
