#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace hv {

// Tells a call queued for later (a posted function, the code after a
// delegate's callback) whether its object is still there and still on the
// run loop it was on when the call was made. The object ends its attachment
// when it is destroyed or moves to another loop; every guard taken before
// then fails. A guard may be checked from any thread, even after the object
// is gone.
class LoopAttachment {
public:
    class Guard {
    public:
        bool holds() const { return token_->load() == value_; }

    private:
        friend class LoopAttachment;
        Guard(std::shared_ptr<const std::atomic<uint64_t>> token, uint64_t value)
            : token_(std::move(token)), value_(value) {}
        std::shared_ptr<const std::atomic<uint64_t>> token_;
        uint64_t value_;
    };

    LoopAttachment() = default;
    ~LoopAttachment() { end(); }
    LoopAttachment(const LoopAttachment&) = delete;
    LoopAttachment& operator=(const LoopAttachment&) = delete;

    Guard guard() const { return Guard(token_, token_->load()); }
    void end() { token_->fetch_add(1); }

private:
    std::shared_ptr<std::atomic<uint64_t>> token_ = std::make_shared<std::atomic<uint64_t>>(1);
};

}  // namespace hv
