#pragma once

// The Hall meeting with its occurrence of 25 March in Room 7, on the fake Google server and loaded by a
// state: what the tests of a series change that meets another device, a refusal or a quit look at (the
// occurrences shown, the record in Room 7, the requests sent and the clean-ups kept in the data folder).

#include "google_series_fixture.h"
#include "hall_series.h"

#include "foundation/app_paths.h"

#include <QFile>

namespace hall_series {

inline const QDate kRoom7Day(2024, 3, 25);

// The Hall meeting with its occurrence of 25 March in Room 7, after all events were moved a day later: as
// the state shows it when the occurrence went with the series.
inline const QStringList kMovedWithRoom7{"03-05 Tue 10:00-11:00 | Meeting | Hall |  | 15",
                                         "03-12 Tue 10:00-11:00 | Meeting | Hall |  | 15",
                                         "03-19 Tue 10:00-11:00 | Meeting | Hall |  | 15",
                                         "03-26 Tue 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
                                         "04-02 Tue 10:00-11:00 | Meeting | Hall |  | 15",
                                         "04-09 Tue 10:00-11:00 | Meeting | Hall |  | 15"};

inline QStringList replaced(QStringList lines, const QString& from, const QString& to) {
    for (QString& one : lines) {
        if (one == from) {
            one = to;
        }
    }
    return lines;
}

class HallRoom7Fixture : public GoogleSeriesFixture {
protected:
    static QStringList shown(const AppState& state) { return linesOf(state, line); }

    // The Hall meeting with its occurrence of 25 March in Room 7, loaded by a new state; `m_seriesId` and
    // `m_room7Id` name the series and that occurrence's record.
    std::unique_ptr<AppState> hallWithRoom7() {
        clearServer();
        auto state = stateOver(hallSeries(), {inRoom7(kRoom7Day)});
        m_seriesId = *occurrenceOn(*state, QDate(2024, 3, 11)).recurringEventId;
        m_room7Id = occurrenceOn(*state, kRoom7Day).id;
        return state;
    }
    // A new state over the same data folder: the application started again.
    std::unique_ptr<AppState> restarted() {
        auto state = makeChangingState({addGoogleCalendar(kA, kA, QStringLiteral("Work"))});
        awaitTask(state->refresh(true));
        return state;
    }
    // The Hall meeting moved a day later for all events, and the application left ("Quit Anyway") as soon
    // as the series reached Google, before its answer: the data folder holds what was still to do then,
    // and Google holds the series moved with Room 7 still under its old start.
    void quitAsTheSeriesWent() {
        auto state = hallWithRoom7();
        const QString kept = cleanUpsPath() + ".at-quit";
        QFile::remove(kept);
        m_google.afterDoingNext(GoogleRequestMatch::to("PATCH", seriesPath()), [this, &kept] {
            // The moment the application left: nothing after the series reached Google.
            QFile::copy(cleanUpsPath(), kept);
            m_google.failNext(GoogleRequestMatch::ofAccount(kA), 503, -1);
        });
        droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
        state.reset();
        m_google.clearFaults();
        ASSERT_TRUE(QFile::exists(kept));
        QFile::remove(cleanUpsPath());
        ASSERT_TRUE(QFile::rename(kept, cleanUpsPath()));
        ASSERT_TRUE(room7RecordLive()) << "nothing after the series was written";
    }
    static CalendarEvent occurrenceOn(const AppState& state, const QDate& day) {
        const std::optional<CalendarEvent> shown = shownOn(state, day);
        EXPECT_TRUE(shown.has_value()) << "nothing shown on " << day.toString(Qt::ISODate).toStdString();
        return shown.value_or(CalendarEvent());
    }
    [[nodiscard]] QString seriesPath() const { return kEvents + m_seriesId; }
    [[nodiscard]] QString room7Path() const { return kEvents + m_room7Id; }
    void changeRoom7Elsewhere(const QJsonObject& fields) {
        m_google.changeAsAnotherDevice(kA, kA, m_room7Id, fields);
    }
    [[nodiscard]] bool room7RecordLive() const {
        const std::optional<QJsonObject> stored = m_google.event(kA, kA, m_room7Id);
        return stored && !fake_google::isCancelled(*stored);
    }
    // The changes of existing records since the mark (PATCH, PUT, DELETE) sent without the version they
    // are meant for.
    [[nodiscard]] QStringList unconditionalSinceMark() const {
        QStringList found;
        const QList<RecordedRequest>& all = m_google.requests();
        for (qsizetype i = m_mark; i < all.size(); ++i) {
            const RecordedRequest& request = all[i];
            const bool change =
                request.method == "PATCH" || request.method == "PUT" || request.method == "DELETE";
            if (change && request.header("if-match").isEmpty()) {
                found.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
            }
        }
        return found;
    }
    [[nodiscard]] int requestsSinceMark(const QByteArray& method, const QString& apiPath) const {
        int count = 0;
        const QList<RecordedRequest>& all = m_google.requests();
        for (qsizetype i = m_mark; i < all.size(); ++i) {
            count += all[i].method == method && all[i].path == "/calendar/v3" + apiPath ? 1 : 0;
        }
        return count;
    }
    // The clean-ups the application keeps in its data folder.
    static QString cleanUpsPath() { return AppPaths::appSupportDirectory() + "/google_series_cleanups.json"; }
    static QJsonArray storedCleanUps() {
        QFile file(cleanUpsPath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array()
                                              : QJsonArray();
    }

    QString m_seriesId;
    QString m_room7Id;
};

}  // namespace hall_series
