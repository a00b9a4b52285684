// A text read into libical's parser by our reader gives what libical's own reading of the string gives,
// for lines of every length around the size of the pieces the parser asks for, folded or not, ended by
// CRLF, LF or CR alone, and for one line much longer than any piece.
#include "platform/ical_text_lines.h"
#include "platform/ical_calendar_parts.h"

#include <gtest/gtest.h>

namespace ical_text_lines_test {

namespace {

QByteArray calendarWithDescriptions(const QList<QByteArray>& descriptions, const QByteArray& lineEnd) {
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//t//EN\n";
    int uid = 0;
    for (const QByteArray& description : descriptions) {
        text += "BEGIN:VEVENT\nUID:" + QByteArray::number(++uid) +
                "\nDTSTAMP:20240101T000000Z\nDTSTART:20240305T090000Z\nDESCRIPTION:" + description +
                "\nEND:VEVENT\n";
    }
    text += "END:VCALENDAR\n";
    return text.replace("\n", lineEnd);
}

QByteArray written(icalcomponent* component) {
    char* text = component ? icalcomponent_as_ical_string_r(component) : nullptr;
    const QByteArray result(text);
    icalmemory_free_buffer(text);
    return result;
}

// The descriptions of the events as the store reads them: one event parsed at a time.
QList<QByteArray> descriptionsReadPiecewise(const QByteArray& text) {
    IcalCalendarParts parts(text);
    EXPECT_FALSE(parts.isWhole());
    QList<QByteArray> descriptions;
    parts.forEachItem(ICAL_VEVENT_COMPONENT, [&descriptions](icalcomponent* event) {
        descriptions.append(icalcomponent_get_description(event));
    });
    return descriptions;
}

}  // namespace

// Descriptions of 60 to 180 bytes put each line's end, and each CR of a CRLF, on every place around the
// ends of the parser's pieces (79 bytes), and so do folds every 75 bytes and every 79.
TEST(IcalTextLines, EveryLineEndAroundThePiecesReadsAsLibicalReadsIt) {
    QList<QByteArray> plain;
    QList<QByteArray> foldedEvery75;
    QList<QByteArray> foldedEvery79;
    for (int length = 60; length <= 180; ++length) {
        QByteArray description;
        for (int i = 0; i < length; ++i) {
            description += char('a' + (i * 7 + length) % 26);
        }
        plain.append(description);
        QByteArray folded75 = description;
        QByteArray folded79 = description;
        for (qsizetype at = 75; at < folded75.size(); at += 78) {
            folded75.insert(at, "\n ");
        }
        for (qsizetype at = 79 - 12; at < folded79.size(); at += 81) {
            folded79.insert(at, "\n\t");
        }
        foldedEvery75.append(folded75);
        foldedEvery79.append(folded79);
    }
    for (const QByteArray lineEnd : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
        for (const QList<QByteArray>* descriptions : {&plain, &foldedEvery75, &foldedEvery79}) {
            const QByteArray text = calendarWithDescriptions(*descriptions, lineEnd);
            SCOPED_TRACE(QByteArray(lineEnd.toHex() + " " + descriptions->front().left(90)).toStdString());
            icalcomponent* libicals = icalparser_parse_string(text.constData());
            icalcomponent* ours = parseIcalText(text);
            ASSERT_NE(ours, nullptr);
            EXPECT_EQ(written(ours), written(libicals));
            icalcomponent_free(libicals);
            icalcomponent_free(ours);
            if (lineEnd != "\r") {  // a CR alone ends libical's pieces of a line only in a text without LF
                EXPECT_EQ(descriptionsReadPiecewise(text), plain);
            }
        }
    }
}

// One line of 300,000 bytes, in a text with a byte-order mark: read whole, byte for byte, and the parser
// asked for pieces of it nearly four thousand times. In a text of lines ended by CR alone, libical's
// reading of a line longer than a piece is its own (each piece ends as a line would), and ours is the same.
TEST(IcalTextLines, OneLongLineReadsWhole) {
    QByteArray description(300000, 'a');
    for (qsizetype at = 0; at < description.size(); at += 997) {
        description[at] = char('b' + at % 20);
    }
    for (const QByteArray lineEnd : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
        SCOPED_TRACE(lineEnd.toHex().toStdString());
        const QByteArray text = "\xEF\xBB\xBF" + calendarWithDescriptions({description, "short"}, lineEnd);
        if (lineEnd != "\r") {
            EXPECT_EQ(descriptionsReadPiecewise(text), QList<QByteArray>({description, "short"}));
        }
        icalcomponent* libicals = icalparser_parse_string(text.constData());
        icalcomponent* ours = parseIcalText(text);
        EXPECT_EQ(written(ours), written(libicals));
        icalcomponent_free(libicals);
        icalcomponent_free(ours);
    }
}

}  // namespace ical_text_lines_test
