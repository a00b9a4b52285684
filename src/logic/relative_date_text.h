#pragma once

#include <QDateTime>
#include <QString>

// How long ago (or ahead) `date` lies from `now`, in Japanese whatever the interface language: the
// largest whole calendar unit that is not zero (year, month, week, day, hour, minute, second), written
// numerically and short ("3 時間前", "1 日前", never "昨日"). Units are counted in the application time
// zone. One formatter serves the whole process. Main thread.
[[nodiscard]] QString relativeDateText(const QDateTime& date, const QDateTime& now);
