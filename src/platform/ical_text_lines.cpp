/*
 * Feeds text to libical's pull parser: `icalparser_get_line` and `icalparser_parse` call
 * `nextPiece` repeatedly, passing the reader as data, until it returns null. The reader holds only
 * pointers into the text, so the caller's bytes must outlive it.
 */
#include "platform/ical_text_lines.h"

#include <cstring>

namespace {

const char* endOf(const char* at, const char* end, char c) {
    const void* found = std::memchr(at, c, size_t(end - at));
    return found ? static_cast<const char*>(found) : end;
}

}  // namespace

IcalTextReader::IcalTextReader(const char* text) : m_at(text) {
    // `strncmp` stops at a NUL, so a text shorter than the mark is not read past its end.
    if (std::strncmp(m_at, "\xEF\xBB\xBF", 3) == 0) {
        m_at += 3;
    }
    m_end = m_at + std::strlen(m_at);
    m_newline = endOf(m_at, m_end, '\n');
}

char* IcalTextReader::nextPiece(char* out, size_t size, void* data) {
    auto* reader = static_cast<IcalTextReader*>(data);
    const char* const at = reader->m_at;
    if (at == reader->m_end) {
        return nullptr;
    }
    // A newline still ahead stays valid after a shortened piece: with `size` 10, a 25-byte line
    // goes out as 9, 9 and 7 bytes after one search.
    if (reader->m_newline < at) {
        reader->m_newline = endOf(at, reader->m_end, '\n');
    }
    bool loneReturn = false;
    size_t length = 0;
    if (reader->m_newline != reader->m_end) {
        length = size_t(reader->m_newline + 1 - at);
    } else {
        // Reached only once no "\n" remains: "a\rb\nc\rd" gives "a\rb\n", then "c\n", then "d".
        if (!reader->m_return || reader->m_return < at) {
            reader->m_return = endOf(at, reader->m_end, '\r');
        }
        if (reader->m_return != reader->m_end) {
            length = size_t(reader->m_return + 1 - at);
            loneReturn = true;
        } else {
            length = size_t(reader->m_end - at);
        }
    }
    if (length > size - 1) {
        length = size - 1;
    }
    std::memcpy(out, at, length);
    if (loneReturn) {
        out[length - 1] = '\n';
    }
    out[length] = '\0';
    reader->m_at += length;
    return out;
}

IcalContentLines::IcalContentLines(const QByteArray& text)
    : m_text(text.constData()), m_reader(icalparser_new()) {
    // The parser keeps the address of `m_text`, so this object must stay where it is.
    icalparser_set_gen_data(m_reader.get(), &m_text);
}

IcalContentLines::~IcalContentLines() {
    icalmemory_free_buffer(m_line);
}

char* IcalContentLines::next() {
    icalmemory_free_buffer(m_line);
    m_line = icalparser_get_line(m_reader.get(), IcalTextReader::nextPiece);
    return m_line;
}

icalcomponent* parseIcalText(const QByteArray& text) {
    const IcalTolerantParsing tolerant;
    IcalTextReader reader(text.constData());
    const IcalParserPtr parser(icalparser_new());
    icalparser_set_gen_data(parser.get(), &reader);
    return icalparser_parse(parser.get(), IcalTextReader::nextPiece);
}
