#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Value.h"

namespace hv {

// The decoder service of the dictionary-driven client, in its least working
// form: it takes the audio stream's bytes into its decode buffer, moves them
// unchanged into its output while it runs (counting them as decoded), and
// plays the output out at the stream's byte rate by the shared clock while
// the audio runs, without a sound device. Its status carries the states
// the playback controller reads and the fields of a STAT. Main thread only.
class HVSPDecode {
public:
    enum DecodeState : int { DecodeRunning = 0x1, DecodeUnderrun = 0x2, DecodeError = 0x4, DecodeNotSupported = 0x8 };
    // AudioDisabled: the server turned the output off ("aude").
    enum AudioState : int { AudioRunning = 0x1, AudioUnderrun = 0x2, AudioDisabled = 0x20 };
    static constexpr size_t kDecodeSize = 1 << 20;
    static constexpr size_t kOutputSize = 1 << 20;
    static constexpr uint32_t kUnityGain = 0x10000;

    struct Format {
        char mode = 'p';
        char sampleSize = '1';
        char sampleRate = '3';
        char channels = '2';
    };

    HVSPDecode() = default;
    HVSPDecode(const HVSPDecode&) = delete;
    HVSPDecode& operator=(const HVSPDecode&) = delete;

    // The buffers, states and STAT fields: "decodeState", "audioState",
    // "decodeFull", "decodeSize", "tracksStarted" (of this stream), "bytesReceivedL",
    // "bytesReceivedH", "outputTime", "outputFull", "outputSize", "elapsed",
    // "elapsed_jiffies", "voltage". Brought up to the clock first.
    Value status();

    // A new stream: empty buffers, the decoder and audio stopped.
    void start(const Format& format, int transitionType, int transitionPeriod, uint32_t replayGain,
               int outputThreshold, int polarityInversion);
    void stop();
    void flush();
    // The end of the track was reported: the decoder stops running.
    void songEnded();
    void resumeDecoder();
    // Interval 0 pauses at once; otherwise the audio pauses for that many
    // milliseconds.
    void pauseAudio(uint32_t interval);
    // Starts the audio now (the interval, a start time, is not waited for).
    void resumeAudio(uint32_t interval);
    // Drops that many milliseconds of output.
    void skipAhead(uint32_t interval);
    void audioEnable(bool enable);
    void audioGainLeft(uint32_t left, uint32_t right);
    void captureGainLeft(uint32_t left, uint32_t right);
    void capture(bool on) { capturing_ = on; }
    void setGuid(const std::string& guid, size_t length);

    // ---- from the audio stream ----

    // How many bytes the decode buffer takes now.
    size_t space() const { return kDecodeSize - decodeBuffer_.size(); }
    void receive(std::span<const uint8_t> bytes);
    // No more bytes come for this stream.
    void streamEnded() { streamEnded_ = true; }

    uint32_t gainLeft() const { return gainLeft_; }
    uint32_t gainRight() const { return gainRight_; }
    uint32_t captureGainLeft() const { return captureGainLeft_; }
    uint32_t captureGainRight() const { return captureGainRight_; }
    bool isCapturing() const { return capturing_; }
    const std::string& guid() const { return guid_; }
    uint64_t decodedBytes() const { return decodedBytes_; }

private:
    void refresh();
    void decode();
    void play(TimeInterval seconds);
    double bytesPerMillisecond() const;

    Format format_;
    int decodeState_ = 0;
    int audioState_ = 0;
    std::vector<uint8_t> decodeBuffer_;
    size_t outputFull_ = 0;
    uint64_t bytesReceived_ = 0;
    uint64_t decodedBytes_ = 0;
    uint64_t playedBytes_ = 0;
    int tracksStarted_ = 0;
    bool trackStarted_ = false;
    bool streamEnded_ = false;
    bool capturing_ = false;
    TimeInterval lastRefresh_ = 0;
    TimeInterval pausedUntil_ = 0;
    uint32_t gainLeft_ = kUnityGain;
    uint32_t gainRight_ = kUnityGain;
    uint32_t captureGainLeft_ = 0;
    uint32_t captureGainRight_ = 0;
    std::string guid_;
};

}  // namespace hv
