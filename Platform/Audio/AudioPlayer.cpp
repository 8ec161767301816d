/*
 * Times the playing of an MP3 file without decoding it: the frame headers are walked once at
 * creation to sum up a duration, and from then on the position is arithmetic on the shared clock.
 * played_ holds the time counted so far and countedAt_ the start of the stretch still running,
 * while a timer calls reachEnd when the last loop is over. Living players are kept in a
 * process-wide list, which session interruptions walk, and a process-wide flag keeps play() from
 * starting one meanwhile.
 */
#include "Platform/Audio/AudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace hv {

namespace {

// What a walk over a file's MP3 frames found: the length of the frames in
// a row from the start, and whether bytes that are no frame follow them.
struct AudioPlayerFrameWalk {
    TimeInterval duration = 0;
    size_t frames = 0;
    bool damaged = false;
};

struct AudioPlayerFrame {
    size_t bytes = 0;
    TimeInterval seconds = 0;
};

// The Layer III frame whose header starts at data[at], if one does.
std::optional<AudioPlayerFrame> audioPlayerFrameAt(const std::vector<uint8_t>& data, size_t at) {
    static constexpr int kMpeg1Kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kMpeg2Kbps[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static constexpr int kMpeg1Rates[3] = {44100, 48000, 32000};
    if (at + 4 > data.size()) return std::nullopt;
    uint32_t header = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
    int version = (header >> 19) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int layer = (header >> 17) & 3;    // 1: Layer III
    int bitrateIndex = (header >> 12) & 15;
    int rateIndex = (header >> 10) & 3;
    // The eleven sync bits must all be set. Version 1 is reserved, and rate index 3 would read
    // past the end of kMpeg1Rates.
    if ((header & 0xffe00000) != 0xffe00000 || version == 1 || layer != 1 || rateIndex == 3) return std::nullopt;
    bool mpeg1 = version == 3;
    int kbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[bitrateIndex];
    // Indexes 0 and 15 name no bitrate, so the frame's length could not be worked out.
    if (kbps == 0) return std::nullopt;
    // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it: 44100 becomes 22050 or 11025.
    int rate = kMpeg1Rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    int padding = (header >> 9) & 1;
    int samples = mpeg1 ? 1152 : 576;
    // At 128 kbps and 44100 Hz, 1152 samples give 144 * 128 * 1000 / 44100 = 417 bytes, or 418
    // with padding. The division must round down, or the next header would be missed.
    size_t bytes = size_t(samples / 8 * kbps * 1000 / rate + padding);
    // A last frame cut short by the end of the file counts as no frame, which makes the walk
    // report damage.
    if (at + bytes > data.size()) return std::nullopt;
    return AudioPlayerFrame{bytes, double(samples) / rate};
}

// Past a leading ID3v2 tag, whose size is four 7-bit bytes.
size_t audioPlayerFirstFrame(const std::vector<uint8_t>& data) {
    if (data.size() < 10 || data[0] != 'I' || data[1] != 'D' || data[2] != '3') return 0;
    // The top bit of each byte is left out: 0, 0, 2, 1 means 2 * 128 + 1 = 257, so the first frame
    // is at 267. The result may lie past the end of the data; the walk then finds no frames.
    size_t size = size_t(data[6] & 0x7f) << 21 | size_t(data[7] & 0x7f) << 14 | size_t(data[8] & 0x7f) << 7 |
                  size_t(data[9] & 0x7f);
    return 10 + size;
}

bool audioPlayerIsTrailingTag(const std::vector<uint8_t>& data, size_t at) {
    // An ID3v1 tag is exactly the last 128 bytes. Testing the length first keeps the three reads
    // in range.
    return data.size() - at == 128 && data[at] == 'T' && data[at + 1] == 'A' && data[at + 2] == 'G';
}

AudioPlayerFrameWalk audioPlayerWalkFrames(const std::vector<uint8_t>& data) {
    AudioPlayerFrameWalk walk;
    size_t at = audioPlayerFirstFrame(data);
    while (at < data.size()) {
        auto frame = audioPlayerFrameAt(data, at);
        if (!frame) {
            walk.damaged = !audioPlayerIsTrailingTag(data, at);
            break;
        }
        walk.duration += frame->seconds;
        ++walk.frames;
        // A frame found is never empty, so the walk moves on each time.
        at += frame->bytes;
    }
    return walk;
}

std::vector<AudioPlayer*>& livingPlayers() {
    static std::vector<AudioPlayer*> players;
    return players;
}

bool& audioPlayerSessionInterrupted() {
    static bool interrupted = false;
    return interrupted;
}

void audioPlayerFail(ErrorPtr* error, AudioPlayer::ErrorCode code, const std::string& description) {
    if (error) *error = Error::make(AudioPlayer::kErrorDomain, code, description);
}

}  // namespace

std::unique_ptr<AudioPlayer> AudioPlayer::createWithContentsOfFile(const std::string& path, ErrorPtr* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        audioPlayerFail(error, FileUnreadable, "The file " + path + " cannot be read.");
        return nullptr;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    AudioPlayerFrameWalk walk = audioPlayerWalkFrames(data);
    // Past this check the duration is above zero, which currentTime() needs for its fmod.
    if (walk.frames == 0) {
        audioPlayerFail(error, NoAudioFrames, "The file " + path + " holds no MP3 audio.");
        return nullptr;
    }
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(walk.duration, walk.damaged));
}

