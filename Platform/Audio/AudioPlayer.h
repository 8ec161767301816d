#pragma once

#include <memory>
#include <string>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class AudioPlayer;

// What an audio player tells its delegate, on the main run loop.
class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& /*player*/, bool /*successfully*/) {}
    virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer& /*player*/, const Error& /*error*/) {}
    virtual void audioPlayerBeginInterruption(AudioPlayer& /*player*/) {}
    virtual void audioPlayerEndInterruption(AudioPlayer& /*player*/) {}
};

// Plays an MP3 file the way the platform's audio player does, by
// Clock::shared() and without ever opening the sound device: it is for sounds
// that only keep the audio session busy (silence), which a desktop process
// needs no device for. The file's frames give its duration; a file whose
// frames break off plays up to the break and then reports a decode error.
// The number of loops says how often it plays again after the first time
// (-1: endlessly); at the end it stops and tells its delegate. An audio
// session interruption pauses a playing player, and no player starts until
// the interruption ends. The delegate is not owned. Main thread only.
class AudioPlayer {
public:
    static constexpr const char* kErrorDomain = "HVAudioPlayerErrorDomain";
    enum ErrorCode { FileUnreadable = 1, NoAudioFrames = 2, DamagedFrames = 3 };

    // nullptr, with the reason in error when asked, when the file cannot be
    // read or holds no MP3 frame.
    static std::unique_ptr<AudioPlayer> createWithContentsOfFile(const std::string& path, ErrorPtr* error = nullptr);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void setDelegate(AudioPlayerDelegate* delegate) { delegate_ = delegate; }

    // False while an interruption lasts; true when it plays (already or now).
    bool play();
    void pause();
    // Stops; the position stays where it was, as the platform's does.
    void stop();
    bool isPlaying() const { return playing_; }
    TimeInterval duration() const { return duration_; }
    TimeInterval currentTime() const;
    void setCurrentTime(TimeInterval time);
    int numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(int loops);

    // The audio session's interruptions reach every player; AudioSession
    // calls this on the main run loop.
    static void sessionInterrupted(bool begins);

private:
    AudioPlayer(TimeInterval duration, bool damaged);
    void interrupt(bool begins);
    void scheduleEnd();
    void reachEnd();
    // How far from the first loop's start playing goes; -1 for endlessly.
    TimeInterval endOfPlay() const;

    AudioPlayerDelegate* delegate_ = nullptr;
    TimeInterval duration_;
    // The frames break off after the duration: playing ends there with a
    // decode error, whatever the loops.
    bool damaged_;
    int numberOfLoops_ = 0;
    bool playing_ = false;
    bool interrupted_ = false;
    // Time played since the first loop began, and the clock when it was last counted.
    TimeInterval played_ = 0;
    TimeInterval countedAt_ = 0;
    TimerEvent end_;
};

}  // namespace hv
