#pragma once

#include <cstdint>
#include <string>

#include "Classes/localplayer/AudioStreamer.h"
#include "Platform/Foundation/Registration.h"

namespace hv {

// Plays a local audio file through the stream readers and the output path
// of the streamer; the reader and the parser's hint come from the file's
// extension. Playback starts as soon as the queue is primed. FLAC and Ogg
// Vorbis files can seek: the reader names the byte position of a time, and
// the file is read again from there.
//
// Threads: as the streamer's; a seek is asked for on the main thread and
// done on the streaming thread at the next turn of its loop.
class FileAudioStreamer final : public AudioStreamer {
public:
    explicit FileAudioStreamer(std::string path);
    // Stops first, so that the streaming thread no longer calls this part.
    ~FileAudioStreamer() override;

    const std::string& fileURL() const { return fileURL_; }
    // Lets the old reader go and takes the one for the extension ("ogg",
    // "flac", or a format of the parser); any other extension leaves no
    // reader. The hint it set, or the one held before.
    uint32_t hintForFileExtension(const std::string& extension);
    // From `seconds` into the file on; nothing happens when the reader
    // knows no place for it.
    void seekToTime(int seconds);

private:
    bool openReadStream() override;
    void checkSeek() override;
    // A seek is taken between two reads, and a reader blocks while the ring
    // is full: reads of a few pages keep a seek prompt.
    size_t readSize() const override { return kAQDefaultBufSize; }
    void internalSeekToTime(int seconds);

    std::string fileURL_;
    Registration bufferedToken_;
    // Guarded by the streamer's lock.
    int64_t seekByteOffset_ = 0;
    bool seekPending_ = false;
    int requestedSeekTime_ = 0;
};

}  // namespace hv
