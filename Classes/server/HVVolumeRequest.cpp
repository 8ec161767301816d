#include "Classes/server/HVVolumeRequest.h"

#include <utility>

namespace hv {

namespace {

Value volumeCommand(const Value& amount) { return Value::array({"mixer", "volume", amount, "hovra:1"}); }

}  // namespace

std::shared_ptr<HVVolumeRequest> HVVolumeRequest::create(HVServer* server, HVPlayer* player) {
    if (!canRequest(server)) return nullptr;
    return std::shared_ptr<HVVolumeRequest>(new HVVolumeRequest(server, player, true));
}

void HVVolumeRequest::setVolume(long volume) {
    waiting_.assign(1, volumeCommand(Value(volume)));
    endsOn_ = volume;
    if (!busy()) sendWaiting();
}

void HVVolumeRequest::step(const std::string& word) {
    waiting_.push_back(volumeCommand(Value(word)));
    endsOn_.reset();
    if (!busy()) sendWaiting();
}

void HVVolumeRequest::sendWaiting() {
    cmds_ = Value::arrayWithCapacity(waiting_.size());
    IDs_ = Value::arrayWithCapacity(waiting_.size());
    for (const Value& command : std::exchange(waiting_, {})) addRequestWithJSONFragment(command);
    call();
}

void HVVolumeRequest::collect() {
    // A request whose server has gone has nowhere to send to.
    if (!waiting_.empty() && !serverLife_.expired()) return sendWaiting();
    HVCometdRequest::collect();
}

void HVVolumeRequest::cancel() {
    waiting_.clear();
    HVCometdRequest::cancel();
}

}  // namespace hv
