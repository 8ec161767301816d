#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace hv {

// Owns one Tremor file reader (vorbisfile) on an Ogg Vorbis file, for what
// is asked of the file rather than heard: its length and where a time
// lies. One thread at a time.
class VorbisFile {
public:
    explicit VorbisFile(const std::string& path);
    ~VorbisFile();
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;

    bool isOpen() const { return open_; }
    // Of every logical stream together; nothing when unknown.
    std::optional<int64_t> totalMilliseconds();
    // The byte position of the page that holds the time.
    std::optional<int64_t> pagePositionAt(int64_t milliseconds);

private:
    struct File;
    std::unique_ptr<File> file_;
    bool open_ = false;
};

}  // namespace hv
