// The program's own player as a desktop hears it: its sound through ALSA's
// pulse plugin into a real PipeWire of the test's own (its PulseAudio
// service, as a desktop's), whose null sink's monitor the test records. The player is joined to the fake
// SlimProto server and plays tracks of the fake audio server, as it plays a
// real server's.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/localplayer/NetworkUtilities.h"
#include "Classes/localplayer/SqueezeController.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/localplayer/AudioStreamerTestSupport.h"
#include "tests/support/FakeSlimServer.h"
#include "tests/support/PrivateSoundServer.h"
#include "tests/support/ScopedEnvironment.h"

namespace hv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kPlayerMacText[] = "00:04:20:12:34:56";
// The tracks' own level: the sines of the fixtures peak at -11 dBFS.
constexpr double kTrackLevel = -11.0;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The processor time the whole process has spent, in seconds.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A figure the case measured, for the record of a run (ctest -V shows it).
void tell(const std::string& figure) {
    std::printf("measured: %s\n", figure.c_str());
    std::fflush(stdout);
}

std::string inMs(double seconds) { return std::to_string(int(std::lround(seconds * 1000))) + " ms"; }

class SoundServerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.log();
        record();
        environment.set("HOVRA_AUDIO_OUT", "alsa:pulse");
        SystemVolume::setVolume(1.0f);
        SqueezeController::setSlimProtoPort(slim.port());
        slim.setGreets(false);
        NetworkUtilities::setConfiguredMacAddress(NetworkUtilities::parseMacAddress(kPlayerMacText));
    }
    void TearDown() override {
        controller.finishStreams();
        NetworkUtilities::setConfiguredMacAddress(std::nullopt);
        SystemVolume::setVolume(1.0f);
        RunLoop::main().drain();
        RunLoop::main().discardPending();
    }

    bool runUntil(const std::function<bool()>& condition, TimeInterval timeout = kPatience) {
        return RunLoop::main().runUntil(condition, timeout);
    }
    // The main loop turns (the player's frames, its status timer) for this
    // long of real time.
    void runFor(double seconds) {
        auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        runUntil([&] { return Clock::now() >= until; }, seconds + 1);
    }
    size_t countOf(const std::string& event) const {
        std::vector<std::string> all = slim.statEvents();
        return size_t(std::count(all.begin(), all.end(), event));
    }
    void join() {
        ASSERT_TRUE(controller.initSingleton("127.0.0.1", true));
        ASSERT_TRUE(runUntil([&] { return slim.helos().size() == 1; }));
    }
    StrmCommand startOf(const FakeAudioServer& from) const {
        StrmCommand command;
        command.format = 'f';
        command.serverPort = uint16_t(from.port());
        command.httpHeader = std::string("GET /stream.flac?player=") + kPlayerMacText + " HTTP/1.0\r\n\r\n";
        return command;
    }
    // Plays the fixture as one track and waits until it is heard.
    void playTrack(const std::string& name) {
        audio = std::make_unique<FakeAudioServer>(replyWith(fixture(name)));
        join();
        slim.sendStrm(startOf(*audio));
        ASSERT_TRUE(runUntil([&] { return countOf("STMs") == 1; }));
    }
    // The index in the recording from which sound has been heard since
    // `since` for at least a tenth of a second (each of its hundredths).
    std::optional<size_t> soundFrom(const std::vector<int16_t>& heard, size_t since) const {
        size_t part = size_t(recording->rate() / 100);
        size_t loud = 0;
        for (size_t at = since; at + part <= heard.size(); at += part) {
            loud = heard::peakLevel(heard, at, part) > -40 ? loud + 1 : 0;
            if (loud == 10) return at + part - 10 * part;
        }
        return std::nullopt;
    }
    // Waits (the main loop turning) until sound has been heard since that
    // index for a tenth of a second; where it began.
    std::optional<size_t> awaitSound(size_t since) {
        std::optional<size_t> found;
        runUntil([&] {
            found = soundFrom(recording->samples(), since);
            return found.has_value();
        });
        return found;
    }
    // The recording once it holds that sample (a busy machine may run the
    // recorder late).
    std::vector<int16_t> heardThrough(size_t index) const {
        EXPECT_TRUE(recording->waitForSamples(index + 1));
        return recording->samples();
    }
    // A new recording, once its first part has come: nothing played from
    // now on is missed.
    void record() {
        recording = std::make_unique<MonitorRecording>(server);
        ASSERT_TRUE(recording->waitForSamples(1)) << server.log();
    }

    PrivateSoundServer server;
    ScopedEnvironment environment;
    std::unique_ptr<MonitorRecording> recording;
    FakeSlimServer slim;
    std::unique_ptr<FakeAudioServer> audio;
    SqueezeController& controller = SqueezeController::sharedSqueezeController();
};

