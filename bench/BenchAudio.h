#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FakeAudioServer.h"

// The audio the benchmarks play, made at build time by sox, flac, oggenc
// and ffmpeg.
std::string benchAudioPath(const std::string& name);
// The file's bytes; empty when it is missing.
std::string benchAudioBytes(const std::string& name);

// The fake audio server answering every request with the file; nothing
// when the file is missing.
std::unique_ptr<hv::test::FakeAudioServer> benchAudioServer(const std::string& name);

// The process's CPU time so far, every thread.
double processCpuSeconds();

// How a reference decoder is run on a file, and what of its CPU time is the
// decoding.
struct Reference {
    std::vector<std::string> arguments;
    bool countsItself = false;  // ffmpeg: its own -benchmark figure
};
Reference flacReference(const std::string& file);
Reference tremorReference(const std::string& file);
Reference ffmpegReference(std::vector<std::string> inputOptions, const std::string& file);
// The CPU time the reference spent decoding; nothing when it failed.
std::optional<double> referenceCpuSeconds(const Reference& reference);

// Plays the server's reply of the format (a stream command's five format
// bytes) to its end, until the streamer is idle again; false when the
// stream failed or took longer than `timeout` seconds.
bool playThrough(const hv::test::FakeAudioServer& server, const std::string& formatBytes, double timeout = 60);
