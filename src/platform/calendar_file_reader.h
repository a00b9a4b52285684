#pragma once

#include "platform/ical_calendar_parts.h"

#include <QByteArray>

#include <functional>
#include <vector>

// The calendar files of one folder read and parsed, handed back one by one, in the order asked, on the
// calling thread. Small files are read and parsed whole on worker threads, a batch ahead while the
// caller takes the one before, so that only two batches of parsed files are held at a time. Only reading
// and libical's parser run on the workers (the parser keeps its error state per thread and shares
// nothing); what needs time zones stays with the caller. A large file is read when its turn comes, and
// its events are parsed one at a time as the caller takes them. A text that is not UTF-8 is read as a feed
// is (calendarTextAsUtf8).

struct CalendarFileToRead {
    QByteArray name;  // an entry of the folder
    qint64 size = 0;  // its size when listed: at most this much is read
};

struct ReadCalendarFile {
    CalendarFileToRead file;
    bool openFailed = false;
    IcalCalendarParts calendar{};  // no calendar when the text is none libical can read
    bool declined = false;         // `wanted` declined its text: not parsed
    QString charset{};             // set when the text was not UTF-8: the charset it was read in
};

// `folderFd` stays open until this returns. Few files are read on the calling thread. `wanted`, when
// given, is asked of each file's text before it is parsed, on any thread.
void readCalendarFiles(int folderFd, std::vector<CalendarFileToRead> files,
                       const std::function<void(ReadCalendarFile&)>& take,
                       const std::function<bool(QByteArrayView text)>& wanted = {});