// The device's volume (the system volume's stand-in) is what is heard: the
// track at its own level at full volume, and at half and a quarter what the
// device's scale gives (the desktop's mixers' cubic scale: 0.5 is -18 dB,
// 0.25 -36 dB); a change is heard within a tenth of a second although the
// device holds a quarter second (the bound below is generous, for the
// recorder's own 10 ms parts).
TEST_F(SoundServerTest, TheDevicesVolumeIsHeardAtItsLevelAndAChangeAtOnce) {
    playTrack("study-a.flac");
    std::optional<size_t> start = awaitSound(0);
    ASSERT_TRUE(start) << server.log();
    int rate = recording->rate();
    std::vector<int16_t> heard = heardThrough(*start + size_t(rate * 7 / 10));
    double full = heard::steadyLevel(heard, *start + size_t(rate / 5), size_t(rate / 2), rate);
    EXPECT_NEAR(full, kTrackLevel, 0.5);
    EXPECT_NEAR(heard::steadyFrequency(heard, *start + size_t(rate / 5), size_t(rate / 2), rate), 440.0, 1.0);
    std::string told = "level at volume 1.0 " + std::to_string(full) + " dBFS";
    double before = full;
    for (float volume : {0.5f, 0.25f}) {
        double wanted = kTrackLevel + 60 * std::log10(volume);
        Clock::time_point changed = Clock::now();
        SystemVolume::setVolume(volume);
        runFor(0.8);
        heard = recording->samples();
        size_t part = size_t(rate / 100);
        std::optional<size_t> lowered;
        for (size_t at = recording->indexAt(changed); at + part < heard.size() && !lowered; at += part / 2) {
            if (heard::peakLevel(heard, at, part) < (before + wanted) / 2) lowered = at;
        }
        ASSERT_TRUE(lowered) << "the level stayed at "
                             << heard::steadyLevel(heard, heard.size() - size_t(rate / 4), size_t(rate / 4), rate);
        heard = heardThrough(*lowered + size_t(rate * 6 / 10));
        double after = heard::steadyLevel(heard, *lowered + size_t(rate / 10), size_t(rate / 2), rate);
        double delay = secondsBetween(changed, recording->heardAt(*lowered));
        told += ", at " + std::to_string(volume) + " " + std::to_string(after) + " dBFS (heard after " + inMs(delay) + ")";
        EXPECT_NEAR(after, wanted, 0.5) << volume;
        EXPECT_LT(delay, 0.2) << volume;
        before = after;
    }
    tell(told);
}

// A pause is silent at once, not after the quarter second the device holds,
// and the unpause goes on from the sample where the sound stopped (the
// sweep of the fixture tells each sample's place). What is played again is
// what the sound server reports it has not played yet: on a busy machine
// that report is off by up to a few tens of milliseconds, hence the bound;
// what the device held and was not played again would be some 100 to 250.
TEST_F(SoundServerTest, APauseIsSilentAtOnceAndTheUnpauseGoesOnWhereTheSoundStopped) {
    playTrack("sweep.flac");
    runFor(1.2);
    Clock::time_point paused = Clock::now();
    StrmCommand pause;
    pause.command = 'p';
    slim.sendStrm(pause);
    runFor(0.6);
    StrmCommand unpause;
    unpause.command = 'u';
    slim.sendStrm(unpause);
    runFor(0.6);
    std::vector<int16_t> heard = recording->samples();
    int rate = recording->rate();
    size_t from = recording->indexAt(paused);
    std::vector<std::pair<size_t, size_t>> gaps = heard::silences(heard, size_t(rate / 10));
    auto gap = std::find_if(gaps.begin(), gaps.end(), [&](const auto& silence) {
        return silence.first + silence.second > from;
    });
    ASSERT_NE(gap, gaps.end()) << "no pause heard";
    double silentAfter = secondsBetween(paused, recording->heardAt(gap->first));
    // Where the sound stopped and where it went on, in the track.
    std::vector<int16_t> source = samplesOf(fixture("sweep.raw"));
    std::vector<int16_t> left(source.size() / 2);
    for (size_t i = 0; i < left.size(); ++i) left[i] = source[2 * i];
    size_t window = size_t(rate / 50);
    long stopped = heard::alignment(heard, gap->first - window, window, left, long(1.2 * rate), rate);
    long resumed = heard::alignment(heard, gap->first + gap->second, window, left, stopped + long(window), rate / 2);
    double jump = double(resumed - (stopped + long(window))) / rate;
    tell("silence " + inMs(silentAfter) + " after the pause; the unpause went on " + inMs(jump) +
             " from where the sound stopped (negative: played again)");
    EXPECT_LT(silentAfter, 0.125);
    EXPECT_LT(std::fabs(jump), 0.06);
}

