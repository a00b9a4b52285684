#include "platform/rtf_reader.h"

#include "foundation/text_decoding.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace {

// The Windows code page of an RTF font character set.
int codePageOfCharset(int charset, int documentCodePage) {
    switch (charset) {
        case 77:
            return 10000;
        case 128:
            return 932;
        case 129:
            return 949;
        case 130:
            return 1361;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        case 255:
            return 437;
        default:
            return documentCodePage;
    }
}

QByteArray encodingName(int codePage) {
    switch (codePage) {
        case 932:
            return "Shift_JIS";
        case 936:
            return "GBK";
        case 949:
            return "windows-949";
        case 950:
            return "Big5";
        case 10000:
            return "macintosh";
        default:
            return "windows-" + QByteArray::number(codePage);
    }
}

// Groups whose text is not part of the document's text.
bool isSkippedDestination(const QByteArray& word) {
    static const QSet<QByteArray> skipped{
        "colortbl",     "stylesheet",    "info",
        "pict",         "object",        "header",
        "headerl",      "headerr",       "headerf",
        "footer",       "footerl",       "footerr",
        "footerf",      "listtable",     "listoverridetable",
        "rsidtbl",      "themedata",     "colorschememapping",
        "latentstyles", "datastore",     "xmlnstbl",
        "filetbl",      "revtbl",        "generator",
        "fldinst",      "nonshppict",    "shpinst",
        "footnote",     "annotation",    "atnid",
        "atnauthor",    "bkmkstart",     "bkmkend",
        "userprops",    "docvar",        "pgdsctbl",
        "mmathPr",      "wgrffmtfilter",
    };
    return skipped.contains(word);
}

class RtfReader {
public:
    explicit RtfReader(const QByteArray& rtf) : m_rtf(rtf) {}

    QString read() {
        m_groups.push_back(Group{});
        while (m_position < m_rtf.size()) {
            const char c = m_rtf[m_position++];
            switch (c) {
                case '{':
                    flushBytes();
                    m_groups.push_back(m_groups.back());
                    m_groups.back().firstToken = true;
                    break;
                case '}':
                    flushBytes();
                    if (m_groups.size() > 1) {
                        m_groups.pop_back();
                    }
                    break;
                case '\\':
                    readControl();
                    break;
                case '\r':
                case '\n':
                    break;
                default:
                    m_groups.back().firstToken = false;
                    addByte(c);
                    break;
            }
        }
        flushBytes();
        return m_text;
    }

private:
    enum class Mode { text, skip, fontTable };

    struct Group {
        Mode mode = Mode::text;
        int unicodeSkip = 1;
        int font = -1;
        bool inTable = false;
        bool firstToken = true;  // nothing read in this group yet: a destination word may follow
        bool ignorable = false;  // "\*" seen at its start
    };

    [[nodiscard]] Group& group() { return m_groups.back(); }

