/*
 * Looks up parser hints in a constant table, and finds a track's length by asking the format's
 * decoder anew on each call, caching no result.
 */
#include "Classes/localplayer/AudioFileUtils.h"

#include <map>

#include "Platform/Audio/AudioFileStream.h"
#include "Platform/Audio/FFmpegModule.h"
#include "Platform/Audio/FlacFileDecoder.h"
#include "Platform/Audio/VorbisFile.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextCase.h"

namespace hv {

uint32_t AudioFileUtils::hintForFileExtension(const std::string& extension) {
    // Keys are lower case without a dot: "WAV" matches once lowered, but ".wav" misses and gets
    // the MP3 hint.
    static const std::map<std::string, uint32_t> hints = {
        {"mp3", AudioFileStream::MP3Type},   {"wav", AudioFileStream::WAVEType},  {"flac", AudioFileStream::WAVEType},
        {"aifc", AudioFileStream::AIFCType}, {"aiff", AudioFileStream::AIFFType}, {"m4a", AudioFileStream::M4AType},
        {"mp4", AudioFileStream::MPEG4Type}, {"caf", AudioFileStream::CAFType},   {"aac", AudioFileStream::AACADTSType},
    };
    auto found = hints.find(lowercased(extension));
    return found == hints.end() ? uint32_t(AudioFileStream::MP3Type) : found->second;
}

int AudioFileUtils::oggLength(const std::string& path) {
    VorbisFile file(path);
    // Part seconds are dropped, so 61999 ms gives 61; a missing total counts as 0.
    return int(file.totalMilliseconds().value_or(0) / 1000);
}

int AudioFileUtils::flacLength(const std::string& path) {
    FlacFileDecoder file(path);
    if (!file.isReady()) {
        HVLog("Couldn't start flac stream");
        return 0;
    }
    // Reached only once the decoder is ready; 441000 samples at 44100 per second give 10.
    return int(file.totalSamples() / file.sampleRate());
}

int AudioFileUtils::mp3aacLength(const std::string& path) {
    FFmpegModule* ffmpeg = FFmpegModule::shared();
    // The estimate is already in seconds, so nothing is divided.
    return ffmpeg ? int(ffmpeg->estimatedDurationOfFile(path).value_or(0)) : 0;
}

}  // namespace hv
