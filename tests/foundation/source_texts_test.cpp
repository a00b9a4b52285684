// "_source.json" lists every English text given to the text chooser; translation coverage is measured
// against it. This test finds the Japanese/English pairs in src/ and fails when one is missing from the
// list. Run it with DAYMOSAIC_UPDATE_SOURCE_TEXTS=1 to rewrite the list from the sources.
#include "support/source_tree.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <optional>

namespace source_texts_test {

namespace {

const QString kSourceRoot = sourceTreePath();
const QString kSourceList = kSourceRoot + QStringLiteral("/resources/localizations/_source.json");

struct Literal {
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
};

bool hasJapanese(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) ||
            (u >= 0xFF00 && u <= 0xFFEF)) {
            return true;
        }
    }
    return false;
}

QString unescape(const QString& body) {
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == QLatin1Char('\\') && i + 5 < body.size() && body[i + 1] == QLatin1Char('u')) {
            out.append(QChar(body.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 5;
        } else if (body[i] == QLatin1Char('\\') && i + 1 < body.size()) {
            const QChar next = body[++i];
            out.append(next == QLatin1Char('n')   ? QChar(u'\n')
                       : next == QLatin1Char('t') ? QChar(u'\t')
                                                  : next);
        } else {
            out.append(body[i]);
        }
    }
    return out;
}

// Adjacent literals with only white space between them are one text, as the compiler joins them.
QList<Literal> literalsIn(const QString& code) {
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    QList<Literal> found;
    for (auto it = literal.globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        const Literal next{match.capturedStart(), match.capturedEnd(), unescape(match.captured(1))};
        if (!found.isEmpty() &&
            code.mid(found.last().end, next.start - found.last().end).trimmed().isEmpty()) {
            found.last().end = next.end;
            found.last().text += next.text;
        } else {
            found.append(next);
        }
    }
    return found;
}

struct EnglishTexts {
    QSet<QString> all;
    QSet<QString> plural;  // the "other" texts of Lplural, the keys of the plural entries

    void unite(const EnglishTexts& more) {
        all.unite(more.all);
        plural.unite(more.plural);
    }
};

// A Japanese literal followed, with only call punctuation between, by a literal without Japanese:
// the pair given to L, Lf or an error's description. For Lplural the key is the "other" text.
EnglishTexts pairedTextsIn(const QString& code) {
    static const QRegularExpression gap(
        QStringLiteral(R"re(^[\s,()]*(QStringLiteral|QLatin1String|u)?[\s(]*$)re"));
    const QList<Literal> literals = literalsIn(code);
    EnglishTexts texts;
    for (qsizetype i = 0; i + 1 < literals.size(); ++i) {
        // A backslash is never shown: such a pair is two patterns (Japanese and English words to match).
        if (!hasJapanese(literals[i].text) || hasJapanese(literals[i + 1].text) ||
            literals[i + 1].text.contains(QLatin1Char('\\'))) {
            continue;
        }
        const QString between = code.mid(literals[i].end, literals[i + 1].start - literals[i].end);
        if (!gap.match(between).hasMatch()) {
            continue;
        }
        const QString before = code.mid(std::max<qsizetype>(0, literals[i].start - 40), 40);
        const bool plural = before.contains(QLatin1String("Lplural("));
        if (plural && i + 2 < literals.size()) {
            texts.all.insert(literals[i + 2].text);
            texts.plural.insert(literals[i + 2].text);
        } else {
            texts.all.insert(literals[i + 1].text);
        }
    }
    return texts;
}

// The top-level arguments of the call whose opening parenthesis is at `open`, as written.
QStringList callArguments(const QString& code, qsizetype open) {
    QStringList arguments;
    qsizetype depth = 0;
    qsizetype argumentStart = open + 1;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < code.size() && code[i] != c; ++i) {
                if (code[i] == QLatin1Char('\\')) {
                    ++i;
                }
            }
        } else if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (--depth == 0) {
                arguments.append(code.mid(argumentStart, i - argumentStart));
                return arguments;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            arguments.append(code.mid(argumentStart, i - argumentStart));
            argumentStart = i + 1;
        }
    }
    return {};
}

// The text of an argument written as nothing but (joined) string literals, else nothing.
std::optional<QString> literalText(const QString& argument) {
    static const QRegularExpression wrapping(
        QStringLiteral(R"re(^[\s()]*(QStringLiteral|QLatin1String|u)?[\s()]*$)re"));
    const QList<Literal> literals = literalsIn(argument);
    if (literals.size() != 1) {
        return std::nullopt;
    }
    const QString rest = argument.left(literals[0].start) + argument.mid(literals[0].end);
    if (!wrapping.match(rest).hasMatch()) {
        return std::nullopt;
    }
    return literals[0].text;
}

// Calls of the choosers whose English argument is a literal, whatever the Japanese argument is (a named
// constant or a function's result, which the pairs above cannot see).
EnglishTexts chooserCallTextsIn(const QString& code) {
    static const QRegularExpression call(QStringLiteral(R"re((?<![\w:.>])(L|Lf|LfList|Lplural)\s*\()re"));
    EnglishTexts texts;
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        const bool plural = match.captured(1) == QLatin1String("Lplural");
        const QStringList arguments = callArguments(code, match.capturedEnd() - 1);
        const qsizetype englishIndex = plural ? 2 : 1;
        if (arguments.size() <= englishIndex) {
            continue;
        }
        if (const auto text = literalText(arguments[englishIndex])) {
            texts.all.insert(*text);
            if (plural) {
                texts.plural.insert(*text);
            }
        }
    }
    return texts;
}

