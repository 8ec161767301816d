/*
 * Checks how the format bytes of a stream command choose a reader, and what the readers make of
 * whole, damaged and stalled streams. The table tests build a reader straight from a frame. The
 * playing tests put a fixture on a local server, let the streamer fetch and decode it, and look at
 * what the recording sink was given. A test that compares sound sets the server's reply first,
 * then calls startFormat, runs until the streamer is idle again and reads the tape last. The
 * sink's samples are 16 bits wide, so a reference of another width is first reduced by one of the
 * heard functions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AudioStreamerTestSupport.h"
#include "Classes/localplayer/DefaultReader.h"
#include "Classes/localplayer/FlacReader.h"
#include "Classes/localplayer/OGGReader.h"
#include "Classes/localplayer/PCMReader.h"
#include "Classes/localplayer/StreamFormat.h"
#include "Platform/Audio/AudioFileStream.h"

namespace hv {
namespace {

// The fixed part of a stream command: "strm", 's', autostart '1', then the
// five format bytes; the rest is not read here.
std::vector<uint8_t> strmFrame(const std::string& formatBytes) {
    std::string frame = "strms1" + formatBytes;
    // Six fixed characters and five format bytes make 11, so with "p1321" the format stands at
    // offsets 6 to 10 and the remaining 17 bytes are '0'.
    frame.resize(28, '0');
    return {frame.begin(), frame.end()};
}

enum class Kind { Default, Flac, Ogg, Pcm };

// The dynamic type is tried class by class. A reader that is none of the four records a failure
// and still returns Default, because an ASSERT cannot be used in a function that returns a value.
Kind kindOf(const StreamReader& reader) {
    if (dynamic_cast<const FlacReader*>(&reader)) return Kind::Flac;
    if (dynamic_cast<const OGGReader*>(&reader)) return Kind::Ogg;
    if (dynamic_cast<const PCMReader*>(&reader)) return Kind::Pcm;
    EXPECT_NE(dynamic_cast<const DefaultReader*>(&reader), nullptr);
    return Kind::Default;
}

// A value set before createReader runs. Rows that expect it back prove that the FLAC, Ogg and PCM
// choices leave the caller's hint untouched.
constexpr uint32_t kEarlierHint = 0x1234;

struct FormatRow {
    const char* formatBytes;
    Kind kind;
    uint32_t hint;
    // For PCM: the description of the samples.
    double sampleRate = 0;
    // The sample fields stay 0 in rows that are not PCM, where the test moves on before it reads
    // them.
    uint32_t channels = 0;
    uint32_t bits = 0;
    uint32_t flags = 0;
};

TEST(StreamFormatTable, TheFormatBytesChooseTheReaderAndTheParserHint) {
    // The PCM rows show the order of the bytes after 'p': sample size, rate, channels, byte order.
    // In "p2121" they give 24 bits, 22050 Hz, 2 channels and flags 12. With "pxx2x" the unreadable
    // size, rate and order fall back to 16 bits, 44100 Hz and flags 14, while the channel count is
    // still taken from its own byte.
    const std::vector<FormatRow> table = {
        {"a2???", Kind::Default, AudioFileStream::AACADTSType},
        {"a1???", Kind::Default, AudioFileStream::AACADTSType},
        {"a5???", Kind::Default, AudioFileStream::M4AType},
        {"o????", Kind::Ogg, kEarlierHint},
        {"l????", Kind::Default, AudioFileStream::M4AType},
        {"f????", Kind::Flac, kEarlierHint},
        {"m????", Kind::Default, AudioFileStream::MP3Type},
        {"p1321", Kind::Pcm, kEarlierHint, 44100, 2, 16, 12},
        {"p0010", Kind::Pcm, kEarlierHint, 11025, 1, 8, 14},
        {"p2121", Kind::Pcm, kEarlierHint, 22050, 2, 24, 12},
        {"p3921", Kind::Pcm, kEarlierHint, 96000, 2, 32, 12},
        {"pxx2x", Kind::Pcm, kEarlierHint, 44100, 2, 16, 14},
    };
    for (const FormatRow& row : table) {
        SCOPED_TRACE(row.formatBytes);
        uint32_t hint = kEarlierHint;
        std::unique_ptr<StreamReader> reader = StreamFormat::fromStrmFrame(strmFrame(row.formatBytes)).createReader(hint);
        ASSERT_TRUE(reader);
        EXPECT_EQ(kindOf(*reader), row.kind);
        EXPECT_EQ(hint, row.hint);
        // Of the four kinds, the default reader alone asks for a file reader; the others do
        // without one.
        EXPECT_EQ(reader->needsFileReader(), row.kind == Kind::Default);
        if (row.kind != Kind::Pcm) continue;
        const AudioStreamBasicDescription& format = static_cast<PCMReader&>(*reader).format();
        EXPECT_EQ(format.sampleRate, row.sampleRate);
        EXPECT_EQ(format.channelsPerFrame, row.channels);
        EXPECT_EQ(format.bitsPerChannel, row.bits);
        EXPECT_EQ(format.formatFlags, row.flags);
        // A frame holds one sample for each channel, packed without padding: 2 channels of 24 bits
        // make 6 bytes.
        EXPECT_EQ(format.bytesPerFrame, row.channels * row.bits / 8);
    }
}

// The frame ends after the autostart byte, so there is no format byte to read. The result must be
// a usable reader with the MP3 hint, and the hint starts at 0 to show that it was written.
TEST(StreamFormatTable, AFrameTooShortForItsFormatBytesIsTheDefault) {
    uint32_t hint = 0;
    const std::vector<uint8_t> frame = {'s', 't', 'r', 'm', 's', '1'};
    std::unique_ptr<StreamReader> reader = StreamFormat::fromStrmFrame(frame).createReader(hint);
    EXPECT_EQ(kindOf(*reader), Kind::Default);
    EXPECT_EQ(hint, uint32_t(AudioFileStream::MP3Type));
}

TEST(OGGReaderSamples, TremorSamplesBecome16BitPcmShiftedDownAndClamped) {
    struct Case {
        int32_t tremor;
        int16_t pcm;
    };
    // The values fit a shift by 9 bits followed by a clamp. 0x200 is 512 and becomes 1, while
    // 0x1FF becomes 0. 0x01000000 shifts to 32768, one too many, and is held at 32767. -1 stays -1
    // because the shift rounds downwards, not towards zero.
    for (const Case& entry : {Case{0x01000000, 32767}, Case{0x00FFFFFF, 32767}, Case{0x7FFFFFFF, 32767},
                              Case{-0x01000000, -32768}, Case{-0x02000000, -32768}, Case{0x200, 1},
                              Case{0x1FF, 0}, Case{-1, -1}, Case{0, 0}}) {
        EXPECT_EQ(OGGReader::pcm16(entry.tremor), entry.pcm) << entry.tremor;
    }
}

// 8-bit samples are heard scaled up to 16 bits.
std::vector<int16_t> heard8(const std::string& bytes) {
    std::vector<int16_t> samples;
    // The cast to uint8_t comes before the shift so that a byte above 0x7F is not sign-extended:
    // 0x80 becomes 0x8000, which is -32768.
    for (char byte : bytes) samples.push_back(int16_t(uint16_t(uint8_t(byte) << 8)));
    return samples;
}

// Wider samples, or samples in the other byte order, are heard as two of
// their bytes: the most significant one at High, the next at Next.
template <size_t Width, size_t High, size_t Next>
std::vector<int16_t> heardAs(const std::string& bytes) {
    std::vector<int16_t> samples;
    // Steps a whole sample at a time; bytes left over at the end that do not fill a sample are
    // ignored.
    for (size_t i = 0; i + Width <= bytes.size(); i += Width) {
        samples.push_back(int16_t(uint16_t(uint8_t(bytes[i + High]) << 8 | uint8_t(bytes[i + Next]))));
    }
    return samples;
}
// For little-endian 24-bit samples the last byte is the most significant: 56 34 12 is heard as
// 0x1234 and the 56 is dropped. The swapped 16-bit form takes byte 0 as the high one, and the
// 32-bit form drops its two lowest bytes.
const auto heard24 = heardAs<3, 2, 1>;
const auto heardSwapped16 = heardAs<2, 0, 1>;
const auto heard32 = heardAs<4, 3, 2>;

class StreamReaderPlayTest : public AudioStreamerTest {
protected:
    // The reply must already be set on the server, since start begins the stream. The reader is
    // created from the frame before start, so the format is settled when the first bytes come.
    void startFormat(const std::string& formatBytes) {
        streamer->setHost("127.0.0.1");
        streamer->setPort(server.port());
        streamer->setRequest(request);
        streamer->createFileReader(strmFrame(formatBytes));
        streamer->start();
    }
};

// One stream to play. The name becomes part of the test's name, so it must be unique and made of
// letters and digits. For PCM the file is its own reference, and heard does the whole conversion.
struct Decoded {
    const char* name;
    const char* file;
    const char* formatBytes;
    const char* reference;
    std::function<std::vector<int16_t>(const std::string&)> heard;
    int sampleRate;
};

void PrintTo(const Decoded& row, std::ostream* out) { *out << row.name; }

class StreamReaderDecodeTest : public StreamReaderPlayTest, public testing::WithParamInterface<Decoded> {};

// Odd write sizes cut frames, pages and packets between deliveries. The
// sink is written whole buffers of at least 20 ms each (but the last),
// however small the deliveries that filled them.
TEST_P(StreamReaderDecodeTest, TheStreamIsHeardExactlyAsTheReferenceDecodesItInWholeBuffers) {
    const Decoded& stream = GetParam();
    server.setReply(replyWith(fixture(stream.file), 1001));
    startFormat(stream.formatBytes);
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(states.back(), AudioStreamer::StreamerIdle);
    EXPECT_NE(std::find(states.begin(), states.end(), AudioStreamer::StreamerStopped), states.end());
    std::vector<int16_t> expected = stream.heard(fixture(stream.reference));
    std::vector<int16_t> played = RecordingSink::tape().samples();
    // The sizes are compared first, so a lost or repeated buffer is reported as two numbers before
    // the contents are looked at.
    ASSERT_EQ(played.size(), expected.size());
    EXPECT_TRUE(played == expected);
    EXPECT_EQ(RecordingSink::tape().format().sampleRate, stream.sampleRate);
    size_t frames = played.size() / size_t(RecordingSink::tape().format().channels);
    // A fiftieth of the rate is 20 ms of frames, 882 at 44100 Hz. A second of sound may thus take
    // at most 50 full writes, and the one added allows for a short last buffer.
    EXPECT_LE(RecordingSink::tape().writes(), frames / size_t(stream.sampleRate / 50) + 1);
}

// FLAC is compared with what `flac -d` decodes, Ogg Vorbis with Tremor's
// own file reader; a chained stream (two logical streams, as a radio sends)
// is heard whole. PCM of every width and either order is heard as its top
// 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Formats, StreamReaderDecodeTest,
    testing::Values(Decoded{"Flac16", "tone16.flac", "f????", "tone16.flac.raw", samplesOf, 44100},
                    Decoded{"Flac24", "tone24.flac", "f????", "tone24.flac.raw", heard24, 96000},
                    Decoded{"Flac8", "tone8.flac", "f????", "tone8.flac.raw", heard8, 22050},
                    Decoded{"Pcm8", "tone8.raw", "p0311", "tone8.raw", heard8, 44100},
                    Decoded{"Pcm16BigEndian", "tone16.raw", "p1320", "tone16.raw", heardSwapped16, 44100},
                    Decoded{"Pcm24", "tone24.raw", "p2921", "tone24.raw", heard24, 96000},
                    Decoded{"Pcm32", "tone16.raw", "p3321", "tone16.raw", heard32, 44100},
                    Decoded{"OggVorbis", "tone.ogg", "o????", "tone.ogg.raw", samplesOf, 44100},
                    Decoded{"ChainedOggVorbis", "chained.ogg", "o????", "chained.ogg.raw", samplesOf, 44100}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadStream {
    const char* name;
    const char* file;
    const char* formatBytes;
    const char* reference;
    // Takes the fixture's bytes by value and returns what the server will send, so the reference
    // is never touched.
    std::function<std::string(std::string)> damage;
    // Whether the stream ends in a failure.
    bool fails;
    // What is heard is the reference's beginning (else only: something is).
    bool heardIsPrefix;
};

void PrintTo(const BadStream& row, std::ostream* out) { *out << row.name; }

// Keeps the front part of the stream, rounded down: 0.6 of 1001 bytes leaves 600. The fraction
// must not exceed 1, or resize would append zero bytes instead.
std::string cutTo(std::string bytes, double fraction) {
    bytes.resize(size_t(double(bytes.size()) * fraction));
    return bytes;
}

std::string overwritten(std::string bytes, size_t at, size_t length) {
    // The XOR mask is not zero, so each touched byte surely differs from what it was, which
    // writing a constant would not ensure. The second condition stops a range that runs past the
    // end.
    for (size_t i = at; i < at + length && i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ 0x5A);
    return bytes;
}

class StreamReaderBadInputTest : public StreamReaderPlayTest, public testing::WithParamInterface<BadStream> {};

TEST_P(StreamReaderBadInputTest, ABrokenStreamEndsWithoutHangingAndPlaysNothingWrong) {
    const BadStream& stream = GetParam();
    server.setReply(replyWith(stream.damage(fixture(stream.file)), 1001));
    startFormat(stream.formatBytes);
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(endError != AudioStreamer::AS_NO_ERROR, stream.fails) << testing::PrintToString(states);
    std::vector<int16_t> reference = samplesOf(fixture(stream.reference));
    std::vector<int16_t> played = RecordingSink::tape().samples();
    // This has to be an ASSERT: std::equal below reads as many reference samples as were played
    // and would run off the end of a shorter reference.
    ASSERT_LE(played.size(), reference.size());
    if (stream.heardIsPrefix) {
        // An empty tape passes as well, which suits streams that break before a single sample is
        // decoded.
        EXPECT_TRUE(std::equal(played.begin(), played.end(), reference.begin()));
    } else {
        EXPECT_FALSE(played.empty());
    }
}

// Damage in the middle of an Ogg stream is the one case that must not end in failure. Where the
// size is read in the same call, bytes is passed as a copy: arguments are evaluated in no fixed
// order, and a move could empty the string before its size is taken.
INSTANTIATE_TEST_SUITE_P(
    Damage, StreamReaderBadInputTest,
    testing::Values(
        BadStream{"FlacCutInItsHeader", "tone16.flac", "f????", "tone16.raw",
                  [](std::string bytes) { return cutTo(std::move(bytes), 0.0001); }, true, true},
        BadStream{"FlacWithDamagedFrames", "tone16.flac", "f????", "tone16.raw",
                  [](std::string bytes) { return overwritten(bytes, bytes.size() / 2, 64); }, true, true},
        BadStream{"FlacCutMidStream", "tone16.flac", "f????", "tone16.raw",
                  [](std::string bytes) { return cutTo(std::move(bytes), 0.6); }, true, true},
        BadStream{"NotOggAtAll", "tone16.raw", "o????", "tone.ogg.raw",
                  [](std::string bytes) { return bytes; }, true, true},
        BadStream{"OggWithADamagedFirstPage", "tone.ogg", "o????", "tone.ogg.raw",
                  [](std::string bytes) { return overwritten(std::move(bytes), 30, 20); }, true, true},
        BadStream{"OggWithADamagedPageInTheMiddle", "tone.ogg", "o????", "tone.ogg.raw",
                  [](std::string bytes) { return overwritten(bytes, bytes.size() / 2, 64); }, false, false},
        BadStream{"OggCutMidStream", "tone.ogg", "o????", "tone.ogg.raw",
                  [](std::string bytes) { return cutTo(std::move(bytes), 0.6); }, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamReaderPlayTest, TheReaderOfARunningStreamStaysUntilItsEnd) {
    std::string pcm = rampOf(30 * kBlock);
    server.setReply(replyWith(pcm));
    startFormat("p1321");
    // Asks for an Ogg reader after the PCM stream has started. Had it replaced the running one,
    // the ramp would be parsed as Ogg and the samples below would not match.
    streamer->createFileReader(strmFrame("o????"));
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
}

// The FLAC decoder waits inside a frame for the rest of it; a stop must
// still end the stream at once.
TEST_F(StreamReaderPlayTest, StopEndsAFlacStreamWhoseServerStallsInsideAFrame) {
    std::string flac = fixture("tone16.flac");
    server.setReply(replyWith(flac, 0, flac.size() / 2 + 7));
    startFormat("f????");
    // Waits until the server has stalled and some bytes have arrived, so that the stop meets a
    // stream in progress, not one still connecting.
    ASSERT_TRUE(runUntil([&] { return server.isStalled() && streamer->bytesReceived() > 0; }));
    // A stop that waited for the stalled server would give up at its bound
    // with the stream still running.
    streamer->stop();
    // Checked with no further run of the loop, so the stream must already have ended when stop
    // returns.
    EXPECT_TRUE(streamer->isIdle());
}

}  // namespace
}  // namespace hv
