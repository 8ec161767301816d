#pragma once

#include <cstdint>
#include <string>

namespace hv {

// What the file player asks of local audio files: the parser's file type
// hint for an extension, and the length of a track in whole seconds (0 when
// the file cannot be read).
class AudioFileUtils {
public:
    AudioFileUtils() = delete;

    // Any extension it does not know is taken for MP3.
    static uint32_t hintForFileExtension(const std::string& extension);
    static int oggLength(const std::string& path);
    static int flacLength(const std::string& path);
    // Of a file the platform's parser reads (MP3, AAC, MP4).
    static int mp3aacLength(const std::string& path);
};

}  // namespace hv
