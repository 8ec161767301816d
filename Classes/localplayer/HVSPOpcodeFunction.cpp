/*
 * Binds a target's address to one of two kinds of action and runs it on request; each of these
 * constructors fills just one action, so a call for the other kind falls back to false or nil.
 */
#include "Classes/localplayer/HVSPOpcodeFunction.h"

namespace hv {

HVSPOpcodeFunction::HVSPOpcodeFunction(const void* target, std::string action, FrameAction frameAction)
    : target_(target), action_(std::move(action)), frameAction_(std::move(frameAction)) {}

HVSPOpcodeFunction::HVSPOpcodeFunction(const void* target, std::string action, StatusAction statusAction)
    : target_(target), action_(std::move(action)), statusAction_(std::move(statusAction)) {}

// An empty std::function tests false and would throw if called, so the test comes first.
bool HVSPOpcodeFunction::execute(const Value& frame) const { return frameAction_ && frameAction_(frame); }

Value HVSPOpcodeFunction::executeStatusCallbackForEvent(const Value& event, const Value& timestamp) const {
    return statusAction_ ? statusAction_(event, timestamp) : Value();
}

bool HVSPOpcodeFunction::isAction(const std::string&, const void* target) const { return target == target_; }

}  // namespace hv