AudioPlayer::AudioPlayer(TimeInterval duration, bool damaged)
    : duration_(duration), damaged_(damaged), end_([this] { reachEnd(); }) {
    livingPlayers().push_back(this);
}

AudioPlayer::~AudioPlayer() { std::erase(livingPlayers(), this); }

bool AudioPlayer::play() {
    if (audioPlayerSessionInterrupted()) return false;
    // Counting goes on undisturbed; setting countedAt_ again here would lose the stretch already
    // played.
    if (playing_) return true;
    playing_ = true;
    countedAt_ = Clock::shared().now();
    scheduleEnd();
    return true;
}

void AudioPlayer::pause() {
    if (!playing_) return;
    // Folds the running stretch into played_, so that the position no longer follows the clock.
    played_ += Clock::shared().now() - countedAt_;
    playing_ = false;
    end_.cancel();
}

void AudioPlayer::stop() { pause(); }

TimeInterval AudioPlayer::currentTime() const {
    TimeInterval played = played_ + (playing_ ? Clock::shared().now() - countedAt_ : 0);
    // played_ runs on across loops: 25 seconds into a 10 second file reads as 5.
    return std::fmod(played, duration_);
}

void AudioPlayer::setCurrentTime(TimeInterval time) {
    // The new position lies in the first loop, so loops already played are forgotten and the full
    // number follows again.
    played_ = std::clamp(time, 0.0, duration_);
    countedAt_ = Clock::shared().now();
    if (playing_) scheduleEnd();
}

void AudioPlayer::setNumberOfLoops(int loops) {
    numberOfLoops_ = std::max(loops, -1);
    if (playing_) {
        // scheduleEnd() reckons from played_, which is out of date while playing; pausing and
        // playing again brings it up to now.
        pause();
        play();
    }
}

TimeInterval AudioPlayer::endOfPlay() const {
    if (damaged_) return duration_;
    if (numberOfLoops_ < 0) return -1;
    // The first pass is not a loop: 10 seconds with 2 loops end at 30.
    return duration_ * (numberOfLoops_ + 1);
}

void AudioPlayer::scheduleEnd() {
    TimeInterval end = endOfPlay();
    if (end < 0) {
        end_.cancel();
        return;
    }
    // Needs played_ counted up to now. It can already lie past the end when the loops were
    // reduced: 25 seconds played against an end of 10 gives a delay of 0, not -15.
    end_.schedule(std::max(0.0, end - played_));
}

// Played to the end, it starts from the beginning when played again; a
// damaged file stays at its break.
void AudioPlayer::reachEnd() {
    pause();
    // The state is settled before the delegate hears, so a play() from its callback starts a new
    // run.
    played_ = damaged_ ? duration_ : 0;
    if (!delegate_) return;
    if (damaged_) {
        auto error = Error::make(kErrorDomain, DamagedFrames, "The audio data breaks off after its last whole frame.");
        delegate_->audioPlayerDecodeErrorDidOccur(*this, *error);
    } else {
        delegate_->audioPlayerDidFinishPlaying(*this, true);
    }
}

void AudioPlayer::interrupt(bool begins) {
    if (begins) {
        if (!playing_) return;
        pause();
        // Marks that the interruption, not a caller, paused this player; one that was idle hears
        // neither the begin nor the end. Nothing resumes by itself at the end: the delegate has to
        // call play().
        interrupted_ = true;
        if (delegate_) delegate_->audioPlayerBeginInterruption(*this);
    } else if (interrupted_) {
        interrupted_ = false;
        if (delegate_) delegate_->audioPlayerEndInterruption(*this);
    }
}

void AudioPlayer::sessionInterrupted(bool begins) {
    // Set before the players are told, so that a delegate hearing the end can already play()
    // again.
    audioPlayerSessionInterrupted() = begins;
    // Delegates may create or destroy players while they are told. The copy keeps the loop valid,
    // and the search in the living list skips players destroyed since.
    std::vector<AudioPlayer*> players = livingPlayers();
    for (AudioPlayer* player : players) {
        if (std::find(livingPlayers().begin(), livingPlayers().end(), player) != livingPlayers().end())
            player->interrupt(begins);
    }
}

}  // namespace hv
