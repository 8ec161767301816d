#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "Classes/links/LinkCheckerCallback.h"

namespace hv {

// A link-check callback that hands the verdict to a function. The checker
// holds callbacks weakly: the owner keeps this object as a member, so
// verdicts arriving after the owner is gone reach nothing.
class LinkCheckAnswer final : public LinkCheckerCallback {
public:
    using Handler = std::function<void(const std::shared_ptr<LinkData>& result)>;

    explicit LinkCheckAnswer(Handler handler) : handler_(std::move(handler)) {}
    void getLinkCheckResult(const std::shared_ptr<LinkData>& result) override {
        if (result) handler_(result);
    }

private:
    Handler handler_;
};

}  // namespace hv
