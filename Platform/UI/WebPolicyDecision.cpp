/*
 * Passes one answer to the stored callback, which is moved out and emptied before it runs, so a
 * nested or later answer finds none.
 */
#include "WebPolicyDecision.h"

namespace hv {

WebPolicyDecision::WebPolicyDecision(Answer answer) : answer_(std::move(answer)) {}

WebPolicyDecision::~WebPolicyDecision() { answer(false); }

void WebPolicyDecision::use() { answer(true); }

void WebPolicyDecision::ignore() { answer(false); }

void WebPolicyDecision::answer(bool load) {
    if (!answer_) return;
    Answer once = std::move(answer_);
    answer_ = nullptr;
    once(load);
}

}  // namespace hv
