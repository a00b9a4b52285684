#include "platform/document_reader.h"

#include "foundation/html_to_text.h"
#include "foundation/text_decoding.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <vector>

namespace DocumentReader {

namespace {

// ---- HTML

// The charset a page declares in its first bytes (<meta charset="…"> or the http-equiv form).
QString declaredCharset(const QByteArray& html) {
    static const QRegularExpression meta(
        QStringLiteral(R"re(<meta[^>]*?charset\s*=\s*["']?\s*([A-Za-z0-9._:-]+))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = meta.match(QString::fromLatin1(html.left(4096)));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString blockText(const QTextBlock& block) {
    QString text = block.text();
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

QStringList frameLines(QTextFrame* frame);

// A cell's content on one line: its paragraphs, and any table inside it, joined by spaces.
QString cellText(const QTextTableCell& cell) {
    QStringList parts;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            for (const QString& line : frameLines(child)) {
                parts.append(QString(line).replace(u'\t', u' '));
            }
        } else {
            parts.append(blockText(it.currentBlock()).replace(u'\n', u' '));
        }
    }
    return parts.join(QLatin1Char(' ')).trimmed();
}

void appendTable(QTextTable* table, QStringList& lines) {
    for (int row = 0; row < table->rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (!cell.isValid() || cell.row() != row || cell.column() != column) {
                continue;  // covered by a cell spanning it
            }
            cells.append(cellText(cell));
        }
        while (!cells.isEmpty() && cells.last().isEmpty()) {
            cells.removeLast();
        }
        if (!cells.isEmpty()) {
            lines.append(cells.join(QLatin1Char('\t')));
        }
    }
}

QStringList frameLines(QTextFrame* frame) {
    QStringList lines;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child)) {
                appendTable(table, lines);
            } else {
                lines.append(frameLines(child));
            }
        } else {
            lines.append(blockText(it.currentBlock()));
        }
    }
    return lines;
}

// ---- word-processor XML

// The text of "word/document.xml": a line per paragraph, a table row as one line.
QString wordDocumentText(const QByteArray& xml) {
    struct Row {
        QStringList cells;
        QString cell;
    };
    QString text;
    QString line;
    std::vector<Row> rows;  // one per open table row, innermost last
    const auto target = [&]() -> QString& { return rows.empty() ? line : rows.back().cell; };
    const auto endLine = [&] {
        if (rows.empty()) {
            text += line + u'\n';
            line.clear();
        } else {
            rows.back().cell += u' ';
        }
    };
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        const QStringView name = reader.name();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"t") {
                target() += reader.readElementText(QXmlStreamReader::SkipChildElements);
            } else if (name == u"tab") {
                target() += rows.empty() ? u'\t' : u' ';
            } else if (name == u"br" || name == u"cr") {
                endLine();
            } else if (name == u"tr") {
                rows.push_back(Row{});
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"p") {
                endLine();
            } else if (name == u"tc" && !rows.empty()) {
                rows.back().cells.append(rows.back().cell.trimmed());
                rows.back().cell.clear();
            } else if (name == u"tr" && !rows.empty()) {
                QStringList cells = rows.back().cells;
                rows.pop_back();
                while (!cells.isEmpty() && cells.last().isEmpty()) {
                    cells.removeLast();
                }
                const QString rowText = cells.join(QLatin1Char('\t'));
                if (rows.empty()) {
                    if (!rowText.isEmpty()) {
                        text += rowText + u'\n';
                    }
                } else {
                    rows.back().cell += QString(rowText).replace(u'\t', u' ') + u' ';
                }
            }
        }
    }
    return text + line;
}

}  // namespace

