#pragma once

// A local store in a temporary folder whose one calendar holds one file, opened anew so that nothing of it
// was read yet: a first read of the file is what a benchmark then times.
#include "platform/vdir_calendar_store.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

struct StoreWithOneFile {
    QTemporaryDir folder;
    std::unique_ptr<VdirCalendarStore> store;
    QString calendar;
};

inline std::unique_ptr<StoreWithOneFile> storeWithOneFile(const QByteArray& file) {
    auto made = std::make_unique<StoreWithOneFile>();
    const QString root = made->folder.path() + QStringLiteral("/calendars");
    made->store = std::make_unique<VdirCalendarStore>(root);
    made->store->requestEventAccess();
    made->calendar = made->store->eventCalendars().first().id;
    QFile out(root + QLatin1Char('/') + made->calendar + QStringLiteral("/file.ics"));
    out.open(QIODevice::WriteOnly);
    out.write(file);
    out.close();
    made->store = std::make_unique<VdirCalendarStore>(root);
    return made;
}
