#pragma once

#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/Registration.h"
#include "Platform/Net/HostResolver.h"
#include "tests/support/Patience.h"

namespace hv {

// The name server of HostResolver's look-ups while it lives, held by the
// test: each look-up waits until the test answers, then finds the loopback.
// Its gate outlives it on the threads that wait; gone, it answers.
class HeldNameServer {
public:
    struct Gate {
        // Every look-up asked, and every one to come, answers.
        void answer() {
            std::lock_guard lock(mutex);
            answering = true;
            changed.notify_all();
        }
        // Waits, however long, until the test answers.
        void waitForTheAnswer() {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return answering; });
        }

        std::mutex mutex;
        std::condition_variable changed;
        int asked = 0;
        bool answering = false;
    };

    HeldNameServer()
        : replaced_(HostResolver::replaceNameLookup([gate = gate_](const std::string&, int port, ErrorPtr*) {
              {
                  std::lock_guard lock(gate->mutex);
                  ++gate->asked;
                  gate->changed.notify_all();
              }
              gate->waitForTheAnswer();
              return std::vector<SocketAddress>{SocketAddress::ipv4(htonl(INADDR_LOOPBACK), port)};
          })) {}
    ~HeldNameServer() { gate_->answer(); }
    HeldNameServer(const HeldNameServer&) = delete;
    HeldNameServer& operator=(const HeldNameServer&) = delete;

    // Waits for a look-up to be asked; false after kPatience.
    bool asked() {
        std::unique_lock lock(gate_->mutex);
        return gate_->changed.wait_for(lock, std::chrono::duration<double>(kPatience),
                                       [&] { return gate_->asked > 0; });
    }
    void answer() { gate_->answer(); }
    const std::shared_ptr<Gate>& gate() const { return gate_; }

private:
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    Registration replaced_;
};

}  // namespace hv