// The code without its line comments, which quote texts and examples that are never shown.
QString withoutLineComments(const QString& code) {
    QString out;
    out.reserve(code.size());
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype start = i;
            for (++i; i < code.size() && code[i] != c && code[i] != QLatin1Char('\n'); ++i) {
                if (code[i] == QLatin1Char('\\')) {
                    ++i;
                }
            }
            out += code.mid(start, i - start + 1);
        } else if (c == QLatin1Char('/') && i + 1 < code.size() && code[i + 1] == QLatin1Char('/')) {
            while (i < code.size() && code[i] != QLatin1Char('\n')) {
                ++i;
            }
            out += QLatin1Char('\n');
        } else {
            out += c;
        }
    }
    return out;
}

EnglishTexts englishTextsIn(const QString& code) {
    const QString uncommented = withoutLineComments(code);
    EnglishTexts texts = pairedTextsIn(uncommented);
    texts.unite(chooserCallTextsIn(uncommented));
    return texts;
}

EnglishTexts englishTextsInSources() {
    EnglishTexts texts;
    QDirIterator files(kSourceRoot + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            texts.unite(englishTextsIn(QString::fromUtf8(file.readAll())));
        }
    }
    return texts;
}

TEST(SourceTexts, PairsAreFoundInCallsAndErrorTables) {
    const QString code = QStringLiteral(
        "L(QStringLiteral(\"まもなく\"), QStringLiteral(\"Starting soon\"));\n"
        "Lplural(QStringLiteral(\"あと%d日\"), QStringLiteral(\"in %d day\"), QStringLiteral(\"in %d "
        "days\"), n);\n"
        "return {QStringLiteral(\"見つかりません。\"),\n        QStringLiteral(\"Not found.\")};\n"
        "{QStringLiteral(\"ja\"), QStringLiteral(\"日本語\")}, {QStringLiteral(\"en\"), "
        "QStringLiteral(\"English\")},\n"
        "log(QStringLiteral(\"接続切れ \") + email + QStringLiteral(\": \"));\n"
        "L(QStringLiteral(\"長い文\"), QStringLiteral(\"A text too long \"\n    \"for one line\"));\n"
        "return candle ? L(kCandleRaw, QStringLiteral(\"Candles\"))\n               : L(kLineRaw, "
        "QStringLiteral(\"Line\"));\n"
        "Lf(toRaw(mode, f(a, b)), QStringLiteral(\"Switch to %@ view\"), name);\n"
        "Lplural(kDays, u\"%d day\", u\"%d days\", n);\n"
        "L(kJapanese, englishName);\n"
        "L(QStringLiteral(\"\\u301C\"), QStringLiteral(\"\\u2013\"));\n"
        "QString L(const QString& ja, const QString& en);\n"
        "// an example in a comment: (\"明日\", \"tomorrow\")\n"
        "rule(u\"毎週|weekly\", QStringLiteral(\"every\\\\s+week\"));  // \"来週\", \"next week\"\n"
        "open(QStringLiteral(\"https://example.com/\"), L(QStringLiteral(\"開く\"), "
        "QStringLiteral(\"Open\")));\n");
    const auto texts = englishTextsIn(code);
    EXPECT_EQ(
        texts.all,
        (QSet<QString>{QStringLiteral("Starting soon"), QStringLiteral("in %d days"),
                       QStringLiteral("Not found."), QStringLiteral("A text too long for one line"),
                       QStringLiteral("Candles"), QStringLiteral("Line"), QStringLiteral("Switch to %@ view"),
                       QStringLiteral("%d days"), QString(QChar(0x2013)), QStringLiteral("Open")}));
    EXPECT_EQ(texts.plural, (QSet<QString>{QStringLiteral("in %d days"), QStringLiteral("%d days")}));
}

// The value of a key marks what kind of text it is: "plural" for the "other" text of Lplural (its
// tables also hold "<text>##<category>" entries), empty for every other text. The loader ignores it.
const QString kPluralMark = QStringLiteral("plural");

TEST(SourceTexts, EveryEnglishTextIsListedAndPluralTextsAreMarked) {
    const EnglishTexts inSources = englishTextsInSources();
    ASSERT_FALSE(inSources.all.isEmpty());
    ASSERT_FALSE(inSources.plural.isEmpty());
    if (qEnvironmentVariableIsSet("DAYMOSAIC_UPDATE_SOURCE_TEXTS")) {
        QJsonObject object;
        for (const QString& text : inSources.all) {
            object.insert(text, inSources.plural.contains(text) ? kPluralMark : QString());
        }
        QFile out(kSourceList);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    }
    QFile file(kSourceList);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing " << kSourceList.toStdString();
    const QJsonObject listed = QJsonDocument::fromJson(file.readAll()).object();
    QStringList missing;
    for (const QString& text : inSources.all) {
        if (!listed.contains(text)) {
            missing.append(text);
        }
    }
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "not in _source.json (rerun with DAYMOSAIC_UPDATE_SOURCE_TEXTS=1): "
                                   << missing.join(QStringLiteral(" | ")).toStdString();
    QSet<QString> marked;
    for (auto it = listed.begin(); it != listed.end(); ++it) {
        if (it.value().toString() == kPluralMark) {
            marked.insert(it.key());
        }
    }
    EXPECT_EQ(marked, inSources.plural)
        << "plural marks in _source.json differ from the Lplural texts (rerun "
           "with DAYMOSAIC_UPDATE_SOURCE_TEXTS=1)";
}

}  // namespace

}  // namespace source_texts_test
