// Dictation over a recogniser and a microphone played by fakes: its three published values through a
// recording's life, the ways dictation turns out unusable, and the races of starting and ending.
#include "services/speech_dictation.h"

#include "support/fake_speech.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace speech_dictation_test {

namespace {

// Drives SpeechDictation through a fake recogniser and a fake microphone whose scripts the test
// shares. A script decides how permission, model and capture answer, and records the starts, stops
// and recognitions that follow. toggle() begins a recording; the test then speaks through m_input
// or reports through recognition(), and reads isRecording, transcript and unavailable. The scripts
// outlive the dictation, so what its destruction did can still be read from them.
class SpeechDictationTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeSpeechRecognizer::Script> m_recognizer =
        std::make_shared<FakeSpeechRecognizer::Script>();
    std::shared_ptr<FakeAudioInput::Script> m_microphone = std::make_shared<FakeAudioInput::Script>();
    // Borrowed from the dictation made last, which owns the input. It dangles once that dictation
    // is destroyed.
    FakeAudioInput* m_input = nullptr;

    // Keeps the raw pointer before the move, because `input` is null afterwards. Every call wraps
    // new fakes around the same two scripts, so counters such as `starts` add up over all
    // dictations of one test.
    std::unique_ptr<SpeechDictation> makeDictation() {
        auto input = std::make_unique<FakeAudioInput>(m_microphone);
        m_input = input.get();
        return std::make_unique<SpeechDictation>(std::make_unique<FakeSpeechRecognizer>(m_recognizer),
                                                 std::move(input));
    }
    // Recognitions are listed in the order they were started, so 0 is the oldest. The index is not
    // checked here; a test has to know that the recognition was made.
    [[nodiscard]] FakeRecognition& recognition(qsizetype index) const {
        return *m_recognizer->recognitions[index];
    }
};

TEST_F(SpeechDictationTest, PartialTextsReplaceEachOtherAndTheFinalOneEndsTheRecording) {
    auto dictation = makeDictation();
    dictation->toggle();
    ASSERT_TRUE(dictation->isRecording());
    // An assertion that stops the test, since recognition(0) below would otherwise index an empty
    // list.
    ASSERT_EQ(m_recognizer->recognitions.size(), 1);
    EXPECT_EQ(m_microphone->starts, 1);

    m_input->speak(QByteArray("\x01\x02", 2));
    EXPECT_EQ(recognition(0).audio, QByteArray("\x01\x02", 2)) << "the microphone feeds the recognition";
    recognition(0).report(QStringLiteral("go"), false);
    EXPECT_EQ(dictation->transcript(), QStringLiteral("go"));
    recognition(0).report(QStringLiteral("go forward"), false);
    EXPECT_EQ(dictation->transcript(), QStringLiteral("go forward")) << "replaced, not appended";
    // The `true` marks the text as final, and that alone ends the recording: no toggle or stop
    // follows before the checks.
    recognition(0).report(QStringLiteral("go forward ten meters"), true);
    EXPECT_EQ(dictation->transcript(), QStringLiteral("go forward ten meters"));
    EXPECT_FALSE(dictation->isRecording());
    EXPECT_FALSE(m_input->isRunning());
    EXPECT_TRUE(recognition(0).cancelled);
    EXPECT_FALSE(dictation->unavailable());

    // The next recording starts from an empty text.
    QSignalSpy cleared(dictation.get(), &SpeechDictation::transcriptChanged);
    dictation->toggle();
    EXPECT_TRUE(dictation->isRecording());
    EXPECT_TRUE(dictation->transcript().isEmpty());
    // The spy was attached after the final text, so its one signal is the change from "go forward
    // ten meters" to the empty text.
    EXPECT_EQ(cleared.size(), 1);
}

