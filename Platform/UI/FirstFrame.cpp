#include "FirstFrame.h"

#include <cstdint>
#include <map>

namespace hv {
namespace {

struct Waiting {
    bool awaited = false;
    uint64_t nextId = 0;
    std::map<uint64_t, std::function<void()>> calls;
};

// Never destroyed: a token may be given back while the process ends.
Waiting& waiting() {
    static Waiting& shared = *new Waiting;
    return shared;
}

}  // namespace

Registration FirstFrame::whenDrawn(std::function<void()> call) {
    Waiting& state = waiting();
    if (!state.awaited) {
        call();
        return {};
    }
    uint64_t id = state.nextId++;
    state.calls.emplace(id, std::move(call));
    return Registration([id] { waiting().calls.erase(id); });
}

void FirstFrame::awaited() { waiting().awaited = true; }

void FirstFrame::drawn() {
    Waiting& state = waiting();
    state.awaited = false;
    // One at a time: a call may cancel another that still waits.
    while (!state.calls.empty()) {
        auto first = state.calls.begin();
        std::function<void()> call = std::move(first->second);
        state.calls.erase(first);
        call();
    }
}

}  // namespace hv
