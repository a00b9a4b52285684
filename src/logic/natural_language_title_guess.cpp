// A title for a pasted message: the subject line's text, or the first line that says something.
#include "foundation/blank_trimming.h"
#include "foundation/regular_expression.h"
#include "foundation/user_characters.h"
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_patterns.h"

namespace NaturalLanguageEventParser {

namespace {

// Half-width or full-width. Only the first colon in the subject line splits it, so "Subject: Re:
// lunch" gives "Re: lunch".
const Pattern kColon(QStringLiteral("[:：]"), kNoOptions);
// Anchored at both ends: a line that is nothing but an address is passed over, while one with
// words around the address can still be the title.
const Pattern kBareWebAddress(QStringLiteral("^https?://\\S+$"), kCaseInsensitive);

constexpr qsizetype kTitleCharacters = 80;
// Measured after the trim characters are gone, and for message lines only; a subject's text may be
// a single character.
constexpr qsizetype kShortestLineTitle = 2;

}  // namespace

// Quote, heading and bullet marks, brackets, dashes and blanks. A rule such as "-----" consists of
// nothing else, so it falls short of kShortestLineTitle and is skipped.
bool isTitleTrimCharacter(QChar c) {
    switch (c.unicode()) {
        case u'>':
        case u'#':
        case u'*':
        case u'・':
        case u'＝':
        case u'=':
        case u' ':
        case u'\u3000':
        case u'\t':
        case u'"':
        case u'\'':
        case u'「':
        case u'」':
        case u'【':
        case u'】':
        case u'-':
        case u'\u2010':
        case u'\u2013':
        case u'\u2014':
        case u'\u2015':
            return true;
        default:
            return false;
    }
}

QString guessTitle(const QStringList& lines, const std::optional<QString>& subjectLine) {
    // A subject line with nothing after its label says nothing: it counts as an empty line below rather
    // than becoming the title itself.
    std::optional<QString> emptySubjectLine;
    if (subjectLine) {
        // Cleaned exactly as each message line is below, so that an empty subject line compares
        // equal to its own copy among the lines.
        const QString subject = withoutUnpairedSurrogates(*subjectLine);
        const Match colon = kColon.firstMatch(subject);
        if (colon.hasMatch()) {
            const QString text = trimmedOfSpacesAndTabs(subject.mid(colon.capturedEnd()));
            if (!text.isEmpty()) {
                return prefixCharacters(text, kTitleCharacters);
            }
            emptySubjectLine = trimmedOfSpacesAndTabs(subject);
        }
    }
    for (const QString& rawLine : lines) {
        const QString line = trimmedOfSpacesAndTabs(withoutUnpairedSurrogates(rawLine));
        // Without an empty subject line the optional is unset and equals no line, so only blank
        // lines are skipped here.
        if (line.isEmpty() || line == emptySubjectLine) {
            continue;
        }
        if (kBareWebAddress.firstMatch(line).hasMatch()) {
            continue;
        }
        const QString text = trimmedWhere(line, isTitleTrimCharacter);
        if (characterCount(text) >= kShortestLineTitle) {
            return prefixCharacters(text, kTitleCharacters);
        }
    }
    return {};
}

}  // namespace NaturalLanguageEventParser