// The sound server stops and starts again while a track plays (its daemons
// ended and started, as a desktop's restart): the track plays on in real
// time, its time told to the server rising to its length, the audio thread
// waits rather than spins meanwhile, the next track is heard once the
// server is back, and the player's end keeps its bound. The player plays
// to ALSA's default device here, which the server's ALSA configuration
// gives to the pulse plugin, as a desktop's does.
TEST_F(SoundServerTest, ARestartedServerLeavesTheTrackPlayingOnAndTheNextOneIsHeard) {
    environment.set("HOVRA_AUDIO_OUT", nullptr);
    std::vector<std::unique_ptr<FakeAudioServer>> servers;
    std::vector<StrmCommand> tracks;
    for (const char* name : {"study-a.flac", "study-e.flac", "study-c.flac"}) {
        servers.push_back(std::make_unique<FakeAudioServer>(replyWith(fixture(name))));
        tracks.push_back(startOf(*servers.back()));
    }
    join();
    slim.playPlaylist(tracks);
    ASSERT_TRUE(runUntil([&] { return countOf("STMs") == 1; }));
    runFor(0.8);
    recording->stop();
    server.stop();
    double cpuBefore = processorSeconds();
    Clock::time_point gone = Clock::now();
    runFor(1.0);
    double busy = (processorSeconds() - cpuBefore) / secondsBetween(gone, Clock::now());
    ASSERT_TRUE(server.start()) << server.log();
    record();
    ASSERT_TRUE(runUntil([&] { return countOf("STMs") >= 2; }));
    std::optional<size_t> next = awaitSound(0);
    std::vector<std::vector<SlimStat>> byTrack = slim.statsByTrack();
    ASSERT_GE(byTrack.size(), 2u);
    const std::vector<SlimStat>& first = byTrack[0];
    double took = secondsBetween(first.front().receivedAt, first.back().receivedAt);
    int rate = recording->rate();
    std::vector<int16_t> heard = next ? heardThrough(*next + size_t(rate * 6 / 10)) : recording->samples();
    double frequency = next ? heard::steadyFrequency(heard, *next + size_t(rate / 10), size_t(rate / 2), rate) : 0;
    Clock::time_point ending = Clock::now();
    controller.finishStreams();
    double end = secondsBetween(ending, Clock::now());
    tell("the process busy " + std::to_string(int(busy * 100)) + "% of a core while the server was gone; the first track (4 s) took " +
             std::to_string(took) + " s; the next heard at " + std::to_string(frequency) + " Hz; the end took " + inMs(end));
    EXPECT_LT(busy, 0.3);
    EXPECT_EQ(first.back().event, "STMd");
    EXPECT_GT(took, 3.5);
    EXPECT_GE(first.back().elapsedMilliseconds, 3500u);
    EXPECT_NEAR(frequency, 330.0, 2.0) << server.log();
    // The streaming thread's turn, a quarter second at most, and the
    // device's close; the double, for a busy machine.
    EXPECT_LT(end, 0.7);
}

// A sound server that hangs (its daemons stopped, answering nothing) while
// a track plays does not hold the player's end past its bound. The end
// waits for the streaming thread's turn (a quarter second at most) and
// lets go of the output's after a tenth; the bound below is the double of
// that, for a busy machine (held, it was until the server went on).
TEST_F(SoundServerTest, AServerThatHangsDoesNotHoldTheEnd) {
    playTrack("study-a.flac");
    runFor(0.5);
    server.pause();
    runFor(0.5);
    // Should the end wait for the server after all, the server comes back,
    // so that the case fails rather than hangs.
    std::thread watchdog([this] {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        server.resume();
    });
    Clock::time_point ending = Clock::now();
    controller.finishStreams();
    double end = secondsBetween(ending, Clock::now());
    watchdog.join();
    tell("the end with the server hung took " + inMs(end));
    EXPECT_LT(end, 0.7);
}

}  // namespace
}  // namespace hv
