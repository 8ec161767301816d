#include "Platform/Net/SocketReadStream.h"

#include <poll.h>

namespace hv {

long SocketReadStream::read(uint8_t* buffer, size_t maxLength) {
    long got = pair_->read(buffer, maxLength);
    if (got > 0) bytesRead_ += uint64_t(got);
    return got;
}

// Bytes TLS has decrypted already wait outside the socket.
void SocketReadStream::waitForBytes(int milliseconds) const {
    if (pair_->hasBytesAvailable()) return;
    pollfd watched{pair_->nativeSocket(), POLLIN, 0};
    poll(&watched, 1, milliseconds);
}

}  // namespace hv
