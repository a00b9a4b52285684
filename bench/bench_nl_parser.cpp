// The sentence parser runs on every keystroke and redraw of the command palette: a fixed corpus of 320
// sentences, 150 Japanese and 170 English, in sentences per second and microseconds per sentence, beside
// chrono-node over the same sentences in the same run (goal: at most a third of chrono-node's time per
// sentence, Japanese and English apart; last measured 0.15 to 0.23 in Japanese, 1.8 to 2.0 µs against
// 8.6 to 12.3, and 0.11 to 0.16 in English, 2.3 to 2.8 µs against 17 to 23, on one core of a busy
// machine, with the Japanese word break asked where a date word touches other words); and a pasted mail
// of 100 KB with 1,000 addresses and many times (goal: under 20 ms; last measured 3 to 6 ms), as the
// paste preview parses it.
#include "logic/natural_language_event_parser.h"
#include "platform/preferences_store.h"
#include "rate_reporter.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

namespace Parser = NaturalLanguageEventParser;

// Wednesday 10 December 2025, 10:00 in Tokyo: the reference of the tests' table.
const QTimeZone kTokyo("Asia/Tokyo");
const QDateTime kNow = QDateTime(QDate(2025, 12, 10), QTime(10, 0), kTokyo).toUTC();
constexpr int kTokyoOffsetMinutes = 9 * 60;
constexpr int kPeerPasses = 200;

struct Sentence {
    QString language;  // "ja" or "en"
    QString text;
};

QString besideExecutable(const char* name) {
    const std::filesystem::path folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    return QString::fromStdString((folder / name).string());
}

const std::vector<Sentence>& corpus() {
    static const std::vector<Sentence> sentences = [] {
        std::vector<Sentence> read;
        QFile file(besideExecutable("nl_parser_sentences.tsv"));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "the sentences are missing: %s\n", qPrintable(file.fileName()));
            return read;
        }
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            if (!line.startsWith(QLatin1Char('#')) && tab > 0) {
                read.push_back({line.left(tab), line.mid(tab + 1)});
            }
        }
        return read;
    }();
    return sentences;
}

std::vector<Sentence> inLanguage(const char* language) {
    std::vector<Sentence> selected;
    for (const Sentence& sentence : corpus()) {
        if (sentence.language == QLatin1String(language)) {
            selected.push_back(sentence);
        }
    }
    return selected;
}

void parseEach(benchmark::State& state, const std::vector<Sentence>& sentences) {
    const AppCalendar calendar(kTokyo);
    Parser::Environment environment;
    environment.today = kNow;
    for (auto _ : state) {
        for (const Sentence& sentence : sentences) {
            benchmark::DoNotOptimize(Parser::parse(sentence.text, kNow, calendar, 60, environment));
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(sentences.size()));
}

void BM_Sentences(benchmark::State& state) {
    parseEach(state, corpus());
}
BENCHMARK(BM_Sentences)->Unit(benchmark::kMicrosecond);

void BM_JapaneseSentences(benchmark::State& state) {
    parseEach(state, inLanguage("ja"));
}
BENCHMARK(BM_JapaneseSentences)->Unit(benchmark::kMicrosecond);

void BM_EnglishSentences(benchmark::State& state) {
    parseEach(state, inLanguage("en"));
}
BENCHMARK(BM_EnglishSentences)->Unit(benchmark::kMicrosecond);

// A forwarded thread with a long list of recipients, quoted replies and times in every message.
QString pastedMail() {
    QString mail = QStringLiteral("件名: 来週の定例について\n明日 15:00〜16:00 場所: 会議室A\n");
    int address = 0;
    int line = 0;
    while (address < 1000) {
        mail += QStringLiteral("To: member%1@example.com, 参加者: team%2@example.co.jp\n")
                    .arg(address)
                    .arg(address + 1);
        address += 2;
        mail +=
            QStringLiteral("> %1日の%2時から打ち合わせ、%3:30までに資料をお願いします。ご確認ください。\n")
                .arg(1 + line % 28)
                .arg(9 + line % 9)
                .arg(10 + line % 8);
        ++line;
    }
    while (mail.size() < 50'000) {  // 100 KB of UTF-16
        mail += QStringLiteral("> Thanks, see you at 3pm. 引き続きよろしくお願いいたします。\n");
    }
    return mail;
}

void BM_PastedMail(benchmark::State& state) {
    const QString mail = pastedMail();
    const AppCalendar calendar(kTokyo);
    qsizetype guests = 0;
    for (auto _ : state) {
        const ParsedEvent parsed = Parser::parse(mail, kNow, calendar, 60);
        guests = parsed.attendees.size();
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["bytes"] = double(mail.size() * 2);
    state.counters["guests"] = double(guests);
}
BENCHMARK(BM_PastedMail)->Unit(benchmark::kMillisecond);

// chrono-node's sentences per second over the same corpus, by language; empty when it cannot run.
QJsonObject peerRates() {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString modules = besideExecutable("nl_parser_peer/node_modules");
    if (node.isEmpty() || !QFile::exists(modules + QStringLiteral("/chrono-node/package.json"))) {
        std::printf("node or chrono-node is missing: no comparison\n");
        return {};
    }
    QProcess process;
    process.start(node, {besideExecutable("nl_parser_peer.mjs"), besideExecutable("nl_parser_sentences.tsv"),
                         modules, kNow.toString(Qt::ISODateWithMs), QString::number(kTokyoOffsetMinutes),
                         QString::number(kPeerPasses)});
    if (!process.waitForFinished(600'000) || process.exitCode() != 0) {
        std::printf("chrono-node failed: %s\n", process.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

void printComparison(const RateReporter& reporter) {
    const struct {
        const char* label;
        const char* ours;
        const char* peer;
    } rows[] = {
        {"all", "BM_Sentences", "all"},
        {"Japanese", "BM_JapaneseSentences", "ja"},
        {"English", "BM_EnglishSentences", "en"},
    };
    for (const auto& row : rows) {
        const double ours = reporter.rate(row.ours);
        if (ours > 0) {
            std::printf("%-8s ours: %9.0f sentences/s, %6.2f µs per sentence\n", row.label, ours, 1e6 / ours);
        }
    }
    const QJsonObject peer = peerRates();
    if (peer.isEmpty()) {
        return;
    }
    for (const auto& row : rows) {
        const double ours = reporter.rate(row.ours);
        const double theirs = peer.value(QLatin1String(row.peer))
                                  .toObject()
                                  .value(QStringLiteral("sentencesPerSecond"))
                                  .toDouble();
        if (ours > 0 && theirs > 0) {
            // Our time per sentence over chrono-node's: the figure the goal sets.
            std::printf(
                "%-8s chrono-node %s: %9.0f sentences/s, %6.2f µs per sentence; our time / theirs %.2f\n",
                row.label, qPrintable(peer.value(QStringLiteral("version")).toString()), theirs, 1e6 / theirs,
                theirs / ours);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    InMemoryPreferencesStore preferences;
    PreferencesStore::setShared(&preferences);
    benchmark::Initialize(&argc, argv);
    std::printf("corpus: %zu sentences (%zu Japanese, %zu English)\n", corpus().size(),
                inLanguage("ja").size(), inLanguage("en").size());
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printComparison(reporter);
    benchmark::Shutdown();
    PreferencesStore::setShared(nullptr);
    return 0;
}
