/*
 * Models a decoder and its audio output by the clock, without decoding the bytes or playing them.
 * receive() fills the decode buffer, decode() moves bytes on to a mere output count, and play()
 * takes away what would have sounded since the last refresh. Nothing runs between calls: status()
 * and the calls that change the playing state first go through refresh(), which catches up with
 * the time passed under the old state. The state bits and counters that result are what the
 * playback controller polls.
 */
#include "Classes/localplayer/HVSPDecode.h"

#include <algorithm>

#include "Classes/values/NSDateSqueezePlay.h"

namespace hv {

namespace {

// The sample rates of the PCM rate codes '0' to '9'.
constexpr int kPcmRates[] = {11025, 22050, 32000, 44100, 48000, 8000, 12000, 16000, 24000, 96000};
// Bytes per sample of the size codes '0' to '3' (20 bits travel in 24).
constexpr int kPcmSampleBytes[] = {1, 2, 3, 4};

// Turns a digit character into a table index: '3' gives 3, while '?' gives 15, outside a table of
// ten, and so the fallback.
int codeIndex(char code, int count, int fallback) {
    int index = code - '0';
    return index >= 0 && index < count ? index : fallback;
}

}  // namespace

// Compressed formats are played out as if they were CD audio, as the bytes
// are not decoded here.
double HVSPDecode::bytesPerMillisecond() const {
    // 44100 samples of 2 bytes on 2 channels make 176.4 bytes per millisecond.
    if (format_.mode != 'p') return 44100.0 * 2 * 2 / 1000.0;
    // Unknown codes fall back to 44100 Hz and 2 bytes, and a channel code other than '1' counts as
    // stereo. Codes '4', '2' and '2' give 48000 * 3 * 2 / 1000 = 288 bytes per millisecond.
    int rate = kPcmRates[codeIndex(format_.sampleRate, std::size(kPcmRates), 3)];
    int sampleBytes = kPcmSampleBytes[codeIndex(format_.sampleSize, std::size(kPcmSampleBytes), 1)];
    int channels = format_.channels == '1' ? 1 : 2;
    return double(rate) * sampleBytes * channels / 1000.0;
}

Value HVSPDecode::status() {
    refresh();
    double perMillisecond = bytesPerMillisecond();
    // The 64-bit byte count travels in two halves: 5,000,000,000 bytes give 1 in the high one and
    // 705,032,704 in the low one. Times are byte counts divided by the rate, so 1,764,000 CD bytes
    // played are 10,000 ms elapsed.
    return Value::dictionary({{"decodeState", decodeState_},
                              {"audioState", audioState_},
                              {"decodeFull", uint64_t(decodeBuffer_.size())},
                              {"decodeSize", uint64_t(kDecodeSize)},
                              {"tracksStarted", tracksStarted_},
                              {"bytesReceivedL", uint32_t(bytesReceived_)},
                              {"bytesReceivedH", uint32_t(bytesReceived_ >> 32)},
                              {"outputTime", uint64_t(double(outputFull_) / perMillisecond)},
                              {"outputFull", uint64_t(outputFull_)},
                              {"outputSize", uint64_t(kOutputSize)},
                              {"elapsed", uint64_t(double(playedBytes_) / perMillisecond)},
                              {"elapsed_jiffies", getTicks()},
                              {"voltage", 0}});
}

void HVSPDecode::refresh() {
    TimeInterval now = Clock::shared().now();
    // The first refresh has no earlier time to measure from, so no time passes.
    TimeInterval passed = lastRefresh_ ? now - lastRefresh_ : 0;
    lastRefresh_ = now;
    if (pausedUntil_ && now >= pausedUntil_) {
        pausedUntil_ = 0;
        audioState_ |= AudioRunning;
    }
    // Judged before this turn's playing, once the track has played for a
    // while, so its start is reported on an earlier status than the end of
    // its decoding.
    if ((decodeState_ & DecodeRunning) && playedBytes_ > 0 && streamEnded_ && decodeBuffer_.empty())
        decodeState_ |= DecodeUnderrun;
    // Decoding comes before playing, so bytes that just arrived can fill an empty output before
    // play() judges it an underrun.
    decode();
    play(passed);
}

void HVSPDecode::decode() {
    if (!(decodeState_ & DecodeRunning)) return;
    // Limited by the room left in the output; the rest waits in the decode buffer.
    size_t count = std::min(decodeBuffer_.size(), kOutputSize - outputFull_);
    decodeBuffer_.erase(decodeBuffer_.begin(), decodeBuffer_.begin() + long(count));
    outputFull_ += count;
    decodedBytes_ += count;
}

void HVSPDecode::play(TimeInterval seconds) {
    if (!(audioState_ & AudioRunning) || (audioState_ & AudioDisabled)) return;
    if (outputFull_ == 0) {
        audioState_ |= AudioUnderrun;
        return;
    }
    audioState_ &= ~AudioUnderrun;
    // Counted once per start(), and only when there is output to play.
    if (!trackStarted_) {
        trackStarted_ = true;
        ++tracksStarted_;
    }
    // At the CD rate 0.1 s takes 17640 bytes, or whatever less is there.
    size_t played = std::min(outputFull_, size_t(seconds * 1000.0 * bytesPerMillisecond()));
    outputFull_ -= played;
    playedBytes_ += played;
}

void HVSPDecode::start(const Format& format, int, int, uint32_t, int, int) {
    // Runs before the new format is stored, because its refresh() must settle the passed time at
    // the old byte rate. It also clears the running bits, so a new track waits for resumeDecoder()
    // and resumeAudio().
    flush();
    format_ = format;
    tracksStarted_ = 0;
    bytesReceived_ = 0;
    playedBytes_ = 0;
    trackStarted_ = false;
    streamEnded_ = false;
}

void HVSPDecode::stop() { start(Format(), 0, 0, 0, 0, 0); }

void HVSPDecode::flush() {
    refresh();
    decodeBuffer_.clear();
    outputFull_ = 0;
    decodeState_ = 0;
    // Whether the audio is disabled outlives a flush; the other audio bits are cleared.
    audioState_ &= AudioDisabled;
    pausedUntil_ = 0;
}

void HVSPDecode::songEnded() {
    refresh();
    // The underrun bit stays set until the next flush.
    decodeState_ &= ~DecodeRunning;
}

void HVSPDecode::resumeDecoder() {
    refresh();
    decodeState_ |= DecodeRunning;
}

void HVSPDecode::pauseAudio(uint32_t interval) {
    refresh();
    audioState_ &= ~AudioRunning;
    // refresh() has just set lastRefresh_ to the current time, so 1500 ms end 1.5 s from now; 0
    // sets no end.
    pausedUntil_ = interval ? lastRefresh_ + interval / 1000.0 : 0;
}

void HVSPDecode::resumeAudio(uint32_t) {
    refresh();
    audioState_ |= AudioRunning;
    pausedUntil_ = 0;
}

void HVSPDecode::skipAhead(uint32_t interval) {
    refresh();
    // Skipped output counts as played, so the elapsed time jumps ahead with it.
    size_t dropped = std::min(outputFull_, size_t(interval * bytesPerMillisecond()));
    outputFull_ -= dropped;
    playedBytes_ += dropped;
}

void HVSPDecode::audioEnable(bool enable) {
    refresh();
    audioState_ = enable ? audioState_ & ~AudioDisabled : audioState_ | AudioDisabled;
}

void HVSPDecode::audioGainLeft(uint32_t left, uint32_t right) {
    gainLeft_ = left;
    gainRight_ = right;
}

void HVSPDecode::captureGainLeft(uint32_t left, uint32_t right) {
    captureGainLeft_ = left;
    captureGainRight_ = right;
}

void HVSPDecode::setGuid(const std::string& guid, size_t length) { guid_ = guid.substr(0, length); }

void HVSPDecode::receive(std::span<const uint8_t> bytes) {
    bytesReceived_ += bytes.size();
    // Takes no more than fits, while the received count above covers the whole delivery.
    size_t taken = std::min(bytes.size(), space());
    decodeBuffer_.insert(decodeBuffer_.end(), bytes.begin(), bytes.begin() + long(taken));
}

}  // namespace hv
