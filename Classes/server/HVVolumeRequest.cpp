#include "Classes/server/HVVolumeRequest.h"

#include <utility>

namespace hv {

namespace {

Value volumeCommand(const Value& amount) { return Value::array({"mixer", "volume", amount, "hovra:1"}); }

}  // namespace

std::shared_ptr<HVVolumeRequest> HVVolumeRequest::create(HVServer* server, HVPlayer* player) {
    if (!canRequest(server)) return nullptr;
    return std::shared_ptr<HVVolumeRequest>(new HVVolumeRequest(server, player));
}

HVVolumeRequest::HVVolumeRequest(HVServer* server, HVPlayer* player)
    : HVCometdRequest(server, player, true), answerDue_([this] { stopWaiting(); }, RunLoop::main()) {}

void HVVolumeRequest::setVolume(long volume) {
    waiting_.assign(1, volumeCommand(Value(volume)));
    endsOn_ = volume;
    sendOrWait();
}

void HVVolumeRequest::step(const std::string& word) {
    waiting_.push_back(volumeCommand(Value(word)));
    endsOn_.reset();
    sendOrWait();
}

void HVVolumeRequest::sendOrWait() {
    if (!awaitsAnswer()) sendWaiting();
}

void HVVolumeRequest::stopWaiting() {
    answerDue_.cancel();
    if (canSendWaiting()) sendWaiting();
}

// A request whose server has gone has nowhere to send to.
bool HVVolumeRequest::canSendWaiting() const { return !waiting_.empty() && !serverLife_.expired(); }

// A call while an exchange runs closes that exchange's connection.
void HVVolumeRequest::sendWaiting() {
    cmds_ = Value::arrayWithCapacity(waiting_.size());
    IDs_ = Value::arrayWithCapacity(waiting_.size());
    for (const Value& command : std::exchange(waiting_, {})) addRequestWithJSONFragment(command);
    answerDue_.schedule(kLongestWait);
    call();
}

void HVVolumeRequest::collect() {
    if (canSendWaiting()) return sendWaiting();
    answerDue_.cancel();
    HVCometdRequest::collect();
}

void HVVolumeRequest::cancel() {
    waiting_.clear();
    HVCometdRequest::cancel();
}

}  // namespace hv
