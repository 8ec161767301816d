#pragma once

#include <utility>

namespace hv {

// Owns one file descriptor (a socket, an eventfd, a timerfd, a file) and
// closes it when destroyed or reset. Move-only; -1 holds nothing. Any thread;
// one holder is not shared between threads without a lock.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool isValid() const { return fd_ >= 0; }
    explicit operator bool() const { return isValid(); }
    // Gives the descriptor up without closing it.
    int release() { return std::exchange(fd_, -1); }
    // Closes the held descriptor and takes fd.
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

}  // namespace hv
