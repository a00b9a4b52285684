// The extractor's line rules with a scripted sentence parser (which lines reach it, which results are
// kept, in which order), and two documents through the real parser.
#include "logic/document_event_extractor.h"
#include "logic/natural_language_event_parser.h"
#include "support/qstring_printer.h"

#include <QHash>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace document_event_extractor_test {

namespace {

const QTimeZone kTokyo("Asia/Tokyo");

QDateTime tokyo(int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), kTokyo).toUTC();
}

// Answers each line from a script and records every line it was asked about. A line not in the script
// names no day and leaves itself as the title.
class ScriptedParser {
public:
    struct Answer {
        QString title;
        QDateTime start;
        bool detectedDate = true;
        std::optional<QString> location;
    };
    QHash<QString, Answer> script;
    QStringList asked;

    DocumentEventExtractor::LineParser parser() {
        return [this](const QString& line, const QDateTime&, const AppCalendar&, int minutes) {
            asked.append(line);
            EXPECT_EQ(minutes, 60) << "document lines last an hour unless they say otherwise";
            ParsedEvent event;
            const Answer answer = script.value(line, Answer{line, tokyo(1, 1, 9), false});
            event.title = answer.title;
            event.start = answer.start;
            event.end = answer.start.addSecs(3600);
            event.detectedDate = answer.detectedDate;
            event.location = answer.location;
            return event;
        };
    }
};

QStringList sourceLines(const QList<DocumentEventExtractor::Candidate>& candidates) {
    QStringList lines;
    for (const DocumentEventExtractor::Candidate& candidate : candidates) {
        lines.append(candidate.sourceLine);
    }
    return lines;
}

QList<DocumentEventExtractor::Candidate> extract(const QString& text, ScriptedParser& parser,
                                                 int maximum = 300) {
    return DocumentEventExtractor::extract(text, tokyo(4, 1, 9), AppCalendar(kTokyo), maximum,
                                           parser.parser());
}

TEST(DocumentEventExtractor, KeepsDatedTitledLinesOnceInDocumentOrder) {
    ScriptedParser parser;
    parser.script = {
        {u"4月10日 14時 定例会議"_qs, {u"定例会議"_qs, tokyo(4, 10, 14)}},
        {u"4/11 打ち上げ"_qs, {u"打ち上げ"_qs, tokyo(4, 11, 9)}},
        {u"4月10日 14時"_qs, {u"  "_qs, tokyo(4, 10, 14)}},  // a day, but no title
        // The same start and title as the first line, another place: the first one stands.
        {u"4月10日 14時 定例会議 @本社"_qs, {u"定例会議"_qs, tokyo(4, 10, 14), true, u"本社"_qs}},
        // The same title on another day is another event.
        {u"4月17日 14時 定例会議"_qs, {u"定例会議"_qs, tokyo(4, 17, 14)}},
    };
    const QString text =
        u"4月10日 14時 定例会議\n\n4月10日 14時 定例会議\n4/11 打ち上げ\n定例会議\n4月10日 14時\n"
        u"4月10日 14時 定例会議 @本社\n4月17日 14時 定例会議"_qs;
    const QList<DocumentEventExtractor::Candidate> candidates = extract(text, parser);
    EXPECT_EQ(sourceLines(candidates),
              (QStringList{u"4月10日 14時 定例会議"_qs, u"4/11 打ち上げ"_qs, u"4月17日 14時 定例会議"_qs}));
    ASSERT_EQ(candidates.size(), 3);
    EXPECT_EQ(candidates[0].event.location, std::nullopt);
    EXPECT_TRUE(candidates[0].enabled);
    EXPECT_NE(candidates[0].id, candidates[1].id);
    EXPECT_FALSE(candidates[0].id.isNull());
    EXPECT_FALSE(parser.asked.contains(QString())) << "empty lines never reach the parser";
}

TEST(DocumentEventExtractor, LineLengthsBreaksAndBlanks) {
    ScriptedParser parser;
    const QString line120 = QString(117, u'あ') + u"会議"_qs + u'x';
    const QString line121 = line120 + u'y';
    // An emoji with a skin tone is one character of four UTF-16 units: three are enough, two are not.
    const QString emojiLine = u"👍🏽👍🏽👍🏽"_qs;
    const QString shortEmojiLine = u"👍🏽👍🏽"_qs;
    for (const QString& line : {u"明日会"_qs, line120, line121, emojiLine, u"a b"_qs}) {
        parser.script.insert(line, {u"会"_qs + line.left(1), tokyo(4, 2, 9)});
    }
    const QString text = u"ab\r\n明日会\r"_qs + line120 + u'\x2028' + line121 + u"\x0B"_qs + emojiLine +
                         u'\n' + shortEmojiLine + u"\f\t\x3000 a b \x3000\t\x85"_qs;
    const QList<DocumentEventExtractor::Candidate> candidates = extract(text, parser);
    EXPECT_EQ(parser.asked, (QStringList{u"明日会"_qs, line120, emojiLine, u"a b"_qs}))
        << "2 and 121 characters are skipped unparsed; CR LF, CR, U+2028, VT, FF and NEL break lines";
    EXPECT_EQ(sourceLines(candidates), parser.asked) << "spaces, tabs and ideographic spaces are trimmed";
}

