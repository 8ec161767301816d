#pragma once

#include <functional>
#include <string>

#include "Platform/Foundation/Value.h"

namespace hv {

// One subscriber of a SlimProto opcode, or the client's status source: an
// action bound to a target the record does not own. The target's address
// names the record, so a target removes its records by itself; the action's
// name is kept for the log and for lookups that name it.
class HVSPOpcodeFunction {
public:
    // Answers whether the subscriber handled the frame.
    using FrameAction = std::function<bool(const Value& frame)>;
    // Makes the STAT dictionary for an event and a server timestamp (either may be nil).
    using StatusAction = std::function<Value(const Value& event, const Value& timestamp)>;

    HVSPOpcodeFunction() = default;
    HVSPOpcodeFunction(const void* target, std::string action, FrameAction frameAction);
    HVSPOpcodeFunction(const void* target, std::string action, StatusAction statusAction);

    template <class T>
    static HVSPOpcodeFunction opcodeFunctionWithTarget(T* target, std::string action, bool (T::*method)(const Value&)) {
        return HVSPOpcodeFunction(target, std::move(action), FrameAction([target, method](const Value& frame) {
                                      return (target->*method)(frame);
                                  }));
    }
    template <class T>
    static HVSPOpcodeFunction opcodeFunctionWithTarget(T* target, std::string action,
                                                       Value (T::*method)(const Value&, const Value&)) {
        return HVSPOpcodeFunction(target, std::move(action),
                                  StatusAction([target, method](const Value& event, const Value& timestamp) {
                                      return (target->*method)(event, timestamp);
                                  }));
    }

    // false when the record carries no frame action.
    bool execute(const Value& frame) const;
    // nil when the record carries no status action.
    Value executeStatusCallbackForEvent(const Value& event, const Value& timestamp) const;
    // Whether the target is the record's; the action is not compared.
    bool isAction(const std::string& action, const void* target) const;

    const void* target() const { return target_; }
    const std::string& selector() const { return action_; }

private:
    const void* target_ = nullptr;
    std::string action_;
    FrameAction frameAction_;
    StatusAction statusAction_;
};

}  // namespace hv
