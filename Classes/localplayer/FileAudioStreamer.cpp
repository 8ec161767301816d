/*
 * Feeds a local file to the streamer, with a reader chosen by the file's extension, and starts the
 * queue when it reports itself primed. A seek takes two steps: seekToTime() has the reader turn
 * the time into a byte offset and records it under the lock, then checkSeek() on the streaming
 * thread restarts the output and opens the file again at that offset. openReadStream() serves both
 * a fresh start and a seek, and tells them apart by seekPending_.
 */
#include "Classes/localplayer/FileAudioStreamer.h"

#include <filesystem>
#include <mutex>

#include "Classes/localplayer/AudioFileUtils.h"
#include "Classes/localplayer/DefaultReader.h"
#include "Classes/localplayer/FlacReader.h"
#include "Classes/localplayer/OGGReader.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Net/FileReadStream.h"

namespace hv {

namespace {

bool isParsedFormat(const std::string& extension) {
    for (const char* parsed : {"mp3", "wav", "aifc", "aiff", "m4a", "mp4", "caf", "aac"}) {
        if (extension == parsed) return true;
    }
    return false;
}

}  // namespace

// Only this streamer's own priming starts it (the streamer posts it as
// itself): a primed stream of another streamer says nothing about this one.
FileAudioStreamer::FileAudioStreamer(std::string path)
    : fileURL_(std::move(path)),
      bufferedToken_(NotificationCenter::defaultCenter().addObserver(
          this, "Buffered", static_cast<AudioStreamer*>(this),
          [this](const Notification&) { playBufferWithTime(0); })) {}

FileAudioStreamer::~FileAudioStreamer() { stop(); }

uint32_t FileAudioStreamer::hintForFileExtension(const std::string& extension) {
    std::string lower = lowercased(extension);
    // Cleared first, so that an unknown extension leaves no reader and openReadStream() returns
    // false.
    setReader(nullptr);
    if (lower == "ogg") {
        setReader(std::make_unique<OGGReader>());
    } else if (lower == "flac") {
        setReader(std::make_unique<FlacReader>());
    } else if (isParsedFormat(lower)) {
        setReader(std::make_unique<DefaultReader>());
        setFileTypeHint(AudioFileUtils::hintForFileExtension(lower));
    }
    return fileTypeHint();
}

void FileAudioStreamer::seekToTime(int seconds) {
    std::lock_guard guard(lock());
    StreamReader* current = reader();
    int64_t offset = current ? current->getSeekOffset(fileURL_, seconds) : 0;
    // Zero counts as no place: it is what DefaultReader returns for any time, and what stands in
    // for a missing reader.
    if (offset <= 0) {
        HVLog("No place to seek to at %d s", seconds);
        return;
    }
    seekByteOffset_ = offset;
    seekPending_ = true;
    requestedSeekTime_ = seconds;
}

// A file has no response header: its first byte is audio.
bool FileAudioStreamer::openReadStream() {
    std::lock_guard guard(lock());
    // A seek keeps the reader that worked out the offset and only resets it; a fresh start picks a
    // new one.
    if (seekPending_ && reader()) {
        reader()->resetStream();
    } else {
        // A new start reads from the beginning.
        seekByteOffset_ = 0;
        std::string extension = std::filesystem::path(fileURL_).extension().string();
        // ".flac" becomes "flac"; an empty extension is passed as it is, since substr(1) on an
        // empty string throws.
        hintForFileExtension(extension.empty() ? extension : extension.substr(1));
    }
    if (!reader()) {
        HVLog("No reader for %s", logSafe(fileURL_).c_str());
        return false;
    }
    std::unique_ptr<FileReadStream> file = FileReadStream::create(fileURL_);
    if (!file) return false;
    setFileLength(file->length());
    if (file->length() > 0 && seekByteOffset_ > 0 && !file->setOffset(seekByteOffset_)) return false;
    // The reference is taken before the move, as readFrom() takes the ownership; opening comes
    // last, so that the streamer already has the stream when its events arrive.
    FileReadStream& opened = *file;
    readFrom(std::move(file));
    opened.open([this](StreamEvent event) { handleInputEvent(event); });
    return true;
}

// The seek itself is done outside the lock, which the old queue's thread
// takes while it goes.
void FileAudioStreamer::checkSeek() {
    int seconds;
    {
        std::lock_guard guard(lock());
        if (!seekPending_) return;
        seconds = requestedSeekTime_;
    }
    internalSeekToTime(seconds);
    std::lock_guard guard(lock());
    // Cleared only after the reopening, because openReadStream() would otherwise set the offset
    // back to 0 and read from the beginning.
    seekPending_ = false;
}

void FileAudioStreamer::internalSeekToTime(int seconds) {
    restartAt(seconds);
    // A stream that is already finishing is not opened again.
    if (isFinishing()) return;
    if (!openReadStream()) failWithErrorCode(AS_FILE_STREAM_OPEN_FAILED);
}

}  // namespace hv
