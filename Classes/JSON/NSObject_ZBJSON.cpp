/*
 * Turns a value into JSON text through a local writer, whose trace has to be logged here because
 * it goes away with the writer and the caller sees only nullopt.
 */
#include "NSObject_ZBJSON.h"

#include "Platform/Foundation/Log.h"
#include "ZbJsonWriter.h"

namespace hv {

std::optional<std::string> JSONRepresentation(const Value& value) {
    ZbJsonWriter writer;
    auto text = writer.stringWithObject(value);
    if (!text) HVLog("-JSONRepresentation failed. Error trace is: %s", writer.errorTraceDescription().c_str());
    return text;
}

std::optional<std::string> JSONFragment(const Value& value) {
    ZbJsonWriter writer;
    auto text = writer.stringWithFragment(value);
    if (!text) HVLog("-JSONFragment failed. Error trace is: %s", writer.errorTraceDescription().c_str());
    return text;
}

}  // namespace hv
