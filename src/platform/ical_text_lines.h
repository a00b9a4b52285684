#pragma once

#include <QByteArray>

#include <libical/ical.h>

#include <memory>

// A text read into libical's parser as libical reads a string (icalparser_parse_string): from a byte-order
// mark on, up to the first NUL, in pieces of a line at a time, each up to and with its "\n" (or a lone
// "\r", read as "\n"), at most as long as the parser asks. Unlike libical's own string reader, which looks
// for a line's end again from where it stands for every piece it hands out, the ends found are kept: a
// line of megabytes reads in time linear in its length, not in its square.
class IcalTextReader {
public:
    explicit IcalTextReader(const char* text);

    // The next piece, written to `out` (`size` bytes, NUL ended); null at the end. libical's line source
    // (icalparser_line_gen_func), with the reader as its data.
    static char* nextPiece(char* out, size_t size, void* reader);

private:
    const char* m_at;
    const char* m_end;               // the first NUL
    const char* m_newline;           // the first "\n" at or past m_at, or m_end when none is left
    const char* m_return = nullptr;  // with no "\n" left: the first "\r" at or past m_at, or m_end
};

// Malformed data is noted in the components, not raised, while libical parses (as icalparser_parse_string
// has it).
class IcalTolerantParsing {
public:
    IcalTolerantParsing() : m_before(icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR)) {
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
    }
    ~IcalTolerantParsing() { icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, m_before); }
    IcalTolerantParsing(const IcalTolerantParsing&) = delete;
    IcalTolerantParsing& operator=(const IcalTolerantParsing&) = delete;

private:
    icalerrorstate m_before;
};

struct IcalParserDeleter {
    void operator()(icalparser* parser) const { icalparser_free(parser); }
};
using IcalParserPtr = std::unique_ptr<icalparser, IcalParserDeleter>;

// The content lines of a text, unfolded by libical's own reader.
class IcalContentLines {
public:
    explicit IcalContentLines(const QByteArray& text);
    ~IcalContentLines();
    IcalContentLines(const IcalContentLines&) = delete;
    IcalContentLines& operator=(const IcalContentLines&) = delete;

    // The next line, valid until the next call; null at the end.
    char* next();

private:
    IcalTextReader m_text;
    IcalParserPtr m_reader;
    char* m_line = nullptr;
};

// What icalparser_parse_string makes of the text (the caller owns it), read in time linear in the text.
[[nodiscard]] icalcomponent* parseIcalText(const QByteArray& text);
