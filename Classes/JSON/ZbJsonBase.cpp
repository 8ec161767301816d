/*
 * Keeps the error trace and the nesting count for reading and writing. A failing step adds an
 * error through fail(), and the levels around it may add theirs while the false result travels up,
 * so the trace grows from the cause outwards. Observers get arrays of the old and the new trace,
 * which are built only when someone observes.
 */
#include "ZbJsonBase.h"

namespace hv {

ZbJsonBase::~ZbJsonBase() { dropTrace(errorTrace_); }

// Each error holds the one before it, so releasing the oldest first would
// free the whole chain in one recursion as deep as the trace is long.
void ZbJsonBase::dropTrace(std::vector<ErrorPtr>& trace) {
    while (!trace.empty()) trace.pop_back();
}

Value ZbJsonBase::traceValue(const std::vector<ErrorPtr>& trace) {
    if (trace.empty()) return Value();
    Value errors = Value::arrayWithCapacity(trace.size());
    for (const auto& error : trace) errors.addObject(Value::object(error));
    return errors;
}

// A trace of three errors gives the first one's text and code, then ", and 2 more around it".
std::string ZbJsonBase::errorTraceDescription() const {
    if (errorTrace_.empty()) return "no error";
    const ErrorPtr& cause = errorTrace_.front();
    std::string text = "\"" + cause->localizedDescription() + "\" (code " + std::to_string(cause->code()) + ")";
    if (errorTrace_.size() > 1) text += ", and " + std::to_string(errorTrace_.size() - 1) + " more around it";
    return text;
}

void ZbJsonBase::addErrorWithCode(unsigned code, const std::string& description) {
    bool observed = observerCount("errorTrace") != 0;
    Value oldTrace = observed ? traceValue(errorTrace_) : Value();
    ErrorPtr underlying = errorTrace_.empty() ? nullptr : errorTrace_.back();
    errorTrace_.push_back(Error::make(kErrorDomain, code, description, std::move(underlying)));
    if (observed) didChange("errorTrace", oldTrace, traceValue(errorTrace_));
}

void ZbJsonBase::clearErrorTrace() { replaceErrorTrace({}); }

void ZbJsonBase::replaceErrorTrace(std::vector<ErrorPtr> trace) {
    // Replacing an empty trace by an empty one is no change, so a run of successful calls notifies
    // nobody.
    if (errorTrace_.empty() && trace.empty()) return;
    bool observed = observerCount("errorTrace") != 0;
    Value oldTrace = observed ? traceValue(errorTrace_) : Value();
    dropTrace(errorTrace_);
    errorTrace_ = std::move(trace);
    if (observed) didChange("errorTrace", oldTrace, traceValue(errorTrace_));
}

bool ZbJsonBase::enterContainer() {
    // The level is counted before the test: with maxDepth 2 the third nested container fails. The
    // count stays raised after a failure, so a new read has to start it at 0.
    ++depth_;
    if ((maxDepth_ != 0 && depth_ > maxDepth_) || depth_ > kNestingLimit) return fail(TooDeep, "Nested too deep");
    return true;
}

bool ZbJsonBase::fail(unsigned code, const char* description) { return fail(code, std::string(description)); }

bool ZbJsonBase::fail(unsigned code, const std::string& description) {
    addErrorWithCode(code, description);
    return false;
}

}  // namespace hv