TEST(DocumentEventExtractor, StopsAtTheLargestNumber) {
    ScriptedParser parser;
    QStringList lines;
    for (int i = 0; i < 400; ++i) {
        const QString line = QStringLiteral("line %1").arg(i);
        parser.script.insert(line, {QStringLiteral("event %1").arg(i), tokyo(5, 1, 9).addSecs(60 * i)});
        lines.append(line);
    }
    const QList<DocumentEventExtractor::Candidate> candidates = extract(lines.join(u'\n'), parser);
    EXPECT_EQ(sourceLines(candidates), lines.mid(0, 300));
    EXPECT_EQ(parser.asked.size(), 300) << "the rest of the document is not read";
    EXPECT_EQ(extract(lines.join(u'\n'), parser, 1).size(), 1);
}

TEST(DocumentEventExtractor, DuplicatesCompareWholeSecondsOfTheStart) {
    ScriptedParser parser;
    parser.script = {
        {u"first"_qs, {u"Sync"_qs, tokyo(6, 1, 9).addMSecs(400)}},
        {u"second"_qs, {u"Sync"_qs, tokyo(6, 1, 9).addMSecs(900)}},  // the same whole second
        {u"third"_qs, {u"Sync"_qs, tokyo(6, 1, 9).addSecs(1)}},
        {u"before 1970"_qs, {u"Old"_qs, QDateTime::fromMSecsSinceEpoch(-1500, QTimeZone::utc())}},
        {u"also before"_qs, {u"Old"_qs, QDateTime::fromMSecsSinceEpoch(-1999, QTimeZone::utc())}},
    };
    const QList<DocumentEventExtractor::Candidate> candidates =
        extract(u"first\nsecond\nthird\nbefore 1970\nalso before"_qs, parser);
    EXPECT_EQ(sourceLines(candidates), (QStringList{u"first"_qs, u"third"_qs, u"before 1970"_qs}))
        << "fractions are cut toward zero: -1.5 s and -1.999 s are both second -1";
}

// The real parser on the first edge case of the extractor, with a reference instant of 1 April 2026.
TEST(DocumentEventExtractor, RealParserReadsASchedule) {
    const AppCalendar calendar(kTokyo);
    NaturalLanguageEventParser::Environment environment;
    environment.today = tokyo(4, 1, 9);
    const auto parse = [&environment](const QString& line, const QDateTime& now,
                                      const AppCalendar& lineCalendar, int minutes) {
        return NaturalLanguageEventParser::parse(line, now, lineCalendar, minutes, environment);
    };
    const QList<DocumentEventExtractor::Candidate> candidates = DocumentEventExtractor::extract(
        u"4月10日 14時 定例会議\n\n4月10日 14時 定例会議\n4/11 打ち上げ\n定例会議\n4月10日 14時"_qs,
        tokyo(4, 1, 9), calendar, 300, parse);
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_EQ(candidates[0].event.title, u"定例会議"_qs);
    EXPECT_EQ(candidates[0].event.start, tokyo(4, 10, 14));
    EXPECT_EQ(candidates[0].event.end, tokyo(4, 10, 15));
    EXPECT_EQ(candidates[1].event.title, u"打ち上げ"_qs);
    EXPECT_EQ(calendar.dateOf(candidates[1].event.start), QDate(2026, 4, 11));
    EXPECT_FALSE(candidates[1].event.detectedTime) << "the parser's default time";

    // A table row read as one line: the cells are separated by a tab.
    const QList<DocumentEventExtractor::Candidate> row =
        DocumentEventExtractor::extract(u"4月10日\t入学式"_qs, tokyo(4, 1, 9), calendar, 300, parse);
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0].event.title, u"入学式"_qs);
    EXPECT_EQ(calendar.dateOf(row[0].event.start), QDate(2026, 4, 10));
}

}  // namespace

}  // namespace document_event_extractor_test
