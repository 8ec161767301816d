#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Audio/AudioOutputQueue.h"
#include "Platform/Audio/RecordingSink.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/Log.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

using Steady = std::chrono::steady_clock;

constexpr int kRate = 44100;
// A buffer of 40 ms of 16-bit stereo.
constexpr size_t kBufferFrames = kRate / 25;

// Samples that are never silence and never repeat within a stream, so that
// a sample lost or heard twice shows.
std::vector<int16_t> rampOf(size_t frames) {
    std::vector<int16_t> samples(frames * 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(1000 + (i * 7) % 20000);
    return samples;
}

// An output queue of PCM into the recording sink, its buffers filled from
// one ramp and handed back to the test.
class AudioOutputQueueTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("HOVRA_AUDIO_OUT", "record", 1);
        RecordingSink::tape().clear();
        SystemVolume::setVolume(1.0f);
        SystemVolume::setMuted(false);
        int status = 0;
        queue = AudioOutputQueue::create(AudioStreamBasicDescription::linearPCM(kRate, 2, 16),
                                         [this](AudioQueueBuffer* buffer) {
                                             std::lock_guard lock(mutex);
                                             free.push_back(buffer);
                                         },
                                         &status);
        ASSERT_NE(queue, nullptr);
        queue->addIsRunningListener([this] { ++runningChanges; });
        for (int i = 0; i < 8; ++i) {
            AudioQueueBuffer* buffer = nullptr;
            ASSERT_EQ(queue->allocateBuffer(kBufferFrames * 4, &buffer), AudioOutputQueue::NoErr);
            free.push_back(buffer);
        }
    }
    void TearDown() override {
        RecordingSink::tape().release();
        if (producer.joinable()) {
            queue->start();
            producer.join();
        }
        queue.reset();
        SystemVolume::setVolume(1.0f);
        SystemVolume::setMuted(false);
        unsetenv("HOVRA_AUDIO_OUT");
    }

    // Queues the source's buffers as buffers come free, from `next` on,
    // until `until` buffers have been queued.
    void feed(size_t until) {
        while (next < until) {
            AudioQueueBuffer* buffer = nullptr;
            ASSERT_TRUE(waitFor([&] {
                std::lock_guard lock(mutex);
                if (free.empty()) return false;
                buffer = free.back();
                free.pop_back();
                return true;
            }));
            std::memcpy(buffer->audioData.data(), source.data() + next * kBufferFrames * 2, kBufferFrames * 4);
            buffer->audioDataByteSize = uint32_t(kBufferFrames * 4);
            ASSERT_EQ(queue->enqueueBuffer(buffer, {}), AudioOutputQueue::NoErr);
            ++next;
        }
    }
    // The ring's buffers, then the start, while a producer of its own
    // queues the rest as buffers come back.
    void start() {
        feed(8);
        queue->start();
        producer = std::thread([this] { feed(buffers); });
    }
    // The rest played out, and the end waited for.
    void playOut() {
        producer.join();
        queue->stop(false);
        ASSERT_TRUE(waitFor([&] { return !queue->isRunning() && runningChanges == 2; }));
    }
    static bool waitFor(const std::function<bool()>& condition) {
        auto patience = Steady::now() + std::chrono::duration<double>(kPatience);
        while (!condition()) {
            if (Steady::now() > patience) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static size_t tapeFrames() { return RecordingSink::tape().samples().size() / 2; }

    static constexpr size_t buffers = 30;
    std::vector<int16_t> source = rampOf(buffers * kBufferFrames);
    std::unique_ptr<AudioOutputQueue> queue;
    std::mutex mutex;
    std::vector<AudioQueueBuffer*> free;
    std::atomic<int> runningChanges{0};
    std::atomic<size_t> next{0};
    std::thread producer;
};

// The device holds its last five buffers unheard. A pause drops them at
// once, and the start plays them again from the sample where the sound
// stopped: the stream is heard whole, each sample once, and the time counts
// each frame once.
TEST_F(AudioOutputQueueTest, APauseDropsWhatTheDeviceHoldsAndTheStartPlaysItAgain) {
    RecordingSink::tape().setLatency(5 * kBufferFrames);
    start();
    ASSERT_TRUE(waitFor([&] { return tapeFrames() >= 8 * kBufferFrames; }));
    queue->pause();
    ASSERT_TRUE(waitFor([&] { return RecordingSink::tape().cancels() == 1; }));
    size_t heard = tapeFrames();
    EXPECT_EQ(RecordingSink::tape().samples(),
              std::vector<int16_t>(source.begin(), source.begin() + long(heard * 2)));
    EXPECT_LT(heard, 8 * kBufferFrames);
    queue->start();
    playOut();
    EXPECT_EQ(RecordingSink::tape().samples(), source);
    double time = 0;
    ASSERT_EQ(queue->currentTime(&time), AudioOutputQueue::NoErr);
    EXPECT_EQ(time, double(source.size() / 2));
}

struct LevelChange {
    const char* name;
    float volume;
    bool muted;
    float gain;  // the device's volume on its cubic scale; 0 muted
};

void PrintTo(const LevelChange& row, std::ostream* out) { *out << row.name; }

class AudioOutputQueueLevelTest : public AudioOutputQueueTest, public testing::WithParamInterface<LevelChange> {};

// A change of the device's level while the device holds five buffers is
// heard at once: what it holds is dropped and played again at the new
// level, reaching it within a few milliseconds; nothing is lost or heard
// twice, and the audio after it stays at that level.
TEST_P(AudioOutputQueueLevelTest, AChangeOfLevelIsHeardFromWhatTheDeviceHoldsOn) {
    const LevelChange& change = GetParam();
    RecordingSink::tape().setLatency(5 * kBufferFrames);
    start();
    ASSERT_TRUE(waitFor([&] { return tapeFrames() >= 10 * kBufferFrames; }));
    size_t written = tapeFrames();
    SystemVolume::setVolume(change.volume);
    SystemVolume::setMuted(change.muted);
    playOut();
    std::vector<int16_t> heard = RecordingSink::tape().samples();
    ASSERT_EQ(heard.size(), source.size());
    // The old level was heard up to where the device had got when the change
    // came: the five buffers it held then, written at the old level, were
    // dropped and written again at the new one (give or take the write under
    // way).
    size_t cut = size_t(std::mismatch(heard.begin(), heard.end(), source.begin()).first - heard.begin()) / 2;
    EXPECT_GE(cut + 6 * kBufferFrames, written);
    EXPECT_LE(cut + 4 * kBufferFrames, written);
    // Past the ramp every sample is the source's at the new gain.
    size_t ramp = kRate / 100;
    for (size_t i = (cut + ramp) * 2; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], int16_t(float(source[i]) * change.gain)) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, AudioOutputQueueLevelTest,
                         testing::Values(LevelChange{"Half", 0.5f, false, 0.125f},
                                         LevelChange{"Quarter", 0.25f, false, 0.015625f},
                                         LevelChange{"Muted", 1.0f, true, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A device that fails part way, and cannot be opened again, gives way to the
// null sink: the stream plays on at the pace it is heard (its buffers come
// back no sooner), one line tells it, and the start after a pause finds the
// device back.
TEST_F(AudioOutputQueueTest, ADeviceThatFailsGivesWayToTheNullSinkAndTheNextStartTriesItAgain) {
    LogCapture log;
    RecordingSink::tape().failAfter(5 * kBufferFrames);
    feed(8);
    queue->start();
    ASSERT_TRUE(waitFor([&] { return tapeFrames() == 5 * kBufferFrames; }));
    Steady::time_point failed = Steady::now();
    feed(20);
    double seconds = std::chrono::duration<double>(Steady::now() - failed).count();
    EXPECT_EQ(tapeFrames(), 5 * kBufferFrames);
    // Twelve buffers more were queued: at least the time of those beyond the
    // ring of eight and what the null sink holds (a quarter second) passed.
    EXPECT_GT(seconds, 0.8 * 4 * kBufferFrames / kRate) << "the stream flew past the failed device";
    EXPECT_EQ(log.count("The audio output failed"), 1u) << testing::PrintToString(log.lines());
    EXPECT_EQ(log.count("playing to the null sink"), 1u) << testing::PrintToString(log.lines());
    queue->pause();
    RecordingSink::tape().comeBack();
    queue->start();
    producer = std::thread([this] { feed(buffers); });
    playOut();
    EXPECT_GT(tapeFrames(), 5 * kBufferFrames);
}

// A device that hangs (the tape held and deaf to interruptions) does not
// hold the queue's end past its bound; the thread ends on its own once the
// device lets it go.
TEST_F(AudioOutputQueueTest, ADeviceThatHangsDoesNotHoldTheEnd) {
    RecordingSink::tape().hang();
    feed(4);
    queue->start();
    ASSERT_TRUE(waitFor([&] { return RecordingSink::tape().heldWrites() == 1; }));
    // Should the end wait for the device after all, the device comes back,
    // so that the case fails rather than hangs.
    std::promise<void> ended;
    std::thread watchdog([done = ended.get_future()] {
        done.wait_for(std::chrono::seconds(5));
        RecordingSink::tape().release();
    });
    Steady::time_point ending = Steady::now();
    queue.reset();
    double seconds = std::chrono::duration<double>(Steady::now() - ending).count();
    ended.set_value();
    watchdog.join();
    EXPECT_LT(seconds, 1.0);
}

}  // namespace
}  // namespace hv