// Each case starts the same recording with the same partial text and ends it by another route; the
// state left behind has to be identical.
TEST_F(SpeechDictationTest, ARecordingEndsByToggleStopErrorOrEndOfSoundAndKeepsItsText) {
    struct Case {
        const char* name;
        std::function<void(SpeechDictation&, FakeRecognition&, FakeAudioInput&)> end;
        bool endedByRecognizer;
    };
    const Case cases[] = {
        {"toggle", [](SpeechDictation& d, FakeRecognition&, FakeAudioInput&) { d.toggle(); }, false},
        {"stop", [](SpeechDictation& d, FakeRecognition&, FakeAudioInput&) { d.stop(); }, false},
        {"error", [](SpeechDictation&, FakeRecognition& r, FakeAudioInput&) { r.fail(); }, true},
        {"end of sound, then the final text",
         [](SpeechDictation&, FakeRecognition& r, FakeAudioInput& input) {
             input.endOfSound();
             // The end of sound does not close the recording by itself. It is passed on to the
             // recognition, which may still deliver its final text, and that report ends the
             // recording.
             EXPECT_TRUE(r.audioEnded);
             r.report(QStringLiteral("heard so far"), true);
         },
         true},
    };
    for (const Case& c : cases) {
        // The script lives through all cases. Without clearing it, recognition(0) would still be
        // the first case's recognition in every later round.
        m_recognizer->recognitions.clear();
        auto dictation = makeDictation();
        dictation->toggle();
        recognition(0).report(QStringLiteral("heard so far"), false);
        c.end(*dictation, recognition(0), *m_input);
        EXPECT_FALSE(dictation->isRecording()) << c.name;
        EXPECT_EQ(dictation->transcript(), QStringLiteral("heard so far")) << c.name;
        EXPECT_FALSE(m_input->isRunning()) << c.name;
        EXPECT_TRUE(recognition(0).cancelled) << c.name;
        EXPECT_FALSE(dictation->unavailable()) << c.name << ": an error never makes dictation unavailable";
    }

    auto idle = makeDictation();
    QSignalSpy idleChanges(idle.get(), &SpeechDictation::isRecordingChanged);
    idle->stop();
    EXPECT_EQ(idleChanges.size(), 0) << "stop while idle does nothing";
}

TEST_F(SpeechDictationTest, WhatMakesDictationUnavailableAndThatItStaysSo) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // Tells how far the start got. Model and both permissions are settled before a recognition
        // is made, so those cases leave none; the microphone is started after it, so that failure
        // leaves one to cancel.
        bool recognitionMade;
    };
    const Case cases[] = {
        {"no model for the language", [this] { m_recognizer->available = false; }, false},
        {"speech recognition refused", [this] { m_recognizer->authorized = false; }, false},
        {"microphone refused", [this] { m_microphone->accessGranted = false; }, false},
        {"no microphone to listen to", [this] { m_microphone->startSucceeds = false; }, true},
    };
    for (const Case& c : cases) {
        *m_recognizer = FakeSpeechRecognizer::Script();
        *m_microphone = FakeAudioInput::Script();
        // Runs on freshly reset scripts, so one fault is in place at a time, and before toggle(),
        // which is when the faults are met.
        c.arrange();
        auto dictation = makeDictation();
        dictation->toggle();
        EXPECT_TRUE(dictation->unavailable()) << c.name;
        EXPECT_FALSE(dictation->isRecording()) << c.name;
        ASSERT_EQ(m_recognizer->recognitions.size(), c.recognitionMade ? 1 : 0) << c.name;
        if (c.recognitionMade) {
            EXPECT_TRUE(recognition(0).cancelled) << c.name << ": torn down";
        }

        // Allowed later: this object stays unavailable, a new one (a new view) tries again.
        *m_recognizer = FakeSpeechRecognizer::Script();
        *m_microphone = FakeAudioInput::Script();
        EXPECT_TRUE(dictation->unavailable()) << c.name;
        auto fresh = makeDictation();
        fresh->toggle();
        EXPECT_TRUE(fresh->isRecording()) << c.name;
        EXPECT_FALSE(fresh->unavailable()) << c.name;
    }

    // A null recogniser is a permitted argument. It shows as unavailable on the first toggle
    // instead of being dereferenced.
    SpeechDictation withoutRecognizer(nullptr, std::make_unique<FakeAudioInput>(m_microphone));
    withoutRecognizer.toggle();
    EXPECT_TRUE(withoutRecognizer.unavailable()) << "no recogniser for the language at all";
}

