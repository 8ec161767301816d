/*
 * Streams 16-bit samples to disk behind a 44-byte WAV header whose size fields are known only
 * later. Opening writes the header first, each write appends samples and adds to the byte count,
 * and draining or destruction goes back to rewrite the header from that count. The format given at
 * open turns frames into samples, so opening comes before writing.
 */
#include "Platform/Audio/WavFileSink.h"

#include <cerrno>
#include <cstring>

namespace hv {

namespace {

void putLE(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = uint8_t(value >> (8 * i));
}

}  // namespace

WavFileSink::WavFileSink(std::string path) : path_(std::move(path)) {}

WavFileSink::~WavFileSink() {
    if (!file_) return;
    writeHeader();
    std::fclose(file_);
}

bool WavFileSink::open(const SinkFormat& format) {
    format_ = format;
    if (!file_) file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) {
        failure_ = std::strerror(errno);
        return false;
    }
    writeHeader();
    return true;
}

void WavFileSink::writeHeader() {
    uint8_t header[44];
    uint32_t blockAlign = uint32_t(format_.channels) * 2;
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    putLE(header + 4, 36 + dataBytes_, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    putLE(header + 16, 16, 4);
    putLE(header + 20, 1, 2);
    putLE(header + 22, uint32_t(format_.channels), 2);
    putLE(header + 24, uint32_t(format_.sampleRate), 4);
    putLE(header + 28, uint32_t(format_.sampleRate) * blockAlign, 4);
    putLE(header + 32, blockAlign, 2);
    putLE(header + 34, 16, 2);
    std::memcpy(header + 36, "data", 4);
    putLE(header + 40, dataBytes_, 4);
    long end = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, file_);
    // Later samples must append, so the old end is restored; in a new file the position already
    // stands at 44.
    if (end > long(sizeof header)) std::fseek(file_, end, SEEK_SET);
}

size_t WavFileSink::write(const int16_t* samples, size_t frames) {
    size_t count = frames * size_t(format_.channels);
    if (failed_) return 0;
    if (std::fwrite(samples, sizeof(int16_t), count, file_) != count) {
        failure_ = std::strerror(errno);
        failed_ = true;
        return 0;
    }
    dataBytes_ += uint32_t(count * sizeof(int16_t));
    return frames;
}

void WavFileSink::drain() {
    writeHeader();
    std::fflush(file_);
}

}  // namespace hv
