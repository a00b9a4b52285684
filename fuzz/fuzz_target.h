#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// A fuzz target: a few lines that hand one input to a reader of outside input the way the application
// does. Each file under fuzz/targets/ is built twice from the same source: as a libFuzzer program (the
// fuzz build, clang) and into the replay test of the normal build, which runs the seed corpus and the
// saved findings of every target through the same function.
using FuzzEntry = void (*)(const QByteArray& input);

struct FuzzTarget {
    const char* name;
    FuzzEntry entry;
};

// Every target linked into this program, in no particular order.
[[nodiscard]] std::vector<FuzzTarget>& fuzzTargets();

struct FuzzTargetRegistration {
    FuzzTargetRegistration(const char* name, FuzzEntry entry) { fuzzTargets().push_back({name, entry}); }
};

// A folder of this process for readers that take a file path; it lives until the process ends.
[[nodiscard]] QString fuzzScratchFolder();
// The input written to the file `name` in that folder, replacing what was there; returns its path.
QString writeFuzzScratchFile(const QString& name, const QByteArray& bytes);

// Runs `read`. The error with which the reader refuses an input (`Refusal`) ends it quietly; anything
// else goes on to the fuzzer, as the fault it is.
template <typename Refusal, typename Read>
void readRefusing(Read&& read) {
    try {
        read();
    } catch (const Refusal&) {
    }
}

// Each decoder handed the input in turn, as readRefusing runs it.
template <typename Refusal, typename... Decoders>
void decodeEachRefusing(const QByteArray& input, Decoders... decoders) {
    (readRefusing<Refusal>([&] { (void)decoders(input); }), ...);
}

#ifdef DAYMOSAIC_FUZZ_REPLAY
#define DAYMOSAIC_FUZZ_TARGET(name)                                                        \
    static void fuzzEntry_##name(const QByteArray& input);                                 \
    static const FuzzTargetRegistration fuzzRegistration_##name(#name, &fuzzEntry_##name); \
    static void fuzzEntry_##name(const QByteArray& input)
#else
// The input is copied into an owning QByteArray: the readers get what a network reply or a file read gives.
#define DAYMOSAIC_FUZZ_TARGET(name)                                                         \
    static void fuzzEntry_##name(const QByteArray& input);                                  \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {     \
        fuzzEntry_##name(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))); \
        return 0;                                                                           \
    }                                                                                       \
    static void fuzzEntry_##name(const QByteArray& input)
#endif
