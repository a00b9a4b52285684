// Offline English recognition with the installed model: a recorded sentence played through the file
// input into a dictation.
#include "engines/dictation/pocketsphinx_recognizer.h"
#include "support/patience.h"

#include "platform/audio_input.h"
#include "services/speech_dictation.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace pocketsphinx_recognizer_test {

namespace {

const QString kRecording = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");

// Ends the test when the model or the recording is missing: CI must have them, elsewhere it skips.
#define REQUIRE_MODEL_AND_RECORDING_OR_SKIP()                                                         \
    do {                                                                                              \
        if (!QFileInfo::exists(kRecording) ||                                                         \
            !PocketsphinxRecognizer(PocketsphinxRecognizer::installedEnglishModel()).isAvailable()) { \
            if (qEnvironmentVariable("CI") == QLatin1String("true")) {                                \
                FAIL() << "pocketsphinx-en-us and pocketsphinx-testdata are missing (scripts/setup "  \
                          "installs them)";                                                           \
            }                                                                                         \
            GTEST_SKIP() << "pocketsphinx-en-us or pocketsphinx-testdata is not installed";           \
        }                                                                                             \
    } while (false)

TEST(PocketsphinxRecognizer, ARecordedSentenceBecomesItsWordsAndEndsTheRecording) {
    // This has to be a macro: FAIL and GTEST_SKIP return from the function they stand in, and from
    // a helper function the test would carry on.
    REQUIRE_MODEL_AND_RECORDING_OR_SKIP();
    SpeechDictation dictation(
        std::make_unique<PocketsphinxRecognizer>(PocketsphinxRecognizer::installedEnglishModel()),
        std::make_unique<FileAudioInput>(kRecording));
    // Collects each transcript as it changes, to show in the failure message how recognition went
    // astray.
    QStringList texts;
    QObject::connect(&dictation, &SpeechDictation::transcriptChanged,
                     [&] { texts.append(dictation.transcript()); });
    dictation.toggle();
    // Without this check a recording that did not start would satisfy the wait below at once.
    ASSERT_TRUE(dictation.isRecording());
    // toggle() is not called a second time, so the recording has to end by itself. The wait runs
    // the event loop meanwhile, which lets queued signals and timers through.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dictation.isRecording(); }, kTestPatienceMs));
    EXPECT_EQ(dictation.transcript(), QStringLiteral("go forward ten meters"))
        << texts.join(" | ").toStdString();
    EXPECT_FALSE(dictation.unavailable());
}

TEST(PocketsphinxRecognizer, TheEndOfTheAudioGivesAFinalTextAndNoError) {
    REQUIRE_MODEL_AND_RECORDING_OR_SKIP();
    QFile file(kRecording);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    PocketsphinxRecognizer recognizer(PocketsphinxRecognizer::installedEnglishModel());
    // The recogniser is declared before its task and so outlives it.
    const std::unique_ptr<SpeechRecognitionTask> task = recognizer.startTask();
    // The spies are attached before any audio is appended, so no report is missed.
    QSignalSpy recognized(task.get(), &SpeechRecognitionTask::recognized);
    QSignalSpy failed(task.get(), &SpeechRecognitionTask::failed);
    // The first second only: speech has begun, no silence has ended it yet.
    task->appendAudio(file.read(32000));
    // The 32000 bytes are one second of 16-bit mono sound at 16 kHz. With no pause in them to
    // close the sentence, the end of the audio has to bring the final text.
    task->endAudio();
    // Argument 0 of the signal is the text and argument 1 says whether it is final. The emptiness
    // test comes first because last() needs an element.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recognized.isEmpty() && recognized.last().at(1).toBool(); },
                                kTestPatienceMs));
    // The cut after one second may fall inside a later word, so only the first word is certain
    // enough to compare.
    EXPECT_EQ(recognized.last().at(0).toString().section(QLatin1Char(' '), 0, 0), QStringLiteral("go"));
    EXPECT_EQ(failed.size(), 0);
    // Stops one short of the last report, which the wait has already found to be final: with three
    // reports, 0 and 1 are checked here.
    for (qsizetype index = 0; index + 1 < recognized.size(); ++index) {
        EXPECT_FALSE(recognized.at(index).at(1).toBool()) << "one final text, the last report";
    }
}

TEST(PocketsphinxRecognizer, AFolderWithoutTheModelIsUnavailable) {
    QTemporaryDir empty;
    // The folder exists but is empty, so this checks for the model files and not merely for the
    // path.
    EXPECT_FALSE(PocketsphinxRecognizer(empty.path()).isAvailable());
}

}  // namespace

}  // namespace pocketsphinx_recognizer_test
