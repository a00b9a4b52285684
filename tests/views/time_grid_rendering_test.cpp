// A week drawn by the hour canvas, checked by probing the pixels that carry meaning: the current-time
// line, today's tint, a block's fill and the colour of its text. The pictures are kept in the build
// folder for looking at.
#include "logic/time_grid_geometry.h"
#include "support/locale_scopes.h"
#include "support/settable_clock.h"
#include "views/style/app_palette.h"
#include "views/style/named_colors.h"
#include "views/time_grid/time_grid_canvas_view.h"
#include "views/time_grid_test_support.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace time_grid_rendering_test {

namespace {

using namespace time_grid_test;

// One combination under test. The language is a plain C string read later through GetParam(), so
// it has to point at storage that outlives the run, as the string literals below do.
struct Look {
    const char* language;
    ColorScheme scheme;
};

// Gives "ja-dark" for Japanese in the dark scheme. The pictures take this name as it is, while the
// test names need the hyphen replaced.
std::string lookName(const Look& look) {
    return std::string(look.language) + (look.scheme == ColorScheme::dark ? "-dark" : "-light");
}

// The days are June dates, and the canvas below shows the 9th to the 15th. The set covers
// overlapping, crossing and very short events: the overnight one runs from the 9th at 22:00 to the
// 10th at 02:00, so it has a piece in two columns.
QList<CalendarEvent> weekEvents() {
    CalendarEvent meeting = event("meeting", tokyo(10, 10), tokyo(10, 11), "#D50000");
    meeting.summary = QStringLiteral("Weekly sync 週次定例");
    meeting.reminderMinutes = QList<qint64>{10};
    CalendarEvent review = event("review", tokyo(10, 13), tokyo(10, 15), "#0B8043");
    review.summary = QStringLiteral("Design review of the new planner and its many edge cases 設計レビュー");
    Attendee me;
    me.email = QStringLiteral("me@example.com");
    me.isSelf = true;
    me.responseStatus = AttendeeResponse::accepted;
    review.attendees = {me};
    CalendarEvent lunch = event("lunch", tokyo(12, 9), tokyo(12, 10), "#FFEB3B");
    lunch.summary = QStringLiteral("Lunch");
    // Ten minutes long, 08:00 to 08:10, and without a colour of its own, so event() gets a null
    // colorHex.
    CalendarEvent quick = event("quick", tokyo(13, 8), tokyo(13, 8, 10));
    quick.summary = QStringLiteral("Call");
    QList<CalendarEvent> events = {meeting, review, lunch, quick,
                                   event("overnight", tokyo(9, 22), tokyo(10, 2), "#8E24AA")};
    // A staircase on Wednesday: 13–15, 14–16 and 15–17. Neighbours overlap by an hour, while the
    // first and the last merely touch at 15:00.
    for (int i = 0; i < 3; ++i) {
        // The temporary byte array behind constData() lives until the end of the whole statement,
        // so the id pointer stays valid while event() runs.
        events.append(event(QStringLiteral("afternoon %1").arg(i).toLatin1().constData(), tokyo(11, 13 + i),
                            tokyo(11, 15 + i), "#F4511E"));
    }
    return events;
}

class TimeGridRendering : public ::testing::TestWithParam<Look> {
protected:
    TimeGridRendering() : m_language(QString::fromLatin1(GetParam().language)) {}

    // Draws the week without showing a window and returns the picture in canvas coordinates. The
    // probes use those coordinates directly, so they count on one image pixel for one canvas
    // pixel.
    QImage render() {
        TimeGridCanvasView canvas;
        canvas.setPalette(appPalette(GetParam().scheme));
        // 763 by 2332 pixels: 56 to the left of the first column, 101 for each day, 96 for each
        // hour, and 28 in height shared by the 14 above midnight that the probes add and the rest
        // below. Changing a number here moves the positions probed in the test.
        canvas.resize(56 + 7 * 101, 24 * 96 + 28);
        TimeGridCanvasView::Values values;
        const QTimeZone zone("Asia/Tokyo");
        for (int day = 9; day <= 15; ++day) {
            // The flag is true for the 11th, the day on which the fixed clock stands. The last
            // argument repeats the 96 pixels per hour of the canvas height, so blocks and rows
            // agree.
            values.columns.append({tokyo(day), day == 11,
                                   TimeGridGeometry::dayBlocks(
                                       weekEvents(), TimeGridGeometry::DayBounds::of(tokyo(day), zone), 96)});
        }
        canvas.setValues(values);
        const QImage image = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString base = QCoreApplication::applicationDirPath() + QStringLiteral("/time-grid-canvas-") +
                             QString::fromStdString(lookName(GetParam()));
        image.save(base + QStringLiteral(".png"));
        // A strip 1056 pixels high starting at row 672, roughly 07:00 to 18:00, which holds the
        // daytime events at full size.
        image.copy(0, 7 * 96, image.width(), 11 * 96).save(base + QStringLiteral("-day.png"));
        return image;
    }