TEST_F(SpeechDictationTest, ASecondToggleWhileTheFirstStartWaitsForPermissionIsIgnored) {
    // The gate holds back the answer to the permission request, so the start stays suspended until
    // open().
    m_recognizer->authorizationGate = std::make_shared<Gate>();
    auto dictation = makeDictation();
    dictation->toggle();
    // isRecording is still false here, so the dictation has to remember that a start is pending.
    // Otherwise this toggle would start a second capture, or call off the first.
    dictation->toggle();
    EXPECT_FALSE(dictation->isRecording());
    m_recognizer->authorizationGate->open();
    // The waiting start has completed by the time open() returns; the test runs no event loop of
    // its own in between.
    EXPECT_TRUE(dictation->isRecording());
    EXPECT_EQ(m_microphone->starts, 1);
    EXPECT_EQ(m_recognizer->recognitions.size(), 1);
}

TEST_F(SpeechDictationTest, ADictationThatGoesWhileItsStartWaitsOrWhileItRecordsLeavesNothingRunning) {
    m_recognizer->authorizationGate = std::make_shared<Gate>();
    auto pending = makeDictation();
    pending->toggle();
    // Destroys the dictation while its start is suspended. Opening the gate afterwards must not
    // resume into the destroyed object.
    pending.reset();
    m_recognizer->authorizationGate->open();
    EXPECT_EQ(m_microphone->starts, 0) << "no capture for a view that is gone";
    EXPECT_TRUE(m_recognizer->recognitions.isEmpty());

    // Without a gate the permission is answered at once, so toggle() records straight away.
    m_recognizer->authorizationGate.reset();
    auto recording = makeDictation();
    recording->toggle();
    ASSERT_TRUE(recording->isRecording());
    // A shared pointer of its own keeps the recognition alive for the late report after the
    // dictation is gone.
    std::shared_ptr<FakeRecognition> running = m_recognizer->recognitions.first();
    recording.reset();
    // m_input dangles by now, so the stop is read from the script. The count is 1 because the
    // pending dictation above never started a capture.
    EXPECT_EQ(m_microphone->stops, 1) << "its capture ends with it";
    EXPECT_TRUE(running->cancelled);
    running->report(QStringLiteral("late"), true);  // reaches nobody
}

TEST_F(SpeechDictationTest, LateReportsOfAnEndedRecordingNeitherStopNorOverwriteTheNextOne) {
    auto dictation = makeDictation();
    dictation->toggle();
    recognition(0).report(QStringLiteral("first"), false);
    // The first toggle ends recording 0 and the second starts recording 1, so two recognitions
    // exist and only the newer one may still change anything.
    dictation->toggle();
    dictation->toggle();
    ASSERT_TRUE(dictation->isRecording());
    recognition(1).report(QStringLiteral("second"), false);

    // The first recognition answers its cancellation late, with a partial text and an error.
    recognition(0).report(QStringLiteral("first, late"), false);
    recognition(0).fail();
    // Delivers whatever the late reports may have queued; without it the checks could pass before
    // the damage was done.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dictation->isRecording());
    EXPECT_EQ(dictation->transcript(), QStringLiteral("second"));
}

TEST(SpeechDictationLanguage, TheRecognizerFollowsTheInterfaceLanguage) {
    EXPECT_EQ(SpeechDictation::languageTag(QStringLiteral("ja")), QStringLiteral("ja-JP"));
    EXPECT_EQ(SpeechDictation::languageTag(QStringLiteral("en")), QStringLiteral("en-US"));
    // A language without a mapping gives no tag at all, rather than falling back to English.
    EXPECT_EQ(SpeechDictation::languageTag(QStringLiteral("de")), std::nullopt);
}

}  // namespace

}  // namespace speech_dictation_test
