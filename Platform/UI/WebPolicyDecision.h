#pragma once

#include <functional>

namespace hv {

// The answer to one "should this load start?" question, given now or later
// (after a link check on the main loop, say) without the web view waiting
// for it inside a nested loop. Only the first answer counts; a decision
// dropped unanswered refuses the load, so a delegate that forgets cannot
// keep a page waiting. Main thread only.
class WebPolicyDecision {
public:
    using Answer = std::function<void(bool load)>;
    explicit WebPolicyDecision(Answer answer);
    ~WebPolicyDecision();
    WebPolicyDecision(const WebPolicyDecision&) = delete;
    WebPolicyDecision& operator=(const WebPolicyDecision&) = delete;

    void use();
    void ignore();
    bool isAnswered() const { return !answer_; }

private:
    void answer(bool load);

    Answer answer_;
};

}  // namespace hv
