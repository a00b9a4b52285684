// The texts of the hover card: status badge, time and length, extras, and the cleaned notes, in English
// and Japanese.
#include "foundation/date_texts.h"
#include "logic/event_hover_info.h"
#include "models/event_alert.h"
#include "support/event_builder.h"
#include "support/locale_scopes.h"

#include <gtest/gtest.h>

#include <limits>

namespace event_hover_texts_test {

namespace {

class EventHoverTextsTest : public ::testing::Test {
protected:
    // The text functions take no zone, so the application's zone is set for the life of each test.
    // As a member it is made before the test body runs and destroyed after it.
    ApplicationTimeZone m_zone{QStringLiteral("Asia/Tokyo")};
};

// The end is exclusive: two days from the 10th end at the start of the 12th.
CalendarEvent allDay(int firstDay, int days) {
    CalendarEvent event = timedEvent("trip", juneInTokyo(firstDay), juneInTokyo(firstDay + days));
    event.isAllDay = true;
    return event;
}

TEST_F(EventHoverTextsTest, DurationsUseTheLocalesAbbreviatedUnitsAtMostTwo) {
    struct Case {
        const char* language;
        CalendarEvent event;
        // No value means that no length is shown. That holds for an end at or before the start,
        // while an event of 40 seconds still reads "0 min".
        std::optional<QString> expected;
    };
    const QDateTime nine = juneInTokyo(10, 9);
    // Seconds are dropped, not rounded: 45 minutes and 59 seconds read 45 min. Hours of a timed
    // event do not roll over into days, so 26 hours stay 26 hr.
    const Case cases[] = {
        {"en", timedEvent("a", nine, nine.addSecs(90 * 60)), QStringLiteral("1 hr, 30 min")},
        {"en", timedEvent("a", nine, nine.addSecs(2 * 3600)), QStringLiteral("2 hr")},
        {"en", timedEvent("a", nine, nine.addSecs(45 * 60 + 59)), QStringLiteral("45 min")},
        {"en", timedEvent("a", nine, nine.addSecs(26 * 3600 + 5 * 60)), QStringLiteral("26 hr, 5 min")},
        {"en", timedEvent("a", nine, nine.addSecs(40)), QStringLiteral("0 min")},
        {"en", timedEvent("a", nine, nine), std::nullopt},
        {"en", timedEvent("a", nine, nine.addSecs(-60)), std::nullopt},
        {"en", allDay(10, 1), QStringLiteral("1 day")},
        {"en", allDay(10, 3), QStringLiteral("3 days")},
        {"ja", timedEvent("a", nine, nine.addSecs(90 * 60)), QStringLiteral("1 時間 30 分")},
        {"ja", timedEvent("a", nine, nine.addSecs(45 * 60)), QStringLiteral("45 分")},
        {"ja", allDay(10, 2), QStringLiteral("2 日")},
        // Latin digits in Arabic too, as everywhere else on screen.
        {"ar", timedEvent("a", nine, nine.addSecs(90 * 60)), QStringLiteral("1 س و30 د")},
    };
    for (const Case& c : cases) {
        // Made anew inside the loop, so each row has its own language and none reaches into the
        // next.
        InterfaceLanguage language(QString::fromLatin1(c.language));
        EXPECT_EQ(EventHoverTexts::durationText(c.event), c.expected)
            << c.language << " " << c.event.start.secsTo(c.event.end);
    }
}

TEST_F(EventHoverTextsTest, AllDayLengthsCountCalendarDaysAcrossADaylightSavingChange) {
    // This covers the fixture's Tokyo zone for one test. Being a local object, it is destroyed
    // before the member, so the zones unwind in reverse order.
    ApplicationTimeZone berlin(QStringLiteral("Europe/Berlin"));
    InterfaceLanguage english(QStringLiteral("en"));
    const QTimeZone zone("Europe/Berlin");
    CalendarEvent weekend = timedEvent("w", QDateTime(QDate(2025, 3, 29), QTime(0, 0), zone).toUTC(),
                                       QDateTime(QDate(2025, 3, 31), QTime(0, 0), zone).toUTC());
    weekend.isAllDay = true;
    // Confirms that the case really crosses the change: two calendar days less the skipped hour
    // are 47 hours. Whole 24-hour units would make that one day, and the text has to say two.
    ASSERT_EQ(weekend.start.secsTo(weekend.end), 47 * 3600);
    EXPECT_EQ(EventHoverTexts::durationText(weekend), QStringLiteral("2 days"));
}

TEST_F(EventHoverTextsTest, StatusAndTimeTexts) {
    InterfaceLanguage english(QStringLiteral("en"));
    const CalendarEvent meeting = timedEvent("m", juneInTokyo(10, 10), juneInTokyo(10, 11, 30));
    struct Case {
        // The current time is passed in, so the outcome does not depend on when the test runs.
        QDateTime now;
        std::optional<QString> status;
    };
    // The start belongs to the event and the end does not: at 10:00 it is in progress, at 11:30 it
    // has ended. One second after 10:00 on the day before, 23:59:59 remain and the seconds are
    // dropped. From exactly 24 hours ahead there is no badge.
    const Case cases[] = {
        {juneInTokyo(10, 12), QStringLiteral("Ended")},
        {juneInTokyo(10, 11, 30), QStringLiteral("Ended")},
        {juneInTokyo(10, 10, 15), QStringLiteral("In progress")},
        {juneInTokyo(10, 10), QStringLiteral("In progress")},
        {juneInTokyo(10, 7), QStringLiteral("in 3 hr")},
        {juneInTokyo(9, 10, 0, 1), QStringLiteral("in 23 hr 59 min")},
        {juneInTokyo(9, 10), std::nullopt},  // a whole day ahead
        {juneInTokyo(8, 10), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventHoverTexts::statusText(meeting, c.now), c.status)
            << c.now.toString(Qt::ISODate).toStdString();
    }
    // An all-day event has no status even while its day is running.
    EXPECT_EQ(EventHoverTexts::statusText(allDay(10, 1), juneInTokyo(10, 12)), std::nullopt);

    // The range comes from the shared helper on both sides, so this pins down what is added after
    // it: the separator and the length.
    EXPECT_EQ(EventHoverTexts::timeText(meeting),
              eventTimeRangeText(meeting.start, meeting.end, false) + QStringLiteral("・1 hr, 30 min"));
    const CalendarEvent trip = allDay(10, 2);
    EXPECT_EQ(EventHoverTexts::timeText(trip),
              eventTimeRangeText(trip.start, trip.end, true) + QStringLiteral("・All day・2 days"));
    // Made while the English object still exists; the newer one decides the language of the check
    // that follows.
    InterfaceLanguage japanese(QStringLiteral("ja"));
    EXPECT_EQ(EventHoverTexts::timeText(trip),
              eventTimeRangeText(trip.start, trip.end, true) + QStringLiteral("・終日・2 日"));
}

TEST_F(EventHoverTextsTest, TitlesWidthsAndExtras) {
    InterfaceLanguage english(QStringLiteral("en"));
    CalendarEvent event = timedEvent("x", juneInTokyo(10, 9), juneInTokyo(10, 10));
    event.summary = QStringLiteral(" \n Review \t");
    EXPECT_EQ(EventHoverTexts::title(event), QStringLiteral("Review"));
    // A title of nothing but white space counts as empty and gets the placeholder.
    event.summary = QStringLiteral("  \n ");
    EXPECT_EQ(EventHoverTexts::title(event), QStringLiteral("(no title yet)"));

    EXPECT_EQ(EventHoverTexts::cardWidth(0.8), 320);
    EXPECT_EQ(EventHoverTexts::cardWidth(1.0), 320);
    EXPECT_DOUBLE_EQ(EventHoverTexts::cardWidth(1.2), 384);
    // The width is 320 times the scale within limits: 1.2 gives 384, while 2.0 would give 640 and
    // stops at 448. Scales below 1 do not make the card narrower than 320.
    EXPECT_DOUBLE_EQ(EventHoverTexts::cardWidth(2.0), 448);

    // A bare event yields no extras, so each item expected below comes from a field set after this
    // line.
    EventHoverInfo info{event, std::nullopt, 1, 0, std::nullopt};
    EXPECT_TRUE(EventHoverTexts::extraItems(info).isEmpty());
    info.event.recurringEventId = QStringLiteral("series");
    info.event.reminderMinutes = QList<qint64>{10, 60};
    // Both temperatures are exact halves in binary, so the rounding rule alone decides between 22
    // and 23 and between -2 and -3.
    info.weather = DailyWeather{juneInTokyo(10), 61, 22.5, -2.5, 70, 3};
    EXPECT_EQ(EventHoverTexts::extraItems(info),
              (QList<HoverExtraItem>{{QStringLiteral("repeat"), QStringLiteral("Repeat")},
                                     {QStringLiteral("bell"), reminderOffsetLabel(10)},
                                     {QStringLiteral("cloud.rain.fill"), QStringLiteral("23°/-3°")}}))
        << "halves away from zero; only the first alert";
    // The same ten minutes now need the all-day label, since they count from midnight and not from
    // a start time.
    info.event.isAllDay = true;
    // One temperature that is not a number is enough to drop the whole weather item, although the
    // minimum is still valid.
    info.weather->tempMax = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(EventHoverTexts::extraItems(info),
              (QList<HoverExtraItem>{{QStringLiteral("repeat"), QStringLiteral("Repeat")},
                                     {QStringLiteral("bell"), allDayReminderLabel(10)}}))
        << "an all-day alert label; a forecast that is not a number shows no chip";
}

TEST_F(EventHoverTextsTest, NotesAreCleanedLinksShortenedAndBlankLinesCollapsed) {
    InterfaceLanguage english(QStringLiteral("en"));
    // The fixed part has 18 characters, so the two links are 44 and 45 long, on either side of the
    // limit: the first stays as it is and the second is replaced by its host name.
    const QString shortLink = QStringLiteral("https://a.example/") + QString(26, QLatin1Char('x'));  // 44
    const QString longLink = QStringLiteral("https://b.example/") + QString(27, QLatin1Char('y'));   // 45
    // Guards the boundary: if the address were edited, the table would no longer test the limit.
    ASSERT_EQ(shortLink.size(), 44);
    struct Case {
        QString text;
        QString expected;
    };
    // Each line is trimmed and a run of breaks is cut to two, so the four after "first" leave one
    // blank line. Breaks at the beginning and the end go altogether.
    const Case cases[] = {
        {shortLink, shortLink},
        {QStringLiteral("See ") + longLink + QStringLiteral(" now"),
         QStringLiteral("See link to b.example now")},
        {QStringLiteral("\n\n  first  \n\n\n\n\tsecond\t\n"), QStringLiteral("first\n\nsecond")},
        {QStringLiteral("one\r\ntwo"), QStringLiteral("one\n\ntwo")},  // a CR and an LF: two breaks
        {QStringLiteral("a\u2028b"), QStringLiteral("a\nb")},
        {QStringLiteral("   "), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventHoverTexts::cleanDescriptionPreview(c.text), c.expected) << c.text.toStdString();
    }
    {
        // The inner block confines Japanese to this one check, and the rest of the test has
        // English again.
        InterfaceLanguage japanese(QStringLiteral("ja"));
        EXPECT_EQ(EventHoverTexts::cleanDescriptionPreview(longLink), QStringLiteral("b.example のリンク"));
    }

    CalendarEvent event = timedEvent("x", juneInTokyo(10, 9), juneInTokyo(10, 10));
    EXPECT_EQ(EventHoverTexts::descriptionPreview(event), std::nullopt);
    // Markup that leaves no text gives no value, the same as a missing description, so callers
    // have one case to handle and not an empty string as well.
    event.description = QStringLiteral("<p><br></p>");
    EXPECT_EQ(EventHoverTexts::descriptionPreview(event), std::nullopt) << "markup without text";
    event.description = QStringLiteral("<p>Agenda</p><p></p><p></p><p>Room <b>5</b></p>");
    const std::optional<QString> preview = EventHoverTexts::descriptionPreview(event);
    // Stops the test before the checks below dereference an empty optional.
    ASSERT_TRUE(preview.has_value());
    // The exact number of breaks between the paragraphs is left open. The checks fix the first
    // line, the last line and that no three breaks follow each other.
    EXPECT_TRUE(preview->startsWith(QStringLiteral("Agenda\n"))) << preview->toStdString();
    EXPECT_TRUE(preview->endsWith(QStringLiteral("Room 5")));
    EXPECT_FALSE(preview->contains(QStringLiteral("\n\n\n")));
}

}  // namespace

}  // namespace event_hover_texts_test
