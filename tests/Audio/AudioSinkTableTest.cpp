/*
 * Checks how the HOVRA_AUDIO_OUT setting chooses an audio sink, and what the recording and WAV
 * sinks do with samples. A case puts the setting in the environment and then opens a sink for
 * 22050 Hz mono. The environment belongs to the process, so TearDown removes the setting before
 * the next case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Audio/AudioSinkTable.h"
#include "Platform/Audio/RecordingSink.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {
namespace {

class AudioSinkTableTest : public testing::Test {
protected:
    void TearDown() override { unsetenv("HOVRA_AUDIO_OUT"); }
    // The last argument of setenv replaces a value set earlier.
    std::unique_ptr<AudioSink> sinkFor(const std::string& setting) {
        setenv("HOVRA_AUDIO_OUT", setting.c_str(), 1);
        return AudioSinkTable::openSink(SinkFormat{22050, 1});
    }
};

// What cannot be had plays to the null sink in its place, so that a stream
// still takes its time, and says why in one line.
TEST_F(AudioSinkTableTest, TheSettingNamesTheSinkAndTheNullSinkStandsInForOneThatCannotBeHad) {
    struct Setting {
        const char* value;
        bool standsIn;
        const char* told;
    };
    for (const Setting& setting : {Setting{"instant", false, ""}, Setting{"null", false, ""},
                                   Setting{"record", false, ""},
                                   Setting{"speaker", true, "Unknown audio output speaker; playing to the null sink"},
                                   Setting{"wav:/nonexistent-directory/out.wav", true,
                                           "Cannot open the audio output wav:/nonexistent-directory/out.wav: No such "
                                           "file or directory; playing to the null sink"},
                                   Setting{"alsa:hovra-no-such-device", true,
                                           "Cannot open the audio output alsa:hovra-no-such-device: Unknown PCM "
                                           "hovra-no-such-device; playing to the null sink"}}) {
        // A new capture for each setting keeps the line count to that setting alone.
        LogCapture log;
        bool standIn = false;
        setenv("HOVRA_AUDIO_OUT", setting.value, 1);
        std::unique_ptr<AudioSink> sink = AudioSinkTable::openSink(SinkFormat{22050, 1}, &standIn);
        ASSERT_NE(sink, nullptr) << setting.value;
        EXPECT_EQ(standIn, setting.standsIn) << setting.value;
        EXPECT_EQ(log.lines().size(), setting.standsIn ? 1u : 0u) << setting.value;
        if (setting.standsIn) {
            EXPECT_TRUE(log.contains(setting.told)) << testing::PrintToString(log.lines());
        }
    }
}

TEST_F(AudioSinkTableTest, TheRecordingSinkKeepsWhatItWasGiven) {
    // The tape is shared by the process and outlives its sink, so samples recorded earlier would
    // otherwise come before these.
    RecordingSink::tape().clear();
    auto sink = sinkFor("record");
    const int16_t samples[] = {1, -2, 3};
    ASSERT_TRUE(sink->write(samples, 3));
    EXPECT_EQ(RecordingSink::tape().samples(), (std::vector<int16_t>{1, -2, 3}));
    EXPECT_EQ(RecordingSink::tape().format().sampleRate, 22050);
}

TEST_F(AudioSinkTableTest, TheWavSinkWritesAFileWithItsFormatAndEverySample) {
    std::string path = FileSystem::temporaryDirectory() + "/heard.wav";
    {
        // The sink lives only in this inner block, so it is destroyed, and its file finished,
        // before the file is read back.
        auto sink = sinkFor("wav:" + path);
        ASSERT_NE(sink, nullptr);
        const int16_t samples[] = {100, -100, 32767, -32768};
        ASSERT_TRUE(sink->write(samples, 4));
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    // The header takes 44 bytes, and four samples of 16 bits take 8 more.
    ASSERT_EQ(bytes.size(), 44u + 8u);
    // Reads a little-endian number by starting at its highest byte and shifting down to the
    // lowest. The rate 22050 is 0x5622 and lies in the file as 22 56 00 00, so the value goes 0,
    // 0, 0x56, 0x5622.
    auto le = [&](size_t at, int size) {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + size_t(i)];
        return value;
    };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(le(22, 2), 1u);       // channels
    EXPECT_EQ(le(24, 4), 22050u);   // sample rate
    EXPECT_EQ(le(34, 2), 16u);      // bits
    EXPECT_EQ(le(40, 4), 8u);       // data bytes
    // Samples start at byte 44, two bytes each, so the second is at 46 and the fourth at 50. The
    // cast restores the sign: -100 is stored as 0xFF9C, which reads as 65436 before it.
    EXPECT_EQ(int16_t(le(46, 2)), -100);
    EXPECT_EQ(int16_t(le(50, 2)), -32768);
}

}  // namespace
}  // namespace hv