QString htmlText(const QByteArray& html, const QString& charset) {
    QList<QByteArray> encodings;
    if (html.startsWith("\xEF\xBB\xBF") || html.startsWith("\xFF\xFE") || html.startsWith("\xFE\xFF")) {
        encodings.append(html.startsWith("\xEF\xBB\xBF") ? QByteArray("UTF-8") : QByteArray("UTF-16"));
    }
    for (const QString& named : {charset, declaredCharset(html)}) {
        if (!named.isEmpty()) {
            encodings.append(named.toLatin1());
        }
    }
    encodings.append("UTF-8");
    std::unique_ptr<QTextDocument> document;
    for (const QByteArray& encoding : encodings) {
        try {
            document = attributedStringFromHTML(html, encoding);
            break;
        } catch (const HtmlReadError&) {
        }
    }
    if (!document) {
        const std::optional<QString> text = decodeUnlabelledText(html);
        if (!text) {
            return {};
        }
        document = attributedStringFromHTML(text->toUtf8(), "UTF-8");
    }
    return frameLines(document->rootFrame()).join(QLatin1Char('\n'));
}

QString plainText(const QByteArray& bytes) {
    return decodeUnlabelledText(bytes).value_or(QString());
}

QString docxText(const QString& path, ZipLimits limits) {
    ZipArchive archive(path, limits);
    const std::optional<QByteArray> xml = archive.read(QStringLiteral("word/document.xml"));
    return xml ? wordDocumentText(*xml) : QString();
}

QString xlsxStringItems(const QByteArray& xml) {
    QStringList items;
    QString item;
    int itemDepth = 0;
    int phoneticDepth = 0;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        const QStringView name = reader.name();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"si" || name == u"is") {
                if (itemDepth++ == 0) {
                    item.clear();
                }
            } else if (name == u"rPh") {
                ++phoneticDepth;
            } else if (name == u"t" && itemDepth > 0 && phoneticDepth == 0) {
                item += reader.readElementText(QXmlStreamReader::SkipChildElements);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if ((name == u"si" || name == u"is") && itemDepth > 0 && --itemDepth == 0) {
                const QString trimmed = item.trimmed();
                if (!trimmed.isEmpty()) {
                    items.append(trimmed);
                }
            } else if (name == u"rPh" && phoneticDepth > 0) {
                --phoneticDepth;
            }
        }
    }
    return items.join(QLatin1Char('\n'));
}

QString xlsxText(const QString& path, ZipLimits limits) {
    constexpr int kLastWorksheet = 30;
    ZipArchive archive(path, limits);
    if (!archive.isOpen()) {
        return {};
    }
    QStringList parts;
    if (const std::optional<QByteArray> shared = archive.read(QStringLiteral("xl/sharedStrings.xml"))) {
        parts.append(xlsxStringItems(*shared));
    }
    for (int number = 1; number <= kLastWorksheet; ++number) {
        const std::optional<QByteArray> sheet =
            archive.read(QStringLiteral("xl/worksheets/sheet%1.xml").arg(number));
        if (!sheet || sheet->isEmpty()) {
            if (number == 1) {
                continue;  // a workbook may begin at its second sheet
            }
            break;
        }
        parts.append(xlsxStringItems(*sheet));
    }
    parts.removeAll(QString());
    return parts.join(QLatin1Char('\n'));
}

QString docText(const QString& path, std::chrono::milliseconds timeout, qint64 maxOutputBytes) {
    const QString converter = QStandardPaths::findExecutable(QStringLiteral("catdoc"));
    if (converter.isEmpty()) {
        return {};
    }
    QProcess process;
    process.setProgram(converter);
    // An absolute path never begins with "-", so it cannot be taken for an option.
    process.setArguments({QStringLiteral("-w"), QStringLiteral("-d"), QStringLiteral("utf-8"),
                          QFileInfo(path).absoluteFilePath()});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        return {};
    }
    const QDeadlineTimer deadline(timeout);
    QByteArray output;
    bool timedOut = false;
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            timedOut = true;
            break;
        }
        const int left = int(std::min<qint64>(deadline.remainingTime(), 60'000));
        if (!process.waitForReadyRead(left) && process.state() != QProcess::NotRunning) {
            process.waitForFinished(left);  // its output is closed; wait for the end
        }
        output += process.readAllStandardOutput();
        if (output.size() >= maxOutputBytes) {
            break;
        }
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    if (timedOut) {
        return {};
    }
    output += process.readAllStandardOutput();
    output.truncate(maxOutputBytes);
    return QString::fromUtf8(output);
}

}  // namespace DocumentReader
