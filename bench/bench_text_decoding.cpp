// The decoding of calendar texts that feeds and the local store share, against the decoders it builds
// on, on the same bytes in one process: a valid UTF-8 feed of 5 MB against QString::fromUtf8, and a
// Shift_JIS file of 4 MB against one strict decode of it by ICU. The ratios are printed as counters.
#include "foundation/text_decoding.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <chrono>

namespace {

// A calendar of events with Japanese, German and French titles and places, about `bytes` long as UTF-8.
QString calendarText(qsizetype bytes) {
    const char* const titles[] = {"週次定例ミーティング",
                                  "Besprechung mit Herrn Müller",
                                  "Réunion d’équipe",
                                  "歯医者（定期検診）",
                                  "Team sync",
                                  "打ち合わせ：来期の予算"};
    const char* const places[] = {"本社３階 第２会議室", "Hauptstraße 5, Köln", "Salle Écluse, Genève",
                                  "Zoom"};
    QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//Decoding//EN\r\n");
    qsizetype written = text.size();
    for (int i = 0; written < bytes; ++i) {
        const QString event = QStringLiteral(
                                  "BEGIN:VEVENT\r\nUID:%1@bench.example\r\nDTSTAMP:20240101T000000Z\r\n"
                                  "DTSTART:20240%2%3T090000Z\r\nDTEND:20240%2%3T100000Z\r\nSUMMARY:%4\r\n"
                                  "LOCATION:%5\r\nDESCRIPTION:Agenda\\, notes and links for the meeting\r\n"
                                  "END:VEVENT\r\n")
                                  .arg(i)
                                  .arg(1 + i % 9)
                                  .arg(10 + i % 18)
                                  .arg(QString::fromUtf8(titles[i % 6]), QString::fromUtf8(places[i % 4]));
        text += event;
        written += event.toUtf8().size();
    }
    return text + QStringLiteral("END:VCALENDAR\r\n");
}

QByteArray utf8Calendar() {
    QByteArray bytes = calendarText(5'000'000).toUtf8();
    return bytes;
}

// The Japanese events alone, in Shift_JIS (the German and French signs have no bytes there).
QByteArray shiftJisCalendar() {
    QString text = calendarText(5'000'000);
    text.replace(QStringLiteral("Besprechung mit Herrn Müller"), QStringLiteral("部長会議"));
    text.replace(QStringLiteral("Hauptstraße 5, Köln"), QStringLiteral("東京駅 八重洲口"));
    text.replace(QStringLiteral("Réunion d’équipe"), QStringLiteral("ランチ"));
    text.replace(QStringLiteral("Salle Écluse, Genève"), QStringLiteral("大阪支社"));
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("Shift_JIS", &status);
    QByteArray bytes(text.size() * 2 + 16, Qt::Uninitialized);
    const int32_t length =
        ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()),
                        reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    ucnv_close(converter);
    bytes.truncate(U_SUCCESS(status) ? length : 0);
    return bytes;
}

QString icuStrictDecode(const QByteArray& bytes, const char* encoding) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(encoding, &status);
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    QString text(bytes.size() + 1, Qt::Uninitialized);
    const int32_t length =
        ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                      bytes.constData(), int32_t(bytes.size()), &status);
    ucnv_close(converter);
    text.truncate(U_SUCCESS(status) ? length : 0);
    return text;
}

using Clock = std::chrono::steady_clock;

// Runs ours and the reference alternately in each iteration and reports both and their ratio.
template <typename Ours, typename Reference>
void compare(benchmark::State& state, qsizetype bytes, Ours ours, Reference reference) {
    Clock::duration oursTotal{};
    Clock::duration referenceTotal{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(ours());
        const Clock::time_point middle = Clock::now();
        benchmark::DoNotOptimize(reference());
        referenceTotal += Clock::now() - middle;
        oursTotal += middle - start;
    }
    const double iterations = double(state.iterations());
    const auto ms = [iterations](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() / iterations;
    };
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["ours_ms"] = ms(oursTotal);
    state.counters["reference_ms"] = ms(referenceTotal);
    state.counters["ratio"] = ms(oursTotal) / ms(referenceTotal);
}

void BM_ValidUtf8AgainstFromUtf8(benchmark::State& state) {
    const QByteArray bytes = utf8Calendar();
    compare(
        state, bytes.size(), [&bytes] { return decodeCalendarText(bytes); },
        [&bytes] { return QString::fromUtf8(bytes); });
}
BENCHMARK(BM_ValidUtf8AgainstFromUtf8)->Unit(benchmark::kMillisecond);

// What the local store pays for a file that is UTF-8: the check alone, against decoding it.
void BM_StoreUtf8CheckAgainstFromUtf8(benchmark::State& state) {
    const QByteArray bytes = utf8Calendar();
    compare(
        state, bytes.size(), [&bytes] { return calendarTextAsUtf8(bytes).size(); },
        [&bytes] { return QString::fromUtf8(bytes); });
}
BENCHMARK(BM_StoreUtf8CheckAgainstFromUtf8)->Unit(benchmark::kMillisecond);

void BM_ShiftJisAgainstOneStrictDecode(benchmark::State& state) {
    const QByteArray bytes = shiftJisCalendar();
    if (bytes.isEmpty()) {
        state.SkipWithError("no Shift_JIS text");
        return;
    }
    compare(
        state, bytes.size(), [&bytes] { return decodeCalendarText(bytes); },
        [&bytes] { return icuStrictDecode(bytes, "Shift_JIS"); });
}
BENCHMARK(BM_ShiftJisAgainstOneStrictDecode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
