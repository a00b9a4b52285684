// Reading documents for the import of dated events. The text layer of a 20-page PDF in pages per second
// (goal: well over 20), in this process and in the reader process the application reads in (and that
// process's own cost, on a one-line text file), beside poppler's pdftotext on the same file; and the
// recognition of one scanned
// A4 page drawn at 2.0 pixels per point (goal: a few seconds), beside the tesseract command on the same
// picture, and at 4.0 pixels per point, each counting the lines it read right, in case small Japanese
// is misread at 2.0.
#include "engines/documents/tesseract_recognizer.h"
#include "offscreen_benchmark_main.h"
#include "services/document_text_reader.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QFont>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kPdfPages = 20;
constexpr int kLinesPerPage = 36;
const QSizeF kA4Points = QPageSize(QPageSize::A4).size(QPageSize::Point);

QTemporaryDir& workFolder() {
    static QTemporaryDir folder;
    return folder;
}

// A school's year plan: a dated line, then notes, in Japanese and English.
QStringList scheduleLines(int page) {
    QStringList lines;
    for (int line = 0; line < kLinesPerPage; ++line) {
        const int day = 1 + (page * kLinesPerPage + line) % 28;
        const int month = 1 + (page + line) % 12;
        switch (line % 3) {
            case 0:
                lines.append(QStringLiteral("%1月%2日 10時 学年集会（体育館）").arg(month).arg(day));
                break;
            case 1:
                lines.append(QStringLiteral("Parents' meeting on %1/%2 at 3pm in room %3")
                                 .arg(month)
                                 .arg(day)
                                 .arg(line));
                break;
            default:
                lines.append(QStringLiteral("持ち物：上履き・筆記用具・配布資料（第%1号）").arg(page + 1));
                break;
        }
    }
    return lines;
}

QString textPdf() {
    static const QString path = [] {
        const QString file = workFolder().filePath(QStringLiteral("plan.pdf"));
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font(QStringLiteral("Noto Sans CJK JP"));
        font.setPixelSize(11);
        painter.setFont(font);
        for (int page = 0; page < kPdfPages; ++page) {
            if (page > 0) {
                writer.newPage();
            }
            int baseline = 50;
            for (const QString& line : scheduleLines(page)) {
                painter.drawText(50, baseline, line);
                baseline += 20;
            }
        }
        return file;
    }();
    return path;
}

