/*
 * Opens an Ogg Vorbis file to answer two questions, its length and the byte position for a time;
 * if opening fails, both answers are empty.
 */
#include "Platform/Audio/VorbisFile.h"

#include <cstdio>

#include <tremor/ivorbisfile.h>

namespace hv {

struct VorbisFile::File {
    OggVorbis_File vf{};
};

VorbisFile::VorbisFile(const std::string& path) : file_(std::make_unique<File>()) {
    FILE* stream = std::fopen(path.c_str(), "rb");
    if (!stream) return;
    // On success the reader owns the FILE and ov_clear closes it.
    open_ = ov_open(stream, &file_->vf, nullptr, 0) == 0;
    // After a failed ov_open the FILE is still the caller's to close.
    if (!open_) std::fclose(stream);
}

VorbisFile::~VorbisFile() {
    if (open_) ov_clear(&file_->vf);
}

std::optional<int64_t> VorbisFile::totalMilliseconds() {
    if (!open_) return std::nullopt;
    // -1 asks for the whole file; errors come back negative.
    ogg_int64_t total = ov_time_total(&file_->vf, -1);
    if (total < 0) return std::nullopt;
    return int64_t(total);
}

std::optional<int64_t> VorbisFile::pagePositionAt(int64_t milliseconds) {
    // The seek moves the reader to a page at or before the time, and the raw position is then that
    // place in bytes.
    if (!open_ || ov_time_seek_page(&file_->vf, milliseconds) != 0) return std::nullopt;
    ogg_int64_t position = ov_raw_tell(&file_->vf);
    if (position < 0) return std::nullopt;
    return int64_t(position);
}

}  // namespace hv