    void readControl() {
        if (m_position >= m_rtf.size()) {
            return;
        }
        const char c = m_rtf[m_position];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            readControlWord();
            return;
        }
        ++m_position;
        group().firstToken = false;
        switch (c) {
            case '\'': {
                const QByteArray hex = m_rtf.mid(m_position, 2);
                m_position += 2;
                bool ok = false;
                const int value = hex.toInt(&ok, 16);
                if (ok) {
                    addByte(char(value));
                }
                break;
            }
            case '\\':
            case '{':
            case '}':
                addByte(c);
                break;
            case '~':
                addCharacter(QChar(0x00A0));
                break;
            case '_':
                addCharacter(QChar(u'-'));
                break;
            case '*':
                group().ignorable = true;
                group().firstToken = true;
                break;
            case '\r':
            case '\n':
                paragraphEnd();
                break;
            default:
                break;  // "\-" (optional hyphen) and symbols of no text
        }
    }

    void readControlWord() {
        const qsizetype start = m_position;
        while (m_position < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[m_position]))) {
            ++m_position;
        }
        const QByteArray word = m_rtf.mid(start, m_position - start);
        std::optional<int> parameter;
        const qsizetype numberStart = m_position;
        if (m_position < m_rtf.size() && m_rtf[m_position] == '-') {
            ++m_position;
        }
        while (m_position < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf[m_position]))) {
            ++m_position;
        }
        if (m_position > numberStart) {
            bool ok = false;
            const int value = m_rtf.mid(numberStart, m_position - numberStart).toInt(&ok);
            if (ok) {
                parameter = value;
            }
        }
        if (m_position < m_rtf.size() && m_rtf[m_position] == ' ') {
            ++m_position;  // the delimiter belongs to the word
        }
        const bool first = group().firstToken;
        group().firstToken = false;
        applyWord(word, parameter, first);
    }

    void applyWord(const QByteArray& word, std::optional<int> parameter, bool firstInGroup) {
        Group& current = group();
        if (firstInGroup) {
            if (word == "fonttbl") {
                flushBytes();
                current.mode = Mode::fontTable;
                return;
            }
            if (current.ignorable || isSkippedDestination(word)) {
                flushBytes();
                current.mode = Mode::skip;
                return;
            }
        }
        if (word == "bin" && parameter) {
            m_position += std::max(0, *parameter);  // raw binary data
            return;
        }
        if (current.mode == Mode::skip) {
            return;
        }
        if (current.mode == Mode::fontTable) {
            if (word == "f" && parameter) {
                m_definingFont = *parameter;
            } else if (word == "fcharset" && parameter && m_definingFont) {
                m_fontCodePages.insert(*m_definingFont, codePageOfCharset(*parameter, m_documentCodePage));
            } else if (word == "cpg" && parameter && m_definingFont) {
                m_fontCodePages.insert(*m_definingFont, *parameter);
            }
            return;
        }
        if (word == "ansicpg" && parameter) {
            m_documentCodePage = *parameter;
        } else if (word == "f" && parameter) {
            flushBytes();
            current.font = *parameter;
        } else if (word == "uc" && parameter) {
            current.unicodeSkip = std::max(0, *parameter);
        } else if (word == "u" && parameter) {
            addCharacter(QChar(char16_t(*parameter < 0 ? *parameter + 65536 : *parameter)));
            skipFallback(current.unicodeSkip);
        } else if (word == "par" || word == "sect" || word == "page") {
            paragraphEnd();
        } else if (word == "line") {
            addCharacter(current.inTable ? QChar(u' ') : QChar(u'\n'));
        } else if (word == "tab") {
            addCharacter(QChar(u'\t'));
        } else if (word == "intbl") {
            current.inTable = true;
        } else if (word == "pard") {
            current.inTable = false;
        } else if (word == "cell" || word == "nestcell") {
            addCharacter(QChar(u'\t'));
        } else if (word == "row") {
            flushBytes();
            while (m_text.endsWith(u'\t') || m_text.endsWith(u' ')) {
                m_text.chop(1);
            }
            m_text.append(u'\n');
        } else if (word == "emdash") {
            addCharacter(QChar(0x2014));
        } else if (word == "endash") {
            addCharacter(QChar(0x2013));
        } else if (word == "bullet") {
            addCharacter(QChar(0x2022));
        } else if (word == "lquote") {
            addCharacter(QChar(0x2018));
        } else if (word == "rquote") {
            addCharacter(QChar(0x2019));
        } else if (word == "ldblquote") {
            addCharacter(QChar(0x201C));
        } else if (word == "rdblquote") {
            addCharacter(QChar(0x201D));
        } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
            addCharacter(QChar(u' '));
        }
    }

    // Skips the characters that stand in for a \u character in readers without Unicode: each byte,
    // hexadecimal escape or control symbol counts one; a group brace ends the skipping.
    void skipFallback(int count) {
        while (count > 0 && m_position < m_rtf.size()) {
            const char c = m_rtf[m_position];
            if (c == '{' || c == '}') {
                return;
            }
            if (c == '\\') {
                if (m_position + 1 < m_rtf.size() && m_rtf[m_position + 1] == '\'') {
                    m_position += 4;
                } else if (m_position + 1 < m_rtf.size() &&
                           std::isalpha(static_cast<unsigned char>(m_rtf[m_position + 1]))) {
                    return;  // a control word is not a fallback character
                } else {
                    m_position += 2;
                }
            } else if (c != '\r' && c != '\n') {
                ++m_position;
            } else {
                ++m_position;
                continue;
            }
            --count;
        }
    }

    void paragraphEnd() { addCharacter(group().inTable ? QChar(u' ') : QChar(u'\n')); }

    void addByte(char byte) {
        if (group().mode != Mode::text) {
            return;
        }
        m_bytes.append(byte);
    }

    void addCharacter(QChar c) {
        if (group().mode != Mode::text) {
            return;
        }
        flushBytes();
        m_text.append(c);
    }

    // Bytes are decoded together, so that a double-byte character written as two escapes stays whole.
    void flushBytes() {
        if (m_bytes.isEmpty()) {
            return;
        }
        const int font = group().font;
        const int codePage = m_fontCodePages.value(font, m_documentCodePage);
        const std::optional<QString> text = decodeText(m_bytes, encodingName(codePage), false);
        m_text.append(text ? *text : QString::fromLatin1(m_bytes));
        m_bytes.clear();
    }

    const QByteArray& m_rtf;
    qsizetype m_position = 0;
    std::vector<Group> m_groups;
    QByteArray m_bytes;
    QString m_text;
    int m_documentCodePage = 1252;
    std::optional<int> m_definingFont;
    QHash<int, int> m_fontCodePages;
};

}  // namespace

QString rtfPlainText(const QByteArray& rtf) {
    return RtfReader(rtf).read();
}
