#pragma once

#include <functional>
#include <future>
#include <thread>

#include "Platform/Foundation/RunLoop.h"

namespace hv {

// A thread that runs a run loop of its own, for tests that hand work or
// objects to another thread's loop. Whatever the test moved there must be
// gone or moved back before the thread ends.
class LoopThread {
public:
    LoopThread() {
        std::promise<RunLoop*> started;
        auto loop = started.get_future();
        thread_ = std::thread([&started] {
            RunLoop& own = RunLoop::current();
            started.set_value(&own);
            own.run();
        });
        loop_ = loop.get();
    }
    ~LoopThread() {
        loop_->post([loop = loop_] { loop->stop(); });
        thread_.join();
    }
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;

    RunLoop* loop() const { return loop_; }
    std::thread::id id() const { return thread_.get_id(); }
    // Runs fn on the thread and waits for it.
    void call(const std::function<void()>& fn) {
        std::promise<void> done;
        loop_->post([&] {
            fn();
            done.set_value();
        });
        done.get_future().wait();
    }

private:
    std::thread thread_;
    RunLoop* loop_ = nullptr;
};

}  // namespace hv
