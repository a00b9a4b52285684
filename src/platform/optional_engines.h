#pragma once

#include <QImage>
#include <QString>

#include <memory>

#include <QList>

class AudioInput;
class LoopPlayer;
class PdfReader;
class SpeechRecognizer;
class QWidget;
class TextRecognizer;
enum class StockChartType;
struct StockChartColors;
struct StockPoint;

// The features that need large libraries (text recognition with PDF pages and HEIC pictures, dictation,
// video backgrounds, price charts) live in engine libraries that are opened when a feature is first used, so
// that a start maps only what the calendar needs. Each engine library hands its makers to `provide` as it is
// opened; a program that links an engine in (the tests) provides it before main. The engines are looked
// for in $DAYMOSAIC_ENGINE_DIR when it is set, else in "engines" beside the executable, else in the
// installed library folder. An engine that cannot be opened stays missing for the run, and its feature
// behaves as it does without its models.
namespace OptionalEngines {

struct Documents {
    std::unique_ptr<TextRecognizer> (*makeTextRecognizer)();
    PdfReader& (*pdfReader)();
    // A HEIC picture decoded upright; null when it cannot be read.
    QImage (*readHeic)(const QString& path);
};

struct Dictation {
    // US English, the only offline model Debian ships.
    std::unique_ptr<SpeechRecognizer> (*makeEnglishRecognizer)();
    std::unique_ptr<AudioInput> (*makeMicrophone)();
};

struct Video {
    std::unique_ptr<LoopPlayer> (*makeLoopPlayer)();
};

struct Charts {
    // A widget that draws price charts, owned by the caller.
    QWidget* (*makeCanvas)();
    // Replaces what `canvas` draws with the chart of a price history (two points or more).
    void (*showChart)(QWidget* canvas, const QList<StockPoint>& points, StockChartType type,
                      const StockChartColors& colors);
};

// Each opens its engine on the first call (any thread); nullptr when it is missing.
[[nodiscard]] const Documents* documents();
[[nodiscard]] const Dictation* dictation();
[[nodiscard]] const Video* video();
[[nodiscard]] const Charts* charts();

// The folder the engine libraries are looked for in.
[[nodiscard]] QString engineFolder();

// Called by an engine as it is opened. The engine outlives every use of it.
void provide(const Documents& engine);
void provide(const Dictation& engine);
void provide(const Video& engine);
void provide(const Charts& engine);

}  // namespace OptionalEngines
