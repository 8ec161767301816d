/*
 * Bridges libavformat's pull callbacks to readAt. Both callbacks get the object back through the
 * opaque pointer and share position_, the place of the next byte to fetch, so the object must stay
 * at one address while the context lives.
 */
#include "Platform/Audio/FFmpeg/AvIoContext.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cstdio>

namespace hv {

namespace {

constexpr int kBufferSize = 32 * 1024;

}  // namespace

AvIoContext::AvIoContext(ReadAt readAt) : readAt_(std::move(readAt)) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer) return;
    context_ = avio_alloc_context(buffer, kBufferSize, 0, this, &AvIoContext::read, nullptr, &AvIoContext::seek);
    // On success the context holds the buffer; on failure it is still ours to free.
    if (!context_) av_free(buffer);
}

AvIoContext::~AvIoContext() {
    if (!context_) return;
    // avio_context_free leaves the buffer alone, and libavformat may have replaced the first one,
    // so the current one is freed here.
    av_freep(&context_->buffer);
    avio_context_free(&context_);
}

int AvIoContext::read(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<AvIoContext*>(opaque);
    size_t got = self->readAt_(self->position_, {buffer, size_t(size)});
    if (got == 0) return AVERROR_EOF;
    self->position_ += int64_t(got);
    return int(got);
}

int64_t AvIoContext::seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<AvIoContext*>(opaque);
    // AVSEEK_FORCE is a flag that may be added to whence.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        self->position_ = offset;
        return offset;
    case SEEK_CUR:
        self->position_ += offset;
        return self->position_;
    default:  // AVSEEK_SIZE and SEEK_END: the length of a stream is not known
        return AVERROR(ENOSYS);
    }
}

}  // namespace hv
