/*
 * Runs the audio player and the audio session against a clock moved by hand, so that no case waits
 * for real playback. The fixture installs a manual clock. A step of pass() moves it forward and
 * then drains the main run loop, on which the delegates and listeners get their calls. Recorders
 * turn those calls into strings or values, and the cases compare whole lists, which checks order
 * and absence as well as presence. The clock, the run loop and the session outlive a case, so
 * TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Audio/AudioPlayer.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Storage/Bundle.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {
namespace {

class RecordingPlayerDelegate : public AudioPlayerDelegate {
public:
    void audioPlayerDidFinishPlaying(AudioPlayer&, bool successfully) override {
        calls.push_back(successfully ? "finished" : "failed");
    }
    void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const Error& error) override {
        calls.push_back("decode error " + std::to_string(error.code()));
    }
    void audioPlayerBeginInterruption(AudioPlayer&) override { calls.push_back("begin"); }
    void audioPlayerEndInterruption(AudioPlayer&) override { calls.push_back("end"); }
    std::vector<std::string> calls;
};

class AudioPlayerTest : public testing::Test {
protected:
    void SetUp() override { Clock::install(clock); }
    void TearDown() override {
        // Work still queued here would otherwise run in a later case's drain, when this case's
        // players and delegates are gone.
        RunLoop::main().discardPending();
        AudioSession::resetForTesting();  // a case may end inside an interruption
        Clock::install(nullptr);
    }
    // The clock moves in one jump before the loop runs, so what fell due within the jump is
    // delivered at its end. Without the drain the delegates would hear nothing.
    void pass(TimeInterval seconds) {
        clock->advance(seconds);
        RunLoop::main().drain();
    }
    // Returns null after recording a failure, so a case must assert the result before using it.
    // The player reports to the fixture's own delegate.
    std::unique_ptr<AudioPlayer> silence() {
        ErrorPtr error;
        auto player = AudioPlayer::createWithContentsOfFile(Bundle::resourcePath("silence.mp3"), &error);
        EXPECT_TRUE(player) << (error ? error->localizedDescription() : "");
        if (player) player->setDelegate(&delegate);
        return player;
    }
    // The stream is a temporary and closes at the end of its statement, so the file is complete
    // before the path is returned. A second call with the same name replaces the file.
    std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = FileSystem::temporaryDirectory() + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RecordingPlayerDelegate delegate;
};

// The resource is a second of silence (the encoder's padding frames on top).
TEST_F(AudioPlayerTest, PlaysItsLoopsByTheClockAndTellsTheEnd) {
    auto player = silence();
    ASSERT_TRUE(player);
    TimeInterval duration = player->duration();
    EXPECT_GT(duration, 1.0);
    EXPECT_LT(duration, 1.2);

    // Two loops make three plays in all. After 1.5 durations the player is halfway through the
    // second play, which is why its time reads half a duration.
    player->setNumberOfLoops(2);
    EXPECT_TRUE(player->play());
    EXPECT_TRUE(player->play());  // already playing
    pass(duration * 1.5);
    EXPECT_NEAR(player->currentTime(), duration * 0.5, 1e-9);
    // This stops 0.01 seconds short of three durations, and the next step covers exactly the rest,
    // which pins the end to the third play.
    pass(duration * 1.5 - 0.01);
    EXPECT_TRUE(delegate.calls.empty());
    pass(0.01);
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"finished"});
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->currentTime(), 0);

    // Endlessly, it never ends; paused, its time stands.
    player->setNumberOfLoops(-1);
    EXPECT_TRUE(player->play());
    pass(1000);
    player->pause();
    TimeInterval at = player->currentTime();
    pass(0.3);
    EXPECT_EQ(player->currentTime(), at);
    // The one call is the "finished" of the first part. A thousand seconds of plays of at most 1.2
    // seconds, over 800 of them, added none.
    EXPECT_EQ(delegate.calls.size(), 1u);
}

TEST_F(AudioPlayerTest, FilesItCannotPlayAreRefusedAndBrokenFramesReportADecodeError) {
    std::ifstream file(Bundle::resourcePath("silence.mp3"), std::ios::binary);
    // The extra parentheses around the first iterator make this a variable; without them the line
    // would declare a function.
    std::vector<uint8_t> silence((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(silence.empty());
    std::vector<uint8_t> broken = silence;
    // The whole file stays playable and is followed by five stray bytes, so the fault lies after
    // the last good frame.
    broken.insert(broken.end(), {0x12, 0x34, 0x56, 0x78, 0x9a});
    std::vector<uint8_t> cut(silence.begin(), silence.end() - 30);  // inside the last frame

    struct Case {
        std::string path;
        int code;
    };
    // A missing file and a file without audio must be told apart by their codes; an empty file
    // counts as one without audio.
    for (const Case& c : {Case{FileSystem::temporaryDirectory() + "/none.mp3", AudioPlayer::FileUnreadable},
                          Case{writeFile("text.mp3", {'n', 'o', ' ', 'm', 'p', '3'}), AudioPlayer::NoAudioFrames},
                          Case{writeFile("empty.mp3", {}), AudioPlayer::NoAudioFrames}}) {
        ErrorPtr error;
        EXPECT_FALSE(AudioPlayer::createWithContentsOfFile(c.path, &error)) << c.path;
        ASSERT_TRUE(error) << c.path;
        EXPECT_EQ(error->code(), c.code) << c.path;
    }

    for (const auto& bytes : {broken, cut}) {
        delegate.calls.clear();
        // Both damaged files still open, since they hold good frames. The damage shows only when
        // playback gets to it.
        auto player = AudioPlayer::createWithContentsOfFile(writeFile("broken.mp3", bytes));
        ASSERT_TRUE(player);
        player->setDelegate(&delegate);
        // Endless looping shows that the error itself stops the player, as no last loop could end
        // it.
        player->setNumberOfLoops(-1);
        EXPECT_TRUE(player->play());
        // One millisecond before the end nothing is told yet. The next step goes one millisecond
        // past it, where the error replaces the jump back to the start.
        pass(player->duration() - 0.001);
        EXPECT_TRUE(delegate.calls.empty());
        pass(0.002);
        EXPECT_EQ(delegate.calls, std::vector<std::string>{"decode error 3"});
        EXPECT_FALSE(player->isPlaying());
    }
}

class RecordingSessionDelegate : public AudioSessionDelegate {
public:
    void beginInterruption() override { calls.push_back("session begin"); }
    void endInterruptionWithFlags(uint32_t flags) override { calls.push_back("session end " + std::to_string(flags)); }
    std::vector<std::string> calls;
};

// An interruption pauses the players that play, none starts while it lasts,
// and the session's delegate hears it with the flags of its end.
TEST_F(AudioPlayerTest, AnInterruptionPausesPlayersAndReachesTheSessionDelegate) {
    auto playing = silence();
    // The second player gets a recorder of its own, so that its calls can be told from those of
    // the playing one.
    RecordingPlayerDelegate idleDelegate;
    auto idle = AudioPlayer::createWithContentsOfFile(Bundle::resourcePath("silence.mp3"));
    ASSERT_TRUE(playing && idle);
    idle->setDelegate(&idleDelegate);
    RecordingSessionDelegate session;
    // Declared after the delegate it registers, so it is destroyed first and the session keeps no
    // pointer to a dead object.
    Registration installed = AudioSession::setDelegate(&session);
    playing->setNumberOfLoops(-1);
    playing->play();

    AudioSession::beginInterruption();
    EXPECT_TRUE(playing->isPlaying());  // on the main loop's next turn
    RunLoop::main().drain();
    EXPECT_FALSE(playing->isPlaying());
    EXPECT_FALSE(idle->play());
    AudioSession::endInterruption(true);
    RunLoop::main().drain();
    // This player was not playing when the interruption began, so it hears neither its begin nor
    // its end. Playing from here on, it is the one that the later interruption pauses.
    EXPECT_TRUE(idle->play());
    // An end without a new begin still reaches the session's delegate, with flags 0 where true
    // gave 1, but the first player hears no second "end".
    AudioSession::endInterruption(false);
    RunLoop::main().drain();
    // From here the session's delegate is no longer told, so its list has no second "session
    // begin". The first player was not started again and hears nothing of it either.
    installed.reset();
    AudioSession::beginInterruption();
    RunLoop::main().drain();

    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(idleDelegate.calls, std::vector<std::string>{"begin"});
    EXPECT_EQ(session.calls, (std::vector<std::string>{"session begin", "session end 1", "session end 0"}));
}

TEST_F(AudioPlayerTest, OtherAudioIsSilentUntilSetAndItsListenersHearEachChange) {
    std::vector<bool> heard;
    Registration listening = AudioSession::addOtherAudioListener([&](bool playing) { heard.push_back(playing); });
    EXPECT_FALSE(AudioSession::otherAudioIsPlaying());
    AudioSession::setOtherAudioIsPlaying(true);
    AudioSession::setOtherAudioIsPlaying(true);  // no change
    EXPECT_TRUE(AudioSession::otherAudioIsPlaying());
    // A change is told on the main loop's turn, not inside the setter, although the new state can
    // be read at once.
    EXPECT_TRUE(heard.empty());
    RunLoop::main().drain();
    AudioSession::setOtherAudioIsPlaying(false);
    RunLoop::main().drain();
    // The last change comes after the listener is gone, so the list ends with false.
    listening.reset();
    AudioSession::setOtherAudioIsPlaying(true);
    RunLoop::main().drain();
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace hv
