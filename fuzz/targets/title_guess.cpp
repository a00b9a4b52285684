// The title guessed from a pasted message: its first line as the subject line, the rest as its lines.
#include "fuzz_target.h"
#include "logic/natural_language_event_parser.h"

DAYMOSAIC_FUZZ_TARGET(title_guess) {
    QStringList lines = QString::fromUtf8(input).split(QLatin1Char('\n'));
    const QString subject = lines.takeFirst();
    (void)NaturalLanguageEventParser::guessTitle(lines, subject);
    (void)NaturalLanguageEventParser::guessTitle(lines, std::nullopt);
}
