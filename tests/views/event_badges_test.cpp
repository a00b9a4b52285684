// The reply mark and the meeting badge.
#include "views/event_badges.h"
#include "views/style/app_palette.h"
#include "views/style/named_colors.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace event_badges_test {

namespace {

// Only the fields the tests vary are set; the others keep their defaults. The address must stay
// within Latin-1, or fromLatin1 would garble it.
Attendee attendee(const char* email, AttendeeResponse response, bool isSelf) {
    Attendee a;
    a.email = QString::fromLatin1(email);
    a.responseStatus = response;
    a.isSelf = isSelf;
    return a;
}

TEST(EventStatusBadge, TheMarkOfTheUsersReply) {
    QWidget host;
    // The muted colour expected below is the dark scheme's, so the host gets that palette instead
    // of depending on the desktop the test runs on.
    host.setPalette(appPalette(ColorScheme::dark));
    CalendarEvent event;
    EXPECT_EQ(EventStatusBadge::markOf(event, std::nullopt, &host), std::nullopt);

    event.attendees = {attendee("other@example.com", AttendeeResponse::accepted, false)};
    EXPECT_EQ(EventStatusBadge::markOf(event, std::nullopt, &host),
              std::make_pair(QStringLiteral("person.2.fill"), mutedTextColor(ColorScheme::dark)));

    // The same event now holds both attendees. The accepted reply of the other one must not win:
    // the mark follows the entry with isSelf set.
    event.attendees.append(attendee("me@example.com", AttendeeResponse::declined, true));
    EXPECT_EQ(EventStatusBadge::markOf(event, std::nullopt, &host),
              std::make_pair(QStringLiteral("xmark.circle.fill"), QColor(0xFF, 0x3B, 0x30)));
    // On a coloured chip every mark takes the chip's text colour.
    EXPECT_EQ(EventStatusBadge::markOf(event, QColor(Qt::white), &host),
              std::make_pair(QStringLiteral("xmark.circle.fill"), QColor(Qt::white)));
}

TEST(EventStatusBadge, WithoutAMarkItTakesNoSpace) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    // With no margins or spacing, each left edge is the sum of the widths before it, so the title
    // at 12 means 0 for the hidden badge plus 12 for the shown one.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CalendarEvent plain;
    CalendarEvent invited;
    invited.attendees = {attendee("me@example.com", AttendeeResponse::needsAction, true)};
    auto* none = new EventStatusBadge(plain, 12);
    auto* mark = new EventStatusBadge(invited, 12);
    auto* title = new QLabel(QStringLiteral("Title"));
    layout->addWidget(none);
    layout->addWidget(mark);
    layout->addWidget(title);
    // isVisible() is true only once the parent is shown too, and showing the row also applies the
    // layout that the geometry checks read.
    row.show();
    EXPECT_FALSE(none->isVisible());
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->size(), QSize(12, 12));
    EXPECT_EQ(mark->geometry().left(), 0);
    EXPECT_EQ(title->geometry().left(), 12);

    const QImage image = mark->grab().toImage();
    int orange = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each match adds 1. The ranges leave some room around the orange, while pixels
            // blended far into the background at the symbol's edges drop out.
            orange += c.red() > 200 && c.green() > 110 && c.green() < 180 && c.blue() < 60;
        }
    }
    EXPECT_GT(orange, 10);
}

TEST(MeetingBadge, TheServicesColourCameraAndName) {
    struct Case {
        MeetingProvider provider;
        const char* name;
    };
    const Case cases[] = {{MeetingProvider::zoom, "Zoom"},
                          {MeetingProvider::googleMeet, "Google Meet"},
                          {MeetingProvider::teams, "Teams"},
                          {MeetingProvider::webex, "Webex"}};
    for (const Case& c : cases) {
        const MeetingBadge badge(c.provider, 14);
        EXPECT_EQ(badge.toolTip(), QString::fromLatin1(c.name));
        EXPECT_EQ(badge.accessibleName(), QString::fromLatin1(c.name));
        EXPECT_EQ(badge.sizeHint(), QSize(14, 14));
    }
    // Both sizes scale with the badge: 14 * 0.58 = 8.12 and 14 * 0.28 = 3.92. The tolerance
    // absorbs floating-point rounding.
    EXPECT_NEAR(MeetingBadge::symbolSize(14), 8.12, 1e-9);
    EXPECT_NEAR(MeetingBadge::cornerRadius(14), 3.92, 1e-9);

    QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the corner's alpha means something only after
    // this fill.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        MeetingBadge::paint(painter, QRectF(0, 0, 28, 28), MeetingProvider::zoom);
    }
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // the rounded corner
    // Halfway down the left side, clear of the rounded corners and of the symbol, so this is plain
    // background.
    const QColor edge = image.pixelColor(1, 14);
    const QColor brand = brandColor(MeetingProvider::zoom).toQColor();
    EXPECT_NEAR(edge.red(), brand.red(), 1);
    EXPECT_NEAR(edge.green(), brand.green(), 1);
    EXPECT_NEAR(edge.blue(), brand.blue(), 1);
    int white = 0;
    for (int y = 8; y < 20; ++y) {
        for (int x = 8; x < 20; ++x) {
            white += image.pixelColor(x, y) == QColor(Qt::white);
        }
    }
    EXPECT_GT(white, 10);  // the camera
}

}  // namespace

}  // namespace event_badges_test
