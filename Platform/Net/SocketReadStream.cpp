#include "Platform/Net/SocketReadStream.h"

#include <poll.h>

namespace hv {

// Bytes TLS has decrypted already wait outside the socket.
void SocketReadStream::waitForBytes(int milliseconds) const {
    if (pair_->hasBytesAvailable()) return;
    pollfd watched{pair_->nativeSocket(), POLLIN, 0};
    poll(&watched, 1, milliseconds);
}

}  // namespace hv
