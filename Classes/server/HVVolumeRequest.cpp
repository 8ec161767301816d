/*
 * Gathers volume commands as JSON arrays and lets one POST carry what came together while the last
 * one ran. The two setters edit the queue and note what it ends on; sendOrWait then starts an
 * exchange unless an answer is still awaited, and collect starts the next one when an exchange
 * ends. The pending timer stands for an exchange still waited for, the abandoned flag for one
 * given up, and that flag makes the next send swap the queue for the shown volume.
 */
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
    shows_ = volume;
    sendOrWait();
}

void HVVolumeRequest::step(const std::string& word, std::optional<long> shows) {
    waiting_.push_back(volumeCommand(Value(word)));
    endsOn_.reset();
    shows_ = shows;
    sendOrWait();
}

void HVVolumeRequest::sendOrWait() {
    if (!awaitsAnswer()) sendWaiting();
}

void HVVolumeRequest::stopWaiting() {
    if (!busy()) return;
    // With the timer cancelled awaitsAnswer() is false, so later commands no longer wait.
    answerDue_.cancel();
    abandoned_ = true;
    if (canSendWaiting()) sendWaiting();
}

// A request whose server has gone has nowhere to send to.
bool HVVolumeRequest::canSendWaiting() const { return !waiting_.empty() && !serverLife_.expired(); }

void HVVolumeRequest::setShownVolumeInstead() {
    if (!shows_) return;
    waiting_.assign(1, volumeCommand(Value(*shows_)));
    endsOn_ = shows_;
}

// A call while an exchange runs closes that exchange's connection.
void HVVolumeRequest::sendWaiting() {
    // The flag is cleared as it is read, so one abandoned exchange causes one swap: with "+5"
    // waiting and 45 shown, the queue becomes a single command that sets 45.
    if (std::exchange(abandoned_, false)) setShownVolumeInstead();
    cmds_ = Value::arrayWithCapacity(waiting_.size());
    IDs_ = Value::arrayWithCapacity(waiting_.size());
    for (const Value& command : std::exchange(waiting_, {})) addRequestWithJSONFragment(command);
    answerDue_.schedule(kLongestWait);
    call();
}

void HVVolumeRequest::didFailWithError(URLConnection& connection, const ErrorPtr& error) {
    // The queue must hold the shown volume before the base class handles the failure, so that
    // collect finds something to send.
    if (abandoned_) setShownVolumeInstead();
    HVCometdRequest::didFailWithError(connection, error);
}

void HVVolumeRequest::collect() {
    if (canSendWaiting()) return sendWaiting();
    answerDue_.cancel();
    // Answered, the server took it; failed, the shown volume went out again if there was one.
    abandoned_ = false;
    HVCometdRequest::collect();
}

void HVVolumeRequest::cancel() {
    waiting_.clear();
    HVCometdRequest::cancel();
}

}  // namespace hv
