#pragma once

#include <string>

// The audio the benchmarks play, made at build time by sox, flac, oggenc
// and ffmpeg.
std::string benchAudioPath(const std::string& name);
// The file's bytes; empty when it is missing.
std::string benchAudioBytes(const std::string& name);
