#include "bench/BenchAudio.h"

#include <fstream>
#include <iterator>

std::string benchAudioPath(const std::string& name) { return std::string(HOVRA_BENCH_AUDIO_DIR) + "/" + name; }

std::string benchAudioBytes(const std::string& name) {
    std::ifstream file(benchAudioPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}
