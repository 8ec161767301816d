#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/localplayer/AudioStreamer.h"
#include "Platform/Audio/RecordingSink.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/support/FakeAudioServer.h"
#include "tests/support/Patience.h"

// What the streamer's and the readers' tests share: the fixture that runs a
// streamer against the fake audio server into the recording sink, and the
// audio they send.
namespace hv {


using test::AudioReply;
using test::FakeAudioServer;

// One output buffer of kStereo16: the queue's buffer duration in frames of
// four bytes.
constexpr uint32_t kBlock = 44100 * AudioOutputQueue::kBufferMilliseconds / 1000 * 4;
const AudioStreamBasicDescription kStereo16 = AudioStreamBasicDescription::linearPCM(44100, 2, 16);

// A reply carrying the body; the other knobs are set where a test needs them.
inline AudioReply replyWith(std::string body, size_t writeSize = 0, std::optional<size_t> stallAfter = std::nullopt) {
    AudioReply reply;
    reply.body = std::move(body);
    reply.writeSize = writeSize;
    reply.stallAfter = stallAfter;
    return reply;
}

inline std::string fixture(const std::string& name) {
    std::ifstream file(std::string(HOVRA_AUDIO_FIXTURE_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << "missing audio fixture " << name;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

inline std::vector<int16_t> samplesOf(const std::string& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Audio bytes of a given length that are not silence, so that lost or moved
// bytes show.
inline std::string rampOf(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class AudioStreamerTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("HOVRA_AUDIO_OUT", "record", 1);
        RecordingSink::tape().clear();
        // The device at full volume: each sample is heard as it came.
        SystemVolume::setVolume(1.0f);
        SystemVolume::setMuted(false);
        statusToken_ = NotificationCenter::defaultCenter().addObserver(
            this, ASStatusChangedNotification, nullptr, [this](const Notification& note) {
                onMainThread_ = onMainThread_ && RunLoop::isMainThread();
                states.push_back(note.userInfo["state"].intValue());
                if (states.back() == AudioStreamer::StreamerIdle) endError = note.userInfo["error"].intValue();
            });
        bufferedToken_ = NotificationCenter::defaultCenter().addObserver(
            this, "Buffered", nullptr, [this](const Notification& note) {
                ++buffered;
                // A late notice of a streamer that has gone names it by identity only.
                if (startOnBuffered && streamer && note.object == streamer.get()) streamer->playBufferWithTime(0);
            });
    }
    void TearDown() override {
        streamer.reset();
        RecordingSink::tape().release();
        RunLoop::main().drain();
        RunLoop::main().discardPending();
        unsetenv("HOVRA_AUDIO_OUT");
    }

    void startStream(std::unique_ptr<StreamReader> reader, uint32_t typeHint = 0) {
        streamer->setHost("127.0.0.1");
        streamer->setPort(server.port());
        streamer->setRequest(request);
        streamer->setFileTypeHint(typeHint);
        streamer->setReader(std::move(reader));
        streamer->start();
    }
    bool runUntil(const std::function<bool()>& condition, TimeInterval timeout = kPatience) {
        return RunLoop::main().runUntil(condition, timeout);
    }
    bool runUntilIdleAgain() {
        return runUntil([&] { return states.size() > 1 && states.back() == AudioStreamer::StreamerIdle; });
    }
    bool runUntilState(int state) {
        return runUntil([&] { return streamer->state() == state; });
    }
    bool onMainThread() const { return onMainThread_; }

    FakeAudioServer server;
    std::unique_ptr<AudioStreamer> streamer = std::make_unique<AudioStreamer>();
    std::string request = "GET /stream.mp3?player=00:04:20:00:00:01 HTTP/1.0\r\n\r\n";
    std::vector<int> states;
    // The error a stream ended with, as its return to idle tells it.
    int endError = AudioStreamer::AS_NO_ERROR;
    int buffered = 0;
    bool startOnBuffered = true;

private:
    bool onMainThread_ = true;
    Registration statusToken_;
    Registration bufferedToken_;
};

const std::vector<int> kPlayedThrough = {1, 2, 10, 5, 7, 8, 0};
const std::vector<int> kShortPlayedThrough = {1, 2, 3, 10, 5, 7, 8, 0};

}  // namespace hv
