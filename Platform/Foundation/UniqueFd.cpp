/*
 * Stores the new descriptor before closing the old one.
 */
#include "UniqueFd.h"

#include <unistd.h>

namespace hv {

void UniqueFd::reset(int fd) {
    int old = std::exchange(fd_, fd);
    if (old >= 0 && old != fd) ::close(old);
}

}  // namespace hv
