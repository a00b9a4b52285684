#pragma once

// Feeds and contexts shared by the iCalendar reader's tests.
#include "logic/ics_parser.h"
#include "support/source_tree.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

inline const QTimeZone kTokyo("Asia/Tokyo");
inline const QTimeZone kBerlin("Europe/Berlin");

inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// A subscription's context with the application time zone `zone`.
inline ICSEventContext contextIn(const QTimeZone& zone) {
    return ICSEventContext{QStringLiteral("subscription"), QStringLiteral("sub::feed"),
                           QStringLiteral("#112233"), AppCalendar(zone), QStringLiteral("(No title)")};
}

// A VCALENDAR around the given components.
inline QString feed(const QString& components) {
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n") + components +
           QStringLiteral("END:VCALENDAR\r\n");
}

inline QString fixture(const QString& name) {
    QFile file(sourceTreePath(QStringLiteral("tests/logic/fixtures/ics/")) + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}