    // Pixels in the rect whose colour passes the test.
    template <typename Test>
    static int countPixels(const QImage& image, const QRect& rect, Test test) {
        // QRect's right() and bottom() are the last pixels inside the rect, hence the <= in both
        // loops: a rect of 90 by 14 tests 1260 pixels.
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                count += test(image.pixelColor(x, y)) ? 1 : 0;
            }
        }
        return count;
    }

    // Compares channel by channel, so a failure shows which channel is off and by how much.
    static void expectNear(const QColor& actual, const QColor& expected, int tolerance, const char* what) {
        EXPECT_NEAR(actual.red(), expected.red(), tolerance) << what;
        EXPECT_NEAR(actual.green(), expected.green(), tolerance) << what;
        EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << what;
    }

    // The time zone, language and clock are in place before the test body runs, because render()
    // builds its canvas from them.
    ApplicationTimeZone m_zone{QStringLiteral("Asia/Tokyo")};
    InterfaceLanguage m_language;
    SettableClock m_clock{tokyo(11, 10, 30)};  // Wednesday 10:30
};

TEST_P(TimeGridRendering, ProbesOfTheWeek) {
    const QImage image = render();
    const ColorScheme scheme = GetParam().scheme;

    // The current-time line: row round(10.5 × 96 + 14) = 1022, across every day column.
    const QColor red = namedColor(NamedColor::systemRed, scheme);
    // With columns starting at 56 and 101 wide, x = 700 falls in the seventh column and x = 100 in
    // the first.
    expectNear(image.pixelColor(700, 1022), red, 3, "now line on Sunday");
    expectNear(image.pixelColor(100, 1022), red, 3, "now line on Monday");
    // Eight rows further down the colour has to differ, which tells a thin line from a red area.
    EXPECT_NE(image.pixelColor(700, 1030), image.pixelColor(700, 1022));

    // Wednesday is tinted with a tenth of the accent; Thursday shows the plain background.
    const QColor plain = image.pixelColor(56 + 3 * 101 + 50, 600);
    const QColor accent = appPalette(scheme).color(QPalette::Highlight);
    // Row 600 is about 06:06, before the first event of either day, so no block covers the probes.
    // The mix is worked out per channel: a plain 200 with an accent of 100 gives 180 + 10 = 190.
    const QColor tinted(qRound(plain.red() * 0.9 + accent.red() * 0.1),
                        qRound(plain.green() * 0.9 + accent.green() * 0.1),
                        qRound(plain.blue() * 0.9 + accent.blue() * 0.1));
    expectNear(image.pixelColor(56 + 2 * 101 + 50, 600), tinted, 2, "today's tint");

    // The meeting (Tuesday 10:00, full strength) is filled with its own red below its texts, with
    // white text; the pale yellow lunch takes the dark ink.
    const int meetingTop = 974;
    // 974 is 14 + 10 × 96, the row of 10:00. The probe 85 rows down is still inside the 96 rows of
    // this one-hour block, and (213, 0, 0) is #D50000.
    expectNear(image.pixelColor(56 + 101 + 90, meetingTop + 85), QColor(213, 0, 0), 2, "meeting fill");
    const QRect meetingTitle(56 + 101 + 6, meetingTop + 3, 90, 14);
    // A pixel counts as white when its weakest channel is above 200. The red fill has 0 in green
    // and blue, so it can't add to the count.
    EXPECT_GT(countPixels(image, meetingTitle,
                          [](const QColor& c) {
                              return std::min({c.red(), c.green(), c.blue()}) > 200;
                          }),
              8);
    const int lunchTop = 14 + 9 * 96;
    const QRect lunchTitle(56 + 3 * 101 + 6, lunchTop + 3, 90, 14);
    // Here the strongest channel must stay below 100. The yellow fill has far more red than that,
    // so what is counted is the dark ink.
    EXPECT_GT(countPixels(image, lunchTitle,
                          [](const QColor& c) {
                              return std::max({c.red(), c.green(), c.blue()}) < 100;
                          }),
              8);
    // The reverse check allows no near-white pixel at all, so white text on the yellow fails in
    // the dark scheme as well.
    EXPECT_EQ(countPixels(image, lunchTitle,
                          [](const QColor& c) {
                              return std::min({c.red(), c.green(), c.blue()}) > 230;
                          }),
              0);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndSchemes, TimeGridRendering,
                         ::testing::Values(Look{"en", ColorScheme::light}, Look{"en", ColorScheme::dark},
                                           Look{"ja", ColorScheme::light}, Look{"ja", ColorScheme::dark}),
                         [](const ::testing::TestParamInfo<Look>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so "en-dark" becomes "en_dark".
                             std::string name = lookName(info.param);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace

}  // namespace time_grid_rendering_test
