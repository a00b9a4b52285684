// Thumbnails of large web pictures: the loader's decode straight to 640 pixels against a full decode
// followed by QImage::scaled, for a 4000x3000 JPEG and a 3000x3000 PNG. Besides the time, each run
// reports the peak memory that one decode adds (measured once, in a child process of its own that reads the
// encoded picture from a file).
#include "platform/peak_resident_memory.h"
#include "services/thumbnail_loader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

namespace {

constexpr int kMaxPixel = 640;

// A photograph-like picture: soft gradients under fine noise, so that neither format compresses it to
// nothing.
QImage photo(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int r = 255 * x / size.width() + noise(random);
            const int g = 255 * y / size.height() + noise(random);
            const int b = 128 + noise(random);
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, format == QByteArrayLiteral("JPEG") ? 90 : -1);
    return bytes;
}

const QByteArray& jpeg() {
    static const QByteArray bytes = encoded(photo(QSize(4000, 3000)), "JPEG");
    return bytes;
}

const QByteArray& png() {
    static const QByteArray bytes = encoded(photo(QSize(3000, 3000)), "PNG");
    return bytes;
}

std::optional<QImage> fullDecodeThenScaled(const QByteArray& data) {
    const QImage full = QImage::fromData(data);
    if (full.isNull()) {
        return std::nullopt;
    }
    return full.scaled(kMaxPixel, kMaxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

long residentKiB() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = fopen("/proc/self/statm", "r")) {
        if (fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

const auto kDownsample = [](const QByteArray& data, int maxPixel) {
    return ThumbnailLoader::downsample(data, maxPixel);
};
const auto kFullDecode = [](const QByteArray& data, int) { return fullDecodeThenScaled(data); };

// One decode by name of the given picture, as the child process that measures its memory runs it.
std::optional<QImage> decodeCase(const std::string& name, const QByteArray& data) {
    if (name.ends_with("-downsample")) {
        return kDownsample(data, kMaxPixel);
    }
    return kFullDecode(data, kMaxPixel);
}

// The peak resident set of this process in KiB since it was last reset.
long peakResidentKiB() {
    const std::optional<qint64> bytes = peakResidentBytes();
    return bytes ? long(*bytes / 1024) : -1;
}

// Forgets the peak resident set so far, so that the next peak is that of what runs after.
bool resetPeakResident() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

constexpr const char* kPeakChildFlag = "--peak-child";

// The peak resident memory that one decode adds, in MiB, from a fresh process that reads the encoded
// picture from a file and runs only that decode: drawing and encoding the test picture here would set
// a peak of its own (a fork() alone would also inherit a thread pool whose threads live only in this
// process).
double peakMiBOf(const std::string& name, const QByteArray& data) {
    QTemporaryFile picture;
    if (!picture.open() || picture.write(data) != data.size() || !picture.flush()) {
        return -1;
    }
    const QByteArray path = picture.fileName().toLocal8Bit();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        execl("/proc/self/exe", "bench_thumbnails", kPeakChildFlag, name.c_str(), path.constData(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    long added = -1;
    if (read(pipeEnds[0], &added, sizeof added) != sizeof added) {
        added = -1;
    }
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return added < 0 ? -1 : added / 1024.0;
}

int runPeakChild(const std::string& name, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const QByteArray data = file.readAll();
    long added = -1;
    if (resetPeakResident()) {
        const long before = residentKiB();
        benchmark::DoNotOptimize(decodeCase(name, data));
        const long peak = peakResidentKiB();
        added = peak < 0 ? -1 : peak - before;
    }
    [[maybe_unused]] const auto written = write(STDOUT_FILENO, &added, sizeof added);
    return 0;
}

template <typename Decode>
void run(benchmark::State& state, const QByteArray& data, Decode decode, const std::string& name) {
    const std::optional<QImage> once = decode(data, kMaxPixel);
    if (!once || std::max(once->width(), once->height()) != kMaxPixel) {
        state.SkipWithError("the picture did not decode to 640 pixels");
        return;
    }
    state.counters["peak_MiB"] = peakMiBOf(name, data);
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode(data, kMaxPixel));
    }
}

void BM_Jpeg4000x3000_Downsample(benchmark::State& state) {
    run(state, jpeg(), kDownsample, "jpeg-downsample");
}
void BM_Jpeg4000x3000_FullDecodeThenScaled(benchmark::State& state) {
    run(state, jpeg(), kFullDecode, "jpeg-full");
}
void BM_Png3000x3000_Downsample(benchmark::State& state) {
    run(state, png(), kDownsample, "png-downsample");
}
void BM_Png3000x3000_FullDecodeThenScaled(benchmark::State& state) {
    run(state, png(), kFullDecode, "png-full");
}
BENCHMARK(BM_Jpeg4000x3000_Downsample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg4000x3000_FullDecodeThenScaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png3000x3000_Downsample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png3000x3000_FullDecodeThenScaled)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == kPeakChildFlag) {
        return runPeakChild(argv[2], QString::fromLocal8Bit(argv[3]));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
