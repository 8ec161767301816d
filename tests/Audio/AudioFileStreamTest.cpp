#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Audio/AacAudioConfig.h"
#include "Platform/Audio/AudioFileStream.h"
#include "Platform/Audio/Mp4Reader.h"

namespace hv {
namespace {

struct AacConfigCase {
    const char* name;
    std::vector<uint8_t> config;
    std::vector<uint32_t> formats;
    std::vector<double> sampleRates;
};

void PrintTo(const AacConfigCase& test, std::ostream* out) { *out << test.name; }

class AacAudioConfigTest : public testing::TestWithParam<AacConfigCase> {};

// The layers that the format choice of HE-AAC streams walks through.
TEST_P(AacAudioConfigTest, TheFormatListNamesEveryLayerFromTheRichest) {
    const AacConfigCase& test = GetParam();
    auto config = AacAudioConfig::parse(test.config);
    ASSERT_TRUE(config);
    std::vector<uint32_t> formats;
    std::vector<double> sampleRates;
    for (const AudioFormatListItem& item : config->formatList()) {
        formats.push_back(item.format.formatID);
        sampleRates.push_back(item.format.sampleRate);
    }
    EXPECT_EQ(formats, test.formats);
    EXPECT_EQ(sampleRates, test.sampleRates);
}

// Object type, rate index and channels; HE-AAC adds its own rate index and
// the core's object type.
INSTANTIATE_TEST_SUITE_P(
    Configs, AacAudioConfigTest,
    testing::Values(AacConfigCase{"Aac", {0x12, 0x10}, {kAudioFormatMPEG4AAC}, {44100}},
                    AacConfigCase{"HeAac",
                                  {0x2B, 0x92, 0x08},
                                  {kAudioFormatMPEG4AAC_HE, kAudioFormatMPEG4AAC},
                                  {44100, 22050}},
                    AacConfigCase{"HeAacV2",
                                  {0xEB, 0x8A, 0x08},
                                  {kAudioFormatMPEG4AAC_HE_V2, kAudioFormatMPEG4AAC_HE, kAudioFormatMPEG4AAC},
                                  {44100, 44100, 22050}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AacAudioConfigTest, ATruncatedConfigurationIsRefused) { EXPECT_FALSE(AacAudioConfig::parse({{0x12}})); }

std::vector<uint8_t> box(const char* type, uint32_t size, std::vector<uint8_t> body = {}) {
    std::vector<uint8_t> bytes = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(type[i]));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

class Mp4StreamTest : public testing::Test {
protected:
    int push(const std::vector<uint8_t>& bytes) { return stream->parseBytes(bytes, false); }

    std::vector<AudioFileStream::Property> properties;
    int packets = 0;
    std::unique_ptr<AudioFileStream> stream = AudioFileStream::open(
        AudioFileStream::M4AType, [this](AudioFileStream::Property property) { properties.push_back(property); },
        [this](uint32_t, uint32_t count, const uint8_t*, const AudioStreamPacketDescription*) { packets += count; },
        nullptr);
};

TEST_F(Mp4StreamTest, ABoxShorterThanItsHeaderIsAnInvalidFile) {
    EXPECT_EQ(push(box("ftyp", 4)), AudioFileStream::InvalidFile);
    EXPECT_TRUE(properties.empty());
}

TEST_F(Mp4StreamTest, AnIndexLibavformatCannotReadIsAnInvalidFile) {
    std::vector<uint8_t> bytes = box("ftyp", 16, {'M', '4', 'A', ' ', 0, 0, 0, 0});
    std::vector<uint8_t> moov = box("moov", 16, {0, 0, 0, 8, 'j', 'u', 'n', 'k'});
    bytes.insert(bytes.end(), moov.begin(), moov.end());
    // A few bytes at a time, as the connection delivers them.
    int status = AudioFileStream::NoErr;
    for (size_t i = 0; i < bytes.size() && status == AudioFileStream::NoErr; i += 3)
        status = stream->parseBytes({bytes.data() + i, std::min<size_t>(3, bytes.size() - i)}, false);
    EXPECT_EQ(status, AudioFileStream::InvalidFile);
    EXPECT_EQ(packets, 0);
}

// Audio before an index that never comes is held up to a bound, then the
// stream is given up instead of growing without end.
TEST_F(Mp4StreamTest, HeldBytesAreBoundedWhileTheIndexIsMissing) {
    ASSERT_EQ(push(box("mdat", 0xFFFFFFF0u)), AudioFileStream::NoErr);
    std::vector<uint8_t> chunk(1024 * 1024);
    int status = AudioFileStream::NoErr;
    size_t pushed = 0;
    while (status == AudioFileStream::NoErr && pushed <= Mp4Reader::kHeldLimit) {
        status = push(chunk);
        pushed += chunk.size();
    }
    EXPECT_EQ(status, AudioFileStream::InvalidFile);
    EXPECT_TRUE(properties.empty());
}

std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream file(std::string(HOVRA_MP4_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// With the index last every packet waits for the end of the file; bytes come
// a few at a time, as a slow connection hands them over.
TEST_F(Mp4StreamTest, AnIndexAtTheEndGivesEveryPacketOnceItHasArrived) {
    std::vector<uint8_t> file = fixture("index-last.m4a");
    ASSERT_GT(file.size(), 1000u);
    for (size_t i = 0; i < file.size(); i += 7) {
        ASSERT_EQ(stream->parseBytes({file.data() + i, std::min<size_t>(7, file.size() - i)}, false),
                  AudioFileStream::NoErr);
        if (i + 7 < file.size()) {
            ASSERT_EQ(packets, 0);
        }
    }
    EXPECT_EQ(properties, (std::vector<AudioFileStream::Property>{
                              AudioFileStream::DataFormat, AudioFileStream::MagicCookieData,
                              AudioFileStream::FormatList, AudioFileStream::ReadyToProducePackets}));
    AudioStreamBasicDescription format;
    ASSERT_EQ(stream->dataFormat(&format), AudioFileStream::NoErr);
    EXPECT_EQ(format.formatID, kAudioFormatAppleLossless);
    EXPECT_EQ(format.sampleRate, 22050);
    EXPECT_EQ(format.framesPerPacket, 4096u);
    // 0.5 s of 4096-frame packets.
    EXPECT_EQ(packets, 3);
    std::vector<uint8_t> cookie;
    EXPECT_EQ(stream->magicCookie(&cookie), AudioFileStream::NoErr);
    EXPECT_FALSE(cookie.empty());
}

// A few bytes of index that declare a packet of gigabytes: the player would
// make its buffers that large.
TEST_F(Mp4StreamTest, AnIndexDeclaringAPacketLargerThanAnyAudioPacketIsRefused) {
    std::vector<uint8_t> file = fixture("index-last.m4a");
    const std::string sizes = "stsz";
    auto box = std::search(file.begin(), file.end(), sizes.begin(), sizes.end());
    ASSERT_NE(box, file.end());
    // After the type: version and flags, the size of every packet (0: each
    // has its own), the count, then the first packet's size.
    size_t first = size_t(box - file.begin()) + 16;
    ASSERT_EQ(std::vector<uint8_t>(box + 8, box + 12), std::vector<uint8_t>(4, 0));
    std::copy_n(std::array<uint8_t, 4>{0x10, 0, 0, 0}.begin(), 4, file.begin() + long(first));
    EXPECT_EQ(push(file), AudioFileStream::InvalidFile);
    EXPECT_TRUE(properties.empty());
    EXPECT_EQ(packets, 0);
}

TEST_F(Mp4StreamTest, ACodecOtherThanAacOrAppleLosslessIsRefused) {
    EXPECT_EQ(push(fixture("mp3.mp4")), AudioFileStream::UnsupportedDataFormat);
    EXPECT_EQ(packets, 0);
}

}  // namespace
}  // namespace hv
