// A time-grid block's title breaks between words where a word fits a line, cuts at its tail what does not,
// and never leaves a piece of a word on a line of its own.
#include "views/time_grid/block_title_lines.h"

#include "views/style/app_font.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace block_title_lines_test {

namespace {

// Checks blockTitleLines by giving it a title, a font, a width and a line limit, then comparing
// the lines that come back. Widths are measured with the same font the function gets, so no pixel
// count is written down. One test walks a table of titles with spaces, the other takes a title
// without any.
const QString kEllipsis = QStringLiteral("…");

TEST(BlockTitleLines, WordsFitWholeOrAreCutAtTheirTailNeverInPieces) {
    const QFont font = AppFont::font(11, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const auto widthOf = [&metrics](const char* text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text));
    };
    struct Case {
        const char* title;
        double width;
        int maximumLines;
        // How many letters fit before the cut depends on the font, so "B…" accepts "Bu…" or "Bud…"
        // as well.
        QStringList lines;  // "…" at the end: the line is that beginning cut at its tail
    };
    const double eachWord = std::max(widthOf("Budget"), widthOf("review")) + 2;
    const double hebrewWord = std::max(widthOf("סקירת"), widthOf("תקציב")) + 2;
    // With a limit of 2, "Budget review meeting" gives "Budget" and then "r…": the last allowed
    // line takes the rest and is cut.
    const Case cases[] = {
        {"Budget review", widthOf("Budget review") + 2, 4, {"Budget review"}},
        {"Budget review", eachWord, 4, {"Budget", "review"}},
        {"Budget review", eachWord, 1, {"B…"}},
        {"Budget review", widthOf("Bud…") + 1, 4, {"B…", "r…"}},
        {"Budget review meeting", eachWord, 2, {"Budget", "r…"}},
        {"סקירת תקציב", hebrewWord, 3, {"סקירת", "תקציב"}},
    };
    for (const Case& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        SCOPED_TRACE(c.title + std::string(" in ") + std::to_string(c.width) + " to " +
                     std::to_string(c.maximumLines));
        const QStringList lines = blockTitleLines(title, font, c.width, c.maximumLines);
        // Stops the test on a wrong count, because the loop indexes both lists with the same i.
        ASSERT_EQ(lines.size(), c.lines.size()) << lines.join(u'|').toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_LE(metrics.horizontalAdvance(lines[i]), c.width) << lines[i].toStdString();
            const QString& expected = c.lines[i];
            if (expected.endsWith(kEllipsis)) {
                EXPECT_TRUE(lines[i].endsWith(kEllipsis)) << lines[i].toStdString();
                EXPECT_TRUE(lines[i].startsWith(expected.chopped(1).trimmed())) << lines[i].toStdString();
            } else {
                EXPECT_EQ(lines[i], expected);
            }
        }
    }
}

TEST(BlockTitleLines, ATextWithoutSpacesBreaksBetweenItsCharactersAndKeepsThemAll) {
    const QFont font = AppFont::font(11, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QString title = QStringLiteral("予算の見直し会議");
    // Three characters fit. Where all are equally wide, the 8 characters need 3 lines, under the
    // limit of 4.
    const double width = metrics.horizontalAdvance(QStringLiteral("予算の")) + 1;
    const QStringList lines = blockTitleLines(title, font, width, 4);
    EXPECT_GT(lines.size(), 1);
    // Joining with nothing between proves that no character was dropped, doubled or replaced by an
    // ellipsis.
    EXPECT_EQ(lines.join(QString()), title);
    for (const QString& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    }
}

}  // namespace

}  // namespace block_title_lines_test
