#pragma once

#include "platform/ical_event_edit.h"

#include <QByteArray>

#include <functional>
#include <vector>

// The calendar files of one folder read and parsed on worker threads, handed back one by one, in the
// order asked, on the calling thread. Only reading and libical's parser run on the workers (the parser
// keeps its error state per thread and shares nothing); what needs time zones stays with the caller.
// A batch is parsed ahead while the caller takes the one before, so that only two batches of parsed
// files are held at a time.

struct CalendarFileToRead {
    QByteArray name;  // an entry of the folder
    qint64 size = 0;  // its size when listed: at most this much is read
};

struct ReadCalendarFile {
    CalendarFileToRead file;
    bool openFailed = false;
    QByteArray text;
    IcalComponentPtr calendar;  // null when the text is no calendar libical can read
};

// `folderFd` stays open until this returns. Few files are read on the calling thread.
void readCalendarFiles(int folderFd, std::vector<CalendarFileToRead> files,
                       const std::function<void(ReadCalendarFile&)>& take);
