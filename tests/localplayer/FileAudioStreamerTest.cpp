/*
 * Plays audio fixtures through a file player into the recording sink and compares what the tape
 * holds with raw reference samples, then checks seeking, unplayable paths, type hints and track
 * lengths. The playback tests put a player in the fixture's streamer slot, run the main run loop
 * until the observed states reach the wanted point, and only then read the tape. States, the
 * buffered count and the tape are shared through the fixture, so a test that plays twice has to
 * clear the states between runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AudioStreamerTestSupport.h"
#include "Classes/localplayer/AudioFileUtils.h"
#include "Classes/localplayer/FileAudioStreamer.h"
#include "Platform/Audio/AudioFileStream.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {
namespace {

// Builds the path only, so it can also name a file that is not there; fixture() reads the contents
// and fails the test when the file is missing.
std::string fixturePath(const std::string& name) { return std::string(HOVRA_AUDIO_FIXTURE_DIR) + "/" + name; }

// The file player starts itself once primed: the fixture's start is off.
class FileAudioStreamerTest : public AudioStreamerTest {
protected:
    // The fixture owns the player. The returned reference holds until the next play() or TearDown,
    // either of which destroys the player.
    FileAudioStreamer& play(const std::string& path) {
        startOnBuffered = false;
        auto file = std::make_unique<FileAudioStreamer>(path);
        // Taken before the move, which leaves file null; streamer then offers only the base type.
        FileAudioStreamer& player = *file;
        streamer = std::move(file);
        player.start();
        return player;
    }
};

struct PlayedFile {
    const char* name;
    const char* file;
    const char* reference;
    std::vector<int> states;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlayedFile.
void PrintTo(const PlayedFile& row, std::ostream* out) { *out << row.name; }

class FileAudioStreamerFormatTest : public FileAudioStreamerTest, public testing::WithParamInterface<PlayedFile> {};

TEST_P(FileAudioStreamerFormatTest, AFileIsHeardExactlyAsItsReferenceDecodesIt) {
    play(fixturePath(GetParam().file));
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(states, GetParam().states);
    std::vector<int16_t> expected = samplesOf(fixture(GetParam().reference));
    std::vector<int16_t> played = RecordingSink::tape().samples();
    // Equal lengths come first, so a dropped or repeated buffer shows as a count. The comparison
    // after it reports only that the samples differ, without printing them.
    ASSERT_EQ(played.size(), expected.size());
    EXPECT_TRUE(played == expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, FileAudioStreamerFormatTest,
                         testing::Values(PlayedFile{"Flac", "tone16.flac", "tone16.flac.raw", kShortPlayedThrough},
                                         PlayedFile{"OggVorbis", "tone.ogg", "tone.ogg.raw", kPlayedThrough},
                                         PlayedFile{"MP3", "tone.mp3", "tone.mp3.raw", kPlayedThrough},
                                         PlayedFile{"AacInMp4", "tone-aac.m4a", "tone-aac.m4a.raw", kPlayedThrough}),
                         [](const auto& info) { return std::string(info.param.name); });

// How many samples at the end of what was heard are the reference's own
// last ones.
size_t commonTail(const std::vector<int16_t>& heard, const std::vector<int16_t>& reference) {
    // Counts backwards from both ends: {1, 2, 8, 9} against {5, 8, 9} gives 2. The size checks
    // come first, so an empty or fully matched vector is never indexed.
    size_t length = 0;
    while (length < heard.size() && length < reference.size() &&
           heard[heard.size() - 1 - length] == reference[reference.size() - 1 - length]) {
        ++length;
    }
    return length;
}

struct SeekedFile {
    const char* name;
    const char* file;
    const char* reference;
    int sampleRate;
    int seconds;
};

void PrintTo(const SeekedFile& row, std::ostream* out) { *out << row.name; }

class FileAudioStreamerSeekTest : public FileAudioStreamerTest, public testing::WithParamInterface<SeekedFile> {};

// What was heard before the seek is the file's beginning; what follows is
// the rest of the file from (about) the second asked for, to the end. The
// FLAC file is longer than the ring holds, so that it plays while it is
// still being read.
TEST_P(FileAudioStreamerSeekTest, ASeekGoesOnFromTheTimeAskedForToTheEnd) {
    const SeekedFile& file = GetParam();
    FileAudioStreamer& player = play(fixturePath(file.file));
    ASSERT_TRUE(runUntilState(AudioStreamer::StreamerPlaying));
    player.seekToTime(file.seconds);
    ASSERT_TRUE(runUntilIdleAgain());
    // One notice for the first priming and one for the priming after the seek.
    EXPECT_EQ(buffered, 2);
    // Playing, then waiting for data at the new place, primed again and
    // played through.
    auto playing = std::find(states.begin(), states.end(), AudioStreamer::StreamerPlaying);
    ASSERT_NE(playing, states.end());
    // In range because the wait above ended on idle, so the playing state found here cannot be the
    // last entry.
    EXPECT_EQ(playing[1], AudioStreamer::StreamerWaitingForData);
    EXPECT_EQ(std::vector<int>(states.end() - 5, states.end()), (std::vector<int>{10, 5, 7, 8, 0}));
    std::vector<int16_t> reference = samplesOf(fixture(file.reference));
    std::vector<int16_t> heard = RecordingSink::tape().samples();
    size_t tail = commonTail(heard, reference);
    // Within a FLAC frame or an Ogg page of the second.
    const size_t perSecond = size_t(file.sampleRate) * 2;
    // Samples, not frames: 44100 * 2 = 88200 a second, so four seconds are 352800. The tail may
    // miss that point by 88200 / 5 = 17640 samples, a fifth of a second, either way.
    const size_t seeked = perSecond * size_t(file.seconds);
    EXPECT_GE(tail, reference.size() - seeked - perSecond / 5);
    EXPECT_LE(tail, reference.size() - seeked + perSecond / 5);
    size_t before = heard.size() - tail;
    // Something must have been skipped: the part heard before the seek is shorter than what
    // precedes the tail in the reference. This also keeps the comparison below inside the
    // reference.
    ASSERT_LT(before, reference.size() - tail);
    EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + long(before), reference.begin()));
}

INSTANTIATE_TEST_SUITE_P(Formats, FileAudioStreamerSeekTest,
                         testing::Values(SeekedFile{"Flac", "long16.flac", "long16.flac.raw", 44100, 4},
                                         SeekedFile{"OggVorbis", "tone.ogg", "tone.ogg.raw", 44100, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileAudioStreamerTest, AFormatWithoutAPlaceForATimeIsNotSeekedAndPlaysOn) {
    FileAudioStreamer& player = play(fixturePath("tone.mp3"));
    ASSERT_TRUE(runUntilState(AudioStreamer::StreamerPlaying));
    player.seekToTime(1);
    ASSERT_TRUE(runUntilIdleAgain());
    // The whole reference is expected, so the refused seek may neither drop nor repeat a sample.
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(fixture("tone.mp3.raw")));
}

TEST_F(FileAudioStreamerTest, AFileWithoutAReaderOrWithoutBytesReturnsToIdle) {
    std::string unknown = FileSystem::temporaryDirectory() + "/tone.xyz";
    // Real FLAC bytes under an unknown extension, so the name alone is what keeps it from playing.
    // The temporary stream closes at the end of the statement, before the file is played.
    std::ofstream(unknown, std::ios::binary) << fixture("tone16.flac");
    for (const std::string& path : {unknown, fixturePath("missing.flac")}) {
        SCOPED_TRACE(path);
        // Otherwise the 1, 0 left by the first path would satisfy the wait at once for the second.
        states.clear();
        play(path);
        ASSERT_TRUE(runUntilIdleAgain());
        EXPECT_EQ(states, (std::vector<int>{1, 0}));
    }
    EXPECT_TRUE(RecordingSink::tape().samples().empty());
}

TEST_F(FileAudioStreamerTest, AnotherStreamersPrimingLeavesTheFilePlayerAlone) {
    FileAudioStreamer player(fixturePath("tone16.flac"));
    // The notice names the fixture's streamer as its sender, while the player under test is a
    // separate object that was never started.
    NotificationCenter::defaultCenter().post("Buffered", streamer.get());
    EXPECT_TRUE(player.isIdle());
}

TEST_F(FileAudioStreamerTest, TheExtensionChoosesTheReaderAndTheHint) {
    struct Row {
        const char* extension;
        uint32_t hint;
    };
    // A recognisable hint set beforehand shows which extensions leave it alone: "mp3" gives
    // MP3Type, while "ogg", "FLAC" and "txt" give 0x1234 back.
    const uint32_t earlier = 0x1234;
    for (const Row& row : {Row{"ogg", earlier}, Row{"FLAC", earlier}, Row{"mp3", AudioFileStream::MP3Type},
                           Row{"wav", AudioFileStream::WAVEType}, Row{"m4a", AudioFileStream::M4AType},
                           Row{"aac", AudioFileStream::AACADTSType}, Row{"txt", earlier}}) {
        SCOPED_TRACE(row.extension);
        FileAudioStreamer player("unused");
        player.setFileTypeHint(earlier);
        EXPECT_EQ(player.hintForFileExtension(row.extension), row.hint);
    }
}

// Unlike the player's own method, this table has no earlier hint to fall back on: "flac" gives
// WAVEType and "ogg" gives MP3Type.
TEST(AudioFileUtilsTest, TheHintTableTakesAnUnknownExtensionForMp3) {
    struct Row {
        const char* extension;
        uint32_t hint;
    };
    for (const Row& row : {Row{"mp3", AudioFileStream::MP3Type}, Row{"wav", AudioFileStream::WAVEType},
                           Row{"flac", AudioFileStream::WAVEType}, Row{"aifc", AudioFileStream::AIFCType},
                           Row{"aiff", AudioFileStream::AIFFType}, Row{"m4a", AudioFileStream::M4AType},
                           Row{"mp4", AudioFileStream::MPEG4Type}, Row{"caf", AudioFileStream::CAFType},
                           Row{"aac", AudioFileStream::AACADTSType}, Row{"ogg", AudioFileStream::MP3Type}}) {
        EXPECT_EQ(AudioFileUtils::hintForFileExtension(row.extension), row.hint) << row.extension;
    }
}

TEST(AudioFileUtilsTest, ATrackLastsItsWholeSecondsAndAnUnreadableOneNone) {
    EXPECT_EQ(AudioFileUtils::oggLength(fixturePath("tone.ogg")), 2);
    EXPECT_EQ(AudioFileUtils::flacLength(fixturePath("tone16.flac")), 2);
    EXPECT_EQ(AudioFileUtils::flacLength(fixturePath("tone24.flac")), 1);
    EXPECT_EQ(AudioFileUtils::mp3aacLength(fixturePath("tone.mp3")), 2);
    EXPECT_EQ(AudioFileUtils::mp3aacLength(fixturePath("tone-aac.m4a")), 2);
    // Zero stands for a length that could not be read, so callers cannot tell it from a track
    // shorter than a second.
    for (const char* notThere : {"tone.raw", "missing"}) {
        SCOPED_TRACE(notThere);
        EXPECT_EQ(AudioFileUtils::oggLength(fixturePath(notThere)), 0);
        EXPECT_EQ(AudioFileUtils::flacLength(fixturePath(notThere)), 0);
    }
    EXPECT_EQ(AudioFileUtils::mp3aacLength(fixturePath("missing")), 0);
}

}  // namespace
}  // namespace hv
