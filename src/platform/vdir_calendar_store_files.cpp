// Whole calendar files of the local store, read and written as they are: an undo puts back exactly the
// text a change replaced, whatever another program had written into it.
#include "platform/vdir_calendar_store.h"

#include "foundation/private_files.h"

#include <QFile>

namespace {

std::optional<QByteArray> fileText(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw CalendarStoreError(CalendarStoreError::Kind::eventNotFound);
    }
    return file.readAll();
}

// The rule the folder listing applies: a visible ".ics" file right in the collection's folder.
bool isCalendarFileName(const QString& name) {
    return name.endsWith(QStringLiteral(".ics")) && !name.startsWith(QLatin1Char('.')) &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

}  // namespace

QString VdirCalendarStore::calendarFilePath(const QString& calendarId, const QString& fileName) const {
    const std::optional<Collection> collection = findCollection(calendarId);
    if (!collection || collection->kind != CollectionKind::events) {
        throw CalendarStoreError(CalendarStoreError::Kind::calendarNotFound);
    }
    if (!isCalendarFileName(fileName)) {
        throw CalendarStoreError(CalendarStoreError::Kind::eventNotFound);
    }
    return collectionPath(*collection) + QLatin1Char('/') + fileName;
}

std::optional<StoreItemFile> VdirCalendarStore::eventFile(const QString& eventId) const {
    const std::optional<Located> located = locate(eventId, false);
    if (!located) {
        return std::nullopt;
    }
    return calendarFile(located->collection.name, QFile::decodeName(located->fileName));
}

StoreItemFile VdirCalendarStore::calendarFile(const QString& calendarId, const QString& fileName) const {
    return StoreItemFile{calendarId, fileName, fileText(calendarFilePath(calendarId, fileName))};
}

void VdirCalendarStore::replaceCalendarFile(const StoreItemFile& file) {
    const QString path = calendarFilePath(file.calendarId, file.fileName);
    if (!file.text) {
        if (!QFile::remove(path) && QFile::exists(path)) {
            throw CalendarStoreError(CalendarStoreError::Kind::writeFailed);
        }
    } else if (PrivateFiles::writeAtomically(path, *file.text, PrivateFiles::ExistingMode::keep)) {
        // As every write of the store: a file made again is the user's alone, one replaced keeps its mode.
        throw CalendarStoreError(CalendarStoreError::Kind::writeFailed);
    }
    forget(file.calendarId, QFile::encodeName(file.fileName));
}
