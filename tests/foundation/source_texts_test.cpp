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
        if (body[i] == QLatin1Char('\\') && i + 1 < body.size()) {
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

// A Japanese literal followed, with only call punctuation between, by a literal without Japanese:
// the pair given to L, Lf or an error's description. For Lplural the key is the "other" text.
QSet<QString> englishTextsIn(const QString& code) {
    static const QRegularExpression gap(
        QStringLiteral(R"re(^[\s,()]*(QStringLiteral|QLatin1String|u)?[\s(]*$)re"));
    const QList<Literal> literals = literalsIn(code);
    QSet<QString> texts;
    for (qsizetype i = 0; i + 1 < literals.size(); ++i) {
        if (!hasJapanese(literals[i].text) || hasJapanese(literals[i + 1].text)) {
            continue;
        }
        const QString between = code.mid(literals[i].end, literals[i + 1].start - literals[i].end);
        if (!gap.match(between).hasMatch()) {
            continue;
        }
        const QString before = code.mid(std::max<qsizetype>(0, literals[i].start - 40), 40);
        const bool plural = before.contains(QLatin1String("Lplural("));
        if (plural && i + 2 < literals.size()) {
            texts.insert(literals[i + 2].text);
        } else {
            texts.insert(literals[i + 1].text);
        }
    }
    return texts;
}

QSet<QString> englishTextsInSources() {
    QSet<QString> texts;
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
        "L(QStringLiteral(\"長い文\"), QStringLiteral(\"A text too long \"\n    \"for one line\"));\n");
    EXPECT_EQ(englishTextsIn(code),
              (QSet<QString>{QStringLiteral("Starting soon"), QStringLiteral("in %d days"),
                             QStringLiteral("Not found."), QStringLiteral("A text too long for one line")}));
}

TEST(SourceTexts, EveryEnglishTextIsListed) {
    const QSet<QString> inSources = englishTextsInSources();
    ASSERT_FALSE(inSources.isEmpty());
    if (qEnvironmentVariableIsSet("DAYMOSAIC_UPDATE_SOURCE_TEXTS")) {
        QJsonObject object;
        for (const QString& text : inSources) {
            object.insert(text, QString());
        }
        QFile out(kSourceList);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    }
    QFile file(kSourceList);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing " << kSourceList.toStdString();
    const QJsonObject listed = QJsonDocument::fromJson(file.readAll()).object();
    QStringList missing;
    for (const QString& text : inSources) {
        if (!listed.contains(text)) {
            missing.append(text);
        }
    }
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "not in _source.json (rerun with DAYMOSAIC_UPDATE_SOURCE_TEXTS=1): "
                                   << missing.join(QStringLiteral(" | ")).toStdString();
}

}  // namespace
