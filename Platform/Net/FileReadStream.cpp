/*
 * Gives out a regular file's bytes as a stream with run loop events. open schedules the first
 * event and each successful read the next, so a listener that does not read hears nothing more.
 * The length measured at creation decides where the end is.
 */
#include "Platform/Net/FileReadStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace hv {

std::unique_ptr<FileReadStream> FileReadStream::create(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    // A directory can be opened read-only too, so the file type is checked as well.
    if (!fd || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    return std::unique_ptr<FileReadStream>(new FileReadStream(std::move(fd), int64_t(info.st_size)));
}

FileReadStream::FileReadStream(UniqueFd fd, int64_t length) : fd_(std::move(fd)), length_(length) {}

FileReadStream::~FileReadStream() = default;

bool FileReadStream::setOffset(int64_t offset) {
    // The end itself is allowed: in a 10-byte file 10 is accepted and 11 refused.
    if (offset < 0 || offset > length_) return false;
    offset_ = offset;
    return true;
}

void FileReadStream::open(Listener listener) {
    listener_ = std::move(listener);
    next_ = std::make_unique<DeferEvent>([this] { announce(); });
    next_->schedule();
}

long FileReadStream::read(uint8_t* buffer, size_t maxLength) {
    if (closed_) return -1;
    ssize_t got;
    do {
        got = pread(fd_.get(), buffer, maxLength, offset_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return -1;
    offset_ += got;
    // Before open there is no event to schedule, yet reading already works.
    if (next_) next_->schedule();
    return long(got);
}

void FileReadStream::close() {
    closed_ = true;
    next_.reset();
}

// One event per turn, as a connection gives them: the reader's reads
// schedule the next.
void FileReadStream::announce() {
    if (closed_ || !listener_) return;
    if (offset_ < length_) {
        listener_(StreamEvent::HasBytesAvailable);
    } else if (!endAnnounced_) {
        // Marked before the listener is told, since a read at the end schedules another turn,
        // which must not announce the end again.
        endAnnounced_ = true;
        listener_(StreamEvent::EndEncountered);
    }
}

}  // namespace hv