void BM_PdfTextLayer(benchmark::State& state) {
    const QString path = textPdf();
    qsizetype characters = 0;
    for (auto _ : state) {
        const QString text = DocumentTextReader::readDocumentTextNow(path, {});
        characters = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations() * kPdfPages), benchmark::Counter::kIsRate);
    state.counters["chars"] = double(characters);
}
BENCHMARK(BM_PdfTextLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

// As the import reads: in the reader process, started for each document.
void readInReaderProcess(benchmark::State& state, const QString& path) {
    qputenv("DAYMOSAIC_ENGINE_DIR", DAYMOSAIC_BUILT_ENGINE_DIR);
    DocumentTextReader reader;
    qsizetype characters = 0;
    for (auto _ : state) {
        const DocumentReaderOutcome outcome = QCoro::waitFor(reader.readDocumentText(path));
        if (outcome.result != DocumentReaderOutcome::Result::read) {
            state.SkipWithError("the reader process did not read the document");
            return;
        }
        characters = outcome.text.size();
    }
    state.counters["chars"] = double(characters);
}

void BM_PdfTextLayerInReaderProcess(benchmark::State& state) {
    readInReaderProcess(state, textPdf());
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations() * kPdfPages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PdfTextLayerInReaderProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReaderProcessOnAOneLineText(benchmark::State& state) {
    const QString path = workFolder().filePath(QStringLiteral("line.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("3/20 Party\n") < 0) {
        state.SkipWithError("the text file was not written");
        return;
    }
    file.close();
    readInReaderProcess(state, path);
}
BENCHMARK(BM_ReaderProcessOnAOneLineText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdftotextCommand(benchmark::State& state) {
    const QString path = textPdf();
    qsizetype bytes = 0;
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
        if (!process.waitForFinished(60'000) || process.exitCode() != 0) {
            state.SkipWithError("pdftotext did not run");
            return;
        }
        bytes = process.readAllStandardOutput().size();
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations() * kPdfPages), benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PdftotextCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lines printed on the scanned page: body text at 10.5 points, as in a school's letter.
QStringList scannedLines() {
    return {
        QStringLiteral("令和8年度 年間行事予定"),
        QStringLiteral("4月10日 入学式"),
        QStringLiteral("4月11日 始業式・身体測定"),
        QStringLiteral("5月20日 14時 保護者会"),
        QStringLiteral("6月3日 遠足（雨天時は6月5日）"),
        QStringLiteral("7月18日 終業式"),
        QStringLiteral("Sports day on 9/27 at 9am"),
        QStringLiteral("10月15日 授業参観 10:40〜12:20"),
        QStringLiteral("11月8日 音楽会"),
        QStringLiteral("Open school on 11/22"),
        QStringLiteral("12月24日 終業式"),
        QStringLiteral("1月8日 始業式"),
        QStringLiteral("2月14日 学習発表会"),
        QStringLiteral("3月19日 卒業式"),
    };
}

// A printed page as a scanner gives it at `pixelsPerPoint`, its resolution recorded in the picture.
QImage scannedPage(double pixelsPerPoint) {
    const QSize pixels = (kA4Points * pixelsPerPoint).toSize();
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMeter = qRound(72.0 * pixelsPerPoint / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    painter.scale(pixelsPerPoint, pixelsPerPoint);
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(11);  // 10.5 points, rounded: the painter is in points here
    painter.setFont(font);
    painter.setPen(Qt::black);
    double baseline = 72;
    for (const QString& line : scannedLines()) {
        painter.drawText(QPointF(60, baseline), line);
        baseline += 24;
    }
    return image;
}

// How many printed lines come back exactly, spaces aside.
int linesReadRight(const QString& text) {
    const auto squeezed = [](QString line) { return line.remove(QLatin1Char(' ')); };
    QStringList read;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        read.append(squeezed(line));
    }
    int right = 0;
    for (const QString& line : scannedLines()) {
        right += read.contains(squeezed(line)) ? 1 : 0;
    }
    return right;
}

void recognizeScan(benchmark::State& state, double pixelsPerPoint) {
    const QImage page = scannedPage(pixelsPerPoint);
    int right = 0;
    for (auto _ : state) {
        TesseractRecognizer recognizer;  // one engine per read, as an import makes it
        const QString text = recognizer.recognize(page);
        right = linesReadRight(text);
    }
    state.counters["lines_right"] = double(right);
    state.counters["lines"] = double(scannedLines().size());
}

void BM_ScannedPageAt2(benchmark::State& state) {
    recognizeScan(state, 2.0);
}
BENCHMARK(BM_ScannedPageAt2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ScannedPageAt4(benchmark::State& state) {
    recognizeScan(state, 4.0);
}
BENCHMARK(BM_ScannedPageAt4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The tesseract command on the same picture, with the same languages and spacing, on one thread as our
// engine runs.
void BM_TesseractCommandAt2(benchmark::State& state) {
    const QString path = workFolder().filePath(QStringLiteral("scan.png"));
    if (!QImageWriter(path).write(scannedPage(2.0))) {
        state.SkipWithError("the picture was not written");
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    int right = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("tesseract"),
                      {path, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("jpn+eng"),
                       QStringLiteral("--dpi"), QStringLiteral("144"), QStringLiteral("-c"),
                       QStringLiteral("preserve_interword_spaces=1")});
        if (!process.waitForFinished(300'000) || process.exitCode() != 0) {
            state.SkipWithError("tesseract did not run");
            return;
        }
        right = linesReadRight(QString::fromUtf8(process.readAllStandardOutput()));
    }
    state.counters["lines_right"] = double(right);
}
BENCHMARK(BM_TesseractCommandAt2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksInOffscreenApplication(argc, argv);
}
