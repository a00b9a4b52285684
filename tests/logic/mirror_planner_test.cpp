#include "logic/mirror_planner.h"

#include "support/locale_scopes.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace mirror_planner_test {

namespace {

using namespace MirrorPlanner;

QString json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

TEST(MirrorPlanner, TimesAreThoseOfTheFullEventBody) {
    const ApplicationTimeZone zone("Asia/Tokyo");
    const QTimeZone tokyo("Asia/Tokyo");
    EventDraft timed;
    timed.start = QDateTime(QDate(2025, 3, 1), QTime(10, 0), tokyo);
    timed.end = QDateTime(QDate(2025, 3, 1), QTime(11, 0), tokyo);
    EXPECT_EQ(json(googleEventTimes(timed)),
              R"({"end":{"dateTime":"2025-03-01T02:00:00Z","timeZone":"Asia/Tokyo"},)"
              R"("start":{"dateTime":"2025-03-01T01:00:00Z","timeZone":"Asia/Tokyo"}})");

    EventDraft allDay;
    allDay.isAllDay = true;
    allDay.start = QDateTime(QDate(2025, 3, 1), QTime(0, 0), tokyo);
    for (const QTime last : {QTime(0, 0), QTime(15, 0)}) {
        allDay.end = QDateTime(QDate(2025, 3, 1), last, tokyo);
        EXPECT_EQ(json(googleEventTimes(allDay)),
                  R"({"end":{"date":"2025-03-02"},"start":{"date":"2025-03-01"}})");
    }
}

TEST(MirrorPlanner, OnlyFullCopiesTakeTheText) {
    EventDraft draft;
    draft.summary = QStringLiteral("Review");
    const QJsonObject times{{"start", QJsonObject()}, {"end", QJsonObject()}};
    EXPECT_EQ(applyMirrorText(draft, MirrorRole::masked, times), times);
    EXPECT_EQ(applyMirrorText(draft, MirrorRole::origin, times), times);
    const QJsonObject full = applyMirrorText(draft, MirrorRole::full, times);
    EXPECT_EQ(full.value("summary").toString(), QStringLiteral("Review"));
    EXPECT_EQ(full.value("description"), QJsonValue(QString()));
    EXPECT_EQ(full.value("location"), QJsonValue(QString()));
    EXPECT_TRUE(full.contains("start"));
}

TEST(MirrorPlanner, RolesAndTargets) {
    EXPECT_EQ(decodeRole(QStringLiteral("origin")), MirrorRole::origin);
    EXPECT_EQ(decodeRole(QStringLiteral("full")), MirrorRole::full);
    for (const std::optional<QString>& other :
         {std::optional<QString>(QStringLiteral("masked")), std::optional<QString>(QString()),
          std::optional<QString>(QStringLiteral("Full")), std::optional<QString>()}) {
        EXPECT_EQ(decodeRole(other), MirrorRole::masked);
    }
    EXPECT_EQ(toRaw(MirrorRole::masked), QStringLiteral("masked"));
    const Target full{QStringLiteral("a@example.com::work"), false};
    const Target masked{QStringLiteral("a@example.com::work"), true};
    EXPECT_NE(full, masked);
    EXPECT_NE(qHash(full), qHash(masked));
    EXPECT_EQ(full.id(), masked.id());
}

}  // namespace

}  // namespace mirror_planner_test
