#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/Audio/AlsaPcm.h"
#include "tests/support/ScopedEnvironment.h"

namespace hv {
namespace {

double threadProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A device that takes a tenth of a second of audio (a buffer's worth reaches
// it), then fails again at each write after an underrun's recovery, as PipeWire's plugin does once
// its server has gone (tests/Audio/FailingAlsaDevice.cpp, through an ALSA
// configuration of the test's own): the write is given up after a few
// attempts and their backing off (0.35 s; the bound below is generous, for
// a busy machine), and waits rather than spins meanwhile.
TEST(AlsaPcmTest, ADeviceThatFailsAgainAfterEachRecoveryIsGivenUpWithoutSpinning) {
    ScopedEnvironment configuration{{"ALSA_CONFIG_PATH", HOVRA_FAILING_ALSA_CONFIG}};
    auto pcm = std::make_shared<AlsaPcm>();
    ASSERT_TRUE(pcm->open("hovrafail", 44100, 2)) << pcm->failure();
    auto samples = std::make_shared<std::vector<int16_t>>(44100 * 2);
    struct Outcome {
        size_t taken;
        double seconds;
        double processor;
    };
    auto outcome = std::make_shared<std::promise<Outcome>>();
    // On a thread of its own, so that a writer that spins fails the case
    // rather than holding it: that thread is then left to the process's end.
    std::thread([pcm, samples, outcome] {
        auto start = std::chrono::steady_clock::now();
        double processor = threadProcessorSeconds();
        size_t taken = pcm->write(samples->data(), 44100, 2);
        outcome->set_value({taken, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                            threadProcessorSeconds() - processor});
    }).detach();
    std::future<Outcome> written = outcome->get_future();
    ASSERT_EQ(written.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the write spins";
    Outcome result = written.get();
    EXPECT_TRUE(pcm->failed());
    EXPECT_LT(result.taken, 44100u);
    EXPECT_GT(result.seconds, 0.3);
    EXPECT_LT(result.seconds, 2.0);
    EXPECT_LT(result.processor, 0.1);
}

}  // namespace
}  // namespace hv
